#include "FileDialogRunner.h"
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
    /** Runs the framework's chooser without a modal loop: a host may close the editor (and so
        destroy this runner) while the dialog is open, and nothing may then be called back.
    */
    class NativeFileDialogRunner final : public FileDialogRunner
    {
    public:
        NativeFileDialogRunner() = default;

        ~NativeFileDialogRunner() override
        {
            // The chooser forgets its callback when destroyed; the alive flag covers a callback
            // that the framework has already queued.
            *alive = false;
        }

        void run (const Request& request, Callback done) override
        {
            using Flags = juce::FileBrowserComponent::FileChooserFlags;
            const int flags = request.save ? (Flags::saveMode | Flags::canSelectFiles | Flags::warnAboutOverwriting)
                                           : (Flags::openMode | Flags::canSelectFiles);

            chooser = std::make_unique<juce::FileChooser> (request.title, request.start, request.patterns, true);
            open = true;

            chooser->launchAsync (flags, [this, stillAlive = alive, done = std::move (done)] (const juce::FileChooser& fc)
            {
                if (! *stillAlive)
                    return;

                const auto result = fc.getResult();
                open = false;
                done (result);
            });
        }

        bool isOpen() const override { return open; }

    private:
        std::unique_ptr<juce::FileChooser> chooser;
        std::shared_ptr<bool> alive = std::make_shared<bool> (true);
        bool open = false;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NativeFileDialogRunner)
    };
}

std::unique_ptr<FileDialogRunner> FileDialogRunner::createNative()
{
    return std::make_unique<NativeFileDialogRunner>();
}
