#pragma once

#include <QMetaType>
#include <QString>

namespace QV {

// The icon of a modal message box; every box has an OK button only.
enum class MessageIcon { None, Information, Error };

// A modal message as the window shows it. Libraries return these; only the window shows them.
struct UserMessage {
    QString caption;
    QString text;
    MessageIcon icon = MessageIcon::None;

    bool isEmpty() const { return text.isEmpty(); }
    bool operator==(const UserMessage &) const = default;
};

} // namespace QV

Q_DECLARE_METATYPE(QV::UserMessage)
