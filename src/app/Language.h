// SPDX-License-Identifier: GPL-3.0-or-later
// The window's language: Russian, its own, or English through Qt's
// translation system.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace rovedaru {

enum class Language { Russian, English };

// Russian when the user's first UI language is Russian, English otherwise.
// The list is QLocale's, which follows LANGUAGE, LC_ALL, LC_MESSAGES and LANG.
[[nodiscard]] Language LanguageOf(const QStringList& uiLanguages);

// The language --lang names ("ru" or "en"), or nothing for any other value.
[[nodiscard]] std::optional<Language> LanguageNamed(const QString& name);

// Installs the translation of `language` for the whole application (none for
// Russian), replacing any installed before. The window's texts, the glyphs
// drawn on its buttons and the shadow caption follow from then on.
void UseLanguage(Language language);
[[nodiscard]] Language CurrentLanguage();

}  // namespace rovedaru
