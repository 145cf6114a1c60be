#pragma once

#include <QImage>
#include <QString>

namespace QV {

// The capture's picture types; PNG came last, so the older indices keep their meaning.
enum class ScreenImageType { Jpeg = 0, Bmp = 1, Gif = 2, Png = 3 };

// The file extension of a picture type, without the dot ("jpg", "bmp", "gif", "png"); empty for an
// unknown type index.
QString PictureExtension(int typeIndex);

// Writes image to path in the format of typeIndex (0 JPEG, 1 BMP, 2 GIF, 3 PNG), whatever the extension.
// Returns an error text, or an empty text on success. A null image is refused before any file is
// created. The file is replaced as ReplaceFile does, so a failed save leaves an old file as it was.
// A GIF of a picture with at most 256 colours keeps every colour exactly; more are quantized.
QString SaveScreenImage(const QImage &image, const QString &path, int typeIndex);

} // namespace QV
