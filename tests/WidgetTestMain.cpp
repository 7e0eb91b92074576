// SPDX-License-Identifier: GPL-3.0-or-later
// Widget tests share one application object on the offscreen platform.
#include "FaceSubstitutes.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    rovedaru::RegisterFaceSubstitutes();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
