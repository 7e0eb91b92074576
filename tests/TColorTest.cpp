// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/TColor.h"

#include <QGuiApplication>
#include <QPalette>

#include <gtest/gtest.h>

namespace rovedaru {
namespace {

TEST(TColor, PacksChannelsKeepingTheLowEightBits) {
    EXPECT_EQ(RGB(1, 2, 3), 0x030201u);
    EXPECT_EQ(RGB(256, 255, -2), 0xFE'FF'00u);
    EXPECT_EQ(GetRValue(0x00302010), 0x10);
    EXPECT_EQ(GetGValue(0x00302010), 0x20);
    EXPECT_EQ(GetBValue(0x00302010), 0x30);
    // Channels of a stored value are its bytes, system colour or not.
    EXPECT_EQ(GetRValue(kNoPixel), 255);
    EXPECT_EQ(GetBValue(kNoPixel), 255);
}

TEST(TColor, ResolvesSystemColoursThroughTheApplicationPalette) {
    int argc = 0;
    QGuiApplication app(argc, nullptr);
    EXPECT_EQ(ColorToRGB(0x00123456), 0x00123456u);
    const QColor button = QGuiApplication::palette().color(QPalette::Active, QPalette::Button);
    EXPECT_EQ(ColorToRGB(clBtnFace), RGB(button.red(), button.green(), button.blue()));
    // An index the table lacks gives black: all 32 bits set names index 255.
    EXPECT_EQ(ColorToRGB(kNoPixel), clBlack);
    EXPECT_EQ(ColorToRGB(kSystemColorFlag | 31), clBlack);
}

}  // namespace
}  // namespace rovedaru
