#pragma once

class QWebEngineView;

namespace mivo {

// With the start timeline on, marks the page's first request as it leaves for the network,
// the first frame the engine draws after it, and the end of the first load. Nothing is
// installed while the timeline is off.
void watchFirstPageForTimeline(QWebEngineView& view);

} // namespace mivo
