// The start-up defaults on request (a remote *RST): the state a first start has, with neither the
// port nor any file touched.
#include "session/Session.h"

#include "device/AnalyzerLink.h"

namespace QV {

void Session::presetDefaults()
{
    device_->beginIntent();
    if (sweep_.running())
        ContinousSweep_Click();
    state_ = SessionState();
    (void)setChoiceIndex(&SessionState::rbwBox, 0);
    device_->setScale(state_.perdB, state_.zerodB);
    markers_.removeManual();
    trace_.mPoints = state_.mPointsBox.number.value_or(300);
    SetPoints();
    view_.yMaximum = state_.maxLevel;
    view_.yMinimum = state_.minLevel;
    sweep_.markFreshStart();
    updateTitle();
    emit markersChanged();
    emit viewChanged();
    emit traceChanged();
    emit stateChanged();
}

} // namespace QV
