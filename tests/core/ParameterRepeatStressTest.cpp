// The repeat memory of the ports' parameter blocks with every thread at once, on the real clock:
// an audio thread sends blocks (and, now and then, program changes), a message thread sends program
// changes and holds the ports for a while, and the MIDI input thread stands for the synthesizer's
// own panel moves. The output's far end keeps the parameter's value as a synthesizer would: a block
// sets it, a program change resets it. However the threads met, a block sent after everything else
// must leave the synthesizer with its value: a block held back as a repeat after something that
// changed the value would leave it with another. Meant for ThreadSanitizer as well as plainly.

#include <gtest/gtest.h>
#include <mutex>
#include <random>
#include <thread>
#include "MIDI_PORTS_Control.h"
#include "TestMidiBackend.h"

namespace
{
constexpr int parameterController = 77;
constexpr int resetValue = 0, panelValue = 99;

void spin (int n)
{
    for (volatile int i = 0; i < n; i = i + 1) {}
}

/** The far end of the output: the parameter's value as the synthesizer holds it. */
class ParameterAtTheSynthesizer
{
public:
    void receive (const juce::MidiMessage& m)
    {
        const std::lock_guard<std::mutex> l (lock);

        if (m.isController() && m.getControllerNumber() == parameterController)
            value = m.getControllerValue();
        else if (m.isProgramChange())
            value = resetValue;
    }

    /** Turned on the synthesizer's own panel. */
    void move()
    {
        const std::lock_guard<std::mutex> l (lock);
        value = panelValue;
    }

    int get() const
    {
        const std::lock_guard<std::mutex> l (lock);
        return value;
    }

private:
    mutable std::mutex lock;
    int value = -1;
};

class ParameterRepeatStress : public ::testing::Test
{
protected:
    ParameterRepeatStress()
    {
        backend.addOutput ("Synth In", "synth");
        backend.setOutputSink ("synth", [this] (const juce::MidiMessage& m, double) { synth.receive (m); });
        ports.updateDeviceList (false);
        ports.openDevice (false, 0, nullptr);
    }

    void sendBlock (int value)
    {
        const juce::uint8 bytes[] = { (juce::uint8) parameterController, (juce::uint8) value };
        ports.sendParameterBytes (1, bytes, 2, 0, 44100);
    }

    /** The synthesizer moved the parameter itself, and the plug-in heard of it. */
    void panelMove()
    {
        synth.move();
        ports.forgetParameterRepeat();
    }

    /** Holds the ports' lock on a thread of its own until release is set. */
    std::thread holdThePorts (std::atomic<bool>& held, std::atomic<bool>& release)
    {
        return std::thread ([this, &held, &release]
        {
            ports.sendNowIf ({}, [&]
            {
                held = true;
                while (! release.load())
                    std::this_thread::yield();
                return false;
            });
        });
    }

    bool waitUntilDelivered()
    {
        for (int i = 0; i < 5000; ++i)
        {
            if (backend.getNumPending ("synth") == 0)
            {
                std::this_thread::sleep_for (std::chrono::milliseconds (2));

                if (backend.getNumPending ("synth") == 0)
                    return true;
            }

            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }

        return false;
    }

    TestMidiBackend backend { TestMidiBackend::ClockMode::realTime };
    MidiDeviceBackend::ScopedOverride installed { backend };
    MIDI_PORTS_Control ports;
    ParameterAtTheSynthesizer synth;
};
} // namespace

TEST_F (ParameterRepeatStress, ABlockSentLastAlwaysLeavesTheSynthesizerWithItsValue)
{
    constexpr int seeds = 24, rounds = 5, operations = 150;

    for (int seed = 0; seed < seeds; ++seed)
    {
        std::mt19937 random ((unsigned) seed);
        const auto seedOf = [&random] { return (unsigned) random(); };

        for (int round = 0; round < rounds; ++round)
        {
            int lastValue = 1;

            // Everything at once: blocks that often repeat, program changes from two threads, the
            // ports held now and then, and panel moves.
            {
                std::atomic<bool> go { false };

                std::thread audio ([&, s = seedOf()]
                {
                    std::mt19937 r (s);
                    while (! go.load()) {}

                    for (int i = 0; i < operations; ++i)
                    {
                        if (r() % 8 == 0)
                            ports.sendProgramChange (1, (int) (r() % 128));
                        else
                            sendBlock (lastValue = 1 + (int) (r() % 2));

                        spin ((int) (r() % 400));
                    }
                });

                std::thread message ([&, s = seedOf()]
                {
                    std::mt19937 r (s);
                    while (! go.load()) {}

                    for (int i = 0; i < operations / 4; ++i)
                    {
                        if (r() % 2 == 0)
                        {
                            std::atomic<bool> held { false }, release { false };
                            auto holder = holdThePorts (held, release);
                            while (! held.load()) {}
                            spin ((int) (r() % 4000));
                            release = true;
                            holder.join();
                        }
                        else
                        {
                            ports.sendProgramChange (1, (int) (r() % 128));
                        }

                        spin ((int) (r() % 2000));
                    }
                });

                std::thread input ([&, s = seedOf()]
                {
                    std::mt19937 r (s);
                    const MIDI_PORTS_Control::InputThreadScope deliveringInput;
                    while (! go.load()) {}

                    for (int i = 0; i < operations / 8; ++i)
                    {
                        panelMove();
                        spin ((int) (r() % 8000));
                    }
                });

                go = true;
                audio.join();
                message.join();
                input.join();
            }

            // The audio thread's last block once more, which the synthesizer may already hold; then
            // one thing that may change the value, with the ports held elsewhere or free, and the
            // same block again.
            sendBlock (lastValue);
            ASSERT_TRUE (waitUntilDelivered());
            ASSERT_EQ (synth.get(), lastValue) << "seed " << seed << " round " << round << " after everything at once";

            const auto kind = (int) (random() % 4);
            const auto portsHeld = random() % 2 == 0;
            std::atomic<bool> held { false }, release { false };
            std::thread holder;

            if (portsHeld)
            {
                holder = holdThePorts (held, release);
                while (! held.load()) {}
            }

            switch (kind)
            {
                case 0:  ports.sendProgramChange (1, 3); break;
                case 1:  std::thread ([this] { ports.sendProgramChange (1, 4); }).join(); break;
                case 2:  panelMove(); break;
                default: ports.sendNoteOn (1, 60, 100); ports.sendNoteOff (1, 60); break;
            }

            sendBlock (lastValue);

            release = true;
            if (holder.joinable())
                holder.join();

            ASSERT_TRUE (waitUntilDelivered());
            ASSERT_EQ (synth.get(), lastValue) << "seed " << seed << " round " << round << " last change " << kind
                                               << (portsHeld ? " with the ports held" : "");
        }
    }

    EXPECT_EQ (ports.getNumDeferredDropped(), 0);
}
