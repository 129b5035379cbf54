// The Upcoming page: what is coming in the next 30 days, from the table in
// memory (unsaved edits included) and the listed files, read each time the
// page is shown. Enter or a double click on a line of the table in memory
// shows that event on the Events page. A file that cannot be read is one
// line of the list, not a box.
#include "window/form1.h"

#include "host/failure.h"
#include "host/text.h"
#include "startup/upcoming_list.h"
#include "toolkit/path_text.h"
#include "toolkit/translated.h"
#include "window/window_style.h"

#include <QFile>
#include <QListWidget>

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
    UpcomingList1->setObjectName(QStringLiteral("UpcomingList1"));
    UpcomingList1->setAccessibleName(QTr("Upcoming"));
    // Fills the page as the list of files to test does.
    UpcomingList1->setGeometry(0, 0, ClientWidth, PageHeight);
    UpcomingList1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    UpcomingList1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    UpcomingList1->setUniformItemSizes(true);
    // A line is chosen by Enter or a double click (or a single click, on a
    // desktop set to open items so).
    Bind(UpcomingList1, &QListWidget::itemActivated, &TForm1::UpcomingList1Choose, PendingEdit::LeftAlone);
}

void TForm1::ShowUpcoming()
{
    UpcomingList1->clear();
    const std::vector<UpcomingSource> sources = UpcomingSources(state_.Settings, &state_.Events);
    const UpcomingList list = ListUpcoming(sources, ReadToday(), UpcomingDays);
    for (const UpcomingFailure& failure : list.Failures)
        UpcomingList1->addItem(FromFileSystem(failure.Path) + QStringLiteral(": ") + TextShown(failure.Message)
                               + QLatin1Char('.'));
    for (const UpcomingLine& line : list.Lines) {
        auto* item = new QListWidgetItem(QString::fromStdString(UpcomingDate(line.Day)) + QLatin1Char(' ')
                                         + TextShown(line.Message) + QStringLiteral(" (") + QString::number(line.Number)
                                         + QLatin1Char(')'));
        if (sources[line.Source].Table == &state_.Events)
            item->setData(SlotRole, line.Slot);
        UpcomingList1->addItem(item);
    }
    if (UpcomingList1->count() > 0)
        UpcomingList1->setCurrentRow(0);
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
