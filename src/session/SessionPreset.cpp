// The start-up defaults on request (a remote *RST): the state a first start has, with neither the
// port nor any file touched.
#include "session/Session.h"

#include "core/NumberFormat.h"
#include "device/DeviceLink.h"

namespace QV {

void Session::presetDefaults()
{
    device_->beginIntent();
    if (sweep_.running())
        ContinousSweep_Click();
    state_ = SessionState();
    (void)setChoiceIndex(&SessionState::rbwBox, 0);
    sweep_.firstIFBox_ValueChanged(state_.firstIFBox);
    sweep_.secondIFBox_ValueChanged(state_.secondIFBox);
    sweep_.thirdIFBox_ValueChanged(state_.thirdIFBox);
    sweep_.speedBox_ValueChanged(state_.speedBox);
    (void)sweep_.firstLOBox_SelectedIndexChanged(state_.firstLOBox.text);
    (void)sweep_.secondLOBox_SelectedIndexChanged(state_.secondLOBox.text);
    (void)sweep_.thirdLOBox_SelectedIndexChanged(state_.thirdLOBox.text);
    (void)sweep_.RXBox_SelectedIndexChanged(state_.RXBox.text);
    sweep_.attenuation = state_.attenuatorBox.text;
    device_->setScale(state_.perdB, state_.zerodB);
    manual_.removeAll();
    trace_.mPoints = ParseWholeNumber(state_.mPointsBox.text).value_or(300);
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
