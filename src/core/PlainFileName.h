#pragma once

#include <QString>

namespace QV {

// Whether a remote client's file name is a plain name inside our folder: not empty, no path
// separator of any system, no drive, not "." or "..", no "..", no control character, at most 255
// bytes. A remote client never chooses where the program reads or writes.
bool IsPlainFileName(const QString &name);

} // namespace QV
