#pragma once

#include "app/Program.h"
#include "ui/window/Form1.h"
#include "ui/window/MessagePresenter.h"

#include <QDir>
#include <QString>

#include <memory>
#include <utility>

namespace QV::test {

// Where the program keeps its last settings and view preferences under the tests' XDG_CONFIG_HOME.
inline QString ProgramConfigFolder()
{
    return QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).filePath(QStringLiteral("Zoraruva/Zirevizi"));
}

// Starts the program on the built-in "Mockup" port with its message boxes sent to `sink` and the port
// dialog and exit caught. A program already in `program` ends first, writing its files as on exit.
inline Form1 *StartOnMockup(
    std::unique_ptr<Program> &program, MessagePresenter::Sink sink = [](const UserMessage &) {})
{
    program.reset();
    ProgramOptions options;
    options.portName = QStringLiteral("Mockup");
    program = std::make_unique<Program>(options);
    Form1 *form = program->window();
    form->messages().setSink(std::move(sink));
    form->setPortDialog([](Form1 &) {});
    form->setExitHandler([](int) {});
    program->start();
    return form;
}

} // namespace QV::test
