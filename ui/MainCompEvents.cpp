// How the editor follows the hub: events move the controls, the keyboard, the wheels, the
// touch surface, the status text and the progress box. Nothing here sends MIDI.

#include "MainComp.h"
#include "CategoryNames.h"
#include "FrontPanelLayout.h"
#include "ParDes.h"

namespace
{
    namespace Kind
    {
        // Channel-voice kinds are written as status bytes with the channel bits cleared. The
        // switch in handleStateEvent compares them with kindOf's result, so a queued note-on
        // matches only if kindOf gives 0x90 for it.
        constexpr juce::uint32 noteOff = 0x80, noteOn = 0x90, controller = 0xB0, pitchBend = 0xE0;
        constexpr juce::uint32 parameterChanged = MidiCntrEvent::kindOf (MidiCntrEvent::ParameterChanged);
        constexpr juce::uint32 editBufferLoaded = MidiCntrEvent::kindOf (MidiCntrEvent::EditBufferLoaded);
        constexpr juce::uint32 panelDumpReceived = MidiCntrEvent::kindOf (MidiCntrEvent::PanelDumpReceived);
        constexpr juce::uint32 panelRequested = MidiCntrEvent::kindOf (MidiCntrEvent::PanelRequested);
        constexpr juce::uint32 sysexReceived = MidiCntrEvent::kindOf (MidiCntrEvent::SysexReceived);
        constexpr juce::uint32 requestEnded = MidiCntrEvent::kindOf (MidiCntrEvent::RequestEnded);
        constexpr juce::uint32 bankProgramReceived = MidiCntrEvent::kindOf (MidiCntrEvent::BankProgramReceived);
        constexpr juce::uint32 bankReceiveFinished = MidiCntrEvent::kindOf (MidiCntrEvent::BankReceiveFinished);
        constexpr juce::uint32 receiveStopped = MidiCntrEvent::kindOf (MidiCntrEvent::ReceiveStopped);
        constexpr juce::uint32 filesNotSaved = MidiCntrEvent::kindOf (MidiCntrEvent::FilesNotSaved);
        constexpr juce::uint32 hostController = MidiCntrEvent::kindOf (MidiCntrEvent::HostControllerEvent);
        constexpr juce::uint32 hostNoteOn = MidiCntrEvent::kindOf (MidiCntrEvent::HostNoteOnEvent);
        constexpr juce::uint32 hostNoteOff = MidiCntrEvent::kindOf (MidiCntrEvent::HostNoteOffEvent);
        constexpr juce::uint32 hostPitchBend = MidiCntrEvent::kindOf (MidiCntrEvent::HostPitchBendEvent);
    }

    // data1 reads bits 7 to 13 and data2 reads bits 0 to 6, which are two 7-bit MIDI data bytes.
    // For example, a code whose low bits are (60 << 7) | 100 = 7780 gives data1 60 and data2 100.
    constexpr int data1 (MidiCntrEventCode code) noexcept   { return (int) ((code >> 7) & 0x7f); }
    constexpr int data2 (MidiCntrEventCode code) noexcept   { return (int) (code & 0x7f); }
    // highByte and lowByte read two 8-bit fields that overlap the 7-bit pair above, so each kind
    // must use the right pair. For example, a parameter change of index 67 to value 1 has low bits
    // (67 << 8) | 1 = 17153, giving highByte 67 and lowByte 1.
    constexpr int highByte (MidiCntrEventCode code) noexcept { return (int) ((code >> 8) & 0xff); }
    constexpr int lowByte (MidiCntrEventCode code) noexcept  { return (int) (code & 0xff); }

    const char* const onlineText = "ZARN STELVAR ON-LINE";
    const char* const offlineText = "OFF-LINE";

    /** Which advanced-panel envelope follows a front-panel envelope control, and which stage. */
    struct EnvelopeStage { int envelope, stage; };

    // Front-panel indices 37 to 40 map to envelope 0, stages 0 to 3, and 41 to 44 map to envelope
    // 1. For example, index 42 gives {1, 1}. Any other index gives {-1, -1}, which showParameter
    // takes as "no envelope".
    EnvelopeStage envelopeStageOf (int index) noexcept
    {
        if (index >= 37 && index <= 40)  return { 0, index - 37 };
        if (index >= 41 && index <= 44)  return { 1, index - 41 };
        return { -1, -1 };
    }

    int valueAt (const AutoBank::ValueArray& values, int index) noexcept
    {
        // An index past the end of the array reads as 0, so a short value array shows its missing
        // parameters as 0 instead of reading beyond its end.
        return index < values.size() ? (int) values.getUnchecked (index) : 0;
    }
}

