// Feeds arbitrary bytes, cut into lines at LF as the server does, to the SCPI line parser: it must
// never crash, and what it returns must be well formed: every command has a header of upper-case
// mnemonics, and an error points inside its line.
#include "remote/ScpiParser.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

bool wellFormed(const QV::ScpiNode &node)
{
    if (node.mnemonic.isEmpty() || node.suffix < -1)
        return false;
    for (const char c : node.mnemonic) {
        if (!((c >= 'A' && c <= 'Z') || c == '_'))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    for (const QByteArray &line : bytes.split('\n')) {
        const QV::ScpiLine parsed = QV::ParseScpiLine(line);
        for (const QV::ScpiCommand &cmd : parsed.commands) {
            if (cmd.nodes.isEmpty() || (cmd.common && cmd.nodes.size() != 1))
                std::abort();
            for (const QV::ScpiNode &node : cmd.nodes) {
                if (!wellFormed(node))
                    std::abort();
            }
            for (const QV::ScpiParameter &p : cmd.parameters) {
                // Frequencies are read from every number; the unit decides, never the bytes around it.
                const auto hz = QV::FrequencyHz(p);
                if (p.kind != QV::ScpiParameter::Kind::Number && hz)
                    std::abort();
            }
        }
        if (parsed.error && (parsed.error->position < 0 || parsed.error->position > line.size() ||
                             parsed.error->reason.isEmpty()))
            std::abort();
        // The short and long forms of a table word must not depend on what was written.
        if (!line.isEmpty() &&
            QV::MatchesMnemonic(line, "FREQuency") != QV::MatchesMnemonic(line.toUpper(), "FREQuency"))
            std::abort();
    }
    return 0;
}
