// Compiled once per plug-in: the only source that differs between the two deliverables.
#include "KorbixAudioProcessor.h"

#ifndef KORBIX_CONTROL_VARIANT
 #error "KORBIX_CONTROL_VARIANT must be 0 (instrument) or 1 (effect)"
#endif

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new KorbixAudioProcessor (KORBIX_CONTROL_VARIANT ? KorbixVariant::control
                                                            : KorbixVariant::main);
}
