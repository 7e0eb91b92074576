// SPDX-License-Identifier: GPL-3.0-or-later
// Widget tests share one application object on the offscreen platform.
#include "render/FaceSubstitutes.h"

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // A screen configured for the test (the ratio-2 run's) is kept.
    if (!qEnvironmentVariable("QT_QPA_PLATFORM").startsWith(QLatin1String("offscreen")))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The window keeps settings between runs; tests keep theirs away from the user's.
    const QTemporaryDir settings;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    // And their recovery copies.
    const QTemporaryDir copies;
    qputenv("XDG_STATE_HOME", copies.path().toLocal8Bit());
    rovedaru::RegisterFaceSubstitutes();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
