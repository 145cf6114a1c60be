/*
 * Encodes a captured image as JPEG, BMP, GIF or PNG in memory and only then hands the bytes to
 * ReplaceFile, so an encoding failure leaves the target file alone. Qt's image writer handles
 * three of the formats; GIF goes through giflib, with an exact palette if the colours fit and a
 * quantized one otherwise. Errors travel up as texts, where an empty string means success.
 */
#include "storage/PictureFile.h"

#include "storage/FileReplace.h"

#include <QBuffer>
#include <QByteArray>
#include <QHash>
#include <QImageWriter>

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace QV {

namespace {

// A GIF pixel is a one-byte index, so a palette cannot be larger.
constexpr int maxGifColours = 256;

struct GifPixels {
    std::vector<GifByteType> indices; // one palette index per pixel, rows top down
    std::vector<GifColorType> palette;
};

// The picture's own colours when there are few enough, so nothing is lost to quantization.
std::optional<GifPixels> ExactPalette(const QImage &rgb)
{
    GifPixels out;
    out.indices.reserve(static_cast<std::size_t>(rgb.width()) * rgb.height());
    QHash<QRgb, GifByteType> indexOfColour;
    for (int y = 0; y < rgb.height(); ++y) {
        // QImage pads rows to four bytes, so each row is fetched by itself: five RGB888 pixels use
        // 15 bytes but the row takes 16.
        const std::uint8_t *line = rgb.constScanLine(y);
        for (int x = 0; x < rgb.width(); ++x) {
            const std::uint8_t *p = line + 3 * x;
            const QRgb key = qRgb(p[0], p[1], p[2]);
            auto it = indexOfColour.constFind(key);
            if (it == indexOfColour.constEnd()) {
                // Only a 257th distinct colour gets here with a full map; checking before the
                // insert keeps the index cast below at 255 or less.
                if (indexOfColour.size() == maxGifColours)
                    return std::nullopt;
                // The size before the insert is the new colour's index and also its place in the
                // palette, so the map and the palette must grow together.
                it = indexOfColour.insert(key, static_cast<GifByteType>(indexOfColour.size()));
                out.palette.push_back(GifColorType{p[0], p[1], p[2]});
            }
            out.indices.push_back(*it);
        }
    }
    return out;
}

std::optional<GifPixels> QuantizedPalette(const QImage &rgb)
{
    const int w = rgb.width();
    const int h = rgb.height();
    const std::size_t count = static_cast<std::size_t>(w) * h;
    // giflib's quantizer takes each colour channel as a separate plane, so the interleaved rows
    // are split first.
    std::vector<GifByteType> red(count), green(count), blue(count);
    for (int y = 0; y < h; ++y) {
        const std::uint8_t *line = rgb.constScanLine(y);
        for (int x = 0; x < w; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * w + x;
            red[i] = line[3 * x];
            green[i] = line[3 * x + 1];
            blue[i] = line[3 * x + 2];
        }
    }
    GifPixels out;
    out.indices.resize(count);
    out.palette.resize(maxGifColours);
    // giflib may lower this to the number of colours it used; the palette keeps all 256 entries,
    // so the indices stay within it.
    int colours = maxGifColours;
    if (GifQuantizeBuffer(static_cast<unsigned>(w), static_cast<unsigned>(h), &colours, red.data(),
                          green.data(), blue.data(), out.indices.data(), out.palette.data()) == GIF_ERROR)
        return std::nullopt;
    return out;
}

// Returning the full length tells giflib that every byte was taken; UserData is the array
// EncodeGif passes to EGifOpen.
int AppendToBuffer(GifFileType *gif, const GifByteType *data, int length)
{
    static_cast<QByteArray *>(gif->UserData)->append(reinterpret_cast<const char *>(data), length);
    return length;
}

// Encodes in memory through giflib's output callback, so the file itself is written like any other.
QString EncodeGif(const QImage &source, QByteArray &out)
{
    const QImage rgb = source.convertToFormat(QImage::Format_RGB888);
    std::optional<GifPixels> pixels = ExactPalette(rgb);
    if (!pixels)
        pixels = QuantizedPalette(rgb);
    if (!pixels)
        return QStringLiteral("GIF colour quantization failed");

    // A GIF colour map has a power of two entries, at least two.
    const int bits = GifBitSize(std::max<int>(2, static_cast<int>(pixels->palette.size())));
    // GifMakeMapObject copies 1 << bits entries, so the palette is padded with black to that size:
    // 5 colours need 3 bits and grow to 8 entries.
    pixels->palette.resize(std::size_t{1} << bits, GifColorType{0, 0, 0});
    const std::unique_ptr<ColorMapObject, decltype(&GifFreeMapObject)> map(
        GifMakeMapObject(1 << bits, pixels->palette.data()), &GifFreeMapObject);
    if (!map)
        return QStringLiteral("GIF colour map allocation failed");

    int error = 0;
    GifFileType *gif = EGifOpen(&out, &AppendToBuffer, &error);
    if (!gif)
        return QString::fromLatin1(GifErrorString(error));
    const int w = rgb.width();
    const int h = rgb.height();
    // The screen descriptor must precede the image descriptor, and both the pixel rows. The null
    // local map makes the image use the screen's palette.
    bool ok = EGifPutScreenDesc(gif, w, h, bits, 0, map.get()) != GIF_ERROR &&
              EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr) != GIF_ERROR;
    for (int y = 0; ok && y < h; ++y)
        ok = EGifPutLine(gif, pixels->indices.data() + static_cast<std::size_t>(y) * w, w) != GIF_ERROR;
    // The error is read before the close, which releases gif.
    QString failure;
    if (!ok)
        failure = QString::fromLatin1(GifErrorString(gif->Error));
    // The close also runs after a failure, to release gif; an earlier error text wins over one
    // from the close.
    if (EGifCloseFile(gif, &error) == GIF_ERROR && failure.isEmpty())
        failure = QString::fromLatin1(GifErrorString(error));
    return failure;
}

QString EncodeWithQt(const QImage &image, const char *format, QByteArray &out)
{
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(image))
        return writer.errorString();
    return {};
}

} // namespace

QString PictureExtension(int typeIndex)
{
    // Indexed by the values of ScreenImageType, so the order here must follow that enum.
    static const std::array<const char *, 4> extensions{"jpg", "bmp", "gif", "png"};
    if (typeIndex < 0 || typeIndex >= static_cast<int>(extensions.size()))
        return {};
    return QString::fromLatin1(extensions[static_cast<std::size_t>(typeIndex)]);
}

QString SaveScreenImage(const QImage &image, const QString &path, int typeIndex)
{
    if (image.isNull())
        return QStringLiteral("There is no captured screen to save.");
    QByteArray bytes;
    QString failure;
    switch (static_cast<ScreenImageType>(typeIndex)) {
    case ScreenImageType::Jpeg:
        failure = EncodeWithQt(image, "jpeg", bytes);
        break;
    case ScreenImageType::Bmp:
        failure = EncodeWithQt(image, "bmp", bytes);
        break;
    case ScreenImageType::Gif:
        failure = EncodeGif(image, bytes);
        break;
    case ScreenImageType::Png:
        failure = EncodeWithQt(image, "png", bytes);
        break;
    // The cast above checks nothing, so an index such as 4 or -1 ends up here, before any file is
    // touched.
    default:
        return QStringLiteral("Unknown picture type %1").arg(typeIndex);
    }
    if (!failure.isEmpty())
        return failure;
    const StorageResult result = ReplaceFile(path, bytes);
    return result.ok ? QString() : result.description;
}

} // namespace QV
