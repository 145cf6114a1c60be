#include "session/SweepStatistics.h"

#include <gtest/gtest.h>

#include <variant>
#include <vector>

namespace QV {
namespace {

struct RunStart {};
using Event = std::variant<std::int64_t, RunStart>; // a sweep end at that UTC ms, or a run's start

struct RateCase {
    const char *name;
    std::vector<Event> events;
    double rate;
};

void PrintTo(const RateCase &c, std::ostream *os)
{
    *os << c.name;
}

class SweepRate : public ::testing::TestWithParam<RateCase> {};

TEST_P(SweepRate, FollowsTheSweepEndsOfTheRunUnderWay)
{
    SweepStatistics statistics;
    for (const Event &e : GetParam().events) {
        if (const auto *ms = std::get_if<std::int64_t>(&e))
            statistics.sweepEnded(*ms);
        else
            statistics.runStarted();
    }
    EXPECT_NEAR(statistics.rate(), GetParam().rate, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SweepRate,
    ::testing::Values(
        RateCase{"noSweepYet", {}, 0.0}, RateCase{"oneSweepIsNoRate", {std::int64_t{1000}}, 0.0},
        RateCase{"steadyRun", {RunStart{}, std::int64_t{0}, std::int64_t{150}, std::int64_t{300}}, 2 / 0.3},
        // A Single a minute before the run must not spread the run's sweeps over that minute.
        RateCase{
            "singleLongBeforeTheRun",
            {std::int64_t{0}, RunStart{}, std::int64_t{60'000}, std::int64_t{60'150}, std::int64_t{60'300}},
            2 / 0.3},
        RateCase{"secondRunAfterAPause",
                 {RunStart{}, std::int64_t{0}, std::int64_t{100}, RunStart{}, std::int64_t{30'000},
                  std::int64_t{30'500}},
                 2.0},
        RateCase{"runJustStarted", {std::int64_t{0}, std::int64_t{100}, RunStart{}, std::int64_t{5000}}, 0.0},
        // Only the last 32 ends count, so a change of settings soon shows.
        RateCase{"slowStartForgotten",
                 [] {
                     std::vector<Event> e{RunStart{}, std::int64_t{0}};
                     for (int i = 0; i < 32; ++i)
                         e.emplace_back(std::int64_t{10'000 + 100 * i});
                     return e;
                 }(),
                 10.0}),
    [](const auto &param) { return std::string(param.param.name); });

} // namespace
} // namespace QV
