// SPDX-License-Identifier: GPL-3.0-or-later
// The face list over a font set the test makes (FONTCONFIG_FILE names one of
// three families): after the window's forty names come the installed
// families, each in its own face, and choosing one draws with it.
#include "StartedWindow.h"
#include "WindowParts.h"
#include "render/FaceNames.h"

#include <QComboBox>
#include <QFont>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace rovedaru {
namespace {

class InstalledFaces : public test::StartedWindow {
protected:
    void SetUp() override {
        if (!qEnvironmentVariableIsSet("ROVEDARU_TEST_FONT_SET"))
            GTEST_SKIP() << "runs over the test's own font set only";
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
    EXPECT_EQ(form->settings().face, "Liberation Serif");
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
