// The Files to Test page: the list of event files tested at every start, and
// Add... to put one more on it.
#include "window/form1.h"

#include "window/window_style.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>

void TForm1::CreateFilesPage(QWidget* page)
{
    Memo1 = new QPlainTextEdit(page);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(0, 0, ClientWidth, PageHeight);
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    FileAddButton = new QPushButton(QStringLiteral("&Add..."), page);
    FileAddButton->setObjectName(QStringLiteral("FileAddButton"));
    FileAddButton->setGeometry(397, 10, 75, 27);
    FileAddButton->raise();
    QWidget::setTabOrder(FileAddButton, Memo1);
    Bind(FileAddButton, &QPushButton::clicked, &TForm1::FileAddButtonClick, PendingEdit::TakenOver);
}

void TForm1::ShowFilesToTest()
{
    QStringList lines;
    for (const std::string& name : state_.Settings.FilesToTest)
        lines << QFile::decodeName(QByteArray::fromStdString(name));
    Memo1->setPlainText(lines.join(QLatin1Char('\n')));
}

void TForm1::FileAddButtonClick()
{
    if (!ODlg.Execute(prompts_))
        return;
    const std::string& chosen = ODlg.FileName();
    for (const std::string& listed : state_.Settings.FilesToTest) {
        if (listed == chosen) {
            prompts_.ShowInfo("That file is already on the list.");
            return;
        }
    }
    state_.Settings.FilesToTest.push_back(chosen);
    ShowFilesToTest();
}
