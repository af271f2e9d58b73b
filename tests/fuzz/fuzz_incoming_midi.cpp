// Feeds arbitrary MIDI from the synthesizer's side to the hub's input handler: whole messages,
// raw pieces of System Exclusive, and well-framed replies with arbitrary contents, with or without
// a bank receive running. Nothing may read or write outside its storage, the reassembly must stay
// within its bound, and a bank outside A to H must never be touched.
#include "MidiCntrState.h"
#include "MidiDeviceBackend.h"
#include "../support/SilentMidiOutput.h"
#include <cstdint>
#include <cstdlib>

namespace
{
    /** One output that swallows everything, so that the requests of a bank receive go out. */
    struct SinkMidi final : public MidiDeviceBackend
    {
        juce::Array<juce::MidiDeviceInfo> getAvailableDevices (bool isInput) override
        {
            juce::Array<juce::MidiDeviceInfo> list;

            if (! isInput)
                list.add ({ "Sink", "sink" });

            return list;
        }

        std::unique_ptr<MidiInputDevice> openInput (const juce::String&, juce::MidiInputCallback*) override { return {}; }
        std::unique_ptr<MidiOutputDevice> openOutput (const juce::String&) override { return std::make_unique<SilentMidiOutput>(); }

        double getMillisecondCounter() override { return now; }

        double now = 0;
    };

    struct Drain final : public MidiCntrStateListener
    {
        void midiCntrStateChanged (MidiCntrState*) override {}
    };

    struct Rig
    {
        Rig()
        {
            hub.selectOutputPort (1);
            hub.addListener (&drain);

            for (int b = 0; b < MidiCntrState::numBanks; ++b)
            {
                for (int n = 0; n < AutoBank::numPrograms; ++n)
                    banks[(size_t) b][(size_t) n] = hub.getBank (b)->getProgramRecord (n);

                writeCounts[(size_t) b] = hub.getBank (b)->getProgramsWriteCount();
            }
        }

        juce::ScopedJuceInitialiser_GUI framework;
        SinkMidi midi;
        MidiDeviceBackend::ScopedOverride useSink { midi };
        MidiCntrState hub;
        Drain drain;

        // The banks as the previous run left them, and their write counts then: a bank whose count
        // is unchanged was not written, so only written banks are copied and compared.
        std::array<std::array<ProgramRecord, AutoBank::numPrograms>, MidiCntrState::numBanks> banks;
        std::array<juce::uint32, MidiCntrState::numBanks> writeCounts {};
    };

    /** A reply with the synthesizer's header and the exact length of a panel or program dump. */
    juce::MidiMessage framedReply (bool programDump, const std::uint8_t* data, size_t size)
    {
        std::uint8_t bytes[154] = { 0xf0, 0x04, 0x01, 0x00, (std::uint8_t) (programDump ? 0x03 : 0x02) };
        const int length = programDump ? 154 : 149;

        for (int i = 5; i < length - 1; ++i)
            bytes[i] = (size_t) (i - 5) < size ? data[i - 5] : 0;

        bytes[length - 1] = 0xf7;
        return juce::MidiMessage (bytes, length);
    }
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    static auto& rig = *new Rig();   // never destroyed: outlives every run
    auto& hub = rig.hub;

    if (size == 0)
        return 0;

    // The first byte sets the scene: a receive of one bank or of all, its first bank, a scan.
    const auto scene = data[0];
    ++data;
    --size;

    const int firstBank = (scene >> 4) & 0x07;
    const bool allBanks = (scene & 0x02) != 0;
    hub.currentBank = firstBank;
    hub.scanActive = (scene & 0x04) != 0;

    const bool receiving = (scene & 0x01) != 0
                            && hub.startBankReceive (allBanks ? MidiCntrState::receiveAllBanks : MidiCntrState::receiveOneBank,
                                                     firstBank);

    // The banks this run may write: those of the receive, and every bank that was the current
    // one or the synthesizer's at some point, since the synthesizer's own bank select moves both
    // and a single dump lands in the bank the synthesizer is on.
    unsigned mayChange = receiving && allBanks ? (0xffu << firstBank) & ((1u << (MidiCntrState::lastReceivedBank + 1)) - 1u)
                                               : 1u << firstBank;
    const auto noteCurrentBank = [&]
    {
        // The receive's watch ticks between messages, as the message thread would: it moves an
        // all-banks receive on to its next bank.
        if (receiving)
            hub.checkBankReceive();

        const auto current = hub.currentBank.load();

        if (current < 0 || current >= MidiCntrState::numBanks)
            std::abort();

        mayChange |= 1u << current;

        // -1 while the plug-in does not know the synthesizer's bank.
        if (const auto synthBank = hub.getSynthBank(); synthBank >= 0 && synthBank < MidiCntrState::numBanks)
            mayChange |= 1u << synthBank;
    };

    noteCurrentBank();

    // Then messages: a head byte gives the kind and the length of each.
    while (size > 0)
    {
        const auto head = data[0];
        ++data;
        --size;

        rig.midi.now += (double) (head & 0x0f) * 40.0;

        if ((head & 0xc0) == 0xc0)
        {
            const auto message = framedReply ((head & 0x20) != 0, data, size);
            hub.handleIncomingMidiMessage (nullptr, message);
            noteCurrentBank();
            const auto used = juce::jmin (size, (size_t) 148);
            data += used;
            size -= used;
            continue;
        }

        const auto length = juce::jmin (size, (size_t) (head & 0x3f) + 1);

        if (length == 0)
            break;

        hub.handleIncomingMidiMessage (nullptr, juce::MidiMessage (data, (int) length));
        noteCurrentBank();
        data += length;
        size -= length;

        if (hub.sysexLength < 0 || hub.sysexLength > MidiCntrState::maxSysexSize)
            std::abort();
    }

    // A receive writes only the banks it was given; a single dump only the synthesizer's bank then.
    for (int b = 0; b < MidiCntrState::numBanks; ++b)
    {
        const auto* bank = hub.getBank (b);
        const auto count = bank->getProgramsWriteCount();

        if (count == rig.writeCounts[(size_t) b])
            continue;

        for (int n = 0; n < AutoBank::numPrograms; ++n)
        {
            const auto now = bank->getProgramRecord (n);
            auto& before = rig.banks[(size_t) b][(size_t) n];

            if ((mayChange & (1u << b)) == 0 && now != before)
                std::abort();

            before = now;
        }

        rig.writeCounts[(size_t) b] = count;
    }

    hub.endBankReceive();
    hub.scanActive = false;
    rig.midi.now += 5000.0;

    juce::Array<MidiCntrEventCode> events;
    hub.takeEvents (events);
    return 0;
}
