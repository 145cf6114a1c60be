/*
 * Checks the user's band measurement settings and converts them to and from a compact JSON text.
 * Reading is all or nothing: a missing field, a wrong type, an unknown band name or a value
 * outside the limits gives no setup, so a caller never receives one that is half filled.
 */
#include "analysis/BandSetup.h"

#include "core/InstrumentLimits.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <array>
#include <cmath>

namespace QV {

namespace {

// The choices as the preferences spell them, in the order of the enum.
constexpr std::array<const char *, 2> kBandNames = {"markers", "sweep"};

bool AcprHzAllowed(std::int64_t hz)
{
    return hz >= kMinAcprHz && hz <= kMaxAcprHz;
}

// A whole number of Hz as a JSON number holds it, nothing for anything else.
std::optional<std::int64_t> WholeHz(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double hz = value.toDouble();
    // A fraction differs from its floor and is refused. The bound lies below 2^53, about 9.0e15,
    // so a double still holds whole numbers exactly and the cast cannot overflow.
    if (hz != std::floor(hz) || std::fabs(hz) > 1e15)
        return std::nullopt;
    return static_cast<std::int64_t>(hz);
}

} // namespace

bool BandSetup::valid() const
{
    return obwPercent >= kMinObwPercent && obwPercent <= kMaxObwPercent && AcprHzAllowed(acprMainHz) &&
           AcprHzAllowed(acprSpacingHz) && AcprHzAllowed(acprAdjacentHz);
}

QString BandSetup::toText() const
{
    // The band is written by name, using the enum value as the index into kBandNames, so a new
    // choice needs its name at the same position.
    const QJsonObject o{{"obwPercent", obwPercent},
                        {"acprMainHz", static_cast<double>(acprMainHz)},
                        {"acprSpacingHz", static_cast<double>(acprSpacingHz)},
                        {"acprAdjacentHz", static_cast<double>(acprAdjacentHz)},
                        {"band", QString::fromLatin1(kBandNames[static_cast<std::size_t>(band)])}};
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

std::optional<BandSetup> BandSetup::fromText(const QString &text)
{
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    if (!doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    const QJsonValue percent = o.value("obwPercent");
    const auto main = WholeHz(o.value("acprMainHz"));
    const auto spacing = WholeHz(o.value("acprSpacingHz"));
    const auto adjacent = WholeHz(o.value("acprAdjacentHz"));
    if (!percent.isDouble() || !main || !spacing || !adjacent)
        return std::nullopt;
    // The band given here only fills the place until the name is looked up below.
    BandSetup setup{percent.toDouble(), *main, *spacing, *adjacent, BandChoice::Markers};
    const QString band = o.value("band").toString();
    std::size_t i = 0;
    while (i < kBandNames.size() && band != QLatin1String(kBandNames[i]))
        ++i;
    // A missing band, or one that is not a string, matches no name and is refused too.
    if (i == kBandNames.size())
        return std::nullopt;
    setup.band = static_cast<BandChoice>(i);
    if (!setup.valid())
        return std::nullopt;
    return setup;
}

} // namespace QV
