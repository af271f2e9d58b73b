#pragma once

#include "TestMidiBackend.h"
#include <array>
#include <deque>
#include <limits>

/** A stand-in for the synthesizer on the other end of the test MIDI devices.

    It parses the byte stream that the plug-in's output delivers, as the hardware would
    (System Exclusive may arrive in pieces, real-time bytes may interleave), and answers:
    a PanelRequest with a PanelDump of its edit buffer, a ProgramRequest with a ProgramDump
    of its current bank. It stores the dumps it is sent, follows bank select and program
    change, applies its panel controllers, and records everything it receives with the time
    the last byte arrived.

    Both wires run at 31250 baud (3125 bytes per second): on the virtual clock a message
    arrives, and a reply leaves, only when its bytes have had time to cross. On the real
    clock it answers at once.
*/
class SimulatedSynth final : private TestMidiBackend::TimedSource
{
public:
    static constexpr int packedSize = 143;
    static constexpr int panelDumpSize = 149;
    static constexpr int programDumpSize = 154;
    static constexpr double bytesPerMs = 3.125;

    using Packed = std::array<juce::uint8, packedSize>;

    /** Listens to the plug-in's output `fromPlugin`, answers into its input `toPlugin`. */
    SimulatedSynth (TestMidiBackend&, const juce::String& fromPlugin, const juce::String& toPlugin);
    ~SimulatedSynth() override;

    /** The channel it receives and sends on, 1 to 16. */
    void setChannel (int);
    /** The device byte of the requests it answers and of its dumps. */
    void setDeviceByte (int);

    //==============================================================================
    Packed getEditBuffer() const;
    void setEditBuffer (const Packed&);
    Packed getProgram (int bank, int program) const;
    void setProgram (int bank, int program, const Packed&);
    /** Fills every program with a pattern unique to (bank, program), and the edit buffer too. */
    void fillWithTestPatterns();
    /** The pattern fillWithTestPatterns puts into a program. */
    static Packed testPattern (int bank, int program);

    int getCurrentBank() const;
    int getCurrentProgram() const;

    /** A panel parameter (internal index 17 to 68) as last set by a controller; -1 if never. */
    int getPanelValue (int internalIndex) const;

    /** Everything received, as parsed from the stream, each stamped with its arrival time. */
    std::vector<juce::MidiMessage> getReceived() const;
    /** The received messages of one kind (a predicate on the message). */
    std::vector<juce::MidiMessage> getReceived (std::function<bool (const juce::MidiMessage&)>) const;
    std::vector<juce::MidiMessage> getReceivedNotes() const;
    int getClockCount() const;
    /** The last song position received, in MIDI beats; -1 if none. */
    int getSongPosition() const;
    int getNumPanelRequests() const;
    int getNumProgramRequests() const;
    /** Forgets what was received (the sequencer's steps included); its voices and its
        sequencer's place stay as they are.
    */
    void clearReceived();

    //==============================================================================
    // Its voices, on its own channel: a note sounds from its note-on until its note-off, or,
    // while the sustain pedal (controller 64 at 64 or more) is down, until the pedal comes up.
    // The sostenuto pedal (controller 66) holds the notes whose keys are down as it goes down,
    // and only those, until it comes up. All Notes Off (123 to 127) lets go of every key, which
    // the pedals may still hold; All Sound Off (120) silences everything.

    /** The notes sounding, lowest first. */
    std::vector<int> getSoundingNotes() const;
    bool isPedalDown() const;
    bool isSostenutoDown() const;

    // What it plays them with, on its own channel: the pitch bend (8192 is centred), the channel
    // pressure and every controller's last value (0 until one comes). Reset All Controllers (121)
    // centres the bend and puts pressure, the wheels and the pedals at rest.

    int getPitchBend() const;
    int getChannelPressure() const;
    int getController (int controller) const;

    // Its sequencer, as the MIDI clock drives one: Song Position sets its place (in clocks, six
    // per sixteenth), Start goes to 0 and runs, Continue runs from its place, Stop stops; while it
    // runs, each timing clock plays the step at its place and moves on by one. Clocks that come
    // while it stands only keep the tempo.

    /** One step the sequencer played: when the clock arrived, and its place in clocks from the
        song's start (24 per quarter note).
    */
    struct Step { double time; juce::int64 clock; };

