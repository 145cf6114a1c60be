// The amplitude chain and the limit lines: the session owns them, views and remote clients show them.
#include "session/Session.h"

#include "analysis/FrequencyTable.h"
#include "storage/TraceCsv.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <limits>

namespace QV {
namespace {

// Turns the analyzer's levels into the levels a user reads, and tests each sweep's shown levels
// against the limit lines. Changes of unit, offset and correction tables edit a copy of the chain
// and hand it to setChain, which moves the level axis, drops old limit results, refreshes the
// markers and tells the views. The live trace's shown levels are kept in liveShown_ and refilled
// only when something they depend on has changed. At a sweep end testLimits has to come before
// actOnLimits, which acts on the verdict that the last test left.
constexpr qint64 kMaxTableBytes = 1 << 20;

// QSaveFile writes to a temporary file and puts it in place only on commit, so a failure leaves no
// half-written file under the final name. A failed write also makes commit return false, which is
// why its own result is not read here.
bool writeText(const QString &path, const QString &text)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(text.toUtf8());
    return file.commit();
}

} // namespace

bool Session::levelsRelative() const
{
    // A difference to the stored trace or to a normal level is in dB whatever the chain.
    return state_.subtractToolStripMenuItem || state_.normalizeToolStripMenuItem;
}

double Session::chainMhz(double x) const
{
    // In zero span x counts points; every point is read at the center frequency.
    const std::int64_t span = GetSpan();
    return span == 0 ? static_cast<double>(GetCenter()) / 1e6 : x;
}

double Session::shownLevel(double x, double analyzerLevel) const
{
    return levelsRelative() ? analyzerLevel : chain_.shown(chainMhz(x), analyzerLevel);
}

int Session::levelFieldShift() const
{
    // Correction tables are left out because their effect varies with frequency. lround rounds
    // halves away from zero: a sum of 9.6 gives 10, and -2.5 gives -3.
    return static_cast<int>(std::lround(chain_.offsetDb() + Info(chain_.unit()).fromDbm));
}

