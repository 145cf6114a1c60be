// Writes the remote control reference (docs/remote.md) from the command table, or checks that a
// file is what it would write.
//   rodedu-remote-reference OUTPUT     writes it
//   rodedu-remote-reference --check FILE   exit 1 when FILE differs
#include "remote/ScpiCommandTable.h"

#include <QFile>
#include <QString>

#include <cstdio>
#include <cstring>

namespace {

using QV::ScpiCommandSpec;

// Pipes would end a table cell.
QByteArray cell(const char *text)
{
    // Works on a copy, since the table's texts are constants. "A|B" comes out as "A\|B", which
    // Markdown shows as a plain bar inside the cell.
    QByteArray out(text);
    out.replace('|', "\\|");
    return out;
}

// Common commands such as *RST are written without a colon; every other header gets a leading one,
// in the long form and the short form alike.
QByteArray header(const ScpiCommandSpec &c, bool shortForm)
{
    const QByteArray h = shortForm ? QV::ShortHeader(c.header) : QByteArray(c.header);
    return c.header[0] == '*' ? h : ':' + h;
}

// Copied into the page byte for byte, line breaks included, so an edit here makes --check fail
// until the page is written again. It ends inside a bullet list and with a line feed, so that
// reference() can add further bullets directly.
const char kIntroduction[] = R"(# Remote control reference

This page is made from the program's command table by `rodedu-remote-reference`; a test fails when
it differs from the table, so change the table (`src/remote/ScpiCommandTable.cpp`) and run
`cmake --build --preset dev --target remote-reference` instead of editing it.

`rodedu --remote [ADDR:]PORT` serves SCPI over a raw TCP socket (as an instrument on port 5025
does): one command line ends with a line feed (CR LF is accepted), commands on a line are separated
by `;`, and the answers of a line's queries come back joined by `;` on one line ending with a line
feed (a binary block `#<digits><length><bytes>` ends with one after its bytes). ADDR defaults to
127.0.0.1; any other address must be given explicitly (`0.0.0.0:5025`, `[::]:5025`), and the
program then warns that anyone who can reach it can control the analyzer. Port 0 lets the system
choose; the chosen port is printed. Up to eight clients at a time, the ninth is disconnected; a line
longer than 64 KiB gets `-102` and its client is disconnected; a client that stops reading its
answers is not read from until they drain, so it never stalls the sweep or the other clients.

- Headers are case-insensitive and may use the long form or the short form (the upper-case
  letters); parts in `[ ]` may be left out; `<n>` is a numeric suffix (`MARK2`, 1 when left out).
  A header without a leading colon continues the previous command's path on the same line.
- Frequencies take `HZ`, `KHZ`, `MHZ` or `GHZ`; numbers may be written `1e8`, `100 MHz`,
  `100000000`. Numeric settings take `MINimum`, `MAXimum` and `DEFault` as values, and their
  queries take them as an argument (`:FREQ:CENT? MAX`).
- Errors go to the client's own queue (16 deep, `-350` when it overflows), read with
  `:SYSTem:ERRor?`; every command can also give `-102` (syntax error: the rest of the line is
  dropped), `-108`, `-109`, `-113` (undefined header) and `-114`. A command refused with the window's
  message gives `-200` with that message's text. A query that fails gives no answer.
- Each client has its own error queue and status registers; the output format (`:FORMat`,
  `:FORMat:BORDer`) is the instrument's and shared by every client; `*RST` resets it.
- The standard event status register (`*ESR?`): 1 operation complete (`*OPC`), 4 query error,
  8 device error, 16 execution error (`-2xx`), 32 command error (`-1xx`). The status byte
  (`*STB?`): 4 error queue not empty, 8 questionable summary, 32 event summary (`*ESR?` and
  `*ESE`), 64 service request (`*SRE`), 128 operation summary.
- `:STATus:OPERation`: 8 sweeping, 16 measuring (a measurement is chosen and a sweep runs),
  256 recording. `:STATus:QUEStionable`: 512 analyzer not connected, 1024 reconnecting, 2048 limit
  failed. Events latch the condition bits that rose; reading an event register clears it.
- Files named by `:MMEMory` commands are plain names inside the program's files folder (`files`
  beside the last-settings file); a name with a path separator, `..` or a drive is refused with
  `-257` "File name error".
)";

