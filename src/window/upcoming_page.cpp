// The Upcoming page: what is coming in the next 30 days, from the table in
// memory (unsaved edits included) and the listed files, read each time the
// page is shown. Enter or a double click on a line of the table in memory
// shows that event on the Events page. A file that cannot be read is one
// line of the list, not a box. When the current event file is not on Files
// to Test, a note above the lines says that its events are not reminded.
#include "window/form1.h"

#include "host/failure.h"
#include "host/paths.h"
#include "host/text.h"
#include "host/translate.h"
#include "startup/upcoming_list.h"
#include "toolkit/path_text.h"
#include "toolkit/translated.h"
#include "window/window_style.h"

#include <QFile>
#include <QListWidget>
#include <QStackedWidget>

namespace {

constexpr int UpcomingDays = 30;

// Which line of the table in memory an item stands for; lines of other
// files carry none.
constexpr int SlotRole = Qt::UserRole;

QString TextShown(const std::string& bytes) { return QString::fromStdString(MessageToUtf8(bytes)); }

} // namespace

void TForm1::CreateUpcomingPage(QWidget* page)
{
    UpcomingList1 = new QListWidget(page);
    // Fills the page as the list of files to test does.
    SetUpPageList(UpcomingList1, QStringLiteral("UpcomingList1"), QTr("Upcoming"));
    // A line longer than the page (the note with a long file name, a long
    // message) goes on over the next lines rather than being cut off.
    UpcomingList1->setWordWrap(true);
    // A line is chosen by Enter or a double click (or a single click, on a
    // desktop set to open items so).
    Bind(UpcomingList1, &QListWidget::itemActivated, &TForm1::UpcomingList1Choose, PendingEdit::LeftAlone);
}

void TForm1::ShowUpcoming()
{
    UpcomingList1->clear();
    // Only listed files are reminded: a current file that is not listed
    // shows none of its events here, and the page says why first.
    if (!CurrentFileListed(state_.Settings))
        AddUpcomingNote();
    const std::vector<UpcomingSource> sources = UpcomingSources(state_.Settings, &state_.Events);
    const UpcomingList list = ListUpcoming(sources, ReadToday(), UpcomingDays);
    for (const UpcomingFailure& failure : list.Failures)
        UpcomingList1->addItem(FromFileSystem(failure.Path) + QStringLiteral(": ") + TextShown(failure.Message)
                               + QLatin1Char('.'));
    for (const UpcomingLine& line : list.Lines) {
        QString text = QString::fromStdString(UpcomingDate(line.Day)) + QLatin1Char(' ') + TextShown(line.Message);
        if (line.Number)
            text += QStringLiteral(" (") + QString::number(*line.Number) + QLatin1Char(')');
        auto* item = new QListWidgetItem(text);
        if (sources[line.Source].Table == &state_.Events)
            item->setData(SlotRole, line.Slot);
        UpcomingList1->addItem(item);
    }
    // The first line that can be chosen is the current one.
    for (int row = 0; row < UpcomingList1->count(); ++row)
        if (UpcomingList1->item(row)->flags() & Qt::ItemIsSelectable) {
            UpcomingList1->setCurrentRow(row);
            break;
        }
}

void TForm1::AddUpcomingNote()
{
    std::string note;
    if (!state_.Settings.EventFileName.empty())
        note = Filled(Tr("%s is not on Files to Test: its events are not reminded."),
                      {FromFileSystem(FileNamePart(state_.Settings.EventFileName)).toStdString()});
    else if (state_.Events.NumEvents > 0)
        note = Tr("This event list is not saved: its events are not reminded.");
    if (note.empty())
        return;
    auto* item = new QListWidgetItem(QString::fromStdString(note));
    // A note, not an event: it is never the chosen line.
    item->setFlags(Qt::ItemIsEnabled);
    QFont font = item->font();
    font.setItalic(true);
    item->setFont(font);
    UpcomingList1->addItem(item);
}

void TForm1::RemakeUpcoming()
{
    if (Notebook1->currentIndex() == Notebook1->indexOf(UpcomingList1->parentWidget()))
        ShowUpcoming();
}

void TForm1::UpcomingList1Choose(QListWidgetItem* item)
{
    if (!item || !item->data(SlotRole).isValid())
        return;
    const int slot = item->data(SlotRole).toInt();
    // The table may have changed since the page was shown.
    if (slot < 1 || slot > state_.Events.NumEvents || !state_.Events.Holds(slot))
        return;
    state_.CurEvent = static_cast<std::int16_t>(slot);
    Freshen();
    SetCaption(EventCaption(true));
    TabSet1->setCurrentIndex(0);
}
