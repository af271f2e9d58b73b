// The touch surface's controller numbers while whole programs reach the edit on several threads at
// once: the host's program loads (audio thread), program selections from two threads (the
// editor's, and a host program change on the audio thread) and panel dumps from the synthesizer
// (MIDI input thread), with a reader on a thread of its own. Every program has numbers of its own
// on all four axes, so any mix of two programs shows: every reading must be one program's four
// numbers, and once the writers stop the numbers are those of one writer's last program. Meant
// for ThreadSanitizer as well as plainly.

#include <gtest/gtest.h>
#include "MidiCntrState.h"
#include "PanelDump.h"
#include "SynthOnTestPorts.h"
#include "TempHome.h"
#include <array>
#include <atomic>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace
{
using Touch = ParameterControllerMap::TouchControllers;

void spin (int n) noexcept
{
    for (volatile int i = 0; i < n; i = i + 1) {}
}

enum Writer { hostProgramLoads, editorSelections, hostSelections, synthDumps, numWriters };

constexpr int programsPerWriter = 8;
constexpr int numPrograms = numWriters * programsPerWriter;

/** The numbers of program p: on every axis different from every other program's, all usable. */
Touch numbersOf (int p)
{
    return { 1 + p, 1 + (p + 30) % 119, 1 + (p + 60) % 119, 1 + (p + 90) % 119 };
}

/** The program whose four numbers these are; -1 for a mix or anything else. */
int programWithNumbers (const Touch& t)
{
    for (int p = 0; p < numPrograms; ++p)
        if (t == numbersOf (p))
            return p;

    return -1;
}

juce::String describe (const Touch& t)
{
    return juce::String (t.x) + " " + juce::String (t.y) + " " + juce::String (t.a) + " " + juce::String (t.gate);
}

ProgramRecord recordOf (int p)
{
    const auto numbers = numbersOf (p);
    ProgramRecord record;
    record.values[(size_t) ProgramRecord::touchXControllerIndex] = (juce::int16) numbers.x;
    record.values[(size_t) ProgramRecord::touchYControllerIndex] = (juce::int16) numbers.y;
    record.values[(size_t) ProgramRecord::touchAControllerIndex] = (juce::int16) numbers.a;
    record.values[(size_t) ProgramRecord::touchGateControllerIndex] = (juce::int16) numbers.gate;
    return record;
}

class TouchControllersStress : public ::testing::Test, protected SynthOnTestPorts
{
protected:
    TouchControllersStress() : SynthOnTestPorts (TestMidiBackend::ClockMode::realTime)
    {
        TempHome::clear();
        hub = std::make_unique<MidiCntrState>();

        // Only the input: the synthesizer's dumps come in, and nothing the writers do goes out.
        hub->selectInputPort (hub->findInputPort ("Stelvar In"));

        for (int i = 0; i < programsPerWriter; ++i)
        {
            hub->getBank (0)->setProgramValues (i, recordOf (programOf (editorSelections, i)).toArray());
            hub->getBank (1)->setProgramValues (i, recordOf (programOf (hostSelections, i)).toArray());

            const auto dump = PanelDump::build (recordOf (programOf (synthDumps, i)), 0);
            dumps.push_back (juce::MidiMessage (dump.getData(), (int) dump.getSize()));
        }
    }

    static int programOf (Writer w, int i)   { return (int) w * programsPerWriter + i; }

    /** Brings program i of writer w to the edit the way that writer does. */
    void load (Writer w, int i)
    {
        switch (w)
        {
            case hostProgramLoads:  hub->loadEditSound (i, recordOf (programOf (w, i))); break;
            case editorSelections:  hub->selectProgram (0, i, false, false); break;
            case hostSelections:    hub->selectProgram (1, i, false, false); break;
            case synthDumps:        synth.sendRaw (dumps[(size_t) i]); break;
            case numWriters:        break;
        }
    }

    /** One run; the first fault found and how many there were, or an empty string. */
    juce::String run (unsigned seed)
    {
        std::mt19937 random (seed);
        const auto maxPause = 1 + (int) (random() % 2000u);
        const auto operations = 100 + (int) (random() % 100u);

        // Where everything starts: one writer's program, loaded before anyone reads.
        load (hostProgramLoads, 0);

        std::atomic<bool> go { false }, writing { true };
        std::array<int, numWriters> lastLoaded {};
        lastLoaded.fill (-1);
        lastLoaded[hostProgramLoads] = programOf (hostProgramLoads, 0);

        std::atomic<int> mixes { 0 }, reads { 0 };
        std::mutex firstMixLock;
        juce::String firstMix;

        std::vector<std::thread> writers;

        for (int w = 0; w < numWriters; ++w)
        {
            writers.emplace_back ([&, w, s = (unsigned) random()]
            {
                std::mt19937 r (s);
                while (! go.load()) {}

                for (int n = 0; n < operations; ++n)
                {
                    const auto i = (int) (r() % (unsigned) programsPerWriter);
                    load ((Writer) w, i);
                    lastLoaded[(size_t) w] = programOf ((Writer) w, i);
                    spin ((int) (r() % (unsigned) maxPause));
                }
            });
        }

        std::thread reader ([&]
        {
            while (! go.load()) {}

            while (writing.load())
            {
                const auto read = hub->getTouchControllers();
                ++reads;

                if (programWithNumbers (read) < 0 && mixes++ == 0)
                {
                    const std::lock_guard<std::mutex> l (firstMixLock);
                    firstMix = describe (read);
                }
            }
        });

        go = true;

        for (auto& t : writers)
            t.join();

        if (! backend.waitForInputs())
            return "the synthesizer's dumps were not delivered";

        writing = false;
        reader.join();

        if (mixes > 0)
            return juce::String (mixes.load()) + " of " + juce::String (reads.load()) + " readings mixed programs, the first "
                     + firstMix;

        // Whoever wrote last, the numbers are one writer's last program.
        const auto end = hub->getTouchControllers();

        for (const auto p : lastLoaded)
            if (p >= 0 && end == numbersOf (p))
                return {};

        return "the numbers ended as " + describe (end) + ", no writer's last program";
    }

    std::unique_ptr<MidiCntrState> hub;
    std::vector<juce::MidiMessage> dumps;
};
} // namespace

TEST_F (TouchControllersStress, EveryReadingAndTheEndAreOneProgramsNumbers)
{
    // Each way alone brings its program's numbers: one that brought none would race nothing.
    for (int w = 0; w < numWriters; ++w)
    {
        load ((Writer) w, 1);
        ASSERT_TRUE (backend.waitForInputs());
        ASSERT_EQ (describe (hub->getTouchControllers()), describe (numbersOf (programOf ((Writer) w, 1)))) << "writer " << w;
    }

    for (unsigned seed = 1; seed <= 40; ++seed)
        if (const auto fault = run (seed); fault.isNotEmpty())
            ADD_FAILURE() << "seed " << seed << ": " << fault;
}
