#pragma once

#include "core/UserMessage.h"

#include <QString>

namespace QV {

// The outcome of writing or reading a file; the description says what went wrong.
struct StorageResult {
    bool ok = true;
    QString description;
};

} // namespace QV
