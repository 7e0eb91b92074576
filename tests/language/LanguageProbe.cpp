// SPDX-License-Identifier: GPL-3.0-or-later
// Prints the language the window would take from the environment: "ru" or "en".
#include "app/Language.h"

#include <QCoreApplication>
#include <QLocale>

#include <cstdio>

int main(int argc, char** argv) {
    const QCoreApplication app(argc, argv);
    const bool russian =
        rovedaru::LanguageOf(QLocale::system().uiLanguages()) == rovedaru::Language::Russian;
    std::puts(russian ? "ru" : "en");
    return 0;
}
