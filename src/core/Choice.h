#pragma once

#include <QString>

#include <optional>

namespace QV {

// A drop-down's value as it entered the program (from its box, a settings file or a remote
// command): the text, the entry it selects (-1 when the text is none), and the text read once as a
// whole number (nullopt when it is none), so no later reader parses it again.
struct Choice {
    Choice() = default;
    // A text with no entry of its own, or the entry `index` of a list.
    Choice(QString text, int index = -1);

    QString text;
    int index = -1;
    std::optional<int> number;

    friend bool operator==(const Choice &, const Choice &) = default;
};

} // namespace QV
