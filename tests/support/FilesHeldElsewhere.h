#pragma once

#include <thread>
#include <juce_core/juce_core.h>
#include "FileMan.h"
#include "SafeFileWriter.h"

/** Another binary, or another process, in the middle of a save that takes far too long: it
    holds the folder's lock, on a thread of its own, until this goes.
*/
class FilesHeldElsewhere
{
public:
    FilesHeldElsewhere()
    {
        ready.wait (5000);
    }

    ~FilesHeldElsewhere()
    {
        letGo.signal();
        holder.join();
    }

    bool taken = false;

private:
    juce::WaitableEvent ready, letGo;
    std::thread holder { [this]
    {
        SafeFileWriter::FolderLock lock (FileMan::getDataFolder());
        taken = lock.enter (5000);
        ready.signal();
        letGo.wait (-1);
    } };
};

