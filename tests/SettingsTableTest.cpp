// SPDX-License-Identifier: GPL-3.0-or-later
// The settings table drives the command line: every row is an option that
// takes its range, and its default is where the settings start.
#include "cli/Options.h"
#include "cli/UsageError.h"
#include "render/LetteringSettings.h"
#include "render/SettingsPass.h"
#include "render/SettingsTable.h"

#include <gtest/gtest.h>

namespace rovedaru {
namespace {

// Adds the same output name to each list, so a case spells out only the option it tests. A
// UsageError from the parser passes through to the caller, which the EXPECT_THROW checks rely on.
LetteringSettings Parsed(const QStringList& words) {
    return cli::ParseOptions(cli::Command::Render, words + QStringList{"-o", "a.png"})
        .start.settings;
}

TEST(SettingsTable, EveryRowIsAnOptionOverItsRange) {
    const QString help = cli::OptionsHelp();
    for (const Setting& row : SettingsTable()) {
        const QString option = QStringLiteral("--") + QLatin1String(row.key);
        SCOPED_TRACE(option.toStdString());
        EXPECT_TRUE(help.contains(option));
        switch (row.kind) {
            case SettingKind::Number: {
                EXPECT_LE(row.min, row.start);
                EXPECT_LE(row.start, row.max);
                // Ties the table to the struct: a default changed in LetteringSettings but not in
                // its row, or the other way round, fails here.
                EXPECT_EQ(NumberIn(LetteringSettings(), row), row.start);
                // Both ends of the range are accepted, and the first value past either end is
                // refused.
                for (int value : {row.min, row.max})
                    EXPECT_EQ(NumberIn(Parsed({option, QString::number(value)}), row), value);
                for (int beyond : {row.min - 1, row.max + 1})
                    EXPECT_THROW((void)Parsed({option, QString::number(beyond)}), cli::UsageError);
                break;
            }
            case SettingKind::Switch: {
                const QString off = QStringLiteral("--") + QLatin1String(row.offKey);
                EXPECT_EQ(NumberIn(LetteringSettings(), row), 0);
                EXPECT_EQ(NumberIn(Parsed({option}), row), 1);
                // The off word comes second and undoes the on word before it, so the result is 0
                // although both were given.
                EXPECT_EQ(NumberIn(Parsed({option, off}), row), 0);
                break;
            }
            case SettingKind::Colour:
                // Three different channels show up a swap of red and blue. RGB keeps red in the
                // low byte, so the number expected is 0x0C0B0A.
                EXPECT_EQ(NumberIn(Parsed({option, QStringLiteral("#0a0b0c")}), row),
                          int(RGB(10, 11, 12)));
                EXPECT_THROW((void)Parsed({option, QStringLiteral("nocolour")}), cli::UsageError);
                break;
            case SettingKind::Choice:
                // Each word the row lists must parse to the value beside it; a word outside the
                // list is refused.
                for (const SettingChoice& c : row.choices)
                    EXPECT_EQ(NumberIn(Parsed({option, QLatin1String(c.word)}), row), c.value);
                EXPECT_THROW((void)Parsed({option, QStringLiteral("nowhere")}), cli::UsageError);
                break;
            case SettingKind::Text:
                // The row holds its text as UTF-8 bytes, hence fromUtf8. The value parsed below
                // has a Cyrillic letter and a space, so both must come through whole.
                EXPECT_EQ(TextIn(LetteringSettings(), row), QString::fromUtf8(row.text));
                EXPECT_EQ(TextIn(Parsed({option, QStringLiteral("Ж x")}), row), "Ж x");
                break;
        }
    }
}

TEST(SettingsTable, InterpolationMovesNumbersAndColoursAndSwitchesTheRestHalfway) {
    LetteringSettings from, to;
    from.trail = -10, to.trail = 11;
    from.faceColour = RGB(0, 100, 255), to.faceColour = RGB(255, 0, 0);
    to.bold = true;
    to.direction = TrailDirection::Down;
    to.text = QStringLiteral("end");
    struct Case {
        double t;
        int trail;
        TColor face;
        bool late;  // the switches, the choice and the text are the end's
    } cases[] = {
        {0.0, -10, RGB(0, 100, 255), false},
        // -4.75 rounds away from zero; colours go through OKLab, lighter
        // midway than channel by channel (64, 75, 191 and 128, 50, 128).
        {0.25, -5, RGB(107, 107, 208), false},
        {0.5, 1, RGB(162, 101, 159), true},  // 0.5 rounds away from zero
        {1.0, 11, RGB(255, 0, 0), true},
    };
    for (const Case& c : cases) {
        const LetteringSettings s = Interpolate(from, to, c.t);
        EXPECT_EQ(s.trail, c.trail) << c.t;
        EXPECT_EQ(s.faceColour, c.face) << c.t;
        EXPECT_EQ(s.bold, c.late) << c.t;
        EXPECT_EQ(s.direction, c.late ? TrailDirection::Down : TrailDirection::Right) << c.t;
        EXPECT_EQ(s.text, c.late ? "end" : LetteringSettings().text) << c.t;
    }
    // An effect animates like the rest; a colour that is off at one end
    // has no colour to go through, and switches halfway.
    to.outline = 8;
    to.trailEndColour = RGB(0, 0, 255);
    EXPECT_EQ(Interpolate(from, to, 0.25).outline, 2);
    EXPECT_EQ(Interpolate(from, to, 0.25).trailEndColour, clNone);
    EXPECT_EQ(Interpolate(from, to, 0.5).trailEndColour, RGB(0, 0, 255));
    // The lines move apart step by step; their alignment switches halfway.
    to.lineSpacing = 200;
    to.align = TextAlign::Right;
    EXPECT_EQ(Interpolate(from, to, 0.25).lineSpacing, 125);
    EXPECT_EQ(Interpolate(from, to, 0.25).align, TextAlign::Centre);
    EXPECT_EQ(Interpolate(from, to, 0.5).align, TextAlign::Right);
    const Setting& end = SettingOf(&LetteringSettings::trailEndColour);
    EXPECT_EQ(NumberIn(Parsed({"--trail-end-colour", "none"}), end), int(clNone));
    EXPECT_THROW((void)Parsed({"--face-colour", "none"}), cli::UsageError);
}

}  // namespace
}  // namespace rovedaru
