// SPDX-License-Identifier: GPL-3.0-or-later
// The face list over a font set of the test's own (FONTCONFIG_FILE names
// tests/data/fontconfig-liberation2.conf, three families): after the window's
// forty names come the installed families, each in its own face, and choosing
// one draws with it.
#include "StartedWindow.h"
#include "WindowParts.h"
#include "render/FaceNames.h"

#include <QComboBox>
#include <QFont>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace rovedaru {
namespace {

constexpr char kFontSet[] = "fontconfig-liberation2.conf";

class InstalledFaces : public test::StartedWindow {
protected:
    void SetUp() override {
        // The list is the system's families after the forty: only a font set
        // known in advance gives a list to compare. CTest runs this suite
        // with the fonts of fonts-liberation2 alone; fontconfig reads its
        // configuration once, so the process has to start with it.
        if (!qEnvironmentVariable("FONTCONFIG_FILE").endsWith(kFontSet))
            GTEST_SKIP() << "needs the font set of tests/data/" << kFontSet
                         << ": FONTCONFIG_FILE=tests/data/" << kFontSet << ", as ctest gives it";
        StartedWindow::SetUp();
    }
};

TEST_F(InstalledFaces, FollowTheFortyEachInItsOwnFaceAndDraw) {
    QComboBox* list = part<QComboBox>("faceList");
    const QStringList forty = FaceNames();
    ASSERT_EQ(list->count(), forty.size() + 3);
    for (int i = 0; i < forty.size(); ++i) EXPECT_EQ(list->itemText(i), forty[i]);
    const QStringList families{"Liberation Mono", "Liberation Sans", "Liberation Serif"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(list->itemText(forty.size() + i), families[i]);
        EXPECT_EQ(list->itemData(forty.size() + i, Qt::FontRole).value<QFont>().family(),
                  families[i]);
    }
    EXPECT_EQ(list->currentText(), "Arial") << "the start is as it was";

    list->setCurrentIndex(forty.size() + 2);
    emit list->activated(forty.size() + 2);
    EXPECT_EQ(window->settings().face, "Liberation Serif");
    EXPECT_EQ(view().picture().canvas().font()->family(), "Liberation Serif");

    // Typing a name picks its entry.
    QTest::keyClicks(list->lineEdit(), QString());
    list->lineEdit()->selectAll();
    QTest::keyClicks(list->lineEdit(), QStringLiteral("Liberation Mono"));
    EXPECT_EQ(list->currentIndex(), forty.size());
    QCoreApplication::processEvents();
    EXPECT_EQ(view().picture().canvas().font()->family(), "Liberation Mono");
}

}  // namespace
}  // namespace rovedaru
