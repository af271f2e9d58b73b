// What the host holds on the synthesizer: the let-go and the restore it gives, judged by the
// messages, and the same under threads that meet (the audio thread, the host's parameter calls
// and the message thread letting go of an output).

#include <gtest/gtest.h>
#include "HostHeldState.h"
#include <map>
#include <random>
#include <thread>

namespace
{
using M = juce::MidiMessage;

void send (HostHeldState& held, const M& m, bool reachesSynth = true)
{
    if (reachesSynth)
        held.noteSent (m.getRawData(), m.getRawDataSize());
    else
        held.noteHeldAside (m.getRawData(), m.getRawDataSize());
}

std::vector<std::vector<juce::uint8>> bytesOf (const juce::MidiBuffer& buffer)
{
    std::vector<std::vector<juce::uint8>> all;
    for (const auto e : buffer)
        all.emplace_back (e.data, e.data + e.numBytes);
    return all;
}

std::vector<std::vector<juce::uint8>> bytesOf (std::initializer_list<M> messages)
{
    std::vector<std::vector<juce::uint8>> all;
    for (const auto& m : messages)
        all.emplace_back (m.getRawData(), m.getRawData() + m.getRawDataSize());
    return all;
}

juce::MidiBuffer releasesOf (HostHeldState& held)
{
    juce::MidiBuffer b;
    held.addReleases (b);
    return b;
}

juce::MidiBuffer restoresOf (HostHeldState& held)
{
    juce::MidiBuffer b;
    held.addRestores (b);
    return b;
}
} // namespace

