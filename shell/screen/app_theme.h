#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>

class QLabel;
class QWidget;

class QPushButton;

namespace mivo {

// The app's colours; everything else comes from the palette generated from the seed.
namespace colours {
inline const QColor seed{0x0A, 0x4D, 0x2F};
inline const QColor pageBackground{0xF3, 0xF6, 0xF2};
inline const QColor header{0x06, 0x3A, 0x1C};
inline const QColor headerButton{0x0B, 0x51, 0x30};
inline const QColor headerSecondaryText{0xD7, 0xF4, 0xE1};
inline const QColor logoTileBorder{0x8E, 0xD7, 0xA7};
inline const QColor cardBorder{0xD9, 0xE5, 0xDE};
// Text and outlines on the page background.
inline const QColor text{0x17, 0x21, 0x1B};
inline const QColor fieldLabel{0x3F, 0x4A, 0x43};
inline const QColor secondaryText{0x5B, 0x66, 0x5F};
inline const QColor outline{0x8A, 0x95, 0x8E};
} // namespace colours

// A light palette whose accents are the seed and whose neutrals are tinted with its hue.
QPalette paletteFromSeed(const QColor& seed, const QColor& pageBackground);

// "Segoe UI" where it exists; near matches elsewhere.
QFont appFont();

// A font of the app's family at a size in logical pixels.
QFont appFont(int pixelSize, QFont::Weight weight = QFont::Normal);

// Fusion style, the seed palette and the app font, for every window of the application.
void applyAppTheme();

// The colour of the ring that shows keyboard focus on a control of the given fill: one that
// stands out against it.
QColor focusRingColour(const QColor& fill);

// A filled button with rounded corners in the given colours, and a focus ring.
void styleFilledButton(QPushButton& button, const QColor& fill, const QColor& text);

// A label in the app's font and a colour of its own that shows its text as it is, never as
// markup: status and error texts come from pages and the web engine.
QLabel* makePlainTextLabel(const QString& text, const QFont& font, const QColor& colour,
                           QWidget* parent);

} // namespace mivo
