/*
 * Derives the application's look from a handful of fixed colours. applyAppTheme sets style,
 * palette and font for the whole application, and the palette takes the seed's hue for its
 * neutrals. Single widgets are styled apart: a filled button gets hover, pressed and focus colours
 * worked out from its fill and text, and a label gets a text colour of its own.
 */
#include "app_theme.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

namespace mivo {

namespace {

// Keeps only the hue of the seed; a low saturation gives a grey with a hint of it.
QColor tinted(const QColor& seed, double saturation, double lightness) {
    return QColor::fromHslF(seed.hslHueF(), saturation, lightness);
}

// `from` moved by `amount` (0 to 1) towards `to`; works for white fills as well as dark ones.
QColor blended(const QColor& from, const QColor& to, double amount) {
    // White moved by 0.10 towards the header green (6, 58, 28) gives about (230, 235, 232).
    return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * amount,
                            from.greenF() + (to.greenF() - from.greenF()) * amount,
                            from.blueF() + (to.blueF() - from.blueF()) * amount);
}

} // namespace

QPalette paletteFromSeed(const QColor& seed, const QColor& pageBackground) {
    const QColor onSurface = tinted(seed, 0.08, 0.10);
    const QColor onSurfaceVariant = tinted(seed, 0.08, 0.30);
    const QColor surfaceVariant = tinted(seed, 0.18, 0.89);

    QPalette palette;
    palette.setColor(QPalette::Window, pageBackground);
    palette.setColor(QPalette::WindowText, onSurface);
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::AlternateBase, tinted(seed, 0.20, 0.95));
    palette.setColor(QPalette::Text, onSurface);
    palette.setColor(QPalette::PlaceholderText, onSurfaceVariant);
    palette.setColor(QPalette::Button, surfaceVariant);
    palette.setColor(QPalette::ButtonText, onSurface);
    palette.setColor(QPalette::BrightText, Qt::white);
    palette.setColor(QPalette::Highlight, seed);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, seed);
    palette.setColor(QPalette::LinkVisited, seed.darker(130));
    palette.setColor(QPalette::ToolTipBase, tinted(seed, 0.06, 0.19));
    palette.setColor(QPalette::ToolTipText, tinted(seed, 0.10, 0.94));
    palette.setColor(QPalette::Light, Qt::white);
    palette.setColor(QPalette::Midlight, surfaceVariant.lighter(105));
    palette.setColor(QPalette::Mid, tinted(seed, 0.08, 0.55));
    palette.setColor(QPalette::Dark, tinted(seed, 0.08, 0.40));
    palette.setColor(QPalette::Shadow, Qt::black);

    // setColor without a group sets all groups, so these disabled colours must come after the
    // lines above or be overwritten.
    const QColor disabledText = tinted(seed, 0.04, 0.62);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, disabledText);
    }
    return palette;
}

QFont appFont() {
    QFont font;
    font.setFamilies({QStringLiteral("Segoe UI"), QStringLiteral("Noto Sans"),
                      QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    // A size in pixels, not points, so it does not change with the font DPI.
    font.setPixelSize(14);
    return font;
}

QFont appFont(int pixelSize, QFont::Weight weight) {
    QFont font = appFont();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

void applyAppTheme() {
    // The style goes first, as changing it can reset the palette.
    QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication::setPalette(paletteFromSeed(colours::seed, colours::pageBackground));
    QApplication::setFont(appFont());
}

// White has lightness 1.0 and gets the seed; the header green has about 0.13 and gets the light
// green.
QColor focusRingColour(const QColor& fill) {
    // The light green of the header's accents disappears on a white button.
    return fill.lightnessF() > 0.6 ? colours::seed : colours::logoTileBorder;
}

void styleFilledButton(QPushButton& button, const QColor& fill, const QColor& text) {
    button.setCursor(Qt::PointingHandCursor);
    // Hover and pressed move the fill 10% and 20% towards the text colour, so a dark fill with
    // light text gets lighter and a white one with dark text darker. A pressed button is usually
    // hovered too; both rules weigh the same, so the pressed one must stand later to win. name()
    // yields #rrggbb, which drops any alpha.
    button.setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 10px;"
                       "  padding: 0 16px 0 12px; min-height: 38px; font-weight: 600; }"
                       "QPushButton:hover { background: %3; }"
                       "QPushButton:pressed { background: %4; }"
                       "QPushButton:focus { border: 2px solid %5; }")
            .arg(fill.name(), text.name(), blended(fill, text, 0.10).name(),
                 blended(fill, text, 0.20).name(), focusRingColour(fill).name()));
}

QLabel* makePlainTextLabel(const QString& text, const QFont& font, const QColor& colour,
                           QWidget* parent) {
    auto* label = new QLabel(text, parent);
    // The format stays with the label, so texts set later are shown unparsed too.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

} // namespace mivo
