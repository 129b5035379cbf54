// The masked date field: a line edit that passes every key to a DateMask and
// shows what the mask holds. It refuses to be left after an edit that leaves
// a year position blank, and restores its text on Escape. Short-cut keys and
// Tab pass on untouched, so that the window's commands and focus moves work
// from inside the field.
//
// An entry lasts from the person entering the field until a leave that
// succeeds: Escape brings back the text from its start. A refused leave (the
// field's own check or its exit handler) and Enter do not end it, and neither
// does a focus move made by the program or a box that borrows the focus.
#pragma once

#include "host/regional.h"
#include "toolkit/date_mask.h"
#include "toolkit/guard.h"

#include <QLineEdit>

#include <string>

// The field's picture as assistive technology tells it, for example "A date
// as month, day, year, typed mm/dd/yyyy".
QString PictureDescription(DateSettings settings);
// The field's hint, which names the order, e.g. "Date (day.month.year)".
QString DateHint(DateSettings settings);

class DateEdit : public QLineEdit {
    Q_OBJECT
public:
    DateEdit(Guard& guard, DateSettings settings, QWidget* parent = nullptr);

    // A text set by the program, fitted to the mask. It also becomes the text
    // that Escape brings back and that counts as unchanged.
    void SetFieldText(const std::string& text);
    // The ten positions with the separators, blanks as spaces.
    std::string FieldText() const;
    // Whether the field holds exactly what SetFieldText(text) would show.
    bool Shows(const std::string& text) const;

    // The check made when the focus leaves, on Enter, and by the window
    // before a command: an edited field with a blank year position beeps,
    // reports the failure, keeps the focus with the cursor on that position,
    // and returns false. It ends no entry.
    bool ConfirmLeave();
    // The window took the edit over as if the focus had left: the entry
    // ends, and the text as it stands is the one Escape brings back.
    void TakenOver();
    // Told by the window, while Exited is being sent, that the exit handler
    // failed: the leave was refused and the entry goes on. Where the focus
    // is just then says nothing, since under a window manager it comes back
    // from the failure box only later.
    void ExitRefused();

signals:
    // The person moved the focus to another control and the check passed.
    // Not sent when a box or a menu merely takes the window's activation, nor
    // when the program moves the focus.
    void Exited();
    // A key was refused or the check failed (the field has beeped).
    void Refused();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // Whether the field's own rules took the key; false leaves it to QLineEdit.
    bool HandleKey(const QKeyEvent& event);
    void Beep();
    // Shows the mask's text, cursor and selection.
    void ShowMask();
    // Takes the cursor and selection that QLineEdit set (a click, a drag).
    void TakeCursorFromWidget();
    bool Edited() const;

    Guard& guard_;
    DateMask mask_;
    // The text at the start of the entry: as the last leave that succeeded
    // left it, or as the program set it. Nothing else changes the text
    // between two entries, so no focus-in needs to take it again.
    DateMask entryMask_;
    bool exitRefused_ = false;
};
