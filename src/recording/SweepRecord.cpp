#include "recording/SweepRecord.h"

#include "sweep/FrequencyRange.h"

#include <QtEndian>

#include <cstring>

namespace QV {

QByteArray EncodeLevels(const std::vector<float> &levels)
{
    QByteArray blob(static_cast<qsizetype>(levels.size() * sizeof(float)), Qt::Uninitialized);
    auto *out = reinterpret_cast<quint32_le *>(blob.data());
    for (const float level : levels) {
        quint32 bits = 0;
        std::memcpy(&bits, &level, sizeof bits);
        *out++ = bits;
    }
    return blob;
}

std::vector<float> DecodeLevels(const QByteArray &blob)
{
    if (blob.size() % 4 != 0)
        return {};
    std::vector<float> levels(static_cast<std::size_t>(blob.size() / 4));
    const auto *in = reinterpret_cast<const quint32_le *>(blob.constData());
    for (float &level : levels) {
        const quint32 bits = *in++;
        std::memcpy(&level, &bits, sizeof level);
    }
    return levels;
}

double RecordPointHz(const SweepRecord &record, int index)
{
    return PointHz(index, record.startHz, record.stopHz, record.points);
}

} // namespace QV
