#pragma once

#include "MidiDeviceBackend.h"

/** An output device that swallows everything sent to it. */
struct SilentMidiOutput final : public MidiOutputDevice
{
    void startBackgroundThread() override {}
    void stopBackgroundThread() override {}
    void clearAllPendingMessages() override {}
    void sendBlockOfMessages (const juce::MidiBuffer&, double, double) override {}
    void sendMessageNow (const juce::MidiMessage&) override {}
};
