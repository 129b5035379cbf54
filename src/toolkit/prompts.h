// Everything that needs a person goes through Prompts: notices, questions,
// the failure box and the file dialogs. QtPrompts shows real boxes; tests
// pass a scripted implementation that records texts and gives answers.
#pragma once

#include <optional>
#include <string>

// What a file dialog is asked to show. Paths are the file system's bytes.
struct FileDialogRequest {
    std::string Title;               // "Open Events", "Save Events As"
    std::string DefaultExtension;    // "evt", added to a typed name without one
    std::string Filter;              // "Event files (*.evt)|*.evt"
    std::string StartName;           // the name chosen last, at first "*.evt"
    bool MustExist = false;          // the open dialog takes only existing files
    bool AskBeforeReplacing = false; // the save dialog asks before replacing a file
    bool Folder = false;             // a folder is chosen, not a file
};

class Prompts {
public:
    enum class Answer { Yes, No, Cancel };

    virtual ~Prompts() = default;
    // Texts are stored message bytes (UTF-8 or Windows-1252, by the
    // message rule of host/text.h), shown as plain text.
    virtual void ShowInfo(const std::string& text) = 0;
    virtual bool AskYesNo(const std::string& text) = 0;
    // A question that may also call off what asked it.
    virtual Answer AskYesNoCancel(const std::string& text) = 0;
    // The failure box: the message followed by a full stop.
    virtual void ShowFailure(const std::string& message) = 0;
    // The chosen path, or nothing when the user cancelled.
    virtual std::optional<std::string> ChooseFile(const FileDialogRequest& request) = 0;
};
