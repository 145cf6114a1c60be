/*
 * Converts between sweeps and text, in both directions. The writing side appends lines to a
 * caller's string with std::to_chars, so no locale plays a part. The reading side splits a survey
 * line into a SurveyHop, and SurveyJoiner collects hops of the same time into one sweep. The
 * joiner carries state between calls: add() returns a sweep only when a later hop closes it, and
 * finish() must be called for the last one.
 */
#include "tools/SurveyFormat.h"

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace QV {

namespace {

// month and day count from 1.
struct Civil {
    int year;
    unsigned month;
    unsigned day;
};

// Days since 1970-01-01 to the proleptic Gregorian date (Howard Hinnant's civil_from_days).
Civil CivilFromDays(std::int64_t z)
{
    // Moves day 0 to 0000-03-01. With years that start in March the leap day comes last, so month
    // lengths follow one formula.
    z += 719468;
    // Rounds down for negative days too, where plain division would round towards zero.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months counted from March as 0. Day 0 of 1970 arrives here as doy 306, giving mp 10, day 1
    // and month 1.
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    // January and February belong to the March year before, hence the 1 added: 369 + 1600 + 1 is
    // 1970.
    return {static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2 ? 1 : 0)), m, d};
}

// Pads with zeros up to width, so 7 at width 2 becomes 07; a longer number is written whole.
void AppendDigits(std::string &out, std::int64_t value, int width)
{
    char buffer[24];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    for (auto n = static_cast<int>(end - buffer); n < width; ++n)
        out += '0';
    out.append(buffer, end);
}

// "YYYY-MM-DD" then `between`, then "HH:MM:SS", and ".mmm" when asked.
void AppendTime(std::string &out, std::int64_t ms, const char *between, bool millis)
{
    // Rounds down so that inDay is never negative: ms -1 gives day -1 and 86,399,999, that is
    // 1969-12-31 23:59:59.999.
    const std::int64_t days = (ms >= 0 ? ms : ms - 86'399'999) / 86'400'000;
    const std::int64_t inDay = ms - days * 86'400'000;
    const Civil c = CivilFromDays(days);
    AppendDigits(out, c.year, 4);
    out += '-';
    AppendDigits(out, c.month, 2);
    out += '-';
    AppendDigits(out, c.day, 2);
    out += between;
    AppendDigits(out, inDay / 3'600'000, 2);
    out += ':';
    AppendDigits(out, inDay / 60'000 % 60, 2);
    out += ':';
    AppendDigits(out, inDay / 1000 % 60, 2);
    if (millis) {
        out += '.';
        AppendDigits(out, inDay % 1000, 3);
    }
}

template <typename T> void AppendNumber(std::string &out, T value)
{
    char buffer[40];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, end);
}

// Frequencies without an exponent, as few digits as read back to the same value.
void AppendHz(std::string &out, double hz)
{
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, hz, std::chars_format::fixed);
    out.append(buffer, end);
}

void AppendLevels(const SweepRecord &record, std::string &out)
{
    // The line is written in place: ", " and at most 16 characters of a float per level.
    constexpr std::size_t widest = 2 + 16;
    // An offset, not a pointer, since the resize may move the string's storage. 1000 levels
    // reserve 18,001 bytes, the last one for the newline.
    const std::size_t at = out.size();
    out.resize(at + record.levels.size() * widest + 1);
    char *p = out.data() + at;
    char *const end = out.data() + out.size();
    for (const float level : record.levels) {
        *p++ = ',';
        *p++ = ' ';
        p = std::to_chars(p, end, level).ptr;
    }
    *p++ = '\n';
    // Cuts off the part of the reservation that shorter numbers left unused.
    out.resize(static_cast<std::size_t>(p - out.data()));
}

// The spacing of the record's points, taken from the trace's own point frequencies.
double StepHz(const SweepRecord &record)
{
    // A single point has no neighbour, so it stands for the whole range; no points give 0.
    if (record.points < 2)
        return record.points == 1 ? static_cast<double>(record.stopHz - record.startHz) : 0.0;
    return (RecordPointHz(record, record.points - 1) - RecordPointHz(record, 0)) /
           static_cast<double>(record.points - 1);
}

