/*
 * Keeps a client's errors in arrival order and renders them as the code and quoted text a query
 * answers with. Errors enter with a code and an optional detail, gain the standard text for that
 * code, and leave one at a time from the front. The queue is bounded, so a client that does not
 * read it cannot make it grow.
 */
#include "remote/ScpiErrorQueue.h"

namespace QV {

QString ScpiErrorQueue::standardText(int code)
{
    struct Entry {
        int code;
        const char *text;
    };
    // A code without an entry here is reported with the bare text "Error", so a new ScpiCode
    // constant needs a line too.
    static constexpr Entry texts[] = {
        {0, "No error"},
        {ScpiCode::SyntaxError, "Syntax error"},
        {ScpiCode::DataTypeError, "Data type error"},
        {ScpiCode::ParameterNotAllowed, "Parameter not allowed"},
        {ScpiCode::MissingParameter, "Missing parameter"},
        {ScpiCode::UndefinedHeader, "Undefined header"},
        {ScpiCode::HeaderSuffixOutOfRange, "Header suffix out of range"},
        {ScpiCode::InvalidSuffix, "Invalid suffix"},
        {ScpiCode::ExecutionError, "Execution error"},
        {ScpiCode::InitIgnored, "Init ignored"},
        {ScpiCode::SettingsConflict, "Settings conflict"},
        {ScpiCode::DataOutOfRange, "Data out of range"},
        {ScpiCode::IllegalParameterValue, "Illegal parameter value"},
        {ScpiCode::FileNameNotFound, "File name not found"},
        {ScpiCode::FileNameError, "File name error"},
        {ScpiCode::QueueOverflow, "Queue overflow"},
    };
    for (const Entry &e : texts) {
        if (e.code == code)
            return QString::fromLatin1(e.text);
    }
    return QStringLiteral("Error");
}

void ScpiErrorQueue::push(int code, const QString &detail)
{
    // The 17th unread error turns entry 16 into the overflow mark; the first 15 stay intact, and
    // further errors rewrite that same mark.
    if (m_errors.size() >= kCapacity) {
        m_errors.back() = {ScpiCode::QueueOverflow, standardText(ScpiCode::QueueOverflow)};
        return;
    }
    ScpiError error{code, standardText(code)};
    if (!detail.isEmpty())
        error.text += QStringLiteral("; ") + detail;
    m_errors.push_back(error);
}

ScpiError ScpiErrorQueue::pop()
{
    // Reading an empty queue is normal: it yields code 0 and changes nothing.
    if (m_errors.empty())
        return {0, standardText(0)};
    ScpiError e = m_errors.front();
    m_errors.pop_front();
    return e;
}

QByteArray ScpiErrorQueue::format(const ScpiError &error)
{
    QByteArray text = error.text.toUtf8();
    text.replace('"', "\"\"");
    // An answer is one line, so a message's own line breaks become blanks.
    text.replace('\n', ' ');
    // Each character is replaced on its own, so a CR LF pair becomes two blanks.
    text.replace('\r', ' ');
    return QByteArray::number(error.code) + ",\"" + text + '"';
}

} // namespace QV
