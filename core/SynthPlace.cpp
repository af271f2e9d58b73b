#include "SynthPlace.h"

int SynthPlace::knownPlace (int bank, int program) noexcept
{
    return (bank & bankMask) | ((program & 0x7f) << programShift);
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

bool SynthPlace::isTripBackOwed() const noexcept
{
    return (place.load() & backOwed) != 0;
}

//==============================================================================
void SynthPlace::bankChosen (int bank) noexcept
{
    auto p = place.load();
    while (! place.compare_exchange_weak (p, (p & ~(bankMask | backOwed | unknown)) | (bank & bankMask))) {}
}

int SynthPlace::programChosen (int program) noexcept
{
    // A program change says nothing of the bank: one the plug-in does not know stays unknown.
    auto p = place.load();
    while (! place.compare_exchange_weak (p, (p & (bankMask | unknown)) | ((program & 0x7f) << programShift))) {}
    return (p & unknown) != 0 ? -1 : p & bankMask;
}

void SynthPlace::noteChoiceHandedOver (const juce::uint8* data, int numBytes) noexcept
{
    if (data == nullptr || numBytes < 2)
        return;

    const auto kind = data[0] & 0xf0;

    if (kind == 0xb0 && numBytes >= 3 && (data[1] & 0x7f) == 32)
        bankChosen (data[2] & 0x7f);
    else if (kind == 0xc0)
        programChosen (data[1] & 0x7f);
}

void SynthPlace::forget() noexcept
{
    place.fetch_or (unknown);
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
        home = (p & unknown) != 0 ? knownPlace (shownBank, shownProgram) : p;
    }
    while (! place.compare_exchange_weak (p, p | backOwed));
}

bool SynthPlace::moveForTransfer (int bank) noexcept
{
    for (auto p = place.load();;)
    {
        if ((p & backOwed) == 0)
            return false;

        if (place.compare_exchange_weak (p, (p & ~(bankMask | unknown)) | (bank & bankMask) | backOwed))
            return true;
    }
}

bool SynthPlace::settleTripBack (int& bank, int& program) noexcept
{
    // home changes only when a transfer begins with nothing owed; transfers begin and end on the
    // message thread, so the home read here is the one of the debt this settles.
    const auto h = home.load();

    for (auto p = place.load();;)
    {
        if ((p & backOwed) == 0)
            return false;

        if (place.compare_exchange_weak (p, h))
        {
            bank = h & bankMask;
            program = (h >> programShift) & 0x7f;
            return true;
        }
    }
}

//==============================================================================
int SynthPlace::takeBankForWrite (int shownBank, int shownProgram, bool& known) noexcept
{
    for (auto p = place.load();;)
    {
        // Made known meanwhile (a choice of the musician's or the synthesizer's): that is where it is.
        if ((p & unknown) == 0)
        {
            known = true;
            return p & bankMask;
        }

        if (place.compare_exchange_weak (p, knownPlace (shownBank, shownProgram) | (p & backOwed)))
        {
            known = false;
            return shownBank & bankMask;
        }
    }
}
