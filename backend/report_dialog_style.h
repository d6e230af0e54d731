#pragma once

namespace mivo {

// The application's colours: dark green for filled buttons (lighter when hovered), the page
// background for the card.
inline constexpr char kReportDialogStyle[] = R"(
QFrame#reportCard { background: #F3F6F2; border-radius: 16px; }
QLabel#reportHeading { font-size: 22px; font-weight: 600; color: #17211B; }
QLabel#fieldLabel { color: #3F4A43; font-size: 12px; }
QLabel#titleCounter, QLabel#rowSubtitle { color: #5B665F; font-size: 12px; }
QLineEdit, QPlainTextEdit, QComboBox {
    background: #FFFFFF; border: 1px solid #8A958E; border-radius: 6px; padding: 8px;
}
QLineEdit:focus, QPlainTextEdit:focus, QComboBox:focus { border: 2px solid #063A1C; }
QPushButton#sendButton {
    background: #063A1C; color: #FFFFFF; border: none; border-radius: 20px;
    padding: 10px 24px; font-weight: 600;
}
QPushButton#sendButton:hover, QPushButton#sendButton:pressed { background: #0B5130; }
QPushButton#cancelButton {
    background: transparent; color: #063A1C; border: none; border-radius: 20px;
    padding: 10px 16px; font-weight: 600;
}
QPushButton#cancelButton:hover { background: rgba(6, 58, 28, 20); }
)";

} // namespace mivo
