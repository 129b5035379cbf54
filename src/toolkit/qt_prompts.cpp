#include "toolkit/qt_prompts.h"

#include "host/paths.h"
#include "host/text.h"
#include "toolkit/path_text.h"
#include "toolkit/translated.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStringList>

#include <algorithm>

namespace {

// A text made from a message, read by the message rule (UTF-8 or
// Windows-1252). A box shows a control character, a NUL included, as "?",
// the way the terminal does: a stray tab or line end in a message never
// moves its text.
QString FromMessage(const std::string& bytes) { return QString::fromStdString(MessageToTerminalText(bytes)); }

// A break anywhere: the layout may end a line between two characters joined
// by it, and it shows as nothing.
constexpr char16_t BreakAnywhere = u'\u200b';

// The text with every word that is wider than a line opened up for breaks
// between any two of its characters, so that such a word (a link, a long
// name) wraps like the rest and the whole text, with its count, stays in the
// box. Shorter words still wrap only at blanks.
QString Breakable(const QString& text, const QFontMetrics& metrics, int lineWidth)
{
    QString result;
    const QStringList words = text.split(QLatin1Char(' '));
    for (qsizetype w = 0; w < words.size(); ++w) {
        if (w > 0)
            result += QLatin1Char(' ');
        const QString& word = words[w];
        if (metrics.horizontalAdvance(word) <= lineWidth) {
            result += word;
            continue;
        }
        for (qsizetype i = 0; i < word.size(); ++i) {
            if (i > 0)
                result += QChar(BreakAnywhere);
            result += word[i];
        }
    }
    return result;
}

// A message box laid out the program's way: the text wrapped at word
// boundaries, a word longer than a line broken anywhere, so that the whole
// box, text and margins, keeps to half the screen's width; the box just large
// enough for it and centred on the screen. QMessageBox sizes itself by limits
// of its own (it wraps at 500 pixels whatever the screen, and lets a long word
// run on), so once the box is shown its layout requests are answered here
// instead.
class TextBox : public QMessageBox {
public:
    TextBox(QMessageBox::Icon icon, const QString& title, const QString& text) : message_(text)
    {
        setIcon(icon);
        setWindowTitle(title);
        // Messages and file names are the user's data: never markup.
        setTextFormat(Qt::PlainText);
        setText(text);
        // Assistive technology reads the box by its caption and its text,
        // whole, whatever breaks the shown lines.
        setAccessibleName(title);
        setAccessibleDescription(text);
        setWindowModality(Qt::ApplicationModal);
    }

    // Shows the box until it is closed and gives the activation back to the
    // window that had it: the offscreen platform would leave none active.
    QAbstractButton* Run()
    {
        QPointer<QWidget> previous = QApplication::activeWindow();
        if (previous)
            setScreen(previous->screen());
        exec();
        if (previous && previous->isVisible())
            previous->activateWindow();
        return clickedButton();
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        QMessageBox::showEvent(event);
        FitToText();
    }

    void changeEvent(QEvent* event) override
    {
        QMessageBox::changeEvent(event);
        if (isVisible())
            FitToText();
    }

    bool event(QEvent* event) override
    {
        if (event->type() != QEvent::LayoutRequest)
            return QMessageBox::event(event);
        // QMessageBox's own answer to a layout request is passed over on
        // purpose: FitToText sizes the box.
        bool handled = QDialog::event(event); // NOLINT(bugprone-parent-virtual-call)
        if (isVisible())
            FitToText();
        return handled;
    }

private:
    // What a title bar needs for the caption: its text in the bold face that
    // title bars commonly use, the three buttons of a window manager's frame
    // (or of the frame Qt draws itself on Wayland: 18 pixels each, 5 apart,
    // 8 from the edge), the window's icon where the manager shows one in the
    // bar (openbox does, and cut "Dayspur" to "D...ur" in a box for "Disk
    // full." without it) and a little room on either side.
    int CaptionWidth() const
    {
        QFont bold = font();
        bold.setBold(true);
        const int buttons = 4 * (18 + 5) + 8;
        const int room = 2 * 16;
        return QFontMetrics(bold).horizontalAdvance(windowTitle()) + buttons + room;
    }

    void FitToText()
    {
        auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        if (!label)
            return;
        const QRect area = screen()->availableGeometry();
        const QFontMetrics metrics(label->font());

        // Beside the text, the box holds its margins, on the left the icon,
        // and around it all the window's frame; a line of text gets half the
        // screen less these.
        layout()->activate();
        const int chrome
            = label->geometry().left() + layout()->contentsMargins().right() + frameGeometry().width() - width();
        const int limit = std::max(1, area.width() / 2 - chrome);

        const QString shown = Breakable(message_, metrics, limit);
        if (label->text() != shown)
            label->setText(shown);
        const bool wraps = metrics.size(0, shown).width() > limit;
        if (label->wordWrap() != wraps)
            label->setWordWrap(wraps);
        QSize textSize;
        if (wraps) {
            const QRect wrapped = metrics.boundingRect(QRect(0, 0, limit, QWIDGETSIZE_MAX), Qt::TextWordWrap, shown);
            const int width = std::clamp(wrapped.width(), 1, limit);
            // The label's own layout has the last word on the height, so that
            // no line is ever cut off at the bottom.
            textSize = QSize(width, std::max(wrapped.height(), label->heightForWidth(width)));
        } else {
            textSize = label->sizeHint().expandedTo(metrics.size(0, shown));
        }
        label->setFixedSize(textSize);

        layout()->activate();
        QSize size = layout()->totalMinimumSize();
        // The caption is whole in the title bar, beside the bar's buttons:
        // a box only as wide as a short text would show "Confirm" cut.
        size.setWidth(std::max(size.width(), CaptionWidth() - (frameGeometry().width() - width())));
        setFixedSize(size);
        QRect frame = frameGeometry();
        frame.moveCenter(area.center());
        move(frame.topLeft());
    }

