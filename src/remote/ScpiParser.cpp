/*
 * Splits a received line at semicolons and turns each piece that isn't blank into a command with
 * header nodes, a query mark and parameters. ParseScpiLine finds where a piece ends, and a
 * CommandReader then walks it once from left to right, with one position shared by all its
 * methods. The first syntax error stops the line; commands read before it stay in the result.
 * Mnemonics and units are stored in upper case, which the matching helpers and exact comparisons
 * elsewhere can build on, while quoted strings keep their case.
 */
#include "remote/ScpiParser.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace QV {
namespace {

// These tests compare plain ASCII, so the result doesn't depend on the locale and bytes beyond
// ASCII are never letters.
bool isLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}
bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}
char upper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

QByteArray upperCopy(QByteArrayView v)
{
    QByteArray out(v.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < v.size(); ++i)
        out[i] = upper(v[i]);
    return out;
}

// Walks one command of a line; every method leaves pos after what it consumed.
class CommandReader {
public:
    // The view is the whole line and end is exclusive, so the position in an error counts from the
    // start of the line, not of the command.
    CommandReader(QByteArrayView line, qsizetype begin, qsizetype end) : s(line), pos(begin), end(end) {}

    // Returns nothing on success. On an error cmd may be half filled and must not be used.
    std::optional<ScpiSyntaxError> read(ScpiCommand &cmd)
    {
        skipBlanks();
        if (at('*')) {
            ++pos;
            cmd.common = true;
            ScpiNode node;
            const qsizetype start = pos;
            // A common command is a single node of letters; digits are not taken as a suffix, so
            // "*RST1" fails as an unexpected character in the header.
            while (pos < end && isLetter(s[pos]))
                ++pos;
            if (pos == start)
                return fail("expected a common command after '*'");
            node.mnemonic = upperCopy(s.sliced(start, pos - start));
            cmd.nodes.append(node);
        } else {
            if (at(':')) {
                cmd.rooted = true;
                ++pos;
            }
            // A colon promises another node, so "SENS:" fails in readNode.
            for (;;) {
                ScpiNode node;
                if (auto e = readNode(node))
                    return e;
                cmd.nodes.append(node);
                if (!at(':'))
                    break;
                ++pos;
            }
        }
        if (at('?')) {
            cmd.query = true;
            ++pos;
        }
        if (pos == end)
            return {};
        // At least one blank must part the header from its parameters.
        if (!isBlank(s[pos]))
            return fail("unexpected character in the header");
        skipBlanks();
        if (pos == end)
            return {};
        for (;;) {
            ScpiParameter p;
            if (auto e = readParameter(p))
                return e;
            cmd.parameters.append(p);
            skipBlanks();
            if (pos == end)
                return {};
            if (!at(','))
                return fail("expected ',' between parameters");
            ++pos;
            // A comma at the end of the command leads back into readParameter, which finds nothing
            // and reports the missing parameter.
            skipBlanks();
        }
    }

private:
    QByteArrayView s;
    qsizetype pos;
    qsizetype end;

    bool at(char c) const { return pos < end && s[pos] == c; }
    void skipBlanks()
    {
        while (pos < end && isBlank(s[pos]))
            ++pos;
    }
    ScpiSyntaxError fail(const char *reason) const { return {static_cast<int>(pos), reason}; }

    // Takes letters and underscores, then optional digits: "TRAC2" gives the mnemonic TRAC and
    // suffix 2. Without digits node.suffix keeps its initial value, so a caller can apply its own
    // default.
    std::optional<ScpiSyntaxError> readNode(ScpiNode &node)
    {
        const qsizetype start = pos;
        if (pos == end || !isLetter(s[pos]))
            return fail("expected a header mnemonic");
        while (pos < end && (isLetter(s[pos]) || s[pos] == '_'))
            ++pos;
        node.mnemonic = upperCopy(s.sliced(start, pos - start));
        const qsizetype digits = pos;
        while (pos < end && isDigit(s[pos]))
            ++pos;
        if (pos > digits) {
            // A suffix longer than any instrument uses is a typo, and must not overflow.
            if (pos - digits > 6)
                return fail("header suffix too long");
            // At most six digits get here, so the value is no more than 999999 and fits an int.
            int v = 0;
            std::from_chars(s.data() + digits, s.data() + pos, v);
            node.suffix = v;
        }
        if (pos < end && (isLetter(s[pos]) || s[pos] == '_'))
            return fail("letters after a header suffix");
        return {};
    }

