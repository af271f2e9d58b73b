#pragma once

#include "BankBlock.h"
#include <functional>

/** Lets a thread that must never wait (the audio thread) write a bank's edit values.

    A value or a whole program is written at once when the edit record is free. When another thread
    holds it, the write is left here instead and the call returns: each value has its own slot, and
    one slot holds the latest whole program, named by the bank it comes from and its number, so
    nothing here can fill up and nothing is allocated. Every writer of the edit record applies what
    is waiting just before it publishes, in the order the writes were made: a program first, then the
    values written after it; values written before the program are dropped, as it replaced them. Once
    anything waits, later writes wait behind it, so that none overtakes an earlier one.

    Every entry carries a stamp taken when it was written, so the order survives a landing that runs
    while writes still arrive: no value lands while a program waits, however late in the scan the
    program came; once the program has landed, each value is taken or dropped by its stamp.
*/
class EditHandOver  : public SharedRecord::HandOver
{
public:
    /** The banks a program may be loaded from: the edit's own bank and the banks beside it. */
    static constexpr int maxSources = 16;

    explicit EditHandOver (SharedRecord& editRecord) noexcept;

    /** Makes a bank's records loadable; returns its source number, or -1 when there is no room.
        Only while no other thread uses the edit record.
    */
    int addSource (const BankBlock& bank) noexcept;

    /** The source number of a bank, or -1 when it was never added. */
    int findSource (const BankBlock& bank) const noexcept;

    /** Sets one value of the edit; never waits. */
    void setValue (int index, juce::int16 value) noexcept;

    /** The edit becomes record program of source; never waits. */
    void loadProgram (int source, int program) noexcept;

    /** Applies what waits unless another writer holds the edit record; never waits. */
    void tryLand() noexcept  { edit.tryLandHandOver(); }

    /** True when nothing waits here and no writer is applying it or has yet to publish what it
        applied: the published edit then holds every write made through this hand-over that the
        calling thread made, or saw the effect of, before this call.
    */
    bool isSettled() const noexcept;

    bool isPending() const noexcept override;
    void land (ProgramRecord& record, bool mayWait) noexcept override;
    void landingPublished() noexcept override;

protected:
    /** For tests only: as setValue and loadProgram, with beforeTaking called after the first look
        at what waits has found nothing, just before the attempt to take the edit record, so that a
        test can make other threads' writes and landings fall exactly there. The two above are
        the same code with nothing in that place.
    */
    void setValue (int index, juce::int16 value, const std::function<void()>& beforeTaking) noexcept;
    void loadProgram (int source, int program, const std::function<void()>& beforeTaking) noexcept;

private:
    using Entry = juce::uint64;

    static constexpr Entry presentBit = 1u << 16;
    static constexpr int sourceReadAttempts = 4;
    static constexpr int maxRounds = 3;

    static bool isPresent (Entry e) noexcept                 { return (e & presentBit) != 0; }
    static juce::uint32 stampOf (Entry e) noexcept           { return (juce::uint32) (e >> 32); }
    static bool isAfter (juce::uint32 a, juce::uint32 b) noexcept  { return (juce::int32) (a - b) > 0; }

    template <typename BeforeTaking>
    void setValueWith (int index, juce::int16 value, BeforeTaking&& beforeTaking) noexcept;

    template <typename BeforeTaking>
    void loadProgramWith (int source, int program, BeforeTaking&& beforeTaking) noexcept;

    juce::uint32 nextStamp() noexcept;
    Entry valueEntry (juce::int16 value) noexcept;
    void stash (std::atomic<Entry>& slot, Entry entry) noexcept;
    void leave (std::atomic<Entry>& slot, Entry entry) noexcept;
    bool readProgram (Entry entry, ProgramRecord& record, bool mayWait) const noexcept;
    void landValues (ProgramRecord& record, bool afterProgram, juce::uint32 programStamp, bool& leftOver) noexcept;

    SharedRecord& edit;
    std::array<const BankBlock*, maxSources> sources {};
    int numSources = 0;

    std::atomic<juce::uint32> stamps { 0 };
    std::atomic<bool> pending { false };
    std::atomic<int> landings { 0 };
    std::atomic<Entry> programSlot { 0 };
    std::array<std::atomic<Entry>, ProgramRecord::numValues> valueSlots;

    static_assert (std::atomic<Entry>::is_always_lock_free, "the slots must be lock-free");

    JUCE_DECLARE_NON_COPYABLE (EditHandOver)
};
