// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Language.h"

#include <QCoreApplication>
#include <QTranslator>

#include <memory>

namespace rovedaru {

namespace {

// Matches the state with no translator installed, in which the source texts show as written.
Language current = Language::Russian;

}  // namespace

// Only the first entry counts. The separator is part of the test, so "ru-RU" and "ru_RU" are
// Russian but a longer code such as "rue" is not.
Language LanguageOf(const QStringList& uiLanguages) {
    if (uiLanguages.isEmpty()) return Language::English;
    const QString first = uiLanguages.front();
    return first == QLatin1String("ru") || first.startsWith(QLatin1String("ru-")) ||
                   first.startsWith(QLatin1String("ru_"))
               ? Language::Russian
               : Language::English;
}

std::optional<Language> LanguageNamed(const QString& name) {
    if (name == QLatin1String("ru")) return Language::Russian;
    if (name == QLatin1String("en")) return Language::English;
    return std::nullopt;
}

void UseLanguage(Language language) {
    static std::unique_ptr<QTranslator> installed;
    // Taken out of the application before it is destroyed on the next line.
    if (installed) QCoreApplication::removeTranslator(installed.get());
    installed.reset();
    current = language;
    if (language == Language::Russian) return;  // the texts are written in Russian
    auto english = std::make_unique<QTranslator>();
    // Built from translations/rovedaru_en.ts and embedded in the program.
    if (english->load(QStringLiteral(":/i18n/rovedaru_en.qm"))) {
        // The application does not take ownership of a translator, so `installed` keeps it alive
        // until the next change of language.
        QCoreApplication::installTranslator(english.get());
        installed = std::move(english);
    }
}

Language CurrentLanguage() { return current; }

}  // namespace rovedaru
