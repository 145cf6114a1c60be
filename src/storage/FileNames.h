#pragma once

#include <QString>

namespace QV {

// The path with "." + ext appended when its file name has no suffix of its own, as a save dialog does
// for a typed name: "trace" -> "trace.csv", "trace.txt" stays. A dot that starts the name (".trace")
// or ends it ("trace.") is no suffix; a dot in a folder name does not count. ext may be given with or
// without its dot; an empty path or an empty ext gives the path unchanged.
QString WithExtension(const QString &path, const QString &ext);

} // namespace QV