    // The first character alone decides the kind: a digit, sign or point starts a number, a letter
    // a mnemonic and either quote a string.
    std::optional<ScpiSyntaxError> readParameter(ScpiParameter &p)
    {
        if (pos == end)
            return fail("missing parameter after ','");
        const char c = s[pos];
        if (isDigit(c) || c == '+' || c == '-' || c == '.')
            return readNumber(p);
        if (isLetter(c)) {
            const qsizetype start = pos;
            while (pos < end && (isLetter(s[pos]) || isDigit(s[pos]) || s[pos] == '_'))
                ++pos;
            p.kind = ScpiParameter::Kind::Mnemonic;
            p.text = upperCopy(s.sliced(start, pos - start));
            return {};
        }
        if (c == '"' || c == '\'')
            return readString(p, c);
        return fail("unexpected character in a parameter");
    }

    // Finds the extent of the number by hand, converts it, then takes an optional unit, with or
    // without blanks before it: "10MHZ" and "10 MHZ" both give 10 and the text MHZ.
    std::optional<ScpiSyntaxError> readNumber(ScpiParameter &p)
    {
        const qsizetype start = pos;
        if (at('+') || at('-'))
            ++pos;
        qsizetype mantissaDigits = 0;
        while (pos < end && isDigit(s[pos]))
            ++pos, ++mantissaDigits;
        if (at('.')) {
            ++pos;
            while (pos < end && isDigit(s[pos]))
                ++pos, ++mantissaDigits;
        }
        if (mantissaDigits == 0)
            return fail("a number needs digits");
        // The exponent is taken only when digits follow. Otherwise the E is left for the unit, so
        // "5E" reads as 5 with the unit E.
        if (at('e') || at('E')) {
            qsizetype q = pos + 1;
            if (q < end && (s[q] == '+' || s[q] == '-'))
                ++q;
            if (q < end && isDigit(s[q])) {
                pos = q;
                while (pos < end && isDigit(s[pos]))
                    ++pos;
            }
        }
        // from_chars does not take a leading '+'.
        const qsizetype numberStart = s[start] == '+' ? start + 1 : start;
        double v = 0;
        // A value too large for a double isn't a syntax error: 1e400 becomes infinity and 1e-400
        // becomes 0, so range checks are up to the command's handler.
        const auto r = std::from_chars(s.data() + numberStart, s.data() + pos, v);
        if (r.ec == std::errc::result_out_of_range) {
            // Only the exponent's sign tells overflow from underflow.
            qsizetype e = numberStart;
            while (e < pos && s[e] != 'e' && s[e] != 'E')
                ++e;
            const bool tiny = e + 1 < pos && s[e + 1] == '-';
            const bool negative = s[numberStart] == '-';
            v = tiny ? 0.0 : std::numeric_limits<double>::infinity();
            if (negative)
                v = -v;
        } else if (r.ec != std::errc() || r.ptr != s.data() + pos) {
            return fail("malformed number");
        }
        p.kind = ScpiParameter::Kind::Number;
        p.number = v;
        const qsizetype afterNumber = pos;
        skipBlanks();
        const qsizetype unit = pos;
        while (pos < end && isLetter(s[pos]))
            ++pos;
        // Without a unit the blanks are given back. In "1 2" the check below then sees a blank and
        // passes, and read reports the missing comma.
        if (pos == unit)
            pos = afterNumber;
        else
            p.text = upperCopy(s.sliced(unit, pos - unit));
        if (pos < end && !isBlank(s[pos]) && s[pos] != ',')
            return fail("unexpected character after a number");
        return {};
    }

