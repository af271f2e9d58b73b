#pragma once

#include <juce_core/juce_core.h>
#include <limits>

/** Where the synthesizer behind the open output is, as far as the plug-in knows: its bank and
    program, whether the bank is known at all, and whether a transfer still owes it the trip back.

    The rules, in one place:
    - The bank is unknown until the plug-in itself selects one there or hears the synthesizer select
      one: at the start, and whenever the output is let go of or replaced (the synthesizer may have
      been left anywhere, or be another one).
    - A choice of the musician's puts it there and settles any trip back owed, which is then never
      made: that choice stays. A choice the plug-in sends counts from the moment the ports hand its
      messages to the output (noteHandedOver, under the ports' lock), never before: whatever
      decides from the place in a hold of that lock (a dump's bank, a transfer's step) sees exactly
      the choices that the synthesizer hears before it, and none that it hears after. A choice made
      on the synthesizer counts once it is heard.
    - A transfer owes one trip back, to where the synthesizer was when it began (where the plug-in
      shows it, while that is unknown). Its own bank steps move it only while the trip back is still
      owed, and the trip back puts it there only while it is. Letting go of the output voids it.
    - A write never trusts the bank for where its dump lands (a choice the musician makes on the
      synthesizer while the plug-in's is on the wire, or one the output's thread dropped as late,
      can leave the record wrong): it selects its slot's bank around the dump and then the bank
      read here, which, while it is unknown, becomes the one the plug-in shows.
    - A bank select or program change the synthesizer makes while one of the plug-in's is still on
      its way to it (handed to the output for now or later, behind the MIDI delay say, or being
      decided by a transfer) does not count: the plug-in's reaches the synthesizer after it and
      takes it where the plug-in records it.

    The bank, the program and both flags are one value, so that every rule is a single atomic
    step: a choice and a trip back can never both win. Any thread; never waits, never allocates.
*/
class SynthPlace
{
public:
    SynthPlace() = default;

    /** The bank the synthesizer is on; -1 while unknown. */
    int getBank() const noexcept;

    /** True, with bank and program, when the bank is known. */
    bool getKnown (int& bank, int& program) const noexcept;

    //==============================================================================
    /** The synthesizer made a bank select, heard at now (on the output's clock): it is on that bank
        (program unchanged) and owes no trip back. False, and nothing changed, while a bank select of
        the plug-in's is still on its way: that one undoes it there.
    */
    bool bankHeard (int bank, double now) noexcept;

    /** The synthesizer made a program change, heard at now. It says nothing of the bank, which it
        gives back (-1 while unknown). False, and nothing changed, while a program change of the
        plug-in's is still on its way.
    */
    bool programHeard (int program, double now, int& bank) noexcept;

    /** The ports handed a message to the output for this time, in the order messages go out, with
        their lock held: a bank select (controller 32) or a program change is on its way until then,
        and one of the musician's choice moves the place as above.
    */
    void noteHandedOver (const juce::uint8* data, int numBytes, double time, bool musiciansChoice) noexcept;

    /** What was queued on the output was thrown away unsent: nothing of the plug-in's is on its way. */
    void nothingOnItsWay() noexcept;

    /** The output was let go of or replaced: the bank is unknown, and a trip back owed to the
        synthesizer behind it is void, since no output reaches that one any more and the next must
        not get it.
    */
    void forget() noexcept;

    //==============================================================================
    /** A transfer begins: it owes the trip back to the place now, or, while that is unknown, to the
        shown bank and program. Owed once: a transfer that starts while one is owed keeps that one.
    */
    void oweTripBack (int shownBank, int shownProgram) noexcept;

    /** A transfer's own step to its bank at now; false (nothing changed) once a choice of the
        musician's has settled the trip back. Decide it in the same hold of the ports' lock as its
        bank select.
    */
    bool moveForTransfer (int bank, double now) noexcept;

    /** The trip back is made at now: the place is home again, and bank and program say where that
        is. False (nothing changed) when nothing was owed. Decide it in the same hold of the ports'
        lock as the trip back's messages.
    */
    bool settleTripBack (int& bank, int& program, double now) noexcept;

    //==============================================================================
    /** The bank a write returns the synthesizer to after its dump, read at now in the same hold of
        the ports' lock as the write goes out: the write always selects its slot's bank around the
        dump and then the bank returned, where the plug-in records the synthesizer, so that where
        the dump lands never rests on that record, and a record gone wrong is right again after
        the write. While the bank is unknown it becomes the shown one (with the shown program).
        The write's bank selects count as on their way from here.
    */
    int takeBankForWrite (int shownBank, int shownProgram, double now) noexcept;

private:
    static int knownPlace (int bank, int program) noexcept;

    /** next with the step count moved on from previous's, so that the value differs from every
        value the place held lately, even where the plug-in keeps it where it was.
    */
    static int stepped (int next, int previous) noexcept;
    void step() noexcept;
    void bankChosen (int bank) noexcept;
    void programChosen (int program) noexcept;

    /** A decision of a transfer's moves the place before its messages are handed over, in the same
        hold of the ports' lock: they count as on their way from then on, restored if it sends none.
    */
    struct Deciding;

    // The place's own bits, and above them a count of the plug-in's steps: everything the plug-in
    // does to the place under the ports' lock changes the value, so that a choice of the
    // synthesizer's that read it before then fails its exchange and looks again at what is on its
    // way, even where the plug-in's bank select keeps the place where it was.
    static constexpr int bankMask = 0x7f, programShift = 7, backOwed = 0x4000, unknown = 0x8000,
                         placeBits = 0xffff, stepShift = 16, stepMask = 0x7fff, stepBits = stepMask << stepShift;
    std::atomic<int> place { unknown };

    // The latest times for which the plug-in's bank select and program change were handed to the
    // output: written with the ports' lock held, read by the synthesizer's own choices without it.
    // Set before the place moves for them, so that a choice of the synthesizer's that sees the new
    // place also sees them on their way.
    static constexpr double nothingDue = -std::numeric_limits<double>::infinity();
    std::atomic<double> bankSelectDue { nothingDue }, programChangeDue { nothingDue };
    static_assert (std::atomic<double>::is_always_lock_free, "the audio thread hands choices over");

    // Where the trip back takes the synthesizer: its place when the transfer began.
    std::atomic<int> home { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SynthPlace)
};
