// The hub's panel parameters as control changes, both ways, and the reports that carry a
// value towards the host. Kept apart from the hub's start-up, files and event queue.

#include "MidiCntrState.h"
#include "HostParameterMap.h"
#include "MIDI_PORTS_Control.h"
#include "ParameterControllerMap.h"

ParameterControllerMap::TouchControllers MidiCntrState::getTouchControllers() const noexcept
{
    return ParameterControllerMap::TouchControllers::unpack (touchControllers.load());
}

void MidiCntrState::setTouchControllers (const ParameterControllerMap::TouchControllers& numbers) noexcept
{
    touchControllers = numbers.pack();
}

void MidiCntrState::sendParameter (int internalIndex, int value)
{
    const auto bytes = ParameterControllerMap::encode (internalIndex, value, getTouchControllers());

    if (bytes.size == 0)
        return;

    const auto delayMs = controllersDelayed.load() ? getCurrentMidiDelay() : 0;

    // Noted before it leaves, so that no report of the control can be taken before the note is.
    sentValues.noteSent (internalIndex - ParameterControllerMap::firstParameter, getClockMs(),
                         (juce::uint32) (delayMs + sentValueMarginMs));

    ports->sendParameterBytes (midiChannel.load(), bytes.data, bytes.size, (double) delayMs,
                               (double) (int) sampleRate.load());
}

bool MidiCntrState::maySentValueBeOnItsWay (int internalIndex) const noexcept
{
    return sentValues.isOpen (internalIndex - ParameterControllerMap::firstParameter, getClockMs());
}

juce::uint32 MidiCntrState::getClockMs() const noexcept
{
    // The MIDI devices' clock, which tests run in virtual time; whole milliseconds, wrapping.
    return (juce::uint32) (juce::int64) ports->getBackend().getMillisecondCounter();
}

int MidiCntrState::getParameterController (int internalIndex) noexcept
{
    return ParameterControllerMap::getParameterController (internalIndex);
}

int MidiCntrState::getParameterForController (int controller) noexcept
{
    return ParameterControllerMap::getParameterForController (controller);
}

bool MidiCntrState::handleSynthController (MidiCntrEventCode code)
{
    const auto controller = (int) ((code >> 7) & 0x7F);
    const auto value = (int) (code & 0x7F);

    ParameterControllerMap::PendingPair pending { pendingParameter, pendingHighValue };
    ParameterControllerMap::Report report;
    const auto consumed = ParameterControllerMap::decodeSynthController (controller, value, getTouchControllers(),
                                                                         pending, report);
    pendingParameter = pending.parameter;
    pendingHighValue = pending.highValue;

    if (report.isValid())
        postParameterToHost (report.parameter, report.value, HandlerComp::Origin::synthesizer);

    // A panel move on the synthesizer sets a value the plug-in may go on to send again.
    if (consumed)
        ports->forgetParameterRepeat();

    return consumed;
}

bool MidiCntrState::receiveController (int controller, int value)
{
    ParameterControllerMap::PendingPair pending { pendingParameter, pendingHighValue };
    ParameterControllerMap::Report report;
    const auto consumed = ParameterControllerMap::decodeController (controller, value, pending, report);
    pendingParameter = pending.parameter;
    pendingHighValue = pending.highValue;

    if (report.isValid())
        postParameterToHost (report.parameter, report.value, HandlerComp::Origin::synthesizer);

    return consumed;
}

void MidiCntrState::postParameterToHost (int internalIndex, int value, HandlerComp::Origin origin)
{
    // Only the panel parameters have a host parameter of their own; any other index would
    // land on an unrelated program or controller parameter.
    if (internalIndex < ParameterControllerMap::firstParameter || internalIndex > ParameterControllerMap::lastParameter)
        return;

    const auto hostIndex = HostParameterMap::internalToHost (internalIndex);
    handler->postParameterChange (hostIndex, (float) value / (float) HostParameterMap::getRange (hostIndex), origin);
}

void MidiCntrState::postHostParameter (int hostIndex, int value, HandlerComp::Origin origin)
{
    if (! juce::isPositiveAndBelow (hostIndex, HostParameterMap::numParameters))
        return;

    handler->postParameterChange (hostIndex, (float) value / (float) HostParameterMap::getRange (hostIndex), origin);
}
