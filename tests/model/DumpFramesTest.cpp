/*
 * Checks the byte frames an AutoBank builds and takes in: panel dumps, program dumps, packed
 * programs and whole bank dumps. Helpers fill a bank from a seeded generator, so that two banks
 * filled with one seed match, and afterTrip predicts what a record becomes after it is packed and
 * unpacked. The tests trace exact frame sizes and bytes and round trips through every store path.
 * They also check which frames a store takes, judged by length alone, and that wrong lengths or
 * program numbers outside 0..127 leave the programs and the edit values as they were.
 */
#include <gtest/gtest.h>
#include "AutoBank.h"
#include "PackedProgram.h"
#include "PanelDump.h"
#include "ProgramDump.h"
#include "RandomProgramValues.h"
#include <functional>
#include <limits>
#include <map>
#include <random>

namespace
{
    using ValueArray = AutoBank::ValueArray;
    using ByteArray = AutoBank::ByteArray;

    // Raw byte view of a block, used by every byte check below.
    const juce::uint8* bytesOf (const juce::MemoryBlock& b)  { return static_cast<const juce::uint8*> (b.getData()); }

    ByteArray toArray (const juce::MemoryBlock& b)  { return ByteArray (bytesOf (b), (int) b.getSize()); }

    // Copies length bytes from start, so start plus length must lie within the block; the bank
    // dump checks reach 149 * 127 + 149, which is exactly 19072.
    ByteArray slice (const juce::MemoryBlock& b, int start, int length)
    {
        return ByteArray (bytesOf (b) + start, length);
    }

    // Records whose carried values stay in range, with the system's own values filled in as well.
    ValueArray makeValues (std::mt19937& random)
    {
        // Carried values come from the generator, in range; the loop below fills every other value
        // with 1000 + i, never zero, so a trip that clears them shows as a difference.
        ProgramRecord record;
        fillCarriedValuesAtRandom (record, random);

        for (int i = 0; i < ProgramRecord::numValues; ++i)
            if (! PackedProgram::isCarried (i))
                record.values[(size_t) i] = (juce::int16) (1000 + i);

        return record.toArray();
    }

    void fill (AutoBank& bank, int seed)
    {
        // One generator serves all programs and then the edit, so the same seed always gives the
        // same bank, which the tests rely on when they fill two banks alike.
        std::mt19937 random ((unsigned) seed);

        for (int n = 0; n < AutoBank::numPrograms; ++n)
            bank.setProgramValues (n, makeValues (random));

        bank.setEditValues (makeValues (random));
    }

    // What a record becomes after a trip through the packed form into a fresh record.
    ValueArray afterTrip (ValueArray values)
    {
        // Carried values come back as they were, the others are zero in the fresh record, and
        // value 73 reads 15 after the trip, whatever was sent.
        for (int i = 0; i < ProgramRecord::numValues; ++i)
            if (! PackedProgram::isCarried (i))
                values.set (i, 0);

        values.set (73, 15);
        return values;
    }
}

TEST (DumpFrames, PanelDumpOfAZeroRecord)
{
    AutoBank bank (0);
    // A record of 200 zeros, so the only non-zero body bytes are the ten the map below lists.
    bank.setProgramValues (3, ValueArray (std::vector<juce::int16> (200, 0).data(), 200));
    const auto frame = bank.buildPanelDump (3);

    // 149 bytes: a 5-byte head, 143 bytes of packed program, and the closing 0xf7 at index 148.
    ASSERT_EQ (frame.getSize(), 149u);
    const juce::uint8 head[] = { 0xf0, 0x04, 0x01, 0x00, 0x02 };
    EXPECT_EQ (memcmp (frame.getData(), head, 5), 0);
    EXPECT_EQ (frame[148], (char) 0xf7);

    // Body bytes that are non-zero even for an all-zero record, keyed by their place in the frame;
    // every other body byte must be zero.
    std::map<int, int> nonZero = { { 91, 64 }, { 92, 127 }, { 93, 127 }, { 94, 127 }, { 95, 127 },
                                   { 96, 123 }, { 97, 55 }, { 99, 64 }, { 100, 7 }, { 114, 16 } };

    for (int i = 5; i < 148; ++i)
        EXPECT_EQ ((int) bytesOf (frame)[i], nonZero.count (i) ? nonZero[i] : 0) << "byte " << i;

    // getProgramDump gives the same bytes as the panel dump, and the body is the first 143 of the
    // 145 packed bytes.
    EXPECT_EQ (bank.getProgramDump (3), toArray (frame));
    EXPECT_EQ (slice (frame, 5, 143), slice (bank.getPackedProgram (3), 0, 143));
    EXPECT_EQ (bank.getPackedProgram (3).getSize(), 145u);
}

