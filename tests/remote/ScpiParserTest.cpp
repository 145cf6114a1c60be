/*
 * Tests the parser for SCPI lines, the matching of a typed word against a command word, and the
 * conversion of a parameter to Hz. Parsed lines are flattened into one string by dump(), so a
 * whole command structure can be compared with a short text in a table and a failure prints both.
 * The frequency test feeds its lines through the same parser first, so a parser fault can show up
 * there as well.
 */
#include "remote/ScpiParser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using QV::ScpiParameter;

// One line per command: header as parsed, then the parameters; "ERR@n" for a syntax error at n.
std::string dump(const QV::ScpiLine &line)
{
    // For example ":CALC:MARK2:X?" becomes ":CALC:MARK#2:X?": the # shows that the digit was split
    // off as a suffix and is not part of the mnemonic.
    std::string out;
    for (const auto &c : line.commands) {
        if (!out.empty())
            out += " | ";
        out += c.common ? "*" : c.rooted ? ":" : "";
        for (qsizetype i = 0; i < c.nodes.size(); ++i) {
            if (i)
                out += ':';
            out += c.nodes[i].mnemonic.toStdString();
            // A negative suffix means that none was written, so a written 0 would still show as
            // #0.
            if (c.nodes[i].suffix >= 0)
                out += "#" + std::to_string(c.nodes[i].suffix);
        }
        if (c.query)
            out += '?';
        for (qsizetype i = 0; i < c.parameters.size(); ++i) {
            const ScpiParameter &p = c.parameters[i];
            // A blank sets off the first parameter and commas the rest, whatever spacing the line
            // had: "X a , b ,c" gives "X m:A,m:B,m:C".
            out += i ? "," : " ";
            switch (p.kind) {
            case ScpiParameter::Kind::Number: {
                char buf[64];
                // %g keeps six significant digits, which is why 1e8 is expected as 1e+08 and an
                // overflowing number as inf.
                std::snprintf(buf, sizeof buf, "%g", p.number);
                out += buf;
                // For a number the text is its unit, so "100kHz" gives 100/KHZ. An exponent
                // without digits ends up here too: "1e" gives 1/E.
                if (!p.text.isEmpty())
                    out += "/" + p.text.toStdString();
                break;
            }
            case ScpiParameter::Kind::Mnemonic:
                // The m: and s: prefixes keep a bare word apart from a quoted string with the same
                // letters.
                out += "m:" + p.text.toStdString();
                break;
            case ScpiParameter::Kind::String:
                out += "s:" + p.text.toStdString();
                break;
            }
        }
    }
    if (line.error) {
        if (!out.empty())
            out += " | ";
        // The position counts from 0 over the whole line, not within the failing command: in
        // "*IDN?;FREQ\x01" the bad byte is at 10.
        out += "ERR@" + std::to_string(line.error->position);
    }
    return out;
}

// The raw line, and the text dump() must give for it.
struct LineCase {
    const char *line;
    const char *parsed;
};

class ParseLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(ParseLine, GivesCommandsOrSyntaxError)
{
    const LineCase c = GetParam();
    // The byte array is built from a C string and ends at the first zero byte, so a row cannot
    // test a line containing one.
    EXPECT_EQ(dump(QV::ParseScpiLine(QByteArray(c.line))), c.parsed) << c.line;
}

