/*
 * Pins down which band setups count as valid and how a setup survives being kept as preferences
 * text. Each limit is tried on its bound and just past it, setups go out through toText() and must
 * come back equal from fromText(), and text that is malformed or out of range must give no setup
 * at all.
 */
#include "analysis/BandSetup.h"

#include "core/InstrumentLimits.h"

#include <gtest/gtest.h>

namespace QV {
namespace {

TEST(BandSetup, ValidExactlyWithinTheInstrumentsLimits)
{
    // Both ends of a range belong to it, and zero is accepted for the main, spacing and adjacent
    // values. These rows leave the band choice at its default, so only the numbers decide.
    const struct {
        const char *what;
        BandSetup setup;
        bool valid;
    } cases[] = {
        {"defaults", {}, true},
        {"lowest percent", {kMinObwPercent, 0, 0, 0}, true},
        {"highest percent", {kMaxObwPercent, 0, 0, 0}, true},
        {"percent below", {kMinObwPercent - 0.01, 0, 0, 0}, false},
        {"percent above", {kMaxObwPercent + 0.01, 0, 0, 0}, false},
        {"a hundred percent", {100.0, 0, 0, 0}, false},
        {"widest channels", {99.0, kMaxAcprHz, kMaxAcprHz, kMaxAcprHz}, true},
        {"main too wide", {99.0, kMaxAcprHz + 1, 0, 0}, false},
        {"spacing too wide", {99.0, 0, kMaxAcprHz + 1, 0}, false},
        {"adjacent too wide", {99.0, 0, 0, kMaxAcprHz + 1}, false},
        {"negative main", {99.0, -1, 0, 0}, false},
        {"negative spacing", {99.0, 0, -1, 0}, false},
        {"negative adjacent", {99.0, 0, 0, -1}, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.setup.valid(), c.valid) << c.what;
}

TEST(BandSetup, PreferencesTextGivesTheSetupBack)
{
    // 95.5 shows that a fractional percent survives the text, and the last row puts values on
    // their upper limits beside a spacing of 1 Hz.
    const BandSetup setups[] = {
        {},
        {95.5, 3'000'000, 5'000'000, 2'500'000, BandChoice::WholeSweep},
        {kMaxObwPercent, kMaxAcprHz, 1, kMaxAcprHz, BandChoice::Markers},
    };
    for (const BandSetup &setup : setups) {
        const std::optional<BandSetup> back = BandSetup::fromText(setup.toText());
        ASSERT_TRUE(back) << setup.toText().toStdString();
        EXPECT_TRUE(*back == setup) << setup.toText().toStdString();
    }
}

TEST(BandSetup, TextThatIsNoSetupGivesNothing)
{
    // From the fourth text on, each is an object with a single thing wrong, so a refusal can be
    // pinned on that key: missing, of the wrong type, unknown, fractional or out of range.
    const char *texts[] = {
        "",
        "bands",
        "[]",
        R"({"acprMainHz":0,"acprSpacingHz":0,"acprAdjacentHz":0,"band":"markers"})",
        R"({"obwPercent":"99","acprMainHz":0,"acprSpacingHz":0,"acprAdjacentHz":0,"band":"markers"})",
        R"({"obwPercent":99,"acprMainHz":0,"acprSpacingHz":0,"acprAdjacentHz":0,"band":"elsewhere"})",
        R"({"obwPercent":99,"acprMainHz":0,"acprSpacingHz":0,"acprAdjacentHz":0})",
        R"({"obwPercent":100,"acprMainHz":0,"acprSpacingHz":0,"acprAdjacentHz":0,"band":"sweep"})",
        R"({"obwPercent":99,"acprMainHz":1.5,"acprSpacingHz":0,"acprAdjacentHz":0,"band":"sweep"})",
        R"({"obwPercent":99,"acprMainHz":0,"acprSpacingHz":-5,"acprAdjacentHz":0,"band":"sweep"})",
        R"({"obwPercent":99,"acprMainHz":0,"acprSpacingHz":0,"acprAdjacentHz":2e9,"band":"sweep"})",
    };
    for (const char *text : texts)
        EXPECT_FALSE(BandSetup::fromText(QString::fromLatin1(text))) << text;
}

} // namespace
} // namespace QV