TEST (DumpFrames, ProgramDumpHeadAndTail)
{
    AutoBank bank (0);
    fill (bank, 1);
    const auto frame = bank.buildProgramDump (5, 5, 0);

    // 154 bytes: a 6-byte head with the third argument at byte 3 and the second at byte 5, the
    // same 143 packed bytes from offset 6, then four zeros and 0xf7.
    ASSERT_EQ (frame.getSize(), 154u);
    EXPECT_EQ (slice (frame, 0, 6), ByteArray ({ 0xf0, 0x04, 0x01, 0x00, 0x03, 0x05 }));
    EXPECT_EQ (slice (frame, 149, 5), ByteArray ({ 0x00, 0x00, 0x00, 0x00, 0xf7 }));
    EXPECT_EQ (slice (frame, 6, 143), slice (bank.getPackedProgram (5), 0, 143));
}

// A device or program number that does not fit in 7 bits must never put a status byte into a frame.
TEST (DumpFrames, DeviceAndProgramBytesKeepSevenBits)
{
    struct Case { int number; int expected; };
    // Each number keeps only its low 7 bits: 0x80 gives 0x00, 0xf7 gives 0x77, 200 (0xc8) gives
    // 0x48, and -1 gives 0x7f.
    const Case cases[] = { { 0, 0x00 }, { 0x10, 0x10 }, { 0x7f, 0x7f }, { 0x80, 0x00 }, { 0xf7, 0x77 },
                           { 0x1ff, 0x7f }, { -1, 0x7f }, { 200, 0x48 } };

    AutoBank bank (0);
    fill (bank, 2);

    for (const auto& c : cases)
    {
        // Byte 3 of both frames takes the device number and byte 5 of the program dump the program
        // number; every byte between the opening 0xf0 and the closing 0xf7 must stay below 0x80.
        const auto edit = bank.buildEditPanelDump (c.number);
        const auto program = bank.buildProgramDump (7, c.number, c.number);

        EXPECT_EQ ((int) bytesOf (edit)[3], c.expected) << c.number;
        EXPECT_EQ ((int) bytesOf (program)[3], c.expected) << c.number;
        EXPECT_EQ ((int) bytesOf (program)[5], c.expected) << c.number;
        EXPECT_EQ (bank.getEditPanelDump (c.number), toArray (edit));

        for (int i = 1; i < 148; ++i)
            EXPECT_LT (bytesOf (edit)[i], 0x80) << c.number << " byte " << i;

        for (int i = 1; i < 153; ++i)
            EXPECT_LT (bytesOf (program)[i], 0x80) << c.number << " byte " << i;
    }
}

TEST (DumpFrames, EditPanelDumpPacksTheEditValues)
{
    AutoBank bank (0);
    fill (bank, 3);
    const auto frame = bank.buildEditPanelDump (0);

    // Storing the edit frame as program 0 of a fresh bank gives the edit values as afterTrip
    // predicts, so the frame carries the edit and not a program.
    AutoBank other (0);
    other.storeProgramDump (0, toArray (frame));
    EXPECT_EQ (other.getProgramValues (0), afterTrip (bank.getEditValues()));
}

