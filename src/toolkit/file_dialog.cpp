/*
 * Runs a file dialog from a stored request and turns the answer into a path the program can keep.
 * The functions after the class build the requests for opening, saving, importing, exporting and
 * adding. Execute works on a copy of its request, so a folder or filter given for one call does
 * not carry over to the next. Only fileName_ changes between calls, and only after a choice has
 * passed the name check.
 */
#include "toolkit/file_dialog.h"

#include "host/paths.h"
#include "host/translate.h"

// fileName_ reads request_, not the parameter, which has been moved from by then; this relies on
// request_ being declared first.
FileDialog::FileDialog(FileDialogRequest request) : request_(std::move(request)), fileName_(request_.StartName) { }

bool FileDialog::Execute(Prompts& prompts, const std::string& folder)
{
    return Execute(prompts, folder, request_.Filter);
}

bool FileDialog::Execute(Prompts& prompts, const std::string& folder, const std::string& filter)
{
    FileDialogRequest request = request_;
    request.Filter = filter;
    // Joined as it stands, so folder must end in "/": "/b/" with a last name of "/a/x.evt" starts
    // at "/b/x.evt".
    request.StartName = folder.empty() ? fileName_ : folder + FileNamePart(fileName_);
    std::optional<std::string> chosen = prompts.ChooseFile(request);
    if (!chosen || chosen->empty())
        return false;
    std::string path = *chosen;
    // A typed name without an extension gets the default one, unless it
    // names an existing file as it stands.
    if (!request.DefaultExtension.empty() && FileNamePart(path).find('.') == std::string::npos
        && !(request.MustExist && FileFound(path)))
        path += "." + request.DefaultExtension;
    // Runs after the extension is added, so the full name is checked, and before fileName_ is set,
    // so a failure keeps the earlier name.
    CheckKeepableName(path);
    fileName_ = path;
    return true;
}

FileDialogRequest OpenEventsRequest()
{
    // Filter is a row of label and pattern pairs divided by "|".
    return {.Title = Tr("Open Events"),
            .DefaultExtension = "evt",
            .Filter = std::string(Tr("Event files (*.evt)")) + "|*.evt",
            .StartName = "*.evt",
            .MustExist = true};
}

std::string AddFileFilter()
{
    return std::string(Tr("Event files (*.evt)")) + "|*.evt|" + Tr("Contacts (*.vcf)") + "|*.vcf";
}

FileDialogRequest AddContactsFolderRequest()
{
    FileDialogRequest request;
    request.Title = Tr("Add Folder of Contacts");
    request.MustExist = true;
    request.Folder = true;
    return request;
}

FileDialogRequest SaveEventsRequest()
{
    // Shares the extension, filter and start name with the open request, so a change there also
    // changes saving.
    FileDialogRequest request = OpenEventsRequest();
    request.Title = Tr("Save Events As");
    request.MustExist = false;
    request.AskBeforeReplacing = true;
    return request;
}

FileDialogRequest ImportEventsRequest()
{
    // Several patterns under one label are divided by ";".
    return {.Title = Tr("Import Events"),
            .DefaultExtension = "", // a typed name stands as it is
            .Filter = std::string(Tr("Contacts and calendars (*.vcf *.ics *.csv)")) + "|*.vcf;*.ics;*.csv|"
                      + Tr("All files (*)") + "|*",
            .StartName = "*.vcf",
            .MustExist = true};
}

FileDialogRequest ExportEventsRequest()
{
    return {.Title = Tr("Export Events"),
            .DefaultExtension = "ics",
            .Filter = std::string(Tr("iCalendar files (*.ics)")) + "|*.ics|" + Tr("CSV files (*.csv)") + "|*.csv",
            .StartName = "*.ics",
            .AskBeforeReplacing = true};
}
