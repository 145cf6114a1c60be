#pragma once

#include <QLabel>
#include <QMenu>
#include <QObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace QV {

// A widget of the window by its object name (ADL finds these for a QV::Form1), as the window's documents name it; the window keeps
// its widgets to itself.
template <typename T = QWidget> T *WindowWidget(const QObject &window, const char *name)
{
    T *widget = window.findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

inline QPushButton *WindowButton(const QObject &window, const char *name)
{
    return WindowWidget<QPushButton>(window, name);
}

} // namespace QV
