#pragma once

#include "core/UserMessage.h"
#include "device/CaptureResult.h"

#include <QImage>
#include <QString>

#include <optional>

namespace QV {

// The analyzer's screen as last captured, and its picture files.
class Capture {
public:
    // Takes a finished capture; true when a new picture came and nothing failed.
    bool finished(const CaptureResult &result);

    const QImage &image() const { return image_; }
    bool taken() const { return taken_; }

    // Writes the picture in the file type of the save dialog's entry `typeIndex`; the message says
    // why not.
    std::optional<UserMessage> save(const QString &fileName, int typeIndex) const;

private:
    QImage image_;
    bool taken_ = false;
};

} // namespace QV
