#pragma once

#include "recording/SweepRecord.h"

#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace QV {

// The survey line of rtl_power and hackrf_sweep: "date, time, Hz low, Hz high, Hz step, samples, dB, ...",
// the i-th level at Hz low + i x Hz step. Time stamps are UTC.
struct SurveyHop {
    std::int64_t timeMs = 0;
    std::int64_t lowHz = 0;
    std::int64_t highHz = 0;
    double stepHz = 0.0;
    std::vector<float> levels;
};

// One sweep as one line. The time has whole seconds, as the readers of the format expect.
void AppendSurveyLine(const SweepRecord &record, std::string &out);
// The frequency grid's header of the one-line-per-sweep csv format ("time, station, Hz ...").
void AppendCsvHeader(const SweepRecord &record, std::string &out);
void AppendCsvLine(const SweepRecord &record, std::string &out);

// nullopt with why set when the line is not a survey line; an empty line is no error (nullopt, why empty).
std::optional<SurveyHop> ParseSurveyLine(QByteArrayView line, QString &why);

// "2026-12-21T06:14:52Z", "2026-12-21 06:14:52.250" (UTC when no offset is given) to ms since 1970.
std::optional<std::int64_t> ParseUtc(const QString &text);
// ISO 8601 UTC with milliseconds.
QString FormatUtc(std::int64_t ms);

// Joins the hops of one time stamp into sweeps: hops of the same time stamp that do not overlap are
// one sweep, in frequency order; a new time stamp or a hop that overlaps one already taken starts
// the next sweep.
class SurveyJoiner {
public:
    // A finished sweep when this hop starts the next one.
    std::optional<SweepRecord> add(SurveyHop hop);
    std::optional<SweepRecord> finish();

private:
    std::vector<SurveyHop> hops_;
};

} // namespace QV