//==============================================================================
void MainComp::midiCntrStateChanged (MidiCntrState*)
{
    // Only asks for handleAsyncUpdate, which runs later on the message thread. Several state
    // changes before it runs collapse into one update, which then drains every queued event.
    triggerAsyncUpdate();
}

void MainComp::handleAsyncUpdate()
{
    // All pending events are taken at once and then handled in the order they were queued.
    hub.takeEvents (takenEvents);

    for (const auto code : takenEvents)
    {
        // Codes at or above firstHostEvent come from the host and go to handleMidiEvent, whose
        // controllers only change what is shown.
        if (code >= MidiCntrEvent::firstHostEvent)
            handleMidiEvent (code);
        else
            handleStateEvent (code);
    }

    // clearQuick empties the list but keeps its storage for the next batch.
    takenEvents.clearQuick();
}

void MainComp::handleStateEvent (MidiCntrEventCode code)
{
    // Note numbers become key positions relative to the keyboard's base note. For example, with
    // base 36, note 60 lights key 24.
    const auto baseNote = hub.keyboardBaseNote.load();

    switch (MidiCntrEvent::kindOf (code))
    {
        case Kind::noteOn:
            keyboard->piano.showNoteOn (data1 (code) - baseNote, data2 (code));
            break;

        case Kind::noteOff:
            keyboard->piano.showNoteOff (data2 (code) - baseNote);
            break;

        case Kind::pitchBend:
            keyboard->pitchWheel.setValue (data1 (code), false);
            break;

        case Kind::controller:
            // Controller number in data1, value in data2.
            handleController (data1 (code), data2 (code));
            break;

        case Kind::parameterChanged:
        {
            // Parameter changes carry their index in the high byte and their value in the low
            // byte.
            const auto index = highByte (code), value = lowByte (code);

            // Front-panel indices go to their control, 67 goes to the release switch and 68 to the
            // glide switch. Indices 69 to 72 go to touch axes 0 to 3 (71 gives axis 2). Any other
            // index is ignored.
            if (index >= FrontPanelLayout::firstControl && index <= FrontPanelLayout::lastControl)
                showParameter (frontPanel->getControl (index), value);
            else if (index == 67)
                showParameter (&keyboard->releaseSwitch, value);
            else if (index == 68)
                showParameter (&keyboard->glideSwitch, value);
            else if (index >= 69 && index <= 72)
                showTouchValue (index - 69, value, true);
            break;
        }

        case Kind::editBufferLoaded:     refreshAll(); break;
        // The hub is shown on-line only once a panel dump has arrived, and off-line from the
        // moment one is requested.
        case Kind::panelDumpReceived:    setStatusText (onlineText); break;
        case Kind::panelRequested:       setStatusText (offlineText); break;
        // Nothing in this file turns the MIDI lamp off again.
        case Kind::sysexReceived:        frontPanel->midiLamp.setLit (true); break;
        case Kind::requestEnded:         finishRequest(); break;
        case Kind::filesNotSaved:        tellIfFilesNotSaved(); break;

        case Kind::bankProgramReceived:
            // A request cancelled after this was queued has no box left to move.
            if (progressBox != nullptr)
            {
                // The bank index becomes a letter and the program is shown counting from one. For
                // example, bank 1, program 4 reads "B:5", and the bar moves to 4.
                const auto bank = highByte (code), program = lowByte (code);
                progressBox->setProgress (program, juce::String::charToString ((juce::juce_wchar) ('A' + bank))
                                                       + ":" + juce::String (program + 1));
            }
            break;

        case Kind::bankReceiveFinished:
            // Redraws the grid in its current view, so the programs just received appear.
            refreshBankGrid (bankManager->viewMode, bankManager->viewValue);
            break;

        case Kind::receiveStopped:
            receiveStopped (code);
            break;

        default:
            break;
    }
}

void MainComp::handleController (int controller, int value)
{
    // One reading for the whole chain: a program loaded meanwhile must not mix its axes with the last one's.
    const auto touch = hub.getTouchControllers();

    // Controllers 0 and 1 both move the mod wheel. Controller 32 is dropped before the touch axes
    // are compared, so a touch axis set to 0, 1 or 32 never reaches the touch read-outs. If two
    // axes share a number, the first match (x, then y, a, gate) wins.
    if (controller == 0 || controller == 1)
        keyboard->modWheel.setValue (value, false);
    else if (controller == 32)
        return;
    else if (controller == touch.x)
        showTouchValue (0, value, false);
    else if (controller == touch.y)
        showTouchValue (1, value, false);
    else if (controller == touch.a)
        showTouchValue (2, value, false);
    else if (controller == touch.gate)
        showTouchValue (3, value, false);
}

