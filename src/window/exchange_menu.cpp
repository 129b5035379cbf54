// File > Import... and File > Export...: events from and to other programs'
// files. The core reads and writes the files; the window chooses them, shows
// the count and the first event brought in.
#include "window/form1.h"

#include "exchange/exchange_file.h"

void TForm1::Import1Click()
{
    if (!IDlg.Execute(prompts_, CurrentFolder()))
        return;
    // The file is read whole before the table changes, so a file that fails
    // leaves the table as it was.
    const ImportReading reading = ReadImportFile(IDlg.FileName());
    // A new list that holds only New's event, untouched, takes the imported
    // events in its place: nobody wants "An event happens" reminded.
    const bool replace = HoldsOnlyNewEvent();
    const int first = replace ? 1 : state_.Events.NumEvents + 1;
    const ExchangeCount count = AppendImported(state_.Events, reading, replace);
    if (count.Done > 0) {
        state_.Modified = true;
        state_.CurEvent = static_cast<std::int16_t>(first);
        Freshen();
        SetCaption(EventCaption(true));
        RemakeUpcoming();
    }
    prompts_.ShowInfo(ImportedText(count));
}

bool TForm1::HoldsOnlyNewEvent() const
{
    const EventTable& table = state_.Events;
    return !state_.Modified && state_.Settings.EventFileName.empty() && table.NumEvents == 1 && table.Holds(1)
           && table[1].Message() == NewEventText();
}

void TForm1::Export1Click()
{
    if (!EDlg.Execute(prompts_, CurrentFolder()))
        return;
    prompts_.ShowInfo(ExportedText(WriteExportFile(state_.Events, state_.Settings.EventFileName, EDlg.FileName())));
}
