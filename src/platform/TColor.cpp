// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/TColor.h"

#include <QGuiApplication>
#include <QPalette>

#include <algorithm>

namespace rovedaru {

namespace {

// System colour index to palette role, in the order of the Windows table.
QColor SystemColor(int index) {
    // Under a core application qGuiApp is a wrong cast, not null.
    const QPalette pal = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                             ? QGuiApplication::palette()
                             : QPalette();
    using R = QPalette::ColorRole;
    auto active = [&](R role) { return pal.color(QPalette::Active, role); };
    auto inactive = [&](R role) { return pal.color(QPalette::Inactive, role); };
    switch (index) {
        case 0: return active(R::Button);                        // scroll bar
        case 1: return active(R::Dark);                          // desktop
        case 2: return active(R::Highlight);                     // active caption
        case 3: return inactive(R::Highlight);                   // inactive caption
        case 4: return active(R::Window);                        // menu
        case 5: return active(R::Base);                          // window
        case 6: return active(R::Shadow);                        // window frame
        case 7: return active(R::WindowText);                    // menu text
        case 8: return active(R::WindowText);                    // window text
        case 9: return active(R::HighlightedText);               // caption text
        case 10: return active(R::Window);                       // active border
        case 11: return inactive(R::Window);                     // inactive border
        case 12: return active(R::Mid);                          // application workspace
        case 13: return active(R::Highlight);                    // highlight
        case 14: return active(R::HighlightedText);              // highlight text
        case 15: return active(R::Button);                       // button face
        case 16: return active(R::Mid);                          // button shadow
        case 17: return pal.color(QPalette::Disabled, R::Text);  // grey text
        case 18: return active(R::ButtonText);                   // button text
        case 19: return inactive(R::HighlightedText);            // inactive caption text
        case 20: return active(R::Light);                        // button highlight
        case 21: return active(R::Shadow);                       // 3D dark shadow
        case 22: return active(R::Midlight);                     // 3D light
        case 23: return active(R::ToolTipText);                  // info text
        case 24: return active(R::ToolTipBase);                  // info background
        case 26: return active(R::Link);                         // hot light
        case 27: return active(R::Highlight);                    // gradient active caption
        case 28: return inactive(R::Highlight);                  // gradient inactive caption
        case 29: return active(R::Highlight);                    // menu highlight
        case 30: return active(R::Window);                       // menu bar
        default: return QColor(0, 0, 0);                         // 25 and anything past the table
    }
}

}  // namespace

TColor ColorToRGB(TColor c) {
    if (!IsSystemColor(c)) return c;
    return FromQColor(SystemColor(int(c & 0xFF)));
}

TColor Lighten(TColor c, int lift) {
    const TColor rgb = ColorToRGB(c);
    return RGB(std::min(GetRValue(rgb) + lift, 255), std::min(GetGValue(rgb) + lift, 255),
               std::min(GetBValue(rgb) + lift, 255));
}

QColor ToQColor(TColor c) {
    const TColor rgb = ColorToRGB(c);
    return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

TColor FromQColor(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }

}  // namespace rovedaru
