#pragma once

#include <QString>

#include <array>
#include <optional>

namespace QV {

// The unit levels are shown in. "dB" is the analyzer's own label and the default; the others assume
// 50 ohm, so each is dBm shifted by a constant.
enum class LevelUnit { dB, dBm, dBmV, dBuV };

struct LevelUnitInfo {
    LevelUnit unit;
    const char *label;    // axis, markers, table, annotation
    const char *mnemonic; // remote parameter and stored text
    double fromDbm;       // added to a dBm level
};

inline constexpr std::array<LevelUnitInfo, 4> kLevelUnits = {{
    {LevelUnit::dB, "dB", "DB", 0.0},
    {LevelUnit::dBm, "dBm", "DBM", 0.0},
    {LevelUnit::dBmV, "dBmV", "DBMV", 46.99},
    {LevelUnit::dBuV, "dBuV", "DBUV", 106.99},
}};

inline const LevelUnitInfo &Info(LevelUnit unit)
{
    return kLevelUnits[static_cast<std::size_t>(unit)];
}
inline QString Label(LevelUnit unit)
{
    return QString::fromLatin1(Info(unit).label);
}
// A level in `from` expressed in `to`.
inline double Convert(double level, LevelUnit from, LevelUnit to)
{
    return level - Info(from).fromDbm + Info(to).fromDbm;
}
// "DBUV", "dBuV" (any case) -> the unit.
std::optional<LevelUnit> ParseLevelUnit(const QString &text);

} // namespace QV
