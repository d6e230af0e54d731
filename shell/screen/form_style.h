#pragma once

#include <QString>

namespace mivo {

// Every form layer in the application's colours: the page background for the card, dark green
// for the filled button (lighter when hovered) and for the text button's words. Parts are
// picked by their `formPart` property (form_parts.h), so one look serves every form.
QString formStyleSheet();

} // namespace mivo
