/*
 * Each call is logged first and takes its answer afterwards from the front of a queue, so the log
 * keeps the order of boxes and dialogs. The message and question boxes run the hook with their new
 * log entry. Both kinds of question draw on the same queue.
 */
#include "support/scripted_prompts.h"

void ScriptedPrompts::ShowInfo(const std::string& text)
{
    Log.push_back({Shown::Info, text});
    if (WhileShown)
        WhileShown(Log.back());
}

bool ScriptedPrompts::AskYesNo(const std::string& text) { return AskYesNoCancel(text) == Answer::Yes; }

Prompts::Answer ScriptedPrompts::AskYesNoCancel(const std::string& text)
{
    Log.push_back({Shown::Question, text});
    if (WhileShown)
        WhileShown(Log.back());
    // Looked at only after the hook has run, so a reply that the hook queues still answers this
    // question.
    if (Answers.empty())
        return Answer::No;
    Answer answer = Answers.front().Given;
    Answers.pop_front();
    return answer;
}

void ScriptedPrompts::ShowFailure(const std::string& message)
{
    Log.push_back({Shown::Failure, message});
    if (WhileShown)
        WhileShown(Log.back());
}

std::optional<std::string> ScriptedPrompts::ChooseFile(const FileDialogRequest& request)
{
    // A dialog logs its title without running the hook.
    Log.push_back({Shown::Dialog, request.Title});
    Requests.push_back(request);
    if (Files.empty())
        return std::nullopt;
    auto file = Files.front();
    Files.pop_front();
    return file;
}

std::vector<std::string> ScriptedPrompts::Texts(Shown::Kind kind) const
{
    std::vector<std::string> texts;
    for (const Shown& shown : Log)
        if (shown.What == kind)
            texts.push_back(shown.Text);
    return texts;
}