// Builds the whole page in memory from the command table alone, with no date or other changing
// part. Two runs on the same table therefore give the same bytes, which --check depends on.
QByteArray reference()
{
    QByteArray out(kIntroduction);
    for (const QV::ScpiOtherLongForm &form : QV::ScpiOtherLongForms())
        out += "- `" + QByteArray(form.other) + "` is taken wherever a header says `" +
               QByteArray(form.word) + "`: another long form of the same node.\n";
    const char *family = "";
    for (const ScpiCommandSpec &c : QV::ScpiCommandTable()) {
        // Compares the text and not the pointers, since equal names may be stored at different
        // addresses. A heading is written whenever the name differs from the row before, so the
        // rows of a family must stand together in the table or its heading would appear twice.
        if (std::strcmp(family, c.family) != 0) {
            family = c.family;
            out += "\n## " + QByteArray(family) + "\n";
        }
        out += "\n### `" + header(c, false) + "`\n\n" + QByteArray(c.summary) + "\n\n";
        // Markdown needs a header row before a table's body; this one is left blank because the
        // first column already labels each row.
        out += "| | |\n|---|---|\n";
        out += "| Short form | `" + cell(header(c, true)) + "` |\n";
        // A command may have a set form, a query form or both, and each adds its own row.
        if (c.set) {
            QByteArray form = header(c, true);
            // Looks at the first character, so an empty text means no arguments and no trailing
            // space. The optional fields of a row must therefore be strings, if need be empty
            // ones, and not null pointers.
            if (*c.arguments)
                form += ' ' + QByteArray(c.arguments);
            out += "| Command | `" + cell(form) + "` |\n";
        }
        if (c.query) {
            // The question mark belongs directly after the header, before the space and the
            // arguments, as in ":FREQ:CENT? MAX".
            QByteArray form = header(c, true) + '?';
            if (*c.queryArguments)
                form += ' ' + QByteArray(c.queryArguments);
            out += "| Query | `" + cell(form) + "` |\n";
            out += "| Answer | " + cell(c.answer) + " |\n";
        }
        if (*c.unit)
            out += "| Unit | " + cell(c.unit) + " |\n";
        if (*c.errors)
            out += "| Errors | " + cell(c.errors) + " |\n";
        out += "| Example | `" + cell(c.example) + "` |\n";
    }
    return out;
}

} // namespace

// Exit codes: 0 when the page was written or matches, 1 when it differs or cannot be written, 2
// for a wrong call.
int main(int argc, char **argv)
{
    // argc is tested before argv[1] is read. The condition below keeps to the same order: it looks
    // at argv[1] only once the number of arguments shows that there is one.
    const bool check = argc == 3 && std::strcmp(argv[1], "--check") == 0;
    // An option it does not know ("--help") is no file to write.
    if ((argc != 2 && !check) || (!check && argv[1][0] == '-')) {
        std::fprintf(stderr, "usage: %s OUTPUT | --check FILE\n", argv[0]);
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[check ? 2 : 1]);
    const QByteArray text = reference();
    QFile file(path);
    if (check) {
        // A file that cannot be opened counts as different. It is read without text translation,
        // so a copy with CR LF line ends does not match either.
        if (!file.open(QIODevice::ReadOnly) || file.readAll() != text) {
            std::fprintf(stderr,
                         "%s is not what the command table makes; run "
                         "`cmake --build --preset dev --target remote-reference`\n",
                         argv[2]);
            return 1;
        }
        return 0;
    }
    // Opening for writing empties an existing file first. QFile buffers its output, so a full disk
    // may show up only at the flush; without that test the program could report success for a page
    // cut short.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.flush()) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
