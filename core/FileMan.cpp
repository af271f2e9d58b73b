/*
 * Backs the file manager. A table maps each dialog type to its patterns and title. browse turns a
 * mode and type into a FileDialogRunner request and stores the chosen file in chosenPath. The load
 * and save operations chain a browse with readChosenFile, extractSysex, PanelDump checks or
 * writeBlock, and the results are kept in programData and fileData. getDataFolder and
 * getPortsFilePath work out where the plug-in's own files live, falling back to the home and
 * temporary folders.
 */
#include "FileMan.h"
#include "PanelDump.h"
#include "PortNamesFile.h"
#include "SafeFileWriter.h"

namespace
{
    struct DialogTypeEntry
    {
        int type;
        const char* patterns;   // separated by ";"
        const char* title;
    };

    // A type missing from this table leaves setDialogType with no patterns and the previous title.
    constexpr DialogTypeEntry dialogTypes[] =
    {
        { FileMan::loadProgramDialog,  "*.kxp;*.syx",  "Load Single Stelvar Program" },
        { FileMan::loadBankDialog,     "*.kxbn;*.syx", "Load Stelvar Program Bank" },
        { FileMan::loadLibraryDialog,  "*.kxl;*.kxbn", "Load Stelvar Program Library" },
        { FileMan::loadDataDialog,     "*.kxr",        "Load Stelvar Data" },
        { FileMan::loadSysexDialog,    "*.syx",        "Load Sysex File" },
        { FileMan::saveProgramDialog,  "*.kxp;*.syx",  "Save Stelvar Program" },
        { FileMan::saveBankDialog,     "*.kxbn;*.syx", "Save Stelvar Program Bank" },
        { FileMan::saveLibraryDialog,  "*.kxl",        "Save Stelvar Program Library" },
        { FileMan::saveDataDialog,     "*.kxr",        "Save Stelvar Data" },
    };

    /** A program name turned into a file name that every file system accepts. */
    juce::String legalFileName (const juce::String& name)
    {
        juce::String cleaned;

        // Control characters below 32 and the range 127 to 159 are dropped first, so "Bass\tLead"
        // becomes "BassLead".
        for (auto c : name)
            if (c >= 32 && ! (c >= 127 && c < 160))
                cleaned += juce::String::charToString (c);

        cleaned = juce::File::createLegalFileName (cleaned.trim()).trim();

        // Names of dots only would point at a folder or hide the file.
        if (cleaned.removeCharacters (".").isEmpty())
            return "Untitled";

        return cleaned;
    }
}

FileMan::FileMan (std::unique_ptr<FileDialogRunner> runner)
    : dialogs (std::move (runner))
{
}

FileMan::~FileMan() = default;

void FileMan::setDialogType (int type)
{
    patterns.clear();

    for (const auto& entry : dialogTypes)
    {
        if (entry.type == type)
        {
            patterns.addTokens (entry.patterns, ";", {});
            dialogTitle = entry.title;
            return;
        }
    }
}

juce::File FileMan::getProposedFile (const juce::String& defaultName) const
{
    // The text after the first pattern's "*" is the extension: "*.kxp" gives ".kxp". Without
    // patterns there is no extension.
    const auto extension = patterns.isEmpty() ? juce::String() : patterns[0].fromFirstOccurrenceOf ("*", false, false);
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory)
               .getChildFile (legalFileName (defaultName) + extension);
}

void FileMan::browse (int mode, int type, const juce::String& defaultName, std::function<void (bool)> done)
{
    setDialogType (type);

    // A missing callback is replaced so that every later path can call done unconditionally.
    if (done == nullptr)
        done = [] (bool) {};

    // setDialogType has already run, so the title and patterns change even when the request is
    // refused here.
    if ((mode != openDialog && mode != saveDialog) || dialogs == nullptr || dialogs->isOpen())
    {
        done (false);
        return;
    }

    FileDialogRunner::Request request;
    request.save = (mode == saveDialog);
    request.title = dialogTitle;
    request.patterns = patterns.joinIntoString (";");
    request.start = request.save ? getProposedFile (defaultName)
                                 : juce::File::getSpecialLocation (juce::File::userHomeDirectory);

    // If the file manager is destroyed before the dialog answers, self becomes null and nothing is
    // called, not even done.
    juce::Component::SafePointer<FileMan> self (this);

    dialogs->run (request, [self, done = std::move (done)] (const juce::File& chosen)
    {
        if (self == nullptr)
            return;

        // The runner reports a cancelled dialog as an empty file.
        if (chosen == juce::File())
        {
            done (false);
            return;
        }

        self->chosenPath = chosen;
        done (true);
    });
}

