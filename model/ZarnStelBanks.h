#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Holder of the built-in factory data: the init program, the neutral sound that fills empty
    program slots and the host bank. It keeps no state and is only ever created for the length
    of one call.
*/
class ZarnStelBanks  : public juce::Component
{
public:
    /** Length of the init program: a packed program followed by the end-of-exclusive byte. */
    static constexpr int initProgramSize = 144;

    ZarnStelBanks();
    ~ZarnStelBanks() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** A new array holding the init program's 144 bytes. */
    juce::Array<juce::uint8> getInitProgramData() const;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZarnStelBanks)
};

/** The init program's 144 bytes, as ZarnStelBanks::getInitProgramData gives them. */
juce::Array<juce::uint8> getInitProgramDump();
