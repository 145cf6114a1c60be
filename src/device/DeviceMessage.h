#pragma once

#include <QMetaType>
#include <QString>

#include "common/UserMessage.h"

namespace QV {

// A modal message box the window shows on behalf of the serial thread (OK button only).
struct DeviceMessage {
    QString text;
    QString caption;
    MessageIcon icon = MessageIcon::None;

    bool isEmpty() const { return text.isEmpty(); }
    friend bool operator==(const DeviceMessage &, const DeviceMessage &) = default;
};

} // namespace QV

Q_DECLARE_METATYPE(QV::DeviceMessage)