QByteArrayView Trimmed(QByteArrayView field)
{
    while (!field.isEmpty() && (field.front() == ' ' || field.front() == '\t'))
        field = field.sliced(1);
    while (!field.isEmpty() &&
           (field.back() == ' ' || field.back() == '\t' || field.back() == '\r' || field.back() == '\n'))
        field.chop(1);
    return field;
}

// Accepts the field only when the number uses all of it, so 12x is refused. Blanks and a leading
// plus are removed first because std::from_chars takes neither.
template <typename T> std::optional<T> ParseNumber(QByteArrayView field)
{
    field = Trimmed(field);
    if (!field.isEmpty() && field.front() == '+')
        field = field.sliced(1);
    T value{};
    const char *end = field.data() + field.size();
    auto [ptr, ec] = std::from_chars(field.data(), end, value);
    if (ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

std::optional<std::int64_t> ParseHz(QByteArrayView field)
{
    // Whole numbers are read as integers, which keeps them exact. Others, such as 2.4e9, go
    // through double and are rounded; the 1e15 limit keeps that rounding within 64 bits.
    if (auto whole = ParseNumber<std::int64_t>(field))
        return whole;
    const auto value = ParseNumber<double>(field);
    if (!value || !std::isfinite(*value) || std::abs(*value) > 1e15)
        return std::nullopt;
    return static_cast<std::int64_t>(std::llround(*value));
}

} // namespace

// Writes neither station nor milliseconds, so both are lost when such a line is imported again.
void AppendSurveyLine(const SweepRecord &record, std::string &out)
{
    AppendTime(out, record.startMs, ", ", false);
    out += ", ";
    AppendNumber(out, record.startHz);
    out += ", ";
    AppendNumber(out, record.stopHz);
    out += ", ";
    AppendHz(out, StepHz(record));
    // The sixth field is a constant; ParseSurveyLine skips that field.
    out += ", 1";
    AppendLevels(record, out);
}

// Two leading columns and one per point, matching the layout of AppendCsvLine.
void AppendCsvHeader(const SweepRecord &record, std::string &out)
{
    out += "time, station";
    for (int i = 0; i < record.points; ++i) {
        out += ", ";
        AppendHz(out, RecordPointHz(record, i));
    }
    out += '\n';
}

void AppendCsvLine(const SweepRecord &record, std::string &out)
{
    AppendTime(out, record.startMs, "T", true);
    out += "Z, ";
    // A station name is the user's; a comma or quote in it would shift the columns.
    const QByteArray station = record.station.toUtf8();
    if (station.contains(',') || station.contains('"')) {
        out += '"';
        for (const char c : station) {
            // Inside quotes a quote is written twice.
            if (c == '"')
                out += '"';
            out += c;
        }
        out += '"';
    } else {
        out.append(station.constData(), static_cast<std::size_t>(station.size()));
    }
    AppendLevels(record, out);
}

std::optional<std::int64_t> ParseUtc(const QString &text)
{
    QString t = text.trimmed();
    t.replace(u' ', u'T');
    QDateTime dt = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!dt.isValid())
        return std::nullopt;
    // A time without a zone is read as UTC: setTimeSpec keeps the clock reading, so 06:00 stays
    // 06:00. A time with an offset is converted instead.
    if (dt.timeSpec() == Qt::LocalTime)
        dt.setTimeSpec(Qt::UTC);
    return dt.toMSecsSinceEpoch();
}

QString FormatUtc(std::int64_t ms)
{
    std::string out;
    AppendTime(out, ms, "T", true);
    out += 'Z';
    return QString::fromStdString(out);
}

