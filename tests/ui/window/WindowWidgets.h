#pragma once

#include <QLabel>
#include <QMenu>
#include <QObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace QV {

// A widget of the window by the object name the window's documents give it: the window keeps its
// widgets to itself. Found by ADL for a QV::Form1.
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
