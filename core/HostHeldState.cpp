#include "HostHeldState.h"

namespace
{
struct RestingController
{
    int controller, rest;
};

// What a player holds and lets go of: the modulation wheel, breath and foot controllers and
// expression with their low halves, and the pedals (sustain, portamento, sostenuto, soft, legato,
// hold 2). Let go of, each rests where a reset of all controllers puts it.
constexpr RestingController restingControllers[] = {
    { 1, 0 }, { 2, 0 }, { 4, 0 }, { 11, 127 },
    { 33, 0 }, { 34, 0 }, { 36, 0 }, { 43, 0 },
    { 64, 0 }, { 65, 0 }, { 66, 0 }, { 67, 0 }, { 68, 0 }, { 69, 0 },
};

constexpr int allSoundOff = 120, resetAllControllers = 121, allNotesOff = 123;

int channelMessageSize (int status) noexcept
{
    switch (status & 0xf0)
    {
        case 0x80: case 0x90: case 0xa0: case 0xb0: case 0xe0: return 3;
        case 0xd0: return 2;
        default: return 0;
    }
}

bool endsEveryNote (int controller) noexcept
{
    // All Sound Off, All Notes Off and the mode changes that imply it.
    return controller == allSoundOff || controller >= allNotesOff;
}
} // namespace

HostHeldState::HostHeldState() noexcept
{
    for (auto& c : channels)
    {
        clear (c.host, false);
        clear (c.synth, true);
    }
}

int HostHeldState::getRestValue (int controller) noexcept
{
    for (const auto& r : restingControllers)
        if (r.controller == controller)
            return r.rest;

    return -1;
}

void HostHeldState::clear (Side& side, bool unknownAtRest) noexcept
{
    for (int controller = 0; controller < 128; ++controller)
        side.controllers[(size_t) controller].store ((juce::int8) (unknownAtRest ? getRestValue (controller) : -1),
                                                     std::memory_order_relaxed);

    side.bend.store (centredBend, std::memory_order_relaxed);
    side.pressure.store (0, std::memory_order_relaxed);
}

void HostHeldState::apply (Side& side, const juce::uint8* data, int numBytes) noexcept
{
    const auto kind = data[0] & 0xf0;

    if (kind == 0xe0)
    {
        side.bend.store ((juce::int16) (((data[2] & 0x7f) << 7) | (data[1] & 0x7f)), std::memory_order_relaxed);
    }
    else if (kind == 0xd0)
    {
        side.pressure.store ((juce::int8) (data[1] & 0x7f), std::memory_order_relaxed);
    }
    else if (kind == 0xb0 && numBytes >= 3)
    {
        const auto controller = data[1] & 0x7f;

        if (controller == resetAllControllers)
        {
            for (const auto& r : restingControllers)
                side.controllers[(size_t) r.controller].store ((juce::int8) r.rest, std::memory_order_relaxed);

            side.bend.store (centredBend, std::memory_order_relaxed);
            side.pressure.store (0, std::memory_order_relaxed);
        }
        else if (controller < allSoundOff)
        {
            side.controllers[(size_t) controller].store ((juce::int8) (data[2] & 0x7f), std::memory_order_relaxed);
        }
    }
}

void HostHeldState::noteHeldAside (const juce::uint8* data, int numBytes) noexcept
{
    if (data == nullptr || numBytes < 1)
        return;

    const auto needed = channelMessageSize (data[0]);

    if (needed == 0 || numBytes < needed)
        return;

    apply (channels[(size_t) (data[0] & 0x0f)].host, data, numBytes);
}

void HostHeldState::noteSent (const juce::uint8* data, int numBytes) noexcept
{
    if (data == nullptr || numBytes < 1)
        return;

    const auto needed = channelMessageSize (data[0]);

    if (needed == 0 || numBytes < needed)
        return;

    auto& channel = channels[(size_t) (data[0] & 0x0f)];
    const auto kind = data[0] & 0xf0;

    if (kind == 0x90 || kind == 0x80)
    {
        channel.notes[(size_t) (data[1] & 0x7f)].store (kind == 0x90 && (data[2] & 0x7f) != 0, std::memory_order_relaxed);
        return;
    }

    if (kind == 0xb0 && endsEveryNote (data[1] & 0x7f))
        for (auto& note : channel.notes)
            note.store (false, std::memory_order_relaxed);

    apply (channel.host, data, numBytes);
    apply (channel.synth, data, numBytes);

    // Marked after the value, as forgetSynth clears the marks before the values: a value that
    // outlives a forgetting met meanwhile is always marked, and so doubted (see doubtSynth).
    if (const auto key = keyOf (data, numBytes); key >= 0)
        channel.touched[(size_t) (key % keysPerChannel)].store (true);
}

bool HostHeldState::takeNote (int channel, int note) noexcept
{
    if (channel < 1 || channel > numChannels || ! juce::isPositiveAndBelow (note, 128))
        return false;

    return channels[(size_t) channel - 1].notes[(size_t) note].exchange (false);
}