TEST (DumpFrames, BankDumpRoundTripsEveryCarriedValue)
{
    AutoBank bank (0);
    fill (bank, 4);
    const auto dump = bank.getBankDump();

    // 128 frames of 149 bytes each, 19072 in all, each one equal to that program's own dump.
    ASSERT_EQ (dump.getSize(), 19072u);
    for (int k = 0; k < 128; ++k)
    {
        EXPECT_EQ (bytesOf (dump)[149 * k], 0xf0) << k;
        EXPECT_EQ (bytesOf (dump)[149 * k + 3], 0x00) << k;
        EXPECT_EQ (bytesOf (dump)[149 * k + 148], 0xf7) << k;
        EXPECT_EQ (slice (dump, 149 * k, 149), bank.getProgramDump (k)) << k;
    }

    // The copy starts with other programs and other edit values; loading the dump replaces every
    // program and leaves the edit values untouched.
    AutoBank copy (1);
    fill (copy, 5);
    const auto editBefore = copy.getEditValues();
    copy.loadBankDump (dump);

    for (int n = 0; n < 128; ++n)
        EXPECT_EQ (copy.getProgramValues (n), afterTrip (bank.getProgramValues (n))) << n;

    EXPECT_EQ (copy.getEditValues(), editBefore);
}

TEST (DumpFrames, StoredFramesAreRecognisedByLengthOnly)
{
    AutoBank source (0);
    fill (source, 6);
    const auto panel = toArray (source.buildPanelDump (9));
    const auto program = toArray (source.buildProgramDump (9, 9, 0));
    const auto expected = afterTrip (source.getProgramValues (9));

    // Bytes 1 to 149 of the 154-byte dump are 149 long, and they put the packed bytes at offset 5,
    // just as a panel dump does.
    ByteArray programBody (program.begin() + 1, 149);   // how the receive path hands a program dump over
    // The head and tail bytes are changed but the length stays 149, so if the store still takes
    // it, only the length decides.
    ByteArray wrongStart = panel;
    wrongStart.set (0, 0x12);
    wrongStart.set (4, 0x7e);
    wrongStart.set (148, 0x00);

    // Each frame goes to program 20 through both the array and the block paths, on two banks
    // filled alike; a stored frame must give the afterTrip values, a refused one leaves the
    // program as before, and program 21 must match on both banks.
    struct Case { const char* what; ByteArray frame; bool stored; };
    const Case cases[] = {
        { "panel dump",              panel,        true },
        { "program dump bytes 1..149", programBody, true },
        { "odd head and tail",       wrongStart,   true },
        { "whole program dump",      program,      false },
        { "148 bytes",               ByteArray (panel.begin(), 148), false },
        { "150 bytes",               [&] { auto b = panel; b.add (0); return b; }(), false },
        { "empty",                   {},           false },
    };

    for (const auto& c : cases)
    {
        AutoBank viaArray (0), viaBlock (0);
        fill (viaArray, 7);
        fill (viaBlock, 7);
        const auto before = viaArray.getProgramValues (20);

        viaArray.storeProgramDump (20, c.frame);
        viaBlock.storeProgramDumpBlock (20, juce::MemoryBlock (c.frame.begin(), (size_t) c.frame.size()));

        EXPECT_EQ (viaArray.getProgramValues (20), c.stored ? expected : before) << c.what;
        EXPECT_EQ (viaBlock.getProgramValues (20), c.stored ? expected : before) << c.what;
        EXPECT_EQ (viaArray.getProgramValues (21), viaBlock.getProgramValues (21)) << c.what;
    }
}

