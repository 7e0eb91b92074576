// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's parts as tests reach them: by the name of their role.
#pragma once

#include "app/MainWindow.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

#include <gtest/gtest.h>

namespace rovedaru::test {

// The window's part named `name`; a name the window lacks fails the test.
template <class T>
T* Part(const QWidget& window, const char* name) {
    T* part = window.findChild<T*>(QLatin1String(name));
    if (!part) ADD_FAILURE() << "the window has no part named " << name;
    return part;
}

}  // namespace rovedaru::test
