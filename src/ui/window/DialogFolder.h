#pragma once

#include <QString>

namespace QV {

// The folder a file dialog opens in: the user's documents folder when it exists, else the home
// folder. Given a folder that is missing, the dialog opens elsewhere and offers its last name
// ("Documents") as the file name.
QString DialogFolder();

} // namespace QV