juce::MemoryBlock FileMan::readChosenFile (const juce::File& path)
{
    fileData.reset();
    juce::MemoryBlock bytes;

    // The size is checked before reading, so an oversized file is never read. A missing path gives
    // an empty block.
    if (path != juce::File() && path.existsAsFile() && path.getSize() <= maxUserFileSize)
        if (! path.loadFileAsData (bytes))
            bytes.reset();

    return bytes;
}

bool FileMan::writeBlock (const juce::File& path, const juce::MemoryBlock& bytes)
{
    return SafeFileWriter::replaceWith (path, bytes);
}

juce::MemoryBlock FileMan::extractSysex (const juce::MemoryBlock& bytes)
{
    const auto* data = static_cast<const juce::uint8*> (bytes.getData());
    const auto size = bytes.getSize();

    // Only the first F0 matters. If no F7 follows it, none follows any later F0 either, hence the
    // break. For bytes 00 F0 43 F7 the result is F0 43 F7.
    for (size_t start = 0; start < size; ++start)
    {
        if (data[start] != 0xF0)
            continue;

        for (size_t end = start + 1; end < size; ++end)
            if (data[end] == 0xF7)
                return { data + start, end - start + 1 };

        break;
    }

    return {};
}

bool FileMan::isBankFile (const juce::MemoryBlock& bytes)
{
    if (bytes.getSize() != (size_t) bankFileSize)
        return false;

    const auto* data = static_cast<const juce::uint8*> (bytes.getData());

    // Slice p starts at p * 149 bytes; all 128 slices must be panel dumps.
    for (int p = 0; p < bankFileSize / panelDumpSize; ++p)
        if (! PanelDump::isPanelDump (data + p * panelDumpSize, (size_t) panelDumpSize))
            return false;

    return true;
}

bool FileMan::loadProgramFromFile (const juce::File& path)
{
    fileData = readChosenFile (path);

    // A failed load leaves no program behind, so programData never shows an older file's program.
    programData.reset();

    if (fileData.getSize() <= 9)
        return false;

    auto message = extractSysex (fileData);

    // Any other message of the same length would unpack into a program of noise over the slot.
    if (! PanelDump::isPanelDump (message.getData(), message.getSize()))
        return false;

    programData = std::move (message);
    return true;
}

void FileMan::loadProgramFile (std::function<void (bool)> done)
{
    if (done == nullptr)
        done = [] (bool) {};

    // programData is cleared before the dialog opens, so a cancelled dialog also leaves no
    // program.
    programData.reset();

    browse (openDialog, loadProgramDialog, {}, [this, done = std::move (done)] (bool chosen)
    {
        done (chosen && loadProgramFromFile (chosenPath));
    });
}

void FileMan::loadBankData (std::function<void (const juce::MemoryBlock&)> done)
{
    if (done == nullptr)
        done = [] (const juce::MemoryBlock&) {};

    browse (openDialog, loadBankDialog, {}, [this, done = std::move (done)] (bool chosen)
    {
        if (! chosen)
        {
            done ({});
            return;
        }

        // The bytes are passed on with no format check; an empty block means the dialog was
        // cancelled or the file could not be read.
        fileData = readChosenFile (chosenPath);
        done (fileData);
    });
}

void FileMan::saveBlock (const juce::MemoryBlock& bytes, int type, const juce::String& defaultName,
                         std::function<void (bool)> done)
{
    if (done == nullptr)
        done = [] (bool) {};

    // bytes is captured by value, so the lambda keeps its own copy while the dialog is open.
    browse (saveDialog, type, defaultName, [this, bytes, done = std::move (done)] (bool chosen)
    {
        done (chosen && writeBlock (chosenPath, bytes));
    });
}

juce::File FileMan::getDataFolder()
{
    const auto appData = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    // The parent of the application-data folder is used, so the data folder sits beside it.
    auto base = appData.getParentDirectory();

    // No application-data folder, or one at the root: keep the files in the user's home instead.
    if (appData == juce::File() || base == appData)
        base = juce::File::getSpecialLocation (juce::File::userHomeDirectory);

    // When the home folder is also empty, the temporary folder is used.
    if (base == juce::File())
        base = juce::File::getSpecialLocation (juce::File::tempDirectory);

    return base.getChildFile (dataFolderName);
}

juce::File FileMan::getPortsFilePath()
{
    return getDataFolder().getChildFile (PortNamesFile::fileName);
}
