#include "Dialogs.h"

#include <QColorDialog>

namespace rovedaru {

std::optional<TColor> QtDialogs::chooseColor(TColor current) {
    const QColor chosen = QColorDialog::getColor(ToQColor(current), parent_);
    if (!chosen.isValid()) return std::nullopt;
    return FromQColor(chosen);
}

}  // namespace rovedaru
