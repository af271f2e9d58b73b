#pragma once

#include "MidiDeviceBackend.h"

/** One MIDI device of the system as the ports list it, with whatever of it is open.

    Deleting the entry closes the devices it owns; an output stops its sending thread first,
    which may take up to 5000 ms.
*/
class MidiDeviceListEntry final : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<MidiDeviceListEntry>;

    explicit MidiDeviceListEntry (const juce::MidiDeviceInfo& info)
        : deviceName (info.name), deviceIdentifier (info.identifier) {}

    /** True when both name and identifier match: the same device. */
    bool describes (const juce::MidiDeviceInfo& info) const noexcept
    {
        return deviceName == info.name && deviceIdentifier == info.identifier;
    }

    const juce::String deviceName;
    const juce::String deviceIdentifier;

    std::unique_ptr<MidiInputDevice> openInput;
    std::unique_ptr<MidiOutputDevice> openOutput;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiDeviceListEntry)
};