// Where something is missing at the end, the error stands just past the last character: "FREQ 1,"
// gives 7. An overlong suffix is reported after its digits, so "MARK1234567:X?" gives 11. Only one
// trailing CR is dropped, so of two the first is the error, at 5.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseLine,
    ::testing::Values(
        // Headers: common, rooted, relative, case, suffixes, query.
        LineCase{"*IDN?", "*IDN?"}, LineCase{"*idn?", "*IDN?"}, LineCase{"*CLS", "*CLS"},
        LineCase{":FREQ:CENT 1e8", ":FREQ:CENT 1e+08"}, LineCase{"freq:cent?", "FREQ:CENT?"},
        LineCase{":CALC:MARK2:X?", ":CALC:MARK#2:X?"},
        LineCase{":SENSe:FREQuency:SPAN 2.5 MHz", ":SENSE:FREQUENCY:SPAN 2.5/MHZ"},
        LineCase{"  :ABOR  ", ":ABOR"},
        // CR LF: the CR before the LF belongs to the line ending.
        LineCase{"*OPC?\r", "*OPC?"},
        // Several commands; empty ones are skipped; ';' inside a string does not split.
        LineCase{":INIT;*OPC?", ":INIT | *OPC?"},
        LineCase{":FREQ:CENT 1e8;SPAN 1e6;", ":FREQ:CENT 1e+08 | SPAN 1e+06"}, LineCase{";;*WAI;;", "*WAI"},
        LineCase{"X \"a;b\";*IDN?", "X s:a;b | *IDN?"}, LineCase{"X 'it''s'", "X s:it's"},
        // Parameters: numbers, signs, exponents, units, mnemonics, lists.
        LineCase{":FORM REAL,32", ":FORM m:REAL,32"}, LineCase{":BAND 100kHz", ":BAND 100/KHZ"},
        LineCase{"X -5", "X -5"}, LineCase{"X +5", "X 5"}, LineCase{"X .5", "X 0.5"}, LineCase{"X 5.", "X 5"},
        LineCase{"X 1E-3", "X 0.001"}, LineCase{"X 1e", "X 1/E"}, LineCase{"X 1e999", "X inf"},
        LineCase{"X -1e999", "X -inf"}, LineCase{"X 1e-999", "X 0"},
        LineCase{":TRAC? TRACE2", ":TRAC? m:TRACE2"}, LineCase{"X a , b ,c", "X m:A,m:B,m:C"},
        // Not well formed: the commands before the error are kept.
        LineCase{"", ""}, LineCase{"*", "ERR@1"}, LineCase{"*IDN?x", "ERR@5"}, LineCase{"::FREQ", "ERR@1"},
        LineCase{":FREQ:", "ERR@6"}, LineCase{"FREQ 1,", "ERR@7"}, LineCase{"FREQ 1 2", "ERR@7"},
        LineCase{"FREQ ,1", "ERR@5"}, LineCase{"X \"open", "ERR@7"}, LineCase{"MARK2X?", "ERR@5"},
        LineCase{"MARK1234567:X?", "ERR@11"}, LineCase{"X 1.2.3", "ERR@5"}, LineCase{"X -", "ERR@3"},
        LineCase{"X #15hello", "ERR@2"}, LineCase{"*IDN?;FREQ\x01", "*IDN? | ERR@10"},
        LineCase{"\xff\xfe", "ERR@0"}, LineCase{"*IDN?\r\r", "ERR@5"}, LineCase{"A\tB", "A m:B"}));

// The capitals of the word mark its short form: FREQuency takes FREQ or FREQUENCY in either case,
// but nothing between them, such as FREQU. A word all in capitals, like SPAN, has just one form.
TEST(MatchesMnemonic, TakesExactlyTheShortOrTheLongForm)
{
    struct Case {
        const char *written;
        const char *word;
        bool matches;
    };
    const Case cases[] = {
        {"FREQ", "FREQuency", true},   {"FREQUENCY", "FREQuency", true},   {"frequency", "FREQuency", true},
        {"FREQU", "FREQuency", false}, {"FRE", "FREQuency", false},        {"SPAN", "SPAN", true},
        {"SPA", "SPAN", false},        {"INIT", "INITiate", true},         {"IMM", "IMMediate", true},
        {"", "FREQuency", false},      {"FREQUENCYX", "FREQuency", false}, {"MINH", "MINHold", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QV::MatchesMnemonic(c.written, c.word), c.matches) << c.written << " vs " << c.word;
}

// A number without a unit is taken as Hz, and 2.5MHZ becomes 2.5e6. A level unit, a bare M and a
// word in place of a number are refused.
TEST(FrequencyHz, ScalesByUnitAndRefusesOthers)
{
    struct Case {
        const char *line;
        double hz; // NaN: refused
    };
    const Case cases[] = {
        {"X 100", 100},       {"X 1e8", 1e8},   {"X 100HZ", 100}, {"X 100 kHz", 1e5}, {"X 2.5MHZ", 2.5e6},
        {"X 1.5 GHz", 1.5e9}, {"X 10 DB", NAN}, {"X 10 M", NAN},  {"X AUTO", NAN},
    };
    for (const Case &c : cases) {
        const QV::ScpiLine line = QV::ParseScpiLine(QByteArray(c.line));
        // These two checks must come first, since the conversion below indexes the first command
        // and its first parameter.
        ASSERT_EQ(line.commands.size(), 1) << c.line;
        ASSERT_EQ(line.commands[0].parameters.size(), 1) << c.line;
        const auto hz = QV::FrequencyHz(line.commands[0].parameters[0]);
        // NaN equals nothing, not even itself, so refused rows need this branch instead of a
        // comparison.
        if (std::isnan(c.hz))
            EXPECT_FALSE(hz) << c.line;
        else
            EXPECT_EQ(hz, c.hz) << c.line;
    }
}

} // namespace