    QString message_;
};

// "Event files (*.evt)|*.evt": descriptions and patterns in turn, patterns
// divided by ";". Qt reads the patterns from the parentheses at the end of a
// description, so they are added where the description does not show them.
QStringList NameFilters(const std::string& filter)
{
    const QStringList parts = QString::fromUtf8(filter).split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts[i].trimmed();
        const QString patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts).join(QLatin1Char(' '));
        const QString shown = QLatin1Char('(') + patterns.trimmed() + QLatin1Char(')');
        // A description that names its patterns already, with either
        // separator, names them once.
        const bool named = QString(description).replace(QLatin1Char(';'), QLatin1Char(' ')).endsWith(shown);
        filters << (named ? QString(description).replace(QLatin1Char(';'), QLatin1Char(' '))
                          : description + QLatin1Char(' ') + shown);
    }
    return filters;
}

// A name with "*" or "?" confirmed in a file dialog is a pattern: the
// dialog's list is filtered by it (under the filter that has it, else one of
// its own) and the dialog is shown again. False for a name that is none.
bool ShowPattern(QFileDialog& dialog, const QFileInfo& chosen)
{
    const QString pattern = chosen.fileName();
    if (!pattern.contains(QLatin1Char('*')) && !pattern.contains(QLatin1Char('?')))
        return false;
    QStringList filters = dialog.nameFilters();
    const auto own = std::find_if(filters.begin(), filters.end(), [&](const QString& filter) {
        const qsizetype open = filter.lastIndexOf(QLatin1Char('('));
        return open >= 0 && filter.endsWith(QLatin1Char(')'))
               && filter.mid(open + 1, filter.size() - open - 2).split(QLatin1Char(' ')).contains(pattern);
    });
    if (own == filters.end()) {
        filters << pattern;
        dialog.setNameFilters(filters);
        dialog.selectNameFilter(pattern);
    } else {
        dialog.selectNameFilter(*own);
    }
    dialog.setDirectory(chosen.absolutePath());
    dialog.selectFile(pattern);
    return true;
}

} // namespace

void QtPrompts::ShowInfo(const std::string& text)
{
    TextBox box(QMessageBox::NoIcon, FromFileSystem(infoCaption_), FromMessage(text));
    QPushButton* ok = box.addButton(QTr("&OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.Run();
}

bool QtPrompts::AskYesNo(const std::string& text)
{
    TextBox box(QMessageBox::Question, QTr("Confirm"), FromMessage(text));
    QPushButton* yes = box.addButton(QTr("&Yes"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QTr("&No"), QMessageBox::NoRole);
    box.setDefaultButton(yes);
    box.setEscapeButton(no);
    return box.Run() == yes;
}

Prompts::Answer QtPrompts::AskYesNoCancel(const std::string& text)
{
    TextBox box(QMessageBox::Question, QTr("Confirm"), FromMessage(text));
    QPushButton* yes = box.addButton(QTr("&Yes"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QTr("&No"), QMessageBox::NoRole);
    QPushButton* cancel = box.addButton(QTr("Cancel"), QMessageBox::RejectRole);
    box.setDefaultButton(yes);
    // A reflex Escape, or the box closed, keeps the person's work.
    box.setEscapeButton(cancel);
    QAbstractButton* answer = box.Run();
    if (answer == yes)
        return Answer::Yes;
    return answer == no ? Answer::No : Answer::Cancel;
}

void QtPrompts::ShowFailure(const std::string& message)
{
    TextBox box(QMessageBox::Critical, QStringLiteral("Dayspur"), FromMessage(message + "."));
    QPushButton* ok = box.addButton(QMessageBox::Ok);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.Run();
}

std::optional<std::string> QtPrompts::ChooseFile(const FileDialogRequest& request)
{
    QPointer<QWidget> previous = QApplication::activeWindow();
    QFileDialog dialog(previous, QString::fromUtf8(request.Title));
    dialog.setWindowModality(Qt::ApplicationModal);
    const QStringList filters = NameFilters(request.Filter);
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    dialog.setDefaultSuffix(QString::fromUtf8(request.DefaultExtension));
    dialog.setFileMode(request.Folder      ? QFileDialog::Directory
                       : request.MustExist ? QFileDialog::ExistingFile
                                           : QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::ShowDirsOnly, request.Folder);
    dialog.setAcceptMode(request.AskBeforeReplacing ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.AskBeforeReplacing);
    // Qt's dialogs offer no read-only check box, and the open dialog's would
    // change nothing: a load only reads, so a read-only file opens as any
    // other. Neither dialog shows one (the save dialog must not).

    // The dialog starts in the folder of the name it is given, or in the
    // current folder, with the name's file part in its name box: "*.evt" at
    // first, a pattern that the dialog applies as a filter when it is
    // confirmed.
    const std::string folder = DirectoryPart(request.StartName);
    const std::string name = FileNamePart(request.StartName);
    dialog.setDirectory(folder.empty() ? QDir::currentPath() : FromFileSystem(folder));
    if (!name.empty())
        dialog.selectFile(FromFileSystem(name));

    bool chosen = false;
    QStringList files;
    for (;;) {
        chosen = dialog.exec() == QDialog::Accepted;
        files = dialog.selectedFiles();
        if (!chosen || files.isEmpty() || request.Folder || !ShowPattern(dialog, QFileInfo(files.first())))
            break;
    }
    if (previous && previous->isVisible())
        previous->activateWindow();
    if (!chosen || files.isEmpty())
        return std::nullopt;
    return QFile::encodeName(files.first()).toStdString();
}
