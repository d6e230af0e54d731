/*
 * Fills a style sheet template with the application's colours. The template holds names such as
 * @page, and a table pairs each name with the text of a colour, which is put in wherever the name
 * occurs. Nothing is kept between calls: the sheet is built anew each time.
 */
#include "form_style.h"

#include "app_theme.h"

namespace mivo {

QString formStyleSheet() {
    // The check box carries a transparent 2px border all the time, so focus only recolours it and
    // nothing moves.
    QString style = QStringLiteral(R"(
QFrame[formPart="card"] { background: @page; border-radius: 16px; }
QLabel[formPart="heading"] { font-size: 22px; font-weight: 600; color: @text; }
QLabel[formPart="fieldLabel"] { color: @label; font-size: 12px; }
QLabel[formPart="message"] { color: @text; font-size: 14px; }
QLabel#titleCounter, QLabel#rowSubtitle, QLabel[formPart="note"] { color: @secondary; font-size: 12px; }
QLineEdit, QPlainTextEdit, QComboBox {
    background: #FFFFFF; border: 1px solid @outline; border-radius: 6px; padding: 8px;
}
QLineEdit:focus, QPlainTextEdit:focus, QComboBox:focus { border: 2px solid @accent; }
QPushButton[formPart="primary"] {
    background: @accent; color: #FFFFFF; border: none; border-radius: 20px;
    padding: 10px 24px; font-weight: 600;
}
QPushButton[formPart="primary"]:hover, QPushButton[formPart="primary"]:pressed { background: @accentHover; }
QPushButton[formPart="secondary"] {
    background: transparent; color: @accent; border: none; border-radius: 20px;
    padding: 10px 16px; font-weight: 600;
}
QPushButton[formPart="secondary"]:hover { background: @accentWash; }
QCheckBox { border: 2px solid transparent; border-radius: 6px; padding: 2px; }
QCheckBox:focus { border-color: @accent; }
QPushButton[formPart="primary"]:focus { border: 2px solid @ringOnAccent; }
QPushButton[formPart="secondary"]:focus { border: 2px solid @accent; }
)");
    QColor wash = colours::header;
    // Alpha 20 of 255 is about 8 percent. The colour has to be written as HexArgb, which starts
    // with #14, since the default form drops the alpha.
    wash.setAlpha(20);
    // Longest names first, so that @accent never eats the start of @accentHover.
    const std::pair<const char*, QString> names[] = {
        {"@accentHover", colours::headerButton.name()},
        {"@accentWash", wash.name(QColor::HexArgb)},
        {"@ringOnAccent", focusRingColour(colours::header).name()},
        {"@accent", colours::header.name()},
        {"@page", colours::pageBackground.name()},
        {"@text", colours::text.name()},
        {"@label", colours::fieldLabel.name()},
        {"@secondary", colours::secondaryText.name()},
        {"@outline", colours::outline.name()},
    };
    // A name used in the template but absent from this table stays in the sheet as it stands, so a
    // new one needs a row here.
    for (const auto& [name, colour] : names) {
        style.replace(QLatin1String(name), colour);
    }
    return style;
}

} // namespace mivo
