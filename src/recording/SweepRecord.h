#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace QV {

// One row of a recording's sweeps table: a completed sweep with the settings it was made with.
struct SweepRecord {
    std::int64_t id = 0; // the row id once stored; 0 before
    QString station;
    std::int64_t startMs = 0; // UTC ms since 1970, when the sweep was posted
    std::int64_t endMs = 0;   // UTC ms at its "}"
    std::int64_t startHz = 0;
    std::int64_t stopHz = 0;
    int points = 0;
    QString rbw; // as the boxes show them
    QString attenuation;
    QString averaging;
    int spur = 0;
    int maxLevel = 0;
    int minLevel = 0;
    QString chain;
    bool limitFailed = false;
    std::vector<float> levels; // analyzer dB, one per point

    friend bool operator==(const SweepRecord &, const SweepRecord &) = default;
};

// The levels column: float32 little-endian, one per point, whatever the host's byte order.
QByteArray EncodeLevels(const std::vector<float> &levels);
// Empty when the blob's size is no multiple of four.
std::vector<float> DecodeLevels(const QByteArray &blob);

// Point i's frequency in Hz, the same one the live trace gives that point.
double RecordPointHz(const SweepRecord &record, int index);

} // namespace QV
