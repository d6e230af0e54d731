#pragma once

#include <QString>

namespace mivo {

// Installs the click, error and rejection listeners once per document.
QString trackerScript();

// Reads the signed-in user's token, the title and the URL as one JSON text.
inline constexpr char kTokenScript[] =
    "        (() => JSON.stringify({\n"
    "          token: window.API_TOKEN || "
    "document.querySelector('meta[name=\"api-token\"]')?.content || '',\n"
    "          title: document.title || '',\n"
    "          url: location.href\n"
    "        }))();\n"
    "      ";

inline constexpr char kPageTitleScript[] = "document.title || \"\"";

// The tracker's installation, then the token probe, as one evaluation that answers the probe's
// JSON text: one round trip after each load instead of two.
QString trackerThenTokenScript();

} // namespace mivo
