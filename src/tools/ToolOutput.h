#pragma once

#include <QSaveFile>
#include <QString>

#include <memory>
#include <string>

class QFile;

namespace QV {

// Where a command's text goes: a file, replaced only when everything was written, or standard output.
// Text is gathered in `buffer` and handed on in large pieces.
class ToolOutput {
public:
    ToolOutput();
    ~ToolOutput();

    bool open(const QString &path, QString &why);
    // Writes the buffer out once it has grown past a piece's size.
    bool flushIfFull(QString &why);
    // Writes the rest and, for a file, puts it in place.
    bool commit(QString &why);

    std::string buffer;

private:
    bool write(QString &why);

    std::unique_ptr<QSaveFile> file_;
    std::unique_ptr<QFile> stdout_;
    QString path_;
};

} // namespace QV