// Axes 0 to 3 are x, y, a and gate. The axis indexes hub.touchValues directly, so it must stay in
// that range.
void MainComp::showTouchValue (int axis, int value, bool fromParameter)
{
    auto& readOuts = frontPanel->readOuts;
    auto& surface = frontPanel->touchSurface;

    // The X value of a parameter change replaces the read-out's text and leaves the row as it is.
    if (axis == 0 && fromParameter)
        readOuts.setText (juce::String (value));
    else
        readOuts.setValue (value, axis);

    // The value is stored even when the X read-out shows text instead of moving its row.
    hub.touchValues[(size_t) axis] = value;

    // Only X and Y move the touch surface. They make it visible and pass -1 for the coordinate not
    // being changed.
    if (axis == 0 || axis == 1)
    {
        surface.shown = true;
        surface.setXY (axis == 0 ? value : -1, axis == 1 ? value : -1);
    }
}

void MainComp::handleMidiEvent (MidiCntrEventCode code)
{
    const auto baseNote = hub.keyboardBaseNote.load();

    switch (MidiCntrEvent::kindOf (code))
    {
        case Kind::hostNoteOn:     keyboard->piano.showNoteOn (data1 (code) - baseNote, data2 (code)); break;
        case Kind::hostNoteOff:    keyboard->piano.showNoteOff (data2 (code) - baseNote); break;
        case Kind::hostPitchBend:  keyboard->pitchWheel.setValue (data1 (code), false); break;
        case Kind::hostController: handleHostController (data1 (code), data2 (code)); break;
        default: break;
    }
}

// Unlike handleController, controller 0 leaves the mod wheel alone here. 0 and 32 are dropped
// before the touch controllers are read.
void MainComp::handleHostController (int controller, int value)
{
    // The host's controllers are only shown: they change neither the hub nor the touch surface.
    auto& readOuts = frontPanel->readOuts;

    if (controller == 0 || controller == 32)
        return;

    const auto touch = hub.getTouchControllers();

    if (controller == 1)
        keyboard->modWheel.setValue (value, false);
    else if (controller == touch.x)
        readOuts.setText ("*" + juce::String (controller) + " | " + juce::String (value));
    else if (controller == touch.y)
        readOuts.setValue (value, 1);
    else if (controller == touch.a)
        readOuts.setValue (value, 2);
    else if (controller == touch.gate)
        readOuts.setValue (value, 3);
}

//==============================================================================
void MainComp::refreshAll()
{
    auto& hostBank = hub.getHostBank();
    // The bank and program shown come from the hub's current numbers. The name and category come
    // from the host bank's edit program.
    const auto category = editCategory();
    frontPanel->programDisplay.setProgram (hub.currentBank.load(), hub.currentProgram.load(), category,
                                           hostBank.getEditName(), getCategoryName (category));

    const auto values = hostBank.getEditValues();

    // The touch controller numbers are read from edit values 83, 87, 91 and 94, in the order x, y,
    // a, gate that handleController compares. A missing value reads as 0.
    hub.setTouchControllers ({ valueAt (values, 83), valueAt (values, 87), valueAt (values, 91), valueAt (values, 94) });

    frontPanel->refresh (values);
    advanced->refresh (values);

    // The keyboard's two switches are not part of either panel, so they are refreshed here one by
    // one.
    for (auto* control : { &keyboard->glideSwitch, &keyboard->releaseSwitch })
    {
        // Clearing shownValue to -1 discards the value the switch last showed before the new edit
        // program's value is set.
        control->shownValue = -1;
        const auto value = valueAt (values, control->index);
        control->setValue (value, ParDes::getValueText (control->textKind, value));
    }
}

void MainComp::showParameter (JuxCont* control, int value)
{
    // getControl can return null for an index with no front-panel control; such a change is
    // dropped.
    if (control == nullptr)
        return;

    control->setValue (value, ParDes::getValueText (control->textKind, value));

    // The envelope stage is found from the control's own index, so the same rule serves every
    // control passed in.
    const auto [envelope, stage] = envelopeStageOf (control->index);

    if (envelope >= 0)
    {
        // The envelope follows the value the control took, which the range may have limited.
        auto& target = envelope == 0 ? advanced->filterEnvelope : advanced->volumeEnvelope;
        target.setStage (stage, control->shownValue);
    }
}
