#pragma once

#include <QWidget>

class QCheckBox;

namespace mivo {

// A full-width row with a title, a subtitle and a trailing checkbox; a click anywhere on the
// row flips the box.
class CheckboxRow final : public QWidget {
    Q_OBJECT
public:
    CheckboxRow(const QString& title, const QString& subtitle, QWidget* parent = nullptr);

    bool isChecked() const;
    void setChecked(bool checked);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QCheckBox* m_box;
};

} // namespace mivo
