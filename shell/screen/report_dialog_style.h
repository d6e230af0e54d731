#pragma once

#include <QString>

namespace mivo {

// The report and proxy login forms in the application's colours: dark green for filled
// buttons (lighter when hovered), the page background for the card.
QString reportDialogStyleSheet();

} // namespace mivo
