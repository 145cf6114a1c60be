#pragma once

#include <QStringList>

namespace QV {

// rodedu-rec's command line (arguments()[0] is the program) to its exit code; messages go to stderr.
int RunRecTool(const QStringList &arguments);

// Whether the command line asks for a picture, which needs a QGuiApplication for its fonts.
bool RecToolNeedsGui(int argc, char **argv);

} // namespace QV
