#pragma once

namespace mivo {

// Starts, each on a thread of its own, what the header's first paint would otherwise do on
// the main thread after the page's load has begun, where every millisecond holds back the
// engine's first request: decoding the logo, and filling the font database from fontconfig
// (the database is thread-safe). Both run while the web engine starts. Once per run.
void startFirstPaintPrefetch();

} // namespace mivo
