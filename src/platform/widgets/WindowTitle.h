// SPDX-License-Identifier: GPL-3.0-or-later
// A window whose title bar shows nothing.
#pragma once

class QWidget;

namespace rovedaru {

// Qt gives a window with an empty title the application's name; on X11 the
// title properties are written empty once the window exists, elsewhere the
// title becomes a single space. Call it before the window is shown.
void ShowNoTitle(QWidget* window);

}  // namespace rovedaru
