// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/LetteringSettings.h"

#include "render/SettingsTable.h"

namespace rovedaru {

// Fills a default-constructed settings object by handing it to SetDefaults.
LetteringSettings::LetteringSettings() { SetDefaults(*this); }

}  // namespace rovedaru
