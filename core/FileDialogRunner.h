#pragma once

#include <juce_core/juce_core.h>
#include <functional>
#include <memory>

/** The seam in front of the operating system's file dialogs.

    The file manager asks through this for a file to open or save; the default runner shows the
    framework's native dialog asynchronously, a test puts in its own answer. Everything that
    follows the choice (reading, writing) works on a path and is tested without a window.
*/
class FileDialogRunner
{
public:
    /** What the dialog offers. */
    struct Request
    {
        bool save = false;          ///< a save dialog (asks before overwriting) rather than an open dialog
        juce::String title;
        juce::File start;           ///< the folder to start in, or the proposed file of a save dialog
        juce::String patterns;      ///< file patterns separated by ";"
    };

    using Callback = std::function<void (const juce::File& chosen)>;

    virtual ~FileDialogRunner() = default;

    /** Shows the dialog; done is called once, with the chosen file or an empty file when the
        user cancelled. It may be called before run returns. A runner that is destroyed while
        its dialog is open closes it and never calls done.
    */
    virtual void run (const Request& request, Callback done) = 0;

    /** True while a dialog of this runner is open. */
    virtual bool isOpen() const = 0;

    /** The runner that shows the framework's native dialogs. */
    static std::unique_ptr<FileDialogRunner> createNative();
};
