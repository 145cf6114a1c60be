/*
 * Keeps the last picture delivered and hands it to the file writer on request, turning each
 * failure into a message for the user.
 */
#include "session/Capture.h"

#include "storage/PictureFile.h"

namespace QV {

bool Capture::finished(const CaptureResult &result)
{
    // A result without a new picture leaves the former one in place, still savable.
    if (result.replaceImage) {
        image_ = result.image;
        taken_ = true;
    }
    return result.replaceImage && result.message.isEmpty();
}

std::optional<UserMessage> Capture::save(const QString &fileName, int typeIndex) const
{
    if (!taken_ || image_.isNull())
        return UserMessage{QStringLiteral("Error"), QStringLiteral("Capture a screen before saving it"),
                           MessageIcon::Error};
    const QString error = SaveScreenImage(image_, fileName, typeIndex);
    if (!error.isEmpty())
        return UserMessage{QStringLiteral("Error"), error, MessageIcon::Error};
    return std::nullopt;
}

} // namespace QV