// Each thing a host holds, given to the synthesizer, is let go of once and rests where a reset of
// all controllers puts it; a controller nobody holds (an effect depth) stays where it is.
TEST (HostHeldStateTest, LetsGoOfWhatTheSynthesizerWasGivenOnce)
{
    struct Case { const char* name; std::vector<M> given; std::vector<M> letGo; };

    const Case cases[] = {
        { "sustain", { M::controllerEvent (1, 64, 127) }, { M::controllerEvent (1, 64, 0) } },
        { "sostenuto", { M::controllerEvent (3, 66, 100) }, { M::controllerEvent (3, 66, 0) } },
        { "mod wheel, both halves", { M::controllerEvent (1, 1, 90), M::controllerEvent (1, 33, 5) },
                                    { M::controllerEvent (1, 1, 0), M::controllerEvent (1, 33, 0) } },
        { "breath and foot", { M::controllerEvent (16, 2, 7), M::controllerEvent (16, 4, 8) },
                             { M::controllerEvent (16, 2, 0), M::controllerEvent (16, 4, 0) } },
        { "expression rests at full", { M::controllerEvent (1, 11, 20) }, { M::controllerEvent (1, 11, 127) } },
        { "pitch bend", { M::pitchWheel (2, 0) }, { M::pitchWheel (2, 8192) } },
        { "channel pressure", { M::channelPressureChange (1, 70) }, { M::channelPressureChange (1, 0) } },
        // Given at rest, or brought back to rest, it is released all the same: a message recorded
        // as given may have been dropped behind the value the device holds.
        { "already at rest", { M::controllerEvent (1, 64, 0), M::pitchWheel (1, 8192), M::channelPressureChange (1, 0) },
                             { M::controllerEvent (1, 64, 0), M::channelPressureChange (1, 0), M::pitchWheel (1, 8192) } },
        { "let go of by the host itself", { M::controllerEvent (1, 64, 127), M::controllerEvent (1, 64, 0) },
                                          { M::controllerEvent (1, 64, 0) } },
        { "reset all controllers", { M::controllerEvent (1, 64, 127), M::pitchWheel (1, 100), M::controllerEvent (1, 121, 0) },
                                   { M::controllerEvent (1, 64, 0), M::pitchWheel (1, 8192) } },
        { "a controller nobody holds", { M::controllerEvent (1, 91, 40) }, {} },
        { "nothing given", {}, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        HostHeldState held;

        for (const auto& m : c.given)
            send (held, m);

        std::vector<std::vector<juce::uint8>> expected;
        for (const auto& m : c.letGo)
            expected.emplace_back (m.getRawData(), m.getRawData() + m.getRawDataSize());

        EXPECT_EQ (bytesOf (releasesOf (held)), expected);
        EXPECT_TRUE (releasesOf (held).isEmpty()) << "let go of twice";
    }
}

// Notes: the synthesizer's notes are each ended once, by whoever takes them; All Notes Off and All
// Sound Off end them there; a note the host played while nothing was driven never counts.
TEST (HostHeldStateTest, NotesEndOnceAndOnlyThoseTheSynthesizerGot)
{
    HostHeldState held;
    send (held, M::noteOn (1, 60, (juce::uint8) 100));
    send (held, M::noteOn (2, 61, (juce::uint8) 100));
    send (held, M::noteOn (2, 62, (juce::uint8) 100));
    send (held, M::noteOn (2, 62, (juce::uint8) 0));
    send (held, M::noteOn (3, 63, (juce::uint8) 100));
    send (held, M::controllerEvent (3, 123, 0));
    send (held, M::noteOn (4, 64, (juce::uint8) 100), false);

    EXPECT_TRUE (held.isNoteSounding (1, 60));
    EXPECT_TRUE (held.takeNote (1, 60));
    EXPECT_FALSE (held.takeNote (1, 60));
    EXPECT_TRUE (held.takeNote (2, 61));
    EXPECT_FALSE (held.takeNote (2, 62));
    EXPECT_FALSE (held.takeNote (3, 63));
    EXPECT_FALSE (held.takeNote (4, 64));
    EXPECT_FALSE (held.takeNote (0, 60));
    EXPECT_FALSE (held.takeNote (17, 60));
}

// The way back: what the host holds now that the synthesizer lacks, and nothing it has. While
// nothing was driven the host's moves change only its own side; a synthesizer behind another
// output gets every controller the host set; after the host's own let-go (deactivation) nothing.
TEST (HostHeldStateTest, RestoresWhatTheHostHoldsThatTheSynthesizerLacks)
{
    HostHeldState held;
    send (held, M::controllerEvent (1, 64, 127));
    send (held, M::controllerEvent (1, 91, 40));
    send (held, M::controllerEvent (1, 1, 90));
    send (held, M::pitchWheel (1, 12000));
    EXPECT_TRUE (restoresOf (held).isEmpty()) << "the synthesizer has it all";

    releasesOf (held);
    send (held, M::controllerEvent (1, 1, 30), false);
    send (held, M::controllerEvent (1, 93, 10), false);
    send (held, M::pitchWheel (1, 8192), false);
    send (held, M::channelPressureChange (1, 20), false);

    EXPECT_EQ (bytesOf (restoresOf (held)), bytesOf ({ M::controllerEvent (1, 1, 30), M::controllerEvent (1, 64, 127),
                                                       M::controllerEvent (1, 93, 10), M::channelPressureChange (1, 20) }));
    EXPECT_TRUE (restoresOf (held).isEmpty());

    held.forgetSynth();
    EXPECT_EQ (bytesOf (restoresOf (held)), bytesOf ({ M::controllerEvent (1, 1, 30), M::controllerEvent (1, 64, 127),
                                                       M::controllerEvent (1, 91, 40), M::controllerEvent (1, 93, 10),
                                                       M::channelPressureChange (1, 20) }));

    releasesOf (held);
    held.forgetHost();
    EXPECT_TRUE (restoresOf (held).isEmpty());
}

// In doubt, only what was given since the last let-go goes again: a channel, a pressure or a
// controller nobody touched since stays as it is, rather than being pulled to rest (or to the
// host's rest) on a synthesizer still being driven.
TEST (HostHeldStateTest, DoubtSendsAgainOnlyWhatWasGivenSinceTheLetGo)
{
    HostHeldState held;
    send (held, M::controllerEvent (2, 1, 90));
    send (held, M::pitchWheel (3, 1000));
    releasesOf (held);
    held.forgetSynth();

    send (held, M::controllerEvent (1, 64, 127));
    send (held, M::pitchWheel (1, 9000));
    held.doubtSynth();

    EXPECT_EQ (bytesOf (restoresOf (held)), bytesOf ({ M::controllerEvent (1, 64, 127), M::pitchWheel (1, 9000),
                                                       M::controllerEvent (2, 1, 90), M::pitchWheel (3, 1000) }));

    held.doubtSynth();
    EXPECT_EQ (bytesOf (releasesOf (held)), bytesOf ({ M::controllerEvent (1, 64, 0), M::pitchWheel (1, 8192),
                                                       M::controllerEvent (2, 1, 0), M::pitchWheel (3, 8192) }));
    EXPECT_TRUE (releasesOf (held).isEmpty());
}

// What the host sets again in the very instant the synthesizer is driven again is not restored
// just before it: the synthesizer would get the same value twice, or an old one for no time.
TEST (HostHeldStateTest, WhatTheHostSetsAtTheSameInstantIsNotRestoredBeforeIt)
{
    HostHeldState held;
    send (held, M::controllerEvent (2, 64, 127), false);
    send (held, M::controllerEvent (2, 1, 50), false);
    send (held, M::pitchWheel (2, 100), false);
    send (held, M::channelPressureChange (2, 9), false);

    HostHeldState::Keys alongside;
    for (const auto& m : { M::pitchWheel (2, 101), M::controllerEvent (2, 1, 51), M::channelPressureChange (2, 10),
                           M::noteOn (2, 60, (juce::uint8) 1), M::controllerEvent (2, 123, 0) })
        if (const auto key = HostHeldState::keyOf (m.getRawData(), m.getRawDataSize()); key >= 0)
            alongside.set ((size_t) key);

    EXPECT_EQ (alongside.count(), 3u);

    juce::MidiBuffer b;
    held.addRestores (b, alongside);
    EXPECT_EQ (bytesOf (b), bytesOf ({ M::controllerEvent (2, 64, 127) }));
}

// Threads that meet: several writers (each owning its channels, some messages reaching the
// synthesizer and some not) against a thread that lets go and restores all the while. Once they
// are done, what the host holds is exactly what each writer sent last, whatever the order was.
TEST (HostHeldStateTest, ThreadsThatMeetLoseNoValueTheHostHolds)
{
    constexpr int numWriters = 4, messagesPerWriter = 20000;

    for (unsigned seed = 1; seed <= 8; ++seed)
    {
        SCOPED_TRACE (seed);
        HostHeldState held;
        std::atomic<bool> writing { true };

        // channel -> controller -> value, bend and pressure: each writer's own last words.
        struct Last { std::map<int, int> controllers; int bend = 8192, pressure = 0; };
        std::array<Last, 16> last;

        std::vector<std::thread> writers;

        for (int w = 0; w < numWriters; ++w)
        {
            writers.emplace_back ([&, w]
            {
                std::mt19937 random (seed * 100 + (unsigned) w);

                for (int i = 0; i < messagesPerWriter; ++i)
                {
                    const auto channel = w + 1 + numWriters * (int) (random() % 4);
                    auto& mine = last[(size_t) channel - 1];
                    const auto reaches = random() % 2 == 0;
                    const auto value = (int) (random() % 128);

                    switch (random() % 4)
                    {
                        case 0:
                        {
                            const int controllers[] = { 1, 2, 33, 64, 66, 91, 7 };
                            const auto controller = controllers[random() % std::size (controllers)];
                            send (held, M::controllerEvent (channel, controller, value), reaches);
                            mine.controllers[controller] = value;
                            break;
                        }
                        case 1:
                            send (held, M::pitchWheel (channel, value * 128), reaches);
                            mine.bend = value * 128;
                            break;
                        case 2:
                            send (held, M::channelPressureChange (channel, value), reaches);
                            mine.pressure = value;
                            break;
                        default:
                            send (held, M::noteOn (channel, value, (juce::uint8) (1 + value % 2)), reaches);
                            break;
                    }
                }
            });
        }

        std::thread letGo ([&]
        {
            juce::MidiBuffer scratch;
            while (writing.load())
            {
                scratch.clear();
                held.addReleases (scratch);
                held.takeNote (1, 60);
                held.addRestores (scratch);
                held.forgetSynth();
            }
        });

        for (auto& t : writers)
            t.join();

        writing = false;
        letGo.join();

        // Serially: a synthesizer nobody has driven gets everything the host holds.
        held.forgetSynth();
        std::array<Last, 16> restored;

        for (const auto e : restoresOf (held))
        {
            const auto m = e.getMessage();
            auto& r = restored[(size_t) m.getChannel() - 1];

            if (m.isController())
                r.controllers[m.getControllerNumber()] = m.getControllerValue();
            else if (m.isPitchWheel())
                r.bend = m.getPitchWheelValue();
            else if (m.isChannelPressure())
                r.pressure = m.getChannelPressureValue();
        }

        for (int c = 0; c < 16; ++c)
        {
            // A held controller at rest is already where a fresh synthesizer has it.
            for (auto it = last[(size_t) c].controllers.begin(); it != last[(size_t) c].controllers.end();)
                it = HostHeldState::getRestValue (it->first) == it->second ? last[(size_t) c].controllers.erase (it) : std::next (it);

            EXPECT_EQ (restored[(size_t) c].controllers, last[(size_t) c].controllers) << "channel " << c + 1;
            EXPECT_EQ (restored[(size_t) c].bend, last[(size_t) c].bend) << "channel " << c + 1;
            EXPECT_EQ (restored[(size_t) c].pressure, last[(size_t) c].pressure) << "channel " << c + 1;
        }
    }
}