// An empty result with an empty why means a blank line; with a reason it means a malformed one.
// The fields are views into line, so nothing is copied while splitting.
std::optional<SurveyHop> ParseSurveyLine(QByteArrayView line, QString &why)
{
    why.clear();
    line = Trimmed(line);
    if (line.isEmpty())
        return std::nullopt;
    std::vector<QByteArrayView> fields;
    for (qsizetype start = 0;;) {
        const qsizetype comma = line.indexOf(',', start);
        fields.push_back(line.sliced(start, (comma < 0 ? line.size() : comma) - start));
        if (comma < 0)
            break;
        start = comma + 1;
    }
    // Date, time, low, high, step, the skipped field and at least one level make seven.
    if (fields.size() < 7) {
        why = QStringLiteral("%1 fields, a survey line has the time, four numbers and levels")
                  .arg(fields.size());
        return std::nullopt;
    }
    const QString stamp =
        QString::fromUtf8(Trimmed(fields[0])) + u'T' + QString::fromUtf8(Trimmed(fields[1]));
    const auto ms = ParseUtc(stamp);
    if (!ms) {
        why = QStringLiteral("no date and time: %1").arg(stamp);
        return std::nullopt;
    }
    SurveyHop hop;
    hop.timeMs = *ms;
    const auto low = ParseHz(fields[2]);
    const auto high = ParseHz(fields[3]);
    const auto step = ParseNumber<double>(fields[4]);
    if (!low || !high || !step || *high < *low || !std::isfinite(*step)) {
        why = QStringLiteral("no frequency range");
        return std::nullopt;
    }
    hop.lowHz = *low;
    hop.highHz = *high;
    hop.stepHz = *step;
    hop.levels.reserve(fields.size() - 6);
    for (std::size_t i = 6; i < fields.size(); ++i) {
        const auto level = ParseNumber<float>(fields[i]);
        if (!level) {
            // rtl_power ends some lines with a comma; nothing else may be missing.
            if (i + 1 == fields.size() && Trimmed(fields[i]).isEmpty())
                break;
            // Level numbers in messages start at 1, so field 6 is level 1.
            why = QStringLiteral("level %1 is no number").arg(i - 5);
            return std::nullopt;
        }
        hop.levels.push_back(*level);
    }
    if (hop.levels.empty()) {
        why = QStringLiteral("no levels");
        return std::nullopt;
    }
    return hop;
}

std::optional<SweepRecord> SurveyJoiner::add(SurveyHop hop)
{
    std::optional<SweepRecord> done;
    // Hops that merely touch do not overlap: 88-90 and 90-92 MHz join, while a second 88-90 with
    // the same time starts a new sweep.
    const bool overlaps = std::any_of(hops_.begin(), hops_.end(), [&](const SurveyHop &h) {
        return hop.lowHz < h.highHz && h.lowHz < hop.highHz;
    });
    // finish() empties hops_, so it has to run before the new hop is stored as the first of the
    // next sweep.
    if (!hops_.empty() && (hop.timeMs != hops_.front().timeMs || overlaps))
        done = finish();
    hops_.push_back(std::move(hop));
    return done;
}

std::optional<SweepRecord> SurveyJoiner::finish()
{
    if (hops_.empty())
        return std::nullopt;
    // Hops may arrive in any order; sorting puts their levels in rising frequency and makes the
    // last hop's end the stop frequency.
    std::stable_sort(hops_.begin(), hops_.end(),
                     [](const SurveyHop &a, const SurveyHop &b) { return a.lowHz < b.lowHz; });
    SweepRecord r;
    r.startMs = hops_.front().timeMs;
    r.endMs = r.startMs;
    r.startHz = hops_.front().lowHz;
    r.stopHz = hops_.back().highHz;
    for (const SurveyHop &h : hops_)
        r.levels.insert(r.levels.end(), h.levels.begin(), h.levels.end());
    r.points = static_cast<int>(r.levels.size());
    // Needs at least one level, which holds for hops from ParseSurveyLine, as it refuses a line
    // without any.
    const auto [lo, hi] = std::minmax_element(r.levels.begin(), r.levels.end());
    // The level fields become the ten-dB steps around the levels, so a replay shows all of them.
    r.maxLevel = static_cast<int>(std::ceil(*hi / 10.0) * 10.0);
    // Levels from -73.2 to -41.5 give -80 and -40. If all are exactly -50, both ends meet and the
    // lower one moves to -60.
    r.minLevel = static_cast<int>(std::floor(*lo / 10.0) * 10.0);
    if (r.minLevel == r.maxLevel)
        r.minLevel -= 10;
    hops_.clear();
    return r;
}

} // namespace QV
