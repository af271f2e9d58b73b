#pragma once

#include <juce_core/juce_core.h>

/** The integer the state hub posts to its listeners for every change.

    Channel messages from the synthesizer are (status << 14) | (data 1 << 7) | data 2, so bits
    14 to 17 hold the channel as on the wire; state events start at 0x400000 and host MIDI events
    at 0x800000, which carry (channel - 1) in the same four bits.
*/
using MidiCntrEventCode = juce::uint32;

namespace MidiCntrEvent
{
    enum : MidiCntrEventCode
    {
        ParameterChanged    = 0x400000,     ///< + internal index x 256 + value
        EditBufferLoaded    = 0x440000,
        PanelDumpReceived   = 0x480000,
        PanelRequested      = 0x4C0000,
        SysexReceived       = 0x500000,
        RequestEnded        = 0x580000,
        BankProgramReceived = 0x5C0000,     ///< + bank x 256 + program
        ProgramReceived     = 0x600000,
        BankReceiveFinished = 0x640000,
        ReceiveStopped      = 0x680000,     ///< + reason x 0x4000 + bank x 256 + program
        FilesNotSaved       = 0x6C0000,     ///< a write of the shared files failed (see takeFilesNotSavedNotice)

        HostControllerEvent = 0x800000,     ///< + (channel - 1) x 0x4000 + controller x 128 + value
        HostNoteOnEvent     = 0x840000,     ///< + (channel - 1) x 0x4000 + note x 128 + velocity
        HostNoteOffEvent    = 0x880000,     ///< + (channel - 1) x 0x4000 + note
        HostPitchBendEvent  = 0x8C0000,     ///< + (channel - 1) x 0x4000 + 14-bit value

        firstStateEvent     = 0x400000,
        firstHostEvent      = 0x800000
    };

    /** A channel message from the synthesizer: status byte, data bytes as on the wire. */
    constexpr MidiCntrEventCode channelEvent (int status, int data1, int data2) noexcept
    {
        return ((MidiCntrEventCode) (status & 0xFF) << 14) | ((MidiCntrEventCode) (data1 & 0x7F) << 7)
                 | (MidiCntrEventCode) (data2 & 0x7F);
    }

    /** The kind of a code: code >> 14 with its four channel bits cleared (0x90 for a note on,
        0x100 for ParameterChanged, 0x210 for HostNoteOnEvent).
    */
    constexpr juce::uint32 kindOf (MidiCntrEventCode code) noexcept
    {
        return (code >> 14) & ~(juce::uint32) 0xF;
    }

    /** The channel (1 to 16) of a channel or host MIDI event. */
    constexpr int channelOf (MidiCntrEventCode code) noexcept
    {
        return (int) ((code >> 14) & 0xF) + 1;
    }

    constexpr MidiCntrEventCode parameterChanged (int internalIndex, int value) noexcept
    {
        return ParameterChanged + (MidiCntrEventCode) internalIndex * 256 + (MidiCntrEventCode) value;
    }

    constexpr MidiCntrEventCode bankProgramReceived (int bank, int program) noexcept
    {
        return BankProgramReceived + (MidiCntrEventCode) bank * 256 + (MidiCntrEventCode) program;
    }

    /** A bank receive that ended before its last program: why (1 to 15), and the bank and
        program it was waiting for.
    */
    constexpr MidiCntrEventCode receiveStopped (int reason, int bank, int program) noexcept
    {
        return ReceiveStopped + (MidiCntrEventCode) (reason & 0xF) * 0x4000 + (MidiCntrEventCode) (bank & 0x3F) * 256
                 + (MidiCntrEventCode) (program & 0xFF);
    }

    constexpr int receiveStopReason (MidiCntrEventCode code) noexcept   { return (int) ((code >> 14) & 0xF); }
    constexpr int receiveStopBank (MidiCntrEventCode code) noexcept     { return (int) ((code >> 8) & 0x3F); }
    constexpr int receiveStopProgram (MidiCntrEventCode code) noexcept  { return (int) (code & 0xFF); }

    /** The channel part of a host MIDI event for channel 1..16 (other channels are clamped). */
    constexpr MidiCntrEventCode hostChannelBits (int channel) noexcept
    {
        return (MidiCntrEventCode) ((channel < 1 ? 1 : (channel > 16 ? 16 : channel)) - 1) * 0x4000;
    }
}
