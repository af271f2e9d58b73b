// Compiled once per plug-in: the only source that differs between the two deliverables, and the
// only one that talks to the VST3 interfaces directly (their IDs live in the framework's wrapper,
// which tests and tools do not link).
#include <mutex>
#include "KorbixAudioProcessor.h"

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow-field-in-constructor", "-Wnon-virtual-dtor", "-Wzero-as-null-pointer-constant",
                                     "-Wextra-semi", "-Wshadow", "-Wunused-parameter", "-Wold-style-cast",
                                     "-Wpedantic", "-Wsign-conversion", "-Wconversion", "-Wcast-align")
#include <pluginterfaces/base/funknown.h>
#include <pluginterfaces/vst/ivstunits.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#ifndef KORBIX_CONTROL_VARIANT
 #error "KORBIX_CONTROL_VARIANT must be 0 (instrument) or 1 (effect)"
#endif

namespace
{
/** The processor as a VST3 host sees it. The framework's wrapper passes a change of program
    names on only as a new value of its program parameter, so a host keeps listing the names it
    read at load; the host's unit handler is told here instead.
*/
class KorbixPluginProcessor final : public KorbixAudioProcessor,
                                    public juce::VST3ClientExtensions
{
public:
    using KorbixAudioProcessor::KorbixAudioProcessor;

    ~KorbixPluginProcessor() override
    {
        const std::lock_guard<std::mutex> lock (handlerLock);
        unitHandler = nullptr;
    }

    /** The wrapper hands over the host's component handler when it connects the processor; the
        handler may be replaced or withdrawn later. Holds a counted reference of its own.
    */
    void setIComponentHandler (Steinberg::FUnknown* handler) override
    {
        Steinberg::FUnknownPtr<Steinberg::Vst::IUnitHandler> newHandler (handler);
        const std::lock_guard<std::mutex> lock (handlerLock);
        unitHandler = std::move (newHandler);
    }

protected:
    void hostProgramNamesChanged() override
    {
        Steinberg::IPtr<Steinberg::Vst::IUnitHandler> handler;

        {
            const std::lock_guard<std::mutex> lock (handlerLock);
            handler = unitHandler;
        }

        // -1: any or all of the programs. The host calls back for the names, so no lock is held.
        if (handler != nullptr)
            handler->notifyProgramListChange (static_cast<Steinberg::Vst::ProgramListID> (getHostProgramListId()), -1);
    }

private:
    std::mutex handlerLock;
    Steinberg::IPtr<Steinberg::Vst::IUnitHandler> unitHandler;
};
} // namespace

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new KorbixPluginProcessor (KORBIX_CONTROL_VARIANT ? KorbixVariant::control
                                                             : KorbixVariant::main);
}
