#include "device/ScreenImage.h"

#include <QFile>
#include <QImageWriter>

#include <gif_lib.h>

#include <algorithm>
#include <vector>

namespace QV {

QImage DecodeScreenImage(std::span<const std::uint8_t> block)
{
    QImage image(kScreenWidth, kScreenHeight, QImage::Format_RGB888);
    image.fill(Qt::black);
    const auto byteAt = [&](std::size_t i) -> std::uint8_t { return i < block.size() ? block[i] : 0; };
    for (int y = 0; y < kScreenHeight; ++y) {
        std::uint8_t *line = image.scanLine(y);
        for (int x = 0; x < kScreenWidth; ++x) {
            const std::size_t at = 2 * (static_cast<std::size_t>(kScreenWidth) * y + x);
            const std::uint8_t first = byteAt(at);
            const std::uint8_t second = byteAt(at + 1);
            line[3 * x] = first & 0xF8;
            line[3 * x + 1] = static_cast<std::uint8_t>(((first & 0x07) << 5) | ((second & 0xE0) >> 3));
            line[3 * x + 2] = static_cast<std::uint8_t>((second & 0x1F) << 3);
        }
    }
    return image;
}

namespace {

QString saveGif(const QImage &source, const QString &path)
{
    const QImage rgb = source.convertToFormat(QImage::Format_RGB888);
    const int w = rgb.width();
    const int h = rgb.height();
    const std::size_t count = static_cast<std::size_t>(w) * h;
    std::vector<GifByteType> red(count), green(count), blue(count), indices(count);
    for (int y = 0; y < h; ++y) {
        const std::uint8_t *line = rgb.constScanLine(y);
        for (int x = 0; x < w; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * w + x;
            red[i] = line[3 * x];
            green[i] = line[3 * x + 1];
            blue[i] = line[3 * x + 2];
        }
    }
    int colours = 256;
    std::vector<GifColorType> palette(256);
    if (GifQuantizeBuffer(static_cast<unsigned>(w), static_cast<unsigned>(h), &colours, red.data(),
                          green.data(), blue.data(), indices.data(), palette.data()) == GIF_ERROR)
        return QStringLiteral("GIF colour quantization failed");

    int error = 0;
    const QByteArray name = QFile::encodeName(path);
    GifFileType *gif = EGifOpenFileName(name.constData(), false, &error);
    if (!gif)
        return QString::fromLatin1(GifErrorString(error));

    ColorMapObject *map = GifMakeMapObject(256, palette.data());
    bool ok = map && EGifPutScreenDesc(gif, w, h, 8, 0, map) != GIF_ERROR &&
              EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr) != GIF_ERROR;
    for (int y = 0; ok && y < h; ++y)
        ok = EGifPutLine(gif, indices.data() + static_cast<std::size_t>(y) * w, w) != GIF_ERROR;
    QString failure;
    if (!ok)
        failure = QString::fromLatin1(map ? GifErrorString(gif->Error) : "GIF colour map allocation failed");
    GifFreeMapObject(map);
    if (EGifCloseFile(gif, &error) == GIF_ERROR && failure.isEmpty())
        failure = QString::fromLatin1(GifErrorString(error));
    return failure;
}

} // namespace

QString SaveScreenImage(const QImage &image, const QString &path, int typeIndex)
{
    if (image.isNull())
        return QStringLiteral("There is no captured screen to save.");
    switch (static_cast<ScreenImageType>(typeIndex)) {
    case ScreenImageType::Jpeg:
    case ScreenImageType::Bmp: {
        QImageWriter writer(path, typeIndex == 0 ? "jpeg" : "bmp");
        if (!writer.write(image))
            return writer.errorString();
        return {};
    }
    case ScreenImageType::Gif:
        return saveGif(image, path);
    }
    return QStringLiteral("Unknown picture type %1").arg(typeIndex);
}

} // namespace QV
