#pragma once

#include <QString>

namespace QV {

enum class MessageIcon { Information, Error };

// A modal message as the window shows it: caption, text, icon and an OK button.
struct UserMessage {
    QString caption;
    QString text;
    MessageIcon icon = MessageIcon::Information;

    bool operator==(const UserMessage &) const = default;
};

// The outcome of writing or reading a file; the description says what went wrong.
struct StorageResult {
    bool ok = true;
    QString description;
};

} // namespace QV