bool HostHeldState::isNoteSounding (int channel, int note) const noexcept
{
    if (channel < 1 || channel > numChannels || ! juce::isPositiveAndBelow (note, 128))
        return false;

    return channels[(size_t) channel - 1].notes[(size_t) note].load (std::memory_order_relaxed);
}

void HostHeldState::addReleases (juce::MidiBuffer& dest)
{
    for (int c = 0; c < numChannels; ++c)
    {
        auto& channel = channels[(size_t) c];
        auto& synth = channel.synth;

        // A value given since the last let-go is released even where the record has it at rest:
        // the message that put it there may have been dropped behind the one the device holds.
        const auto touched = [&channel] (int key) { return channel.touched[(size_t) key].exchange (false); };

        for (const auto& r : restingControllers)
        {
            const auto wasTouched = touched (r.controller);
            const auto given = synth.controllers[(size_t) r.controller].exchange ((juce::int8) r.rest);

            if (given == doubtful || (given >= 0 && (given != r.rest || wasTouched)))
                dest.addEvent (juce::MidiMessage::controllerEvent (c + 1, r.controller, r.rest), 0);
        }

        const auto pressureTouched = touched (pressureKey);

        if (synth.pressure.exchange (0) != 0 || pressureTouched)
            dest.addEvent (juce::MidiMessage::channelPressureChange (c + 1, 0), 0);

        const auto bendTouched = touched (bendKey);

        if (synth.bend.exchange (centredBend) != centredBend || bendTouched)
            dest.addEvent (juce::MidiMessage::pitchWheel (c + 1, centredBend), 0);
    }
}

int HostHeldState::keyOf (const juce::uint8* data, int numBytes) noexcept
{
    if (data == nullptr || numBytes < 1 || numBytes < channelMessageSize (data[0]))
        return -1;

    const auto base = (data[0] & 0x0f) * keysPerChannel;

    switch (data[0] & 0xf0)
    {
        case 0xb0: return (data[1] & 0x7f) < allSoundOff ? base + (data[1] & 0x7f) : -1;
        case 0xe0: return base + bendKey;
        case 0xd0: return base + pressureKey;
        default:   return -1;
    }
}

void HostHeldState::addRestores (juce::MidiBuffer& dest, const Keys& sentAlongside)
{
    for (int c = 0; c < numChannels; ++c)
    {
        auto& channel = channels[(size_t) c];
        const auto base = c * keysPerChannel;

        // Rising, so that a wheel's high half goes before its low half.
        for (int controller = 0; controller < allSoundOff; ++controller)
        {
            const auto held = channel.host.controllers[(size_t) controller].load (std::memory_order_relaxed);

            if (held >= 0 && ! sentAlongside[(size_t) (base + controller)]
                 && channel.synth.controllers[(size_t) controller].exchange (held) != held)
            {
                channel.touched[(size_t) controller].store (true, std::memory_order_relaxed);
                dest.addEvent (juce::MidiMessage::controllerEvent (c + 1, controller, held), 0);
            }
        }

        const auto pressure = channel.host.pressure.load (std::memory_order_relaxed);

        if (! sentAlongside[(size_t) (base + pressureKey)] && channel.synth.pressure.exchange (pressure) != pressure)
        {
            channel.touched[(size_t) pressureKey].store (true, std::memory_order_relaxed);
            dest.addEvent (juce::MidiMessage::channelPressureChange (c + 1, pressure), 0);
        }

        const auto bend = channel.host.bend.load (std::memory_order_relaxed);

        if (! sentAlongside[(size_t) (base + bendKey)] && channel.synth.bend.exchange (bend) != bend)
        {
            channel.touched[(size_t) bendKey].store (true, std::memory_order_relaxed);
            dest.addEvent (juce::MidiMessage::pitchWheel (c + 1, bend), 0);
        }
    }
}

void HostHeldState::forgetSynth() noexcept
{
    for (auto& c : channels)
    {
        for (auto& t : c.touched)
            t.store (false);

        clear (c.synth, true);
    }
}

void HostHeldState::doubtSynth() noexcept
{
    // Only what was given since the last let-go: anything else has been at rest on this side
    // since then, and a restore or release of it would pull a synthesizer still being driven to a
    // value no one set (a centred bend or no pressure on every channel). A bend and a pressure out
    // of their range are never what the host holds, nor at rest.
    for (auto& c : channels)
    {
        for (int controller = 0; controller < 128; ++controller)
            if (c.touched[(size_t) controller].load())
                c.synth.controllers[(size_t) controller].store (doubtful, std::memory_order_relaxed);

        if (c.touched[(size_t) bendKey].load())
            c.synth.bend.store (-1, std::memory_order_relaxed);

        if (c.touched[(size_t) pressureKey].load())
            c.synth.pressure.store (-1, std::memory_order_relaxed);
    }
}

void HostHeldState::forgetHost() noexcept
{
    for (auto& c : channels)
        clear (c.host, false);
}