int Session::analyzerLevelField(int shownLevel) const
{
    // The subtraction is done in 64 bits because a negative shift could carry a large field past
    // the int range before the clamp. A shown 10 with a shift of 30 gives -20.
    const qint64 level = static_cast<qint64>(shownLevel) - levelFieldShift();
    return static_cast<int>(
        std::clamp<qint64>(level, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

void Session::setChain(const AmplitudeChain &chain)
{
    // Has to be read before chain_ is replaced, since levelFieldShift works from the current
    // chain.
    const int before = levelFieldShift();
    chain_ = chain;
    // A chain change leaves the trace revision as it was, so this number is what makes
    // readLiveShown refill. It has to rise before the markers are redone below.
    ++chainSerial_;
    // A new unit or offset relabels the same picture: the axis moves with the levels, as an
    // analyzer's reference level follows its unit and offset; a table's shape has no one constant.
    if (const int moved = levelFieldShift() - before; moved != 0) {
        // Raising the offset from 0 to 10 turns an axis of 0 to -100 into 10 to -90.
        const qint64 top = static_cast<qint64>(state_.maxLevel) + moved;
        const qint64 bottom = static_cast<qint64>(state_.minLevel) + moved;
        // One bound for each end is enough, because the branch below also demands top above
        // bottom: the top then clears the minimum and the bottom stays under the maximum.
        const bool fits = top <= std::numeric_limits<int>::max() && bottom >= std::numeric_limits<int>::min();
        // A difference keeps its own axis; the fields move all the same.
        if (fits && !levelsRelative() && top > bottom) {
            setLevelRange(static_cast<int>(top), static_cast<int>(bottom));
        } else {
            setText(&SessionState::maxLevelBox, QString::number(top));
            setText(&SessionState::minLevelBox, QString::number(bottom));
        }
    }
    // The old worst points were measured in the previous chain's levels and would be listed beside
    // markers in the new ones.
    limits_.clearResults();
    // What the last sweep's markers and measurements read follows the chain at once; a sweep being
    // filled is searched at its end.
    if (!scanStarted_ && statistics_.sweepsCompleted() > 0 &&
        PeakSearch::CheckInputs(peakInputs()) == PeakSearchOutcome::Complete)
        FindPeaks();
    else
        relabelMarkers();
    // Comes last, so that a view redrawing on it finds the axis, the results and the markers
    // already changed.
    emit amplitudeChanged();
}

QString Session::shownUnitLabel() const
{
    return levelsRelative() ? QStringLiteral("dB") : Label(chain_.unit());
}

// Refills the cache unless the trace revision, chain, difference mode, zero-span center and point
// count are all as they were. The center is part of the key because in zero span it decides the
// correction, even when the trace itself has not changed.
void Session::readLiveShown()
{
    const bool relative = levelsRelative();
    // -1 marks a normal span, so switching to or from zero span also forces a refill.
    const double fixedMhz = GetSpan() == 0 ? chainMhz(0) : -1.0;
    LiveShown &c = liveShown_;
    if (c.revision == trace_.revision() && c.chainSerial == chainSerial_ && c.relative == relative &&
        c.fixedMhz == fixedMhz && c.levels.size() == trace_.Measurement.points.size())
        return;
    const std::vector<TracePoint> &points = trace_.Measurement.points;
    if (relative) {
        // A freshly made chain stands in, which keeps the session's offset, unit and tables out of
        // a difference.
        c.rising = AmplitudeChain().shownLevels(points, c.mhz, c.levels);
    } else if (fixedMhz >= 0) {
        c.rising = AmplitudeChain().shownLevels(points, c.mhz, c.levels);
        // The x values are point indexes here, so looking up corrections by x would be wrong. The
        // chain's result for level 0 at the center is added to each point instead: if it is 12.5,
        // a reading of -40 becomes -27.5.
        const double add = chain_.shown(fixedMhz, 0.0);
        for (double &level : c.levels)
            level += add;
    } else {
        c.rising = chain_.shownLevels(points, c.mhz, c.levels);
    }
    c.revision = trace_.revision();
    c.chainSerial = chainSerial_;
    c.relative = relative;
    c.fixedMhz = fixedMhz;
}

// The reference leads into the cache, so its contents change with the next refill; copy them to
// keep them longer.
const std::vector<double> &Session::liveShownLevels()
{
    readLiveShown();
    return liveShown_.levels;
}

const std::vector<double> &Session::liveShownMhz()
{
    readLiveShown();
    return liveShown_.mhz;
}

// Adds each marker again at the point it already has, without a new search. Entries of ps that are
// negative, beyond the trace or no longer drawn as a cross are passed over.
void Session::relabelMarkers()
{
    PeakSearchInputs inputs = peakInputs();
    inputs.levels = liveShownLevels();
    const MarkerFormat format{inputs.deltaLevelMarkers, inputs.deltaFrequencyMarkers, inputs.spanHz,
                              inputs.locale};
    const MarkerLevels shown{inputs.levels, inputs.unit};
    for (const int pi : trace_.ps) {
        if (pi >= 0 && pi < trace_.size() &&
            trace_.Measurement.points[static_cast<std::size_t>(pi)].markerStyle == MarkerStyle::Cross)
            AddMarker(trace_, pi, trace_.ps[0], format, shown);
    }
}

// The change is made on a copy because setChain needs the old chain still in place to work out how
// far the axis moves.
void Session::setLevelUnit(LevelUnit unit)
{
    AmplitudeChain next = chain_;
    next.setUnit(unit);
    setChain(next);
}

void Session::setReferenceOffset(double dB)
{
    AmplitudeChain next = chain_;
    next.setOffsetDb(dB);
    setChain(next);
}

bool Session::loadCorrectionTable(const QString &path)
{
    const QString why = readCorrectionTable(path);
    if (!why.isEmpty())
        showMessage({QStringLiteral("Error"), why, MessageIcon::Error});
    return why.isEmpty();
}

// The table is parsed completely before the chain is touched, so a refused file leaves the chain
// as it was and emits nothing.
QString Session::readCorrectionTable(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return QStringLiteral("Cannot read the correction table %1").arg(name);
    // Asking for one byte beyond the limit tells a file of exactly 1048576 bytes, which is
    // accepted, from a larger one, without reading the whole of it.
    const QByteArray bytes = file.read(kMaxTableBytes + 1);
    QString error;
    std::optional<CorrectionTable> table;
    if (bytes.size() > kMaxTableBytes)
        error = QStringLiteral("the file is too large");
    else
        table = CorrectionTable::parse(name, QString::fromUtf8(bytes), &error);
    if (!table)
        return QStringLiteral("The correction table %1 was refused. %2").arg(name, error);
    AmplitudeChain next = chain_;
    next.addTable(std::move(*table));
    setChain(next);
    return {};
}

bool Session::removeCorrectionTable(const QString &name)
{
    AmplitudeChain next = chain_;
    if (!next.removeTable(name))
        return false;
    setChain(next);
    return true;
}

std::vector<double> Session::shownLevels(bool stored) const
{
    const std::vector<TracePoint> &points = stored ? trace_.Storage.points : trace_.Measurement.points;
    std::vector<double> out;
    // Only the live trace is treated as a difference; the stored one goes through the chain even
    // while subtraction or normalizing is on.
    if (levelsRelative() && !stored) {
        out.reserve(points.size());
        for (const TracePoint &p : points)
            out.push_back(p.y);
        return out;
    }
    if (GetSpan() == 0) {
        const double add = chain_.shown(chainMhz(0), 0.0);
        out.reserve(points.size());
        for (const TracePoint &p : points)
            out.push_back(p.y + add);
        return out;
    }
    chain_.shownLevels(points, out);
    return out;
}

std::vector<MarkerRow> Session::markerRows() const
{
    std::vector<MarkerRow> rows = markers_.rows(trace_);
    if (!levelsRelative()) {
        // This runs before the limit rows are appended, because their worst levels come from shown
        // levels and would otherwise pass through the chain twice.
        for (MarkerRow &row : rows) {
            row.level = chain_.shown(chainMhz(row.mhz), row.level);
            row.interpolatedLevel = chain_.shown(chainMhz(row.interpolatedMHz), row.interpolatedLevel);
        }
    }
    const std::vector<LimitResult> &results = limits_.results();
    for (std::size_t k = 0; k < results.size(); ++k) {
        if (results[k].tested == 0)
            continue;
        MarkerRow row;
        // The number follows the line's place in the list, so the second line stays L2 when the
        // first was not tested.
        row.name = QStringLiteral("L%1").arg(k + 1);
        row.mhz = results[k].worstMhz;
        row.level = results[k].worstLevel;
        // Rounding matters because a product such as 433.92 times 1e6 may land just below the
        // whole number, and cutting it off would lose 1 Hz.
        row.hz = std::llround(row.mhz * 1e6);
        rows.push_back(row);
    }
    // Differences are taken after the conversion, since tables can correct two frequencies by
    // different amounts. With a first row at -30, a row at -42 gets -12.
    for (std::size_t i = 1; i < rows.size(); ++i) {
        rows[i].deltaMHz = rows[i].mhz - rows.front().mhz;
        rows[i].deltaDb = rows[i].level - rows.front().level;
    }
    return rows;
}

void Session::setLimitLines(std::vector<LimitLine> lines)
{
    for (LimitLine &line : lines)
        line.sortPoints();
    // The results match the lines by index, so they are cleared together with the change.
    limits_.lines() = std::move(lines);
    limits_.clearResults();
    emit amplitudeChanged();
}

void Session::setLimitLine(int k, const LimitLine &line)
{
    std::vector<LimitLine> lines = limits_.lines();
    // With no lines yet and k = 2, this makes Limit 1 to Limit 3, and the third is then replaced
    // by the given line. The fillers are disabled, so they take no part in the test.
    while (static_cast<int>(lines.size()) <= k) {
        LimitLine made;
        made.name = QStringLiteral("Limit %1").arg(lines.size() + 1);
        made.unit = chain_.unit();
        made.enabled = false;
        lines.push_back(made);
    }
    lines[static_cast<std::size_t>(k)] = line;
    setLimitLines(std::move(lines));
}

QString Session::limitCountText() const
{
    if (!limits_.anyEnabled())
        return {};
    return QStringLiteral("Sweeps %1, failed %2").arg(limits_.sweeps()).arg(limits_.failedSweeps());
}

void Session::testLimits()
{
    // Zero span has no frequency axis to hold a line against, so old results are dropped and
    // limitsTested is not emitted.
    if (!limits_.anyEnabled() || GetSpan() == 0) {
        limits_.clearResults();
        return;
    }
    // This call also brings liveShown_.mhz and liveShown_.rising up to date, so it has to come
    // before they are read below.
    const std::vector<double> &levels = liveShownLevels();
    const bool failed =
        limits_.testSweep(liveShown_.mhz, levels, levelsRelative() ? LevelUnit::dB : chain_.unit(),
                          view_.xLogarithmic, liveShown_.rising);
    emit limitsTested(failed);
}

void Session::actOnLimits()
{
    if (!limits_.lastFailed())
        return;
    switch (limitFailAction_) {
    case LimitFailAction::Nothing:
        return;
    case LimitFailAction::Sound:
        emit limitAlarm();
        return;
    case LimitFailAction::StopRun:
        // The click belongs to the Run/STOP button, so it is made only while a run is on; a
        // failing single sweep has nothing to stop.
        if (sweep_.running())
            ContinousSweep_Click();
        return;
    case LimitFailAction::KeepEvidence:
        keepEvidence();
        return;
    }
}

void Session::keepEvidence()
{
    if (evidenceFolder_.isEmpty())
        return;
    const QDateTime now = QDateTime::currentDateTime();
    QDir base(evidenceFolder_);
    QString name = QStringLiteral("fail-") + now.toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    // The name goes down to the millisecond; the counter separates two failures that still share
    // one.
    if (base.exists(name))
        name += QStringLiteral("-%1").arg(++evidenceCount_);
    if (!base.mkpath(name)) {
        showMessage({QStringLiteral("Error"),
                     QStringLiteral("Cannot create the folder ") + base.filePath(name), MessageIcon::Error});
        // The action stays off until setLimitFailAction chooses one again.
        limitFailAction_ = LimitFailAction::Nothing; // one message, not one per sweep
        return;
    }
    const QDir folder(base.filePath(name));
    bool ok = WriteData(folder.filePath(QStringLiteral("trace.csv")), trace_, false).ok;
    if (evidencePicture_) {
        const QImage picture = evidencePicture_();
        // The earlier ok stands last, so the picture is saved even when the trace file failed. A
        // null picture counts as a failure.
        ok = !picture.isNull() && picture.save(folder.filePath(QStringLiteral("chart.png")), "PNG") && ok;
    }
    QString report = QStringLiteral("Time: %1\n").arg(now.toString(Qt::ISODateWithMs));
    report += QStringLiteral("Range: center %1 Hz, span %2 Hz\n").arg(GetCenter()).arg(GetSpan());
    report += QStringLiteral("Settings: %1\n").arg(statistics_.annotation(QLocale::c()));
    report += QStringLiteral("Unit: %1\n").arg(Label(chain_.unit()));
    report += QStringLiteral("Chain: %1\n").arg(chain_.toText());
    const std::vector<LimitLine> &lines = limits_.lines();
    const std::vector<LimitResult> &results = limits_.results();
    // Stops at the shorter list, because cleared results may be fewer than the lines.
    for (std::size_t k = 0; k < lines.size() && k < results.size(); ++k) {
        if (!lines[k].enabled)
            continue;
        report +=
            QStringLiteral("Limit %1 (%2): %3\n").arg(k + 1).arg(lines[k].name, results[k].text(lines[k]));
        const QString header = QStringLiteral("MHz,") + Label(lines[k].unit);
        // The write comes before ok in the condition, so one failed file does not keep the later
        // ones from being tried.
        ok = writeText(folder.filePath(QStringLiteral("limit-%1.csv").arg(k + 1)),
                       FormatFrequencyTable(lines[k].points, header)) &&
             ok;
    }
    ok = writeText(folder.filePath(QStringLiteral("result.txt")), report) && ok;
    if (!ok)
        showMessage({QStringLiteral("Error"),
                     QStringLiteral("Cannot write all of the evidence in ") + folder.path(),
                     MessageIcon::Error});
    // Sent even when some files failed, since the folder exists and may hold the rest.
    emit evidenceWritten(folder.path());
}

} // namespace QV
