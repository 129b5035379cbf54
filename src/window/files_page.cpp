// The Files to Test page: the list of event files, vCard files and folders of
// contacts tested at every start, Add... to put one more file on it, Add
// folder of contacts... (in the list's menu) to put a folder on it, and Remove
// from list (also the Delete key) to take the line under the text cursor off
// it.
#include "window/form1.h"

#include "contacts/listed_file.h"
#include "exchange/exchange_file.h"
#include "host/failure.h"
#include "host/translate.h"
#include "toolkit/path_text.h"
#include "toolkit/translated.h"
#include "window/window_style.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>

#include <algorithm>

namespace {

QStringList LinesShown(const std::vector<std::string>& files)
{
    QStringList lines;
    for (const std::string& name : files)
        lines << FromFileSystem(name);
    return lines;
}

// Where line n begins in the list's text: the lines before it, each with the
// line break after it.
int LineStart(const QStringList& lines, qsizetype n)
{
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i)
        start += lines[i].size() + 1;
    return static_cast<int>(start);
}

} // namespace

void TForm1::CreateFilesPage(QWidget* page)
{
    Memo1 = new QPlainTextEdit(page);
    SetUpPageList(Memo1, QStringLiteral("Memo1"), QTr("Files to Test"));
    Memo1->setReadOnly(true);
    // Nothing can be typed into the list, but the arrow keys move its text
    // cursor, which shows the line that Remove from list takes off.
    Memo1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);

    // The Delete key is the item's short cut only while the list has the
    // focus, so it stays the text key everywhere else.
    RemoveFile1 = new QAction(QTr("&Remove from list"), Memo1);
    RemoveFile1->setShortcut(QKeySequence(Qt::Key_Delete));
    RemoveFile1->setShortcutContext(Qt::WidgetShortcut);
    Memo1->addAction(RemoveFile1);
    Bind(RemoveFile1, &QAction::triggered, &TForm1::RemoveFile1Click, PendingEdit::TakenOver);
    AddFolder1 = new QAction(QTr("Add &folder of contacts..."), Memo1);
    Bind(AddFolder1, &QAction::triggered, &TForm1::AddFolder1Click, PendingEdit::TakenOver);
    Memo1->setContextMenuPolicy(Qt::CustomContextMenu);
    Bind(Memo1, &QWidget::customContextMenuRequested, &TForm1::ShowFilesMenu, PendingEdit::LeftAlone);

    FileAddButton = new QPushButton(QTr("&Add..."), page);
    FileAddButton->setObjectName(QStringLiteral("FileAddButton"));
    FileAddButton->setGeometry(397, 10, 75, 27);
    FileAddButton->raise();
    QWidget::setTabOrder(FileAddButton, Memo1);
    Bind(FileAddButton, &QPushButton::clicked, &TForm1::FileAddButtonClick, PendingEdit::TakenOver);
}

void TForm1::ShowFilesToTest()
{
    Memo1->setPlainText(LinesShown(state_.Settings.FilesToTest).join(QLatin1Char('\n')));
    RemoveFile1->setEnabled(!state_.Settings.FilesToTest.empty());
}

// The list's own menu (Copy, Select All) with Remove from list after it. A
// right click first puts the text cursor where it points, so the line taken
// off is the one clicked; a click into a selection keeps it, for Copy.
void TForm1::ShowFilesMenu(const QPoint& position)
{
    QTextCursor cursor = Memo1->textCursor();
    QTextCursor pointed = Memo1->cursorForPosition(position);
    if (!cursor.hasSelection() || pointed.position() < cursor.selectionStart()
        || pointed.position() > cursor.selectionEnd())
        Memo1->setTextCursor(pointed);
    QMenu* menu = Memo1->createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addSeparator();
    menu->addAction(AddFolder1);
    menu->addAction(RemoveFile1);
    menu->popup(Memo1->viewport()->mapToGlobal(position));
}

void TForm1::FileAddButtonClick()
{
    if (!ODlg.Execute(prompts_, CurrentFolder(), AddFileFilter()))
        return;
    // A calendar or CSV file is neither an event file nor contacts: listed,
    // it would fail at every start. Its dates are imported instead.
    if (!ListsContacts(ODlg.FileName()) && IsExchangeFile(ODlg.FileName()))
        throw Failure(Tr("Invalid file format"));
    AddFileToTest(ODlg.FileName(), Tr("That file is already on the list."));
}

void TForm1::AddFolder1Click()
{
    if (FDlg.Execute(prompts_, CurrentFolder()))
        AddFileToTest(FDlg.FileName(), Tr("That folder is already on the list."));
}

void TForm1::AddFileToTest(const std::string& chosen, const char* alreadyThere)
{
    for (const std::string& listed : state_.Settings.FilesToTest) {
        if (listed == chosen) {
            prompts_.ShowInfo(alreadyThere);
            return;
        }
    }
    state_.Settings.FilesToTest.push_back(chosen);
    ShowFilesToTest();
}

void TForm1::RemoveFile1Click()
{
    std::vector<std::string>& files = state_.Settings.FilesToTest;
    if (files.empty())
        return;
    // The line is found by the cursor's place in the text rather than by
    // its block, so that a name holding a line break still counts as one
    // line of the list.
    const QStringList lines = LinesShown(files);
    const int cursor = Memo1->textCursor().position();
    qsizetype line = 0;
    for (qsizetype start = 0; line + 1 < lines.size() && cursor > start + lines[line].size(); ++line)
        start += lines[line].size() + 1;
    files.erase(files.begin() + line);
    ShowFilesToTest();
    // The cursor goes to the line that took the removed one's place, or to
    // the last, so the next Delete takes the line now shown there.
    if (files.empty())
        return;
    QTextCursor moved = Memo1->textCursor();
    moved.setPosition(
        LineStart(LinesShown(files), std::min<qsizetype>(line, static_cast<qsizetype>(files.size()) - 1)));
    Memo1->setTextCursor(moved);
}
