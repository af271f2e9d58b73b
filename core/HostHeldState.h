#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <array>
#include <atomic>
#include <bitset>

/** What the host holds on the synthesizer through the plug-in, on every channel: the notes it
    started there and has not ended, its pitch bend, its channel pressure and the controllers it
    set. It keeps two sides: what the host holds now (its messages change it even while they go
    nowhere) and what the synthesizer behind the output was given.

    Whenever the plug-in stops driving a synthesizer, that synthesizer is left as if the host had
    let go of everything (takeNote for the notes, addReleases for the rest); whenever it drives one
    again, addRestores gives it what the host holds now that it lacks. Notes are never started
    again: a note begun while nothing was driven would sound late.

    Writers: the audio thread (the host's MIDI), the host's parameter calls, and the message thread
    letting go of an output or releasing the plug-in. Every value is an atomic of its own, never
    torn. A writer records a message before it sends it, and an output is let go of in the ports'
    own hold of their lock, so that whatever reached a device is released there. Two writers of
    the same controller at once (the host's MIDI and its automation of it) may record in another
    order than the wire's: the synthesizer then keeps the value that went last on the wire, as it
    would without this record, while both sides here hold the other one; the next release or
    restore of that controller goes by the recorded value. Nothing here waits, and nothing
    allocates but a destination buffer without room for what is added.
*/
class HostHeldState
{
public:
    static constexpr int centredBend = 8192;
    static constexpr int numChannels = 16;

    /** A channel's keys (see Keys): its controllers 0..119, then the bend and the pressure. */
    static constexpr int keysPerChannel = 130, bendKey = 128, pressureKey = 129;

    HostHeldState() noexcept;

    /** A host message that reached the synthesizer: both sides take it. */
    void noteSent (const juce::uint8* data, int numBytes) noexcept;

    /** A host message that went nowhere (nothing was driven): only what the host holds changes. */
    void noteHeldAside (const juce::uint8* data, int numBytes) noexcept;

    /** Whether the synthesizer was given a note-on of this channel (1..16) and note and no end of it
        yet; true ends it here, as its note-off is then the caller's to send.
    */
    bool takeNote (int channel, int note) noexcept;
    bool isNoteSounding (int channel, int note) const noexcept;

    /** Adds, at position 0, what lets go of every held controller the synthesizer was given (the
        pedals, the wheels and their low halves) and of its channel pressure and pitch bend, per
        channel; they are then at rest on the synthesizer's side. One given since the last let-go
        is released even where the record has it at rest: the message recorded last may have been
        dropped behind the value the device holds, so at worst a release goes twice. Goes after the
        note-offs, so that a pedal's release does not let the notes it holds ring on.
    */
    void addReleases (juce::MidiBuffer&);

    /** What a channel message sets, one bit per channel and controller, bend and pressure. */
    using Keys = std::bitset<(size_t) (numChannels * keysPerChannel)>;

    /** The bit of what this message sets; -1 for a message that sets none of them. */
    static int keyOf (const juce::uint8* data, int numBytes) noexcept;

    /** Adds, at position 0, every controller, pressure and bend the host holds now that the
        synthesizer lacks, except those in sentAlongside (the host sets them again in the same
        instant); the synthesizer's side then holds what the host holds.
    */
    void addRestores (juce::MidiBuffer&, const Keys& sentAlongside = {});

    /** Another synthesizer may be behind the output now: of the controllers nobody holds, it is
        not known what it has; the held ones, the bend and the pressure count as at rest.
    */
    void forgetSynth() noexcept;

    /** What the synthesizer behind the output was given is in doubt (a message recorded as given
        may have been dropped, or one recorded as dropped given): every value given since the last
        let-go counts as one the next release and restore must send, at worst a second time.
    */
    void doubtSynth() noexcept;

    /** The host let go of everything itself (it deactivated the plug-in): nothing is held. */
    void forgetHost() noexcept;

    /** Controllers a player holds and lets go of (wheels, pedals), and the value they rest at;
        -1 for any other controller.
    */
    static int getRestValue (int controller) noexcept;

private:
    struct Side
    {
        std::array<std::atomic<juce::int8>, 128> controllers;   // -1: not known, doubtful: anything
        std::atomic<juce::int16> bend { centredBend };
        std::atomic<juce::int8> pressure { 0 };
    };

    struct Channel
    {
        Side host, synth;
        std::array<std::atomic<bool>, 128> notes {};

        // Keys the synthesizer's side took since it was last let go of: a message recorded as
        // given may yet be dropped, so the device may hold an older value than the one recorded.
        std::array<std::atomic<bool>, (size_t) keysPerChannel> touched {};
    };

    static constexpr juce::int8 doubtful = -2;

    static void apply (Side&, const juce::uint8* data, int numBytes) noexcept;
    static void clear (Side&, bool unknownAtRest) noexcept;

    std::array<Channel, numChannels> channels;
};
