#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <optional>

namespace QV {

// One node of a command header: the mnemonic in upper case and its numeric suffix (MARK2 -> 2).
struct ScpiNode {
    QByteArray mnemonic;
    int suffix = -1; // -1 when the node carries no suffix
    bool operator==(const ScpiNode &) const = default;
};

// A parameter as written: a decimal number with its optional suffix (1e8, 100 MHz), a mnemonic
// (AUTO, REAL) or a quoted string.
struct ScpiParameter {
    enum class Kind { Number, Mnemonic, String };
    Kind kind = Kind::Number;
    double number = 0;
    QByteArray text; // the number's suffix, the mnemonic (both upper case) or the string's contents
    bool operator==(const ScpiParameter &) const = default;
};

struct ScpiCommand {
    bool common = false; // *IDN?, *OPC? ...: the mnemonic is the one node, without its star
    bool rooted = false; // the header starts with a colon
    QList<ScpiNode> nodes;
    bool query = false;
    QList<ScpiParameter> parameters;
};

struct ScpiSyntaxError {
    int position = 0; // byte offset in the line
    QByteArray reason;
};

// The commands of one line, in order, up to the first one that is not well formed; the error, if
// any, belongs to the command after the last one returned.
struct ScpiLine {
    QList<ScpiCommand> commands;
    std::optional<ScpiSyntaxError> error;
};

// Parses one line without its LF (a CR before it is part of the line and accepted). Pure: no state,
// any bytes in.
ScpiLine ParseScpiLine(QByteArrayView line);

// A mnemonic as written matches the long form or the short form (its upper-case letters) of a
// table word such as "FREQuency", ignoring case.
bool MatchesMnemonic(QByteArrayView written, QByteArrayView tableWord);

// A frequency parameter in Hz: a number with no suffix or HZ, KHZ, MHZ, GHZ.
std::optional<double> FrequencyHz(const ScpiParameter &parameter);

} // namespace QV
