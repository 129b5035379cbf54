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
    const int first = state_.Events.NumEvents + 1;
    const ExchangeCount count = AppendImported(state_.Events, reading);
    if (count.Done > 0) {
        state_.Modified = true;
        state_.CurEvent = static_cast<std::int16_t>(first);
        Freshen();
        SetCaption(EventCaption(true));
    }
    prompts_.ShowInfo(ImportedText(count));
}

void TForm1::Export1Click()
{
    if (!EDlg.Execute(prompts_, CurrentFolder()))
        return;
    prompts_.ShowInfo(ExportedText(WriteExportFile(state_.Events, state_.Settings.EventFileName, EDlg.FileName())));
}
