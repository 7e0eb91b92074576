// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/KeptSettings.h"
#include "formats/PictureReaders.h"
#include "platform/PlatformError.h"

#include <QDirIterator>

#include <gtest/gtest.h>

namespace rovedaru {
namespace {

// Inputs the fuzzers found slow or faulty: each decodes or is refused, and
// the ones that claimed far more than they hold are refused.
TEST(FuzzFindings, DecodeOrAreRefused) {
    QDirIterator it(QStringLiteral(ROVEDARU_TEST_DATA "/fuzz"),
                    {"*.bmp", "*.ico", "*.jpg", "*.wmf", "*.emf", "*.png", "*.gif", "*.webp"},
                    QDir::Files, QDirIterator::Subdirectories);
    int seen = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray data = f.readAll();
        bool refused = false;
        try {
            EXPECT_FALSE(DecodePicture(data, path).isEmpty()) << path.toStdString();
        } catch (const PlatformError&) {
            refused = true;
        }
        if (path.contains("claim")) {
            EXPECT_TRUE(refused) << path.toStdString();
        }
        ++seen;
    }
    EXPECT_GE(seen, 6);
}

// A PNG whose text chunk claims gigabytes in a few hundred bytes holds no
// look, and the reader of looks allocates nothing for the claim.
TEST(FuzzFindings, AClaimedTextIsNoLook) {
    QFile f(QStringLiteral(ROVEDARU_TEST_DATA "/fuzz/preset/png-text-length-claim.png"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(SettingsInPicture(f.readAll()), std::nullopt);
}

}  // namespace
}  // namespace rovedaru
