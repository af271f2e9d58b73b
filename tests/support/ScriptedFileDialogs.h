#pragma once

#include "FileDialogRunner.h"
#include <vector>

/** A file-dialog seam for tests: records every request and answers with scripted choices.

    With answerAtOnce the next scripted file (or a cancel, for an empty file) is given before
    run returns; otherwise the dialog stays open until answer() is called.
*/
class ScriptedFileDialogs final : public FileDialogRunner
{
public:
    struct Shared
    {
        std::vector<Request> requests;
        std::vector<juce::File> answers;   // consumed front first; an empty file cancels
        Callback pending;
        bool answerAtOnce = true;
    };

    explicit ScriptedFileDialogs (std::shared_ptr<Shared> s) : shared (std::move (s)) {}

    void run (const Request& request, Callback done) override
    {
        shared->requests.push_back (request);
        shared->pending = std::move (done);

        if (shared->answerAtOnce)
            answer (*shared);
    }

    bool isOpen() const override { return shared->pending != nullptr; }

    /** Gives the next scripted answer to the open dialog (also after its runner was destroyed). */
    static void answer (Shared& s)
    {
        auto done = std::move (s.pending);
        s.pending = nullptr;

        juce::File chosen;

        if (! s.answers.empty())
        {
            chosen = s.answers.front();
            s.answers.erase (s.answers.begin());
        }

        if (done != nullptr)
            done (chosen);
    }

private:
    std::shared_ptr<Shared> shared;
};
