#pragma once

#include <QElapsedTimer>
#include <QString>

#include <cstdint>
#include <cstdio>

namespace QV {

// "export: 42% (1,234 of 2,900 sweeps)" on stderr, rewritten in place, only on a terminal and only
// once the job has taken a second; cleared again at the end.
class ProgressLine {
public:
    ProgressLine(QString job, std::int64_t total, std::FILE *stream = stderr);
    ~ProgressLine();
    ProgressLine(const ProgressLine &) = delete;
    ProgressLine &operator=(const ProgressLine &) = delete;

    void step(std::int64_t done = 1);
    void finish();

private:
    QString job_;
    std::int64_t total_;
    std::int64_t done_ = 0;
    std::FILE *stream_;
    bool terminal_;
    bool shown_ = false;
    QElapsedTimer clock_;
    qint64 lastMs_ = 0;
};

} // namespace QV