TEST (DumpFrames, EditLoadKeepsTheSystemsOwnValuesWhileStoringClearsThem)
{
    AutoBank source (0);
    fill (source, 8);
    // A frame of program 11 goes both into the edit and into program 12 of another bank, so the
    // two paths can be compared value by value.
    const auto frame = source.getProgramDump (11);

    AutoBank bank (0);
    fill (bank, 9);
    const auto editBefore = bank.getEditValues();

    bank.loadEditFromDump (frame);
    bank.storeProgramDump (12, frame);

    const auto edit = bank.getEditValues();
    const auto stored = bank.getProgramValues (12);
    const auto sent = source.getProgramValues (11);

    // Carried values agree between the loaded edit and the stored program, with value 73 as 15;
    // the other values stay as the edit had them but are zero in the stored program.
    for (int i = 0; i < 200; ++i)
    {
        if (PackedProgram::isCarried (i))
        {
            EXPECT_EQ (edit[i], i == 73 ? 15 : sent[i]) << i;
            EXPECT_EQ (stored[i], edit[i]) << i;
        }
        else
        {
            EXPECT_EQ (edit[i], editBefore[i]) << i;
            EXPECT_EQ (stored[i], 0) << i;
        }
    }

    // A frame of the wrong length leaves the edit values alone.
    bank.loadEditFromDump (ByteArray (frame.begin(), 148));
    EXPECT_EQ (bank.getEditValues(), edit);
}

TEST (DumpFrames, StorePackedProgramTakesTheBytesAsTheyCome)
{
    AutoBank source (0);
    fill (source, 10);
    const auto packed = source.getPackedProgram (4);

    AutoBank bank (0);
    fill (bank, 11);

    // The packed bytes alone, with no frame head or tail, give the same values as a trip through a
    // frame.
    bank.storePackedProgram (4, toArray (packed));
    EXPECT_EQ (bank.getProgramValues (4), afterTrip (source.getProgramValues (4)));

    // Short input reads as zeros beyond its end.
    bank.storePackedProgram (5, {});
    EXPECT_EQ (bank.getProgramValues (5), PackedProgram::unpack (nullptr, 0).toArray());
}

// Every store gets a wrong length or a program number outside 0..127: none may touch the bank
// (run under AddressSanitizer to see that none reads or writes outside it either).
TEST (DumpFrames, WrongLengthsAndProgramNumbersChangeNothing)
{
    // Frames, a bank dump and packed bytes of the right form, each used below with a wrong length
    // or a program number beyond 0..127.
    AutoBank source (0);
    fill (source, 12);
    const auto frame = source.getProgramDump (0);
    const auto dump = source.getBankDump();
    const auto packed = toArray (source.getPackedProgram (0));

    struct Case { const char* what; std::function<void (AutoBank&)> apply; };
    const Case cases[] = {
        { "bank dump 19071",         [&] (AutoBank& b) { b.loadBankDump (juce::MemoryBlock (dump.getData(), 19071)); } },
        { "bank dump 19073",         [&] (AutoBank& b) { auto d = dump; d.append ("", 1); b.loadBankDump (d); } },
        { "empty bank dump",         [&] (AutoBank& b) { b.loadBankDump ({}); } },
        { "frame to 128",            [&] (AutoBank& b) { b.storeProgramDump (128, frame); } },
        { "frame to -1",             [&] (AutoBank& b) { b.storeProgramDump (-1, frame); } },
        { "block frame to 128",      [&] (AutoBank& b) { b.storeProgramDumpBlock (128, juce::MemoryBlock (frame.begin(), 149)); } },
        { "packed to 128",           [&] (AutoBank& b) { b.storePackedProgram (128, packed); } },
        { "packed to min int",       [&] (AutoBank& b) { b.storePackedProgram (std::numeric_limits<int>::min(), packed); } },
        { "edit from 154 bytes",     [&] (AutoBank& b) { b.loadEditFromDump (toArray (source.buildProgramDump (0, 0, 0))); } },
        { "edit from nothing",       [&] (AutoBank& b) { b.loadEditFromDump ({}); } },
    };

    for (const auto& c : cases)
    {
        // Every case gets a fresh bank filled alike, so one case's effect cannot hide another's;
        // both the whole bank data and the edit values must match their state before the case.
        AutoBank bank (0);
        fill (bank, 13);
        const auto bankBefore = bank.getBankData();
        const auto editBefore = bank.getEditValues();

        c.apply (bank);

        EXPECT_EQ (bank.getBankData(), bankBefore) << c.what;
        EXPECT_EQ (bank.getEditValues(), editBefore) << c.what;
    }
}

