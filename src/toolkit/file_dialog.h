// The open and save dialogs of the window. Each remembers the name it gave
// last and starts from it; the dialog itself is shown through Prompts.
#pragma once

#include "toolkit/prompts.h"

#include <string>

class FileDialog {
public:
    explicit FileDialog(FileDialogRequest request);
    // Shows the dialog; false when the user cancelled. A chosen path that the
    // settings file could not keep (longer than 255 bytes, or holding a CR,
    // an LF or a Ctrl-Z) fails with "Invalid filename" and is not kept.
    // Given a folder (the current event file's, with its "/"), the dialog
    // starts there with the name part it gave last.
    bool Execute(Prompts& prompts, const std::string& folder = {});
    // The same with the filter in place of the request's own (Add... shares
    // the open dialog and also offers contacts).
    bool Execute(Prompts& prompts, const std::string& folder, const std::string& filter);
    const std::string& FileName() const { return fileName_; }

private:
    FileDialogRequest request_;
    std::string fileName_;
};

FileDialogRequest OpenEventsRequest();
// Add... on Files to Test takes an event file or a vCard file.
std::string AddFileFilter();
// "Add folder of contacts..." takes a folder.
FileDialogRequest AddContactsFolderRequest();
FileDialogRequest SaveEventsRequest();
// Import... takes a contacts, calendar or CSV file; Export... writes a
// calendar or CSV file.
FileDialogRequest ImportEventsRequest();
FileDialogRequest ExportEventsRequest();