    // Within the string a doubled quote stands for one: 'it''s' gives it's. The other kind of
    // quote is an ordinary character.
    std::optional<ScpiSyntaxError> readString(ScpiParameter &p, char quote)
    {
        ++pos;
        QByteArray text;
        for (;;) {
            if (pos == end)
                return fail("unterminated string");
            if (s[pos] == quote) {
                if (pos + 1 < end && s[pos + 1] == quote) {
                    text.append(quote);
                    pos += 2;
                    continue;
                }
                ++pos;
                break;
            }
            text.append(s[pos]);
            ++pos;
        }
        p.kind = ScpiParameter::Kind::String;
        p.text = text;
        return {};
    }
};

// The end of the command starting at begin: the next ';' outside a string, or the line's end.
qsizetype commandEnd(QByteArrayView s, qsizetype begin)
{
    char quote = 0;
    for (qsizetype i = begin; i < s.size(); ++i) {
        const char c = s[i];
        // A doubled quote closes the string and opens it again at once, so it needs no case of its
        // own. An unclosed string runs to the end of the line, where readString reports it.
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == ';') {
            return i;
        }
    }
    return s.size();
}

bool onlyBlanks(QByteArrayView s, qsizetype begin, qsizetype end)
{
    for (qsizetype i = begin; i < end; ++i) {
        if (!isBlank(s[i]))
            return false;
    }
    return true;
}

} // namespace

ScpiLine ParseScpiLine(QByteArrayView line)
{
    // Drops one carriage return left by a CR LF line ending; the reader doesn't count it as a
    // blank.
    if (!line.isEmpty() && line.back() == '\r')
        line.chop(1);
    ScpiLine out;
    qsizetype begin = 0;
    // Blank pieces are skipped, so ";;" or an empty line gives no commands and no error. The last
    // piece ends at line.size(), and begin then goes one past it and ends the loop.
    while (begin <= line.size()) {
        const qsizetype end = commandEnd(line, begin);
        if (!onlyBlanks(line, begin, end)) {
            ScpiCommand cmd;
            CommandReader reader(line, begin, end);
            if (auto e = reader.read(cmd)) {
                out.error = *e;
                return out;
            }
            out.commands.append(std::move(cmd));
        }
        begin = end + 1;
    }
    return out;
}

// Accepts the full word or its short form, the table word without its lower-case letters, and
// nothing between: for "FREQuency" both "freq" and "frequency" match, "FREQU" doesn't.
bool MatchesMnemonic(QByteArrayView written, QByteArrayView tableWord)
{
    if (written.size() == tableWord.size()) {
        bool same = true;
        for (qsizetype i = 0; i < written.size() && same; ++i)
            same = upper(written[i]) == upper(tableWord[i]);
        if (same)
            return true;
    }
    qsizetype w = 0;
    for (const char c : tableWord) {
        if (c >= 'a' && c <= 'z')
            continue;
        if (w == written.size() || upper(written[w]) != c)
            return false;
        ++w;
    }
    // Letters left over in the written word mean that it is longer than the short form.
    return w == written.size();
}

// A bare number counts as Hz, and "2.4 GHZ" gives 2.4e9. Nothing comes back for an unknown unit or
// another kind of parameter. Infinity passes through, so the caller checks the range.
std::optional<double> FrequencyHz(const ScpiParameter &parameter)
{
    if (parameter.kind != ScpiParameter::Kind::Number)
        return std::nullopt;
    struct Unit {
        const char *name;
        double factor;
    };
    static constexpr Unit units[] = {{"", 1.0}, {"HZ", 1.0}, {"KHZ", 1e3}, {"MHZ", 1e6}, {"GHZ", 1e9}};
    for (const Unit &u : units) {
        if (parameter.text == u.name)
            return parameter.number * u.factor;
    }
    return std::nullopt;
}

} // namespace QV