TEST (DumpFrames, FramesOfProgramNumbersOutOfRangeAreThoseOfAnEmptyRecord)
{
    // Out-of-range program numbers must build the frames of an all-zero record, here compared with
    // program 0 of a second bank that holds 200 zeros.
    AutoBank bank (0);
    fill (bank, 14);

    AutoBank empty (0);
    empty.setProgramValues (0, ValueArray (std::vector<juce::int16> (200, 0).data(), 200));

    for (const int n : { -1, 128, 100000 })
    {
        EXPECT_EQ (bank.buildPanelDump (n), empty.buildPanelDump (0)) << n;
        EXPECT_EQ (bank.buildProgramDump (n, 3, 0), empty.buildProgramDump (0, 3, 0)) << n;
        EXPECT_EQ (bank.getPackedProgram (n), empty.getPackedProgram (0)) << n;
    }
}

// Whatever the name setters keep, a dump carries back unchanged: every character code, at every
// one of the 24 places, set through the edit name and through a program's name, comes back from
// the panel dump (as the synthesizer or a program file returns it) as the same stored value, or
// was refused as a space to begin with. Printable ASCII is never refused.
TEST (DumpFrames, EveryNameCharacterTheSettersKeepComesBackFromADumpUnchanged)
{
    // Codes 1 to 0x1ff, then three above that range, the last past 0xffff.
    std::vector<juce::juce_wchar> codes;
    for (juce::juce_wchar c = 1; c < 0x200; ++c)
        codes.push_back (c);
    for (const juce::juce_wchar c : { 0x20ac, 0xfffd, 0x1f600 })
        codes.push_back (c);

    const auto nameValues = [] (const ValueArray& values)
    {
        return std::vector<int> (values.begin() + ProgramRecord::nameIndex,
                                 values.begin() + ProgramRecord::nameIndex + ProgramRecord::nameLength);
    };

    AutoBank bank (0), synth (0), file (0);

    for (int position = 0; position < ProgramRecord::nameLength; ++position)
    {
        for (const auto code : codes)
        {
            SCOPED_TRACE ("code " + juce::String ((int) code) + " at character " + juce::String (position));

            // One character of an all-'N' name is replaced by the code, so each place meets every
            // code in turn.
            auto name = juce::String::repeatedString ("N", ProgramRecord::nameLength);
            name = name.replaceSection (position, 1, juce::String::charToString (code));

            bank.setEditName (name);
            bank.setProgramName (5, name);

            // The setter either keeps the code as a 16-bit value or stores a space in its place.
            const auto kept = bank.getEditValues()[ProgramRecord::nameIndex + position];
            ASSERT_TRUE (kept == (juce::int16) code || kept == (juce::int16) ' ');

            if (code >= 32 && code <= 126)
                ASSERT_EQ (kept, (juce::int16) code);

            // The edit name as the synthesizer's answer to a panel request gives it back.
            synth.loadEditFromDump (toArray (bank.buildEditPanelDump (0)));
            ASSERT_EQ (nameValues (synth.getEditValues()), nameValues (bank.getEditValues()));
            ASSERT_EQ (synth.getEditName(), bank.getEditName());

            // A program's name as a program file or a bank receive gives it back.
            file.storeProgramDumpBlock (3, bank.buildPanelDump (5));
            ASSERT_EQ (nameValues (file.getProgramValues (3)), nameValues (bank.getProgramValues (5)));
            ASSERT_EQ (file.getProgramName (3), bank.getProgramName (5));
        }
    }
}
