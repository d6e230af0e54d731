#pragma once

#include <QFrame>
#include <QPointer>

class QLabel;
class QLineEdit;
class QWebEngineFindTextResult;
class QWebEnginePage;

namespace mivo {

// Find in page, over the top right of the web view: searches as the user types, Enter and
// Shift+Enter go to the next and previous match, Escape closes it and clears the highlight.
class FindBar : public QFrame {
    Q_OBJECT
public:
    // Kept at the top right corner of `view`; hidden until opened.
    FindBar(QWidget& view, QWebEnginePage& page);

    // Shows the bar with its text selected and the keyboard in it; searches the text again.
    void open();
    void dismiss();
    void findNext();
    void findPrevious();

    // "3/12", "No results", or nothing before the first answer.
    QString resultText() const;
    QString text() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void search(bool backward);
    void showResult(const QWebEngineFindTextResult& result);
    void place();

    QWidget& m_view;
    QPointer<QWebEnginePage> m_page;
    QLineEdit* m_field;
    QLabel* m_result;
};

// The count shown for an answer: "3/12", or "No results".
QString findResultText(int activeMatch, int numberOfMatches);

} // namespace mivo
