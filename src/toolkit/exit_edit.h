// A single-line edit that tells when the focus really leaves it, so that its
// exit handler runs. Boxes and menus opening do not count as leaving.
#pragma once

#include <QLineEdit>

class ExitEdit : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;

signals:
    void Exited();

protected:
    void focusOutEvent(QFocusEvent* event) override;
};
