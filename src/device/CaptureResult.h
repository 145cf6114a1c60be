#pragma once

#include "core/UserMessage.h"

#include <QImage>
#include <QMetaType>

namespace QV {

// Outcome of one screen capture. When replaceImage is false the picture box keeps its image.
// A non-empty message is shown (modally) before the capture button is enabled again.
struct CaptureResult {
    bool replaceImage = false;
    QImage image; // 320 x 240, Format_RGB888, when replaceImage is true
    UserMessage message;
};

} // namespace QV

Q_DECLARE_METATYPE(QV::CaptureResult)
