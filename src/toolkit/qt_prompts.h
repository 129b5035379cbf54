// The real boxes and file dialogs behind Prompts. Every box is modal for the
// whole application and shows its text as plain text, never as markup; once
// it is closed, the window that was active before is active again.
#pragma once

#include "host/paths.h"
#include "toolkit/prompts.h"

#include <optional>
#include <string>
#include <utility>

class QtPrompts : public Prompts {
public:
    // infoCaption titles the reminder and notice boxes: the file name of the
    // program's executable, which the program hands to its window part.
    explicit QtPrompts(std::string infoCaption = FileNamePart(OwnExecutablePath()))
        : infoCaption_(std::move(infoCaption))
    {
    }

    // No icon, titled with infoCaption, one "&OK" button that
    // answers Enter and Escape.
    void ShowInfo(const std::string& text) override;
    // Titled "Confirm" with the question icon; true only when "&Yes" was
    // pressed (Enter), false for "&No" (Escape) or any other close.
    bool AskYesNo(const std::string& text) override;
    // The same box with "&Yes" (Enter), "&No" and "Cancel": Escape and any
    // other close answer Cancel.
    Answer AskYesNoCancel(const std::string& text) override;
    // Titled "Dayspur" with the stop icon: the message and a full stop.
    void ShowFailure(const std::string& message) override;
    // Qt's open or save dialog; the chosen path as the file system's bytes.
    std::optional<std::string> ChooseFile(const FileDialogRequest& request) override;

private:
    std::string infoCaption_;
};
