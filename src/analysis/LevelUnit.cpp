/*
 * Finds a unit by its mnemonic in kLevelUnits, ignoring case and outer spaces; unknown text gives
 * nothing.
 */
#include "analysis/LevelUnit.h"

namespace QV {

std::optional<LevelUnit> ParseLevelUnit(const QString &text)
{
    const QString t = text.trimmed();
    for (const LevelUnitInfo &info : kLevelUnits) {
        if (t.compare(QLatin1String(info.mnemonic), Qt::CaseInsensitive) == 0)
            return info.unit;
    }
    return std::nullopt;
}

} // namespace QV
