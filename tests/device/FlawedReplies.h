#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace QV::test {

// Ways a scan reply arrives damaged. Each takes `cut` bytes out at byte `offset` of a reading and
// puts the hex bytes in there (repeated twice the point count when `perPoint`), as rodedu-sim's
// --cut and --inject flags do.
struct ReplyFlaw {
    const char *name;
    const char *hex;
    int cut = 0;
    int offset = 0;
    bool perPoint = false;
};

inline const ReplyFlaw kReplyFlaws[] = {
    {"strayOpen", "7b"}, {"garbage", "5b457b27570da20a787d63416330449fd6573ef75b0a417d"},
    {"extraByte", "55"}, {"extraX", "78"},
    {"missingX", "", 1}, {"droppedByte", "", 1, 1},
    {"earlyEnd", "7d"},  {"threeTimesTooLong", "780010", 0, 0, true},
};

enum class FlawPlace { Start, Middle, End };

struct FlawCase {
    ReplyFlaw flaw;
    FlawPlace place;

    std::string name() const
    {
        static const char *const places[] = {"AtStart", "InTheMiddle", "AtTheEnd"};
        return std::string(flaw.name) + places[static_cast<int>(place)];
    }
    // The reading the flaw sits in; at the end a flaw of a whole reading sits on the "}".
    int reading(int points) const
    {
        if (place == FlawPlace::End)
            return flaw.offset > 0 ? points - 1 : points;
        return place == FlawPlace::Start ? 0 : points / 2;
    }
    std::string inserted(int points) const
    {
        std::string hex;
        for (int i = 0; i < (flaw.perPoint ? 2 * points : 1); ++i)
            hex += flaw.hex;
        return hex;
    }
    QStringList simFlags(int points) const
    {
        const QString spot = QStringLiteral("%1.%2").arg(reading(points)).arg(flaw.offset);
        QStringList flags;
        if (flaw.cut > 0)
            flags << QStringLiteral("--cut") << spot + QStringLiteral(":%1").arg(flaw.cut);
        if (*flaw.hex != '\0')
            flags << QStringLiteral("--inject")
                  << spot + QLatin1Char(':') + QString::fromStdString(inserted(points));
        return flags;
    }
    // The flaw applied to a reply whose first reading starts at dataBegin.
    std::vector<std::uint8_t> applyTo(std::vector<std::uint8_t> reply, std::size_t dataBegin,
                                      int points) const
    {
        const auto at =
            reply.begin() + static_cast<std::ptrdiff_t>(dataBegin + 3 * reading(points) + flaw.offset);
        const auto after = reply.erase(at, at + flaw.cut);
        const QByteArray bytes = QByteArray::fromHex(QByteArray::fromStdString(inserted(points)));
        reply.insert(after, bytes.begin(), bytes.end());
        return reply;
    }
};

inline void PrintTo(const FlawCase &c, std::ostream *os)
{
    *os << c.name();
}

inline std::vector<FlawCase> AllFlawCases()
{
    std::vector<FlawCase> cases;
    for (const ReplyFlaw &flaw : kReplyFlaws) {
        for (FlawPlace place : {FlawPlace::Start, FlawPlace::Middle, FlawPlace::End})
            cases.push_back({flaw, place});
    }
    return cases;
}

} // namespace QV::test
