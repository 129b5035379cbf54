// Prompts for tests: records every box and dialog in order and answers from
// queues set by the test. An unexpected question answers No; an unexpected
// dialog is cancelled.
#pragma once

#include "toolkit/prompts.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

class ScriptedPrompts : public Prompts {
public:
    struct Shown {
        enum Kind { Info, Question, Failure, Dialog } What;
        std::string Text; // the text, the message, or the dialog's title
        bool operator==(const Shown&) const = default;
    };

    void ShowInfo(const std::string& text) override;
    bool AskYesNo(const std::string& text) override;
    Answer AskYesNoCancel(const std::string& text) override;
    void ShowFailure(const std::string& message) override;
    std::optional<std::string> ChooseFile(const FileDialogRequest& request) override;

    // An answer to a question: true for Yes, false for No, or Cancel, which
    // a yes-or-no question takes as No (the box closed).
    struct Reply {
        Reply(bool yes) : Given(yes ? Answer::Yes : Answer::No) { }
        Reply(Answer given) : Given(given) { }
        Answer Given;
    };
    static constexpr Answer Cancel = Answer::Cancel;

    std::deque<Reply> Answers;                    // for both questions; No when empty
    std::deque<std::optional<std::string>> Files; // for ChooseFile
    std::vector<Shown> Log;
    std::vector<FileDialogRequest> Requests;
    // Runs while a box is up, as a person would act then (may be empty).
    std::function<void(const Shown&)> WhileShown;

    std::vector<std::string> Texts(Shown::Kind kind) const;
    std::vector<std::string> Infos() const { return Texts(Shown::Info); }
    std::vector<std::string> Failures() const { return Texts(Shown::Failure); }
    void Clear()
    {
        Log.clear();
        Requests.clear();
    }
};
