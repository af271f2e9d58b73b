#include "SynthPlace.h"
#include <cmath>
#include <optional>

namespace
{
    // A transfer's decision and the hand-over of its messages are one hold of the ports' lock, a
    // matter of microseconds: its messages count as on their way for this long from the decision.
    constexpr double decidingMarginMs = 1.0;

    /** A message handed over for this time may not have gone out at now: the output's thread sends
        it once its whole-millisecond counter reaches the millisecond the time rounds to (a finer
        clock counts as the millisecond it is in).
    */
    bool isOnItsWay (double time, double now) noexcept
    {
        return std::isfinite (time) && std::nearbyint (time) >= std::floor (now);
    }
}

struct SynthPlace::Deciding
{
    Deciding (SynthPlace& p, double now, bool programToo)
        : owner (p), bankBefore (p.bankSelectDue.load()), programBefore (p.programChangeDue.load()), withProgram (programToo)
    {
        // Before the place moves: a choice of the synthesizer's that sees the new place sees these.
        owner.bankSelectDue = juce::jmax (bankBefore, now + decidingMarginMs);

        if (withProgram)
            owner.programChangeDue = juce::jmax (programBefore, now + decidingMarginMs);
    }

    bool sendsNothing() noexcept
    {
        owner.bankSelectDue = bankBefore;
        owner.programChangeDue = programBefore;
        return false;
    }

    SynthPlace& owner;
    const double bankBefore, programBefore;
    const bool withProgram;
};

int SynthPlace::knownPlace (int bank, int program) noexcept
{
    return (bank & bankMask) | ((program & 0x7f) << programShift);
}

int SynthPlace::stepped (int next, int previous) noexcept
{
    return (next & placeBits) | ((((previous >> stepShift) + 1) & stepMask) << stepShift);
}

void SynthPlace::step() noexcept
{
    auto p = place.load();
    while (! place.compare_exchange_weak (p, stepped (p, p))) {}
}

int SynthPlace::getBank() const noexcept
{
    const auto p = place.load();
    return (p & unknown) != 0 ? -1 : p & bankMask;
}

bool SynthPlace::getKnown (int& bank, int& program) const noexcept
{
    const auto p = place.load();

    if ((p & unknown) != 0)
        return false;

    bank = p & bankMask;
    program = (p >> programShift) & 0x7f;
    return true;
}

//==============================================================================
void SynthPlace::bankChosen (int bank) noexcept
{
    auto p = place.load();
    while (! place.compare_exchange_weak (p, stepped ((p & ~(bankMask | backOwed | unknown)) | (bank & bankMask), p))) {}
}

void SynthPlace::programChosen (int program) noexcept
{
    // A program change says nothing of the bank: one the plug-in does not know stays unknown.
    auto p = place.load();
    while (! place.compare_exchange_weak (p, stepped ((p & (bankMask | unknown)) | ((program & 0x7f) << programShift), p))) {}
}

bool SynthPlace::bankHeard (int bank, double now) noexcept
{
    for (auto p = place.load();;)
    {
        // Looked at again after every change of the place: one that a transfer's decision made
        // comes after its bank select was marked as on its way.
        if (isOnItsWay (bankSelectDue.load(), now))
            return false;

        if (place.compare_exchange_weak (p, (p & ~(bankMask | backOwed | unknown)) | (bank & bankMask)))
            return true;
    }
}

bool SynthPlace::programHeard (int program, double now, int& bank) noexcept
{
    for (auto p = place.load();;)
    {
        bank = (p & unknown) != 0 ? -1 : p & bankMask;

        if (isOnItsWay (programChangeDue.load(), now))
            return false;

        if (place.compare_exchange_weak (p, (p & (bankMask | unknown | stepBits)) | ((program & 0x7f) << programShift)))
            return true;
    }
}

void SynthPlace::noteHandedOver (const juce::uint8* data, int numBytes, double time, bool musiciansChoice) noexcept
{
    if (data == nullptr || numBytes < 2)
        return;

    const auto kind = data[0] & 0xf0;

    // On its way first, then the place, moved or only stepped: see bankHeard.
    if (kind == 0xb0 && numBytes >= 3 && (data[1] & 0x7f) == 32)
    {
        bankSelectDue = juce::jmax (bankSelectDue.load(), time);

        if (musiciansChoice)
            bankChosen (data[2] & 0x7f);
        else
            step();
    }
    else if (kind == 0xc0)
    {
        programChangeDue = juce::jmax (programChangeDue.load(), time);

        if (musiciansChoice)
            programChosen (data[1] & 0x7f);
        else
            step();
    }
}

void SynthPlace::nothingOnItsWay() noexcept
{
    bankSelectDue = nothingDue;
    programChangeDue = nothingDue;
}

void SynthPlace::forget() noexcept
{
    // In one step: a settle between the two would make a place known that no output reaches.
    auto p = place.load();
    while (! place.compare_exchange_weak (p, stepped ((p | unknown) & ~backOwed, p))) {}
    nothingOnItsWay();
}

//==============================================================================
void SynthPlace::oweTripBack (int shownBank, int shownProgram) noexcept
{
    auto p = place.load();

    do
    {
        if ((p & backOwed) != 0)
            return;

        // Where the synthesizer was is unknown: it goes back to where the plug-in shows it.
        home = (p & unknown) != 0 ? knownPlace (shownBank, shownProgram) : p & placeBits;
    }
    while (! place.compare_exchange_weak (p, p | backOwed));
}

bool SynthPlace::moveForTransfer (int bank, double now) noexcept
{
    // Marked once there is a debt to move for, before the place moves.
    std::optional<Deciding> deciding;

    for (auto p = place.load();;)
    {
        if ((p & backOwed) == 0)
            return deciding.has_value() && deciding->sendsNothing();

        if (! deciding.has_value())
            deciding.emplace (*this, now, false);

        if (place.compare_exchange_weak (p, stepped ((p & ~(bankMask | unknown)) | (bank & bankMask) | backOwed, p)))
            return true;
    }
}

bool SynthPlace::settleTripBack (int& bank, int& program, double now) noexcept
{
    std::optional<Deciding> deciding;

    for (auto p = place.load();;)
    {
        if ((p & backOwed) == 0)
            return deciding.has_value() && deciding->sendsNothing();

        if (! deciding.has_value())
            deciding.emplace (*this, now, true);

        // home changes only when a transfer begins with nothing owed: read once the debt is seen,
        // it is that debt's home (transfers begin and end on the message thread besides).
        const auto h = home.load();

        if (place.compare_exchange_weak (p, stepped (h, p)))
        {
            bank = h & bankMask;
            program = (h >> programShift) & 0x7f;
            return true;
        }
    }
}

//==============================================================================
int SynthPlace::takeBankForWrite (int shownBank, int shownProgram, double now) noexcept
{
    // Its bank selects are on their way before the place is taken for them.
    const Deciding deciding (*this, now, false);

    for (auto p = place.load();;)
    {
        // Made known meanwhile (a choice of the musician's or the synthesizer's): that is where it
        // goes back to.
        const auto known = (p & unknown) == 0;
        const auto back = known ? p & bankMask : shownBank & bankMask;
        const auto next = known ? p : knownPlace (shownBank, shownProgram) | (p & backOwed);

        if (place.compare_exchange_weak (p, stepped (next, p)))
            return back;
    }
}
