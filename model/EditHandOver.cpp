#include "EditHandOver.h"

EditHandOver::EditHandOver (SharedRecord& editRecord) noexcept
    : edit (editRecord)
{
    for (auto& slot : valueSlots)
        slot.store (0, std::memory_order_relaxed);
}

int EditHandOver::addSource (const BankBlock& bank) noexcept
{
    if (const auto existing = findSource (bank); existing >= 0)
        return existing;

    if (numSources >= maxSources)
        return -1;

    sources[(size_t) numSources] = &bank;
    return numSources++;
}

int EditHandOver::findSource (const BankBlock& bank) const noexcept
{
    for (int i = 0; i < numSources; ++i)
        if (sources[(size_t) i] == &bank)
            return i;

    return -1;
}

juce::uint32 EditHandOver::nextStamp() noexcept
{
    return stamps.fetch_add (1, std::memory_order_relaxed) + 1;
}

// Inlined into setValue and loadProgram, where beforeTaking does nothing: the audio thread runs
// the same instructions as with no step there at all.
template <typename BeforeTaking>
forcedinline void EditHandOver::setValueWith (int index, juce::int16 value, BeforeTaking&& beforeTaking) noexcept
{
    auto& slot = valueSlots[(size_t) index];

    if (! pending.load())
    {
        // Looked at again with the record held: a landing that ran meanwhile may have put back what
        // it could not land. This write then goes behind it, and this write's own landing takes both.
        auto set = [this, &slot, index, value] (ProgramRecord& record) noexcept
        {
            if (pending.load())
                stash (slot, valueEntry (value));
            else
                record.values[(size_t) index] = value;
        };

        beforeTaking();

        if (edit.tryModify (set))
            return;
    }

    leave (slot, valueEntry (value));
}

template <typename BeforeTaking>
forcedinline void EditHandOver::loadProgramWith (int source, int program, BeforeTaking&& beforeTaking) noexcept
{
    if (! juce::isPositiveAndBelow (source, numSources) || ! BankBlock::isValidProgram (program))
        return;

    const auto entry = ((Entry) nextStamp() << 32) | presentBit | (Entry) (source << 8) | (Entry) program;

    if (! pending.load())
    {
        ProgramRecord sound;

        if (readProgram (entry, sound, false))
        {
            auto replace = [this, &sound, entry] (ProgramRecord& record) noexcept
            {
                if (pending.load())
                    stash (programSlot, entry);
                else
                    record = sound;
            };

            beforeTaking();

            if (edit.tryModify (replace))
                return;
        }
    }

    leave (programSlot, entry);
}

void EditHandOver::setValue (int index, juce::int16 value) noexcept
{
    setValueWith (index, value, [] {});
}

void EditHandOver::setValue (int index, juce::int16 value, const std::function<void()>& beforeTaking) noexcept
{
    setValueWith (index, value, beforeTaking);
}

void EditHandOver::loadProgram (int source, int program) noexcept
{
    loadProgramWith (source, program, [] {});
}

void EditHandOver::loadProgram (int source, int program, const std::function<void()>& beforeTaking) noexcept
{
    loadProgramWith (source, program, beforeTaking);
}

EditHandOver::Entry EditHandOver::valueEntry (juce::int16 value) noexcept
{
    return ((Entry) nextStamp() << 32) | presentBit | (juce::uint16) value;
}

void EditHandOver::stash (std::atomic<Entry>& slot, Entry entry) noexcept
{
    // A later write to the same slot replaces an earlier one: only the latest value of a place,
    // and only the latest program, can still matter.
    slot.store (entry);
    pending.store (true);
}

void EditHandOver::leave (std::atomic<Entry>& slot, Entry entry) noexcept
{
    stash (slot, entry);
    edit.tryLandHandOver();
}

bool EditHandOver::isPending() const noexcept
{
    return pending.load();
}

bool EditHandOver::isSettled() const noexcept
{
    // Pending first: a writer counts itself landing before it takes the pending mark away, and
    // counts itself out only once the record it landed into is published. A count, not a flag: the
    // writer that ends counts out after it lets go, when the next writer may already be landing.
    return ! pending.load() && landings.load() == 0;
}

bool EditHandOver::readProgram (Entry entry, ProgramRecord& record, bool mayWait) const noexcept
{
    const auto* bank = sources[(size_t) ((entry >> 8) & 0xff)];
    const auto program = (int) (entry & 0xff);

    if (mayWait)
    {
        record = bank->getRecord (program);
        return true;
    }

    return bank->tryGetRecord (program, record, sourceReadAttempts);
}

void EditHandOver::land (ProgramRecord& record, bool mayWait) noexcept
{
    // The landing count stays up until the writer has published what lands here (landingPublished):
    // until then the edit does not show these writes, so the hand-over is not settled.
    landings.fetch_add (1);
    pending.store (false);

    auto leftOver = false;

    for (int round = 0; round < maxRounds; ++round)
    {
        auto program = programSlot.load();
        auto afterProgram = false;

        if (isPresent (program))
        {
            ProgramRecord sound;

            if (! readProgram (program, sound, mayWait))
            {
                leftOver = true;
                break;
            }

            // A later program came meanwhile: land that one instead.
            if (! programSlot.compare_exchange_strong (program, 0))
                continue;

            record = sound;
            afterProgram = true;
        }

        landValues (record, afterProgram, stampOf (program), leftOver);

        if (! isPresent (programSlot.load()))
            break;
    }

    if (leftOver || isPresent (programSlot.load()))
        pending.store (true);
}

void EditHandOver::landingPublished() noexcept
{
    landings.fetch_sub (1);
}

void EditHandOver::landValues (ProgramRecord& record, bool afterProgram, juce::uint32 programStamp, bool& leftOver) noexcept
{
    for (size_t i = 0; i < valueSlots.size(); ++i)
    {
        auto entry = valueSlots[i].load();

        if (! isPresent (entry))
            continue;

        // A failed exchange means a later value just came: its own hand-over marks it pending.
        if (afterProgram && ! isAfter (stampOf (entry), programStamp))
        {
            valueSlots[i].compare_exchange_strong (entry, 0);
            continue;
        }

        // The program slot is looked at again after each value: a writer leaves a program before
        // the values it writes after it, so a value found here whose program is still waiting
        // shows that program (or a later one that replaced it) in the slot now. Nothing lands
        // while a program waits: the value may belong after a program that was replaced before it
        // landed, and so must never sit on the record that program replaced. The next round lands
        // the program and then takes or drops each value by its stamp.
        if (isPresent (programSlot.load()))
            leftOver = true;
        else if (valueSlots[i].compare_exchange_strong (entry, 0))
            record.values[i] = (juce::int16) (juce::uint16) (entry & 0xffffu);
    }
}
