// SPDX-License-Identifier: GPL-3.0-or-later
// The window's own settings between runs: rovedaru.ini in ~/.config/rovedaru,
// or the same under $XDG_CONFIG_HOME.
#pragma once

#include <QSettings>

namespace rovedaru {

class UserSettings : public QSettings {
public:
    UserSettings()
        : QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("rovedaru"),
                    QStringLiteral("rovedaru")) {}
};

}  // namespace rovedaru
