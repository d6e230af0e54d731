#pragma once

class QWebEnginePage;

namespace mivo {

// The window starts with the icon compiled into the program. The desktop theme's icon of the
// desktop entry's name, where the theme has one, takes its place once the first page has loaded
// and the run is quiet: finding it walks the theme's folders, which the start cannot spare.
void adoptThemeIconAfterFirstLoad(QWebEnginePage& page);

} // namespace mivo
