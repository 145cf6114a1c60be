/*
 * Shows recorded sweeps through the same trace, markers and axes that live sweeps use, and puts
 * the live picture back afterwards. Beginning a replay saves the live range, point count, view and
 * measurement text in replay_; each shown sweep then lays out its grid if that changed and feeds
 * its levels in point by point. Ending restores the saved values. A set replay_ is what marks the
 * session as replaying, and without it the other two steps do nothing.
 */
#include "session/Session.h"

#include "sweep/FrequencyRange.h"

#include <algorithm>

namespace QV {

void Session::beginReplay(const QString &name)
{
    // Live values are saved only on entry. Choosing another recording during a replay skips this,
    // or the replayed range would be saved as the live one.
    if (!replay_) {
        if (sweep_.running())
            ContinousSweep_Click();
        timer2_.stop();
        Replay r;
        r.liveMinFreq = sweep_.minFreq;
        r.liveMaxFreq = sweep_.maxFreq;
        r.liveCenterFreq = sweep_.centerFreq;
        r.livePoints = trace_.mPoints;
        r.liveView = view_;
        r.liveTitleShown = titleShown_;
        r.liveMeasurementText = state_.measurementText;
        replay_ = std::move(r);
    }
    replay_->name = name;
    // Makes the next sweep lay out its grid even if its range equals the previous recording's.
    replay_->shown = false;
    updateTitle();
    emit connectionChanged();
    emit stateChanged();
    emit replayChanged();
}

void Session::showReplayedSweep(const SweepRecord &record, bool fresh, bool search)
{
    if (!replay_ || record.points < 1)
        return;
    Replay &r = *replay_;
    // Capped before the comparison below, so an oversized record does not count as a new grid on
    // each sweep.
    const int points = std::min(record.points, kMaxPoints);
    if (!r.shown || record.startHz != r.startHz || record.stopHz != r.stopHz || points != r.points) {
        // A new grid is what a sweep start with a new range does: the trace, the axes, the holds.
        r.shown = true;
        r.startHz = record.startHz;
        r.stopHz = record.stopHz;
        r.points = points;
        sweep_.minFreq = record.startHz;
        sweep_.maxFreq = record.stopHz;
        sweep_.centerFreq = record.startHz + (record.stopHz - record.startHz) / 2;
        trace_.mPoints = points;
        SetPoints();
        // A zero span has no frequency axis: x counts points from 0 and stays linear, since a
        // logarithmic axis cannot start at 0.
        const bool zeroSpan = record.startHz == record.stopHz;
        view_.xLogarithmic = state_.logScaleBox && !zeroSpan;
        view_.xMinimum =
            zeroSpan ? 0.0 : Guard(static_cast<double>(record.startHz) / 1e6, state_.logScaleBox);
        view_.xMaximum = zeroSpan ? points : static_cast<double>(record.stopHz) / 1e6;
        // A record whose levels are equal or reversed leaves the level axis as it is.
        if (record.maxLevel > record.minLevel) {
            view_.yMaximum = static_cast<double>(record.maxLevel) + levelFieldShift();
            view_.yMinimum = static_cast<double>(record.minLevel) + levelFieldShift();
        }
        titleShown_ = true;
        markers_.rangeChanged(sweep_.minFreq, sweep_.maxFreq);
        storage_.fitSubtractedLevels();
        emit viewChanged();
        fresh = true;
    }
    markers_.sweepStarted(fresh);
    AccumulationContext ctx =
        sweep_.accumulationContext(state_.logScaleBox, state_.subtract != 0, state_.averaging);
    // The context comes from the session's sweep settings, but its range has to be this record's.
    ctx.minFreq = record.startHz;
    ctx.maxFreq = record.stopHz;
    ctx.precharging = fresh;
    emit sweepStarted();
    trace_.measurement = 0;
    // A record with fewer levels than points fills only the start of the trace.
    const auto n = std::min<std::size_t>(record.levels.size(), static_cast<std::size_t>(trace_.size()));
    for (std::size_t i = 0; i < n; ++i) {
        trace_.AddPoint(record.levels[i], ctx);
        markers_.reading(static_cast<int>(i), trace_.Measurement.points[i].y);
    }
    trace_.measurement = trace_.size() + 1;
    emit traceChanged();
    emit readingsComplete();
    markers_.sweepEnded(trace_);
    if (search && PeakSearch::CheckInputs(peakInputs()) == PeakSearchOutcome::Complete)
        FindPeaks();
    storage_.fitSubtractedLevels();
    updateTitle();
    emit markersChanged();
    emit sweepEnded();
}

void Session::endReplay()
{
    if (!replay_)
        return;
    // replay_ is emptied before anything is restored, so updateTitle and the signal handlers below
    // already find a live session.
    const Replay r = std::move(*replay_);
    replay_.reset();
    sweep_.minFreq = r.liveMinFreq;
    sweep_.maxFreq = r.liveMaxFreq;
    sweep_.centerFreq = r.liveCenterFreq;
    trace_.mPoints = r.livePoints;
    SetPoints();
    markers_.clearHolds();
    markers_.rangeChanged(sweep_.minFreq, sweep_.maxFreq);
    view_ = r.liveView;
    titleShown_ = r.liveTitleShown;
    state_.measurementText = r.liveMeasurementText;
    sweep_.markFreshStart();
    // The title is built anew for the live state; if none was shown before the replay, the saved
    // text goes back instead.
    view_.title.clear();
    updateTitle();
    if (!titleShown_)
        view_.title = r.liveView.title;
    emit viewChanged();
    emit traceChanged();
    emit markersChanged();
    emit connectionChanged();
    emit stateChanged();
    emit replayChanged();
}

} // namespace QV