    std::vector<Step> getSequencerSteps() const;
    bool isSequencerRunning() const;
    /** Song Positions that came while it ran (a sender should stop it first). */
    int getSongPositionsWhileRunning() const;

    //==============================================================================
    // Its own actions, sent to the plug-in.
    /** Moves a panel control: a controller pair for 17 to 45, one controller for 46 to 68. */
    void movePanel (int internalIndex, int value);
    void playNote (int note, int velocity);
    void releaseNote (int note);
    /** Controller 0 = 0 and 32 = bank; a bank of 8 or more is sent as it is. */
    void sendBankSelect (int bank);
    void sendProgramChange (int program);
    void sendRaw (const juce::MidiMessage&);

    //==============================================================================
    /** Faults applied to the next replies, one per reply, in the order given. */
    enum class Fault
    {
        dropReply,                 // no answer at all
        duplicateReply,            // the answer twice
        wrongProgramNumber,        // a ProgramDump labelled one program higher
        programNumberOutOfRange,   // a ProgramDump whose program byte is 128 or more
        truncatedReply,            // the first half of the answer, without F7
        foreignSysex               // an answer of the same length from another maker
    };

    void injectFault (Fault);

    /** A slow synthesizer: after answering `afterCount` more requests as usual, every reply is
        held back (in order) instead of sent, until released. Faults still apply to the reply.
    */
    void holdReplies (int afterCount = 0);
    /** Replies made from now on are sent again as they are made; held ones stay held. */
    void stopHoldingReplies();
    /** Puts up to `count` held replies on the wire, oldest first, at the current time; returns
        how many it released.
    */
    int releaseHeldReplies (int count = std::numeric_limits<int>::max());
    int getNumHeldReplies() const;
    /** Replies that went onto the wire towards the plug-in, released ones included. */
    int getNumRepliesSent() const;

    /** The controller pair (high half) of panel parameters 17 to 45; 0 for none. */
    static int highControllerFor (int internalIndex);
    /** The single controller of panel parameters 46 to 68; 0 for none. */
    static int switchControllerFor (int internalIndex);

private:
    struct Timed { double time; juce::MidiMessage message; };

    void receiveFromPlugin (const juce::MidiMessage&, double deliveredAt);
    void parseByte (juce::uint8, double arrival);
    void handleMessage (const juce::MidiMessage&);
    void handleSysex (const juce::MidiMessage&);
    void handleController (int controller, int value);
    void reply (juce::MemoryBlock);
    void send (const juce::MidiMessage&);

    double nextEventTime() override;
    void runEventsDue (double now) override;

    TestMidiBackend& backend;
    const juce::String fromPlugin, toPlugin;
    const bool paced;

    mutable std::recursive_mutex lock;
    int channel = 1, deviceByte = 0;
    Packed editBuffer {};
    std::vector<Packed> programs;   // 8 banks x 128
    int currentBank = 0, currentProgram = 0;
    std::array<int, 128> panelValues;
    int pendingParameter = -1, pendingHigh = 0;

    // Wire in: bytes delivered by the output, arriving at 3125 per second.
    double inWireFreeAt = 0;
    std::deque<Timed> arriving;
    // Parser state.
    std::vector<juce::uint8> sysex;
    bool inSysex = false;
    juce::uint8 runningStatus = 0;
    std::vector<juce::uint8> channelBytes;

    // Wire out.
    double outWireFreeAt = 0;
    std::deque<Timed> leaving;

    std::vector<juce::MidiMessage> received;

    void handleVoices (const juce::MidiMessage&);
    void handleSequencer (juce::uint8 status, const juce::MidiMessage&);

    std::array<bool, 128> keyDown {}, sounding {}, heldBySostenuto {};
    bool pedalDown = false, sostenutoDown = false;
    int pitchBend = 8192, channelPressure = 0;
    std::array<int, 128> controllers {};
    void letGoOfUnheldNotes();
    bool sequencerRunning = false;
    juce::int64 sequencerClock = 0;
    std::vector<Step> steps;
    int songPositionsWhileRunning = 0;
    int clockCount = 0, songPosition = -1, panelRequests = 0, programRequests = 0;
    std::deque<Fault> faults;
    bool holding = false;
    int holdAfter = 0, repliesSent = 0;
    std::deque<juce::MidiMessage> held;

    JUCE_DECLARE_NON_COPYABLE (SimulatedSynth)
};
