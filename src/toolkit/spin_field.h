// The day-count field: a whole number with up and down arrows. The arrows and
// the Up and Down keys step the number within its bounds; typing is limited to
// digits, signs and the decimal separator; leaving the field never rewrites
// what was typed. What a typed text counts as is the window's business, which
// reads Text() when the field reports Exited.
#pragma once

#include <QAbstractSpinBox>
#include <QString>

#include <string_view>

// The number behind a spin field: the bounds, the value last shown, and where
// a step from a typed text lands. Kept apart from the widget so that the rules
// read in one place.
class SpinModel {
public:
    // lowest must not be above highest.
    SpinModel(int lowest, int highest);

    // The value last shown or stepped to.
    int Value() const { return value_; }

    // Takes value brought into the bounds and returns it.
    int Show(long long value);
    // Where stepping from this text starts: a typed number brought into the
    // bounds, or the value last shown when the text is no number.
    int StartFor(std::string_view text) const;
    bool CanRaise(std::string_view text) const { return StartFor(text) < highest_; }
    bool CanLower(std::string_view text) const { return StartFor(text) > lowest_; }
    // Steps from the text's start and returns the new value, never outside
    // the bounds.
    int Step(std::string_view text, int steps);

private:
    int lowest_;
    int highest_;
    int value_;
};

class SpinField : public QAbstractSpinBox {
    Q_OBJECT

public:
    // decimalSeparator is the regional one; it may be typed, like the digits
    // and "+" and "-". The field starts showing lowest.
    SpinField(int lowest, int highest, char decimalSeparator, QWidget* parent = nullptr);

    // What is typed in the field, exactly.
    QString Text() const;
    // Shows value brought into the bounds: with 1 to 10, 200 shows as 10.
    void ShowValue(int value);
    // The value last shown or stepped to; a typed text does not change it.
    int Value() const { return model_.Value(); }

    void stepBy(int steps) override;
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;

signals:
    // A typed character was refused (the field has beeped).
    void Refused();
    // The focus left the field to another control or window part; not sent
    // when a box or a menu merely takes the window's activation.
    void Exited();

protected:
    StepEnabled stepEnabled() const override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool MayBeTyped(QChar c) const;

    SpinModel model_;
    QChar decimalSeparator_;
};
