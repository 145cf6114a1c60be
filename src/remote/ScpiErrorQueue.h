#pragma once

#include <QByteArray>
#include <QString>

#include <deque>

namespace QV {

// The codes a remote client can find in its error queue.
namespace ScpiCode {
inline constexpr int SyntaxError = -102;
inline constexpr int DataTypeError = -104;
inline constexpr int ParameterNotAllowed = -108;
inline constexpr int MissingParameter = -109;
inline constexpr int UndefinedHeader = -113;
inline constexpr int HeaderSuffixOutOfRange = -114;
inline constexpr int InvalidSuffix = -131;
inline constexpr int ExecutionError = -200;
inline constexpr int InitIgnored = -213;
inline constexpr int SettingsConflict = -221;
inline constexpr int DataOutOfRange = -222;
inline constexpr int IllegalParameterValue = -224;
inline constexpr int FileNameNotFound = -256;
inline constexpr int FileNameError = -257;
inline constexpr int QueueOverflow = -350;
} // namespace ScpiCode

struct ScpiError {
    int code = 0;
    QString text; // the code's standard text, then "; " and the detail when there is one
    bool operator==(const ScpiError &) const = default;
};

// One client's error queue: oldest first, 16 deep; an error that finds it full turns the newest
// entry into -350 and is itself lost.
class ScpiErrorQueue {
public:
    static constexpr std::size_t kCapacity = 16;

    void push(int code, const QString &detail = {});
    // The oldest error, or 0,"No error".
    ScpiError pop();
    void clear() { m_errors.clear(); }
    std::size_t size() const { return m_errors.size(); }
    const ScpiError *newest() const { return m_errors.empty() ? nullptr : &m_errors.back(); }

    // 0,"No error" as a query answers it; quotes in the text are doubled.
    static QByteArray format(const ScpiError &error);
    static QString standardText(int code);

private:
    std::deque<ScpiError> m_errors;
};

} // namespace QV
