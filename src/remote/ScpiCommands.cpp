/*
 * Turns the rows of the command table into lists of header nodes once, then resolves incoming
 * commands against those lists and calls the matching row's set or query handler. Matching
 * recurses node by node, so optional nodes may be left out, and yields the numeric suffix the
 * handler receives. A relative header is tried below the previous command's path before it is
 * tried from the root, and that path then moves on for the next command.
 */
#include "remote/ScpiCommands.h"

#include "remote/ScpiClient.h"
#include "remote/ScpiCommandTable.h"
#include "remote/ScpiErrorQueue.h"

#include <vector>

namespace QV {
namespace {

struct PatternNode {
    QByteArray word;
    QByteArray other; // a second long form, empty for none
    bool optional = false;
    bool takesSuffix = false;
};

struct Pattern {
    bool common = false;
    std::vector<PatternNode> nodes;
    // Points into the command table itself, so the table's storage must outlive the patterns.
    const ScpiCommandSpec *entry = nullptr;
};

std::vector<Pattern> buildPatterns()
{
    std::vector<Pattern> out;
    for (const ScpiCommandSpec &entry : ScpiCommandTable()) {
        Pattern p;
        p.entry = &entry;
        QByteArray header(entry.header);
        if (header.startsWith('*')) {
            p.common = true;
            p.nodes.push_back({header.mid(1), {}, false, false});
            out.push_back(std::move(p));
            continue;
        }
        // Moves the colon out of an optional node: FREQuency[:CW] becomes FREQuency[CW]. Left
        // inside, it would stop the word scan at once and record an empty optional node.
        header.replace("[:", "[");
        qsizetype i = 0;
        while (i < header.size()) {
            PatternNode node;
            if (header[i] == ':')
                ++i;
            if (header[i] == '[') {
                node.optional = true;
                ++i;
            }
            qsizetype j = i;
            while (j < header.size() && header[j] != ':' && header[j] != '[' && header[j] != ']' &&
                   header[j] != '<')
                ++j;
            node.word = header.mid(i, j - i);
            for (const ScpiOtherLongForm &form : ScpiOtherLongForms()) {
                if (node.word == form.word)
                    node.other = form.other;
            }
            if (j < header.size() && header[j] == '<') {
                node.takesSuffix = true;
                j = header.indexOf('>', j) + 1;
            }
            if (j < header.size() && header[j] == ']')
                ++j;
            p.nodes.push_back(node);
            i = j;
        }
        out.push_back(std::move(p));
    }
    return out;
}

const std::vector<Pattern> &patterns()
{
    static const std::vector<Pattern> table = buildPatterns();
    return table;
}

bool matchNodes(const std::vector<PatternNode> &p, std::size_t pi, const QList<ScpiNode> &w, qsizetype wi,
                int &suffix)
{
    if (pi == p.size())
        return wi == w.size();
    // Leaving the optional node out is tried first; if the rest then fails, the same word is
    // matched against the node itself.
    if (p[pi].optional && matchNodes(p, pi + 1, w, wi, suffix))
        return true;
    if (wi == w.size())
        return false;
    if (!MatchesMnemonic(w[wi].mnemonic, p[pi].word) &&
        (p[pi].other.isEmpty() || !MatchesMnemonic(w[wi].mnemonic, p[pi].other)))
        return false;
    if (w[wi].suffix >= 0 && !p[pi].takesSuffix)
        return false;
    if (!matchNodes(p, pi + 1, w, wi + 1, suffix))
        return false;
    // Written after the rest has matched, so a failed branch leaves suffix alone. With several
    // numbered nodes the leftmost writes last and wins; one sent without a number gives 1.
    if (p[pi].takesSuffix)
        suffix = w[wi].suffix >= 0 ? w[wi].suffix : 1;
    return true;
}

const Pattern *find(bool common, const QList<ScpiNode> &nodes, int &suffix)
{
    for (const Pattern &p : patterns()) {
        if (p.common != common)
            continue;
        if (common) {
            if (nodes.size() == 1 && nodes.front().mnemonic == p.nodes.front().word)
                return &p;
            continue;
        }
        if (matchNodes(p.nodes, 0, nodes, 0, suffix))
            return &p;
    }
    return nullptr;
}

} // namespace

void RunScpiCommand(ScpiClient &client, const ScpiCommand &command, QList<ScpiNode> &path)
{
    int suffix = 1;
    const Pattern *found = nullptr;
    QList<ScpiNode> full = command.nodes;
    // After FREQ:CENT the path is FREQ, so SPAN is looked up as FREQ:SPAN first, then as plain
    // SPAN.
    if (!command.common && !command.rooted && !path.isEmpty()) {
        QList<ScpiNode> relative = path + command.nodes;
        found = find(false, relative, suffix);
        if (found)
            full = relative;
    }
    if (!found)
        found = find(command.common, command.nodes, suffix);
    // The path moves on even when the header was not found; a common command leaves it as it was.
    if (!command.common) {
        full.removeLast();
        path = full;
    }
    const ScpiHandler handler = !found ? nullptr : command.query ? found->entry->query : found->entry->set;
    if (!handler) {
        client.fail(ScpiCode::UndefinedHeader);
        return;
    }
    handler(client, command, suffix);
}

} // namespace QV
