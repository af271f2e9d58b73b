#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include "EditHandOver.h"

/** A bank of 128 program records plus the bank's edit values (the sound being edited).

    The records and the edit values live in fixed storage that is written in place, so the message
    thread, the MIDI input thread and the host's threads may use one bank at the same time without any
    of them reading storage that another has moved. Each record and the edit values are read and
    written a whole program at a time (SharedRecord): no thread ever sees a program half written, and
    a change to a part of one (a name, a category, a dump's values) never loses another thread's write.

    Program numbers are 0..127. A number outside that range never touches the storage: writes are
    ignored, and reads give an all-zero record (zero values, an empty name, category 0).

    The bank is a component only so that it can travel where components do; it is never shown.
*/
class AutoBank  : public juce::Component
{
public:
    using ValueArray = juce::Array<juce::int16>;
    using ByteArray  = juce::Array<juce::uint8>;

    static constexpr int numPrograms = BankBlock::numPrograms;

    /** The bank-data file: a 14-character head, then the banks' blocks back to back. */
    static constexpr int bankDataFileHeadSize = 14;

    /** The bank index is 0..7 for banks A to H; the host bank and temporary banks use 0.
        Every value starts at 0.
    */
    explicit AutoBank (int bankIndex);
    ~AutoBank() override;

    int getBankIndex() const noexcept  { return bankIndex; }

    /** "Program Bank " followed by the bank's letter. */
    juce::String getBankName() const;

    //==============================================================================
    /** A copy of the 200 edit values. */
    ValueArray getEditValues() const;

    /** Edit value i becomes entry i, or 0 where the array is shorter. */
    void setEditValues (const ValueArray& values) noexcept;

    /** One edit value; 0 for an index outside 0..199. */
    juce::int16 getEditValue (int index) const noexcept;

    /** Sets one edit value in place; an index outside 0..199 is ignored. Never waits: while another
        thread writes the edit values, the value lands as soon as that write ends (see EditHandOver).
    */
    void setEditValue (int index, juce::int16 value) noexcept;

    /** Reads the edit values, lets change alter the copy and writes it back, as one write (see
        SharedRecord::modify); waits for any other writer of the edit values.
    */
    template <typename Change>
    void modifyEdit (Change&& change) noexcept
    {
        editValues.modify (std::forward<Change> (change));
    }

    /** Stores the normalised name as whole values 151..174. */
    void setEditName (const juce::String& name);

    /** The characters of edit values 151..174 read as unsigned 16-bit code points; 0 adds nothing. */
    juce::String getEditName() const;

    void setEditCategory (int category) noexcept;
    int getEditCategory() const noexcept;

    int getEditTouchXController() const noexcept;
    int getEditTouchYController() const noexcept;
    int getEditTouchAController() const noexcept;
    int getEditTouchGateController() const noexcept;

    //==============================================================================
    /** Record n as 200 values. */
    ValueArray getProgramValues (int n) const;

    /** Writes record n when the array holds exactly 200 values; any other size changes nothing. */
    void setProgramValues (int n, const ValueArray& values) noexcept;

    /** The edit values become record n; never waits, as loadEditFrom. */
    void loadProgramToEdit (int n) noexcept;

    /** Lets loadEditFrom take records of source without waiting. Only while no other thread uses
        this bank; false when there is no room for another source.
    */
    bool addEditSource (const AutoBank& source) noexcept;

    /** The edit values become record n of source. Never waits when source is this bank or one added
        with addEditSource: while another thread writes the edit values, the program lands as soon as
        that write ends, ahead of the values set after it. Any other source is read and stored waiting.
    */
    void loadEditFrom (const AutoBank& source, int n) noexcept;

    /** Applies edit writes still waiting, unless another thread is writing the edit values (it then
        applies them itself). Never waits.
    */
    void landEditWrites() noexcept  { editHandOver.tryLand(); }

    /** True when no edit write made without waiting is still to land, nor landed but unpublished:
        getEditValue then shows every such write the calling thread made before this call. Writes
        other threads make meanwhile may not show yet.
    */
    bool isEditSettled() const noexcept  { return editHandOver.isSettled(); }

    /** Record n becomes the edit values. */
    void storeEditToProgram (int n) noexcept;

    /** Record n, giving up (false) after a few copies that another thread's writes spoiled; never
        waits, so the audio thread may ask.
    */
    bool tryGetProgramRecord (int n, ProgramRecord& record, int attempts) const noexcept;

    /** Record n by value (no allocation); an all-zero record for n outside 0..127. */
    ProgramRecord getProgramRecord (int n) const noexcept;

    /** The edit values become the record, as one write (no allocation). */
    void setEditRecord (const ProgramRecord& record) noexcept;

    /** Record n as its 400 raw little-endian bytes. */
    juce::MemoryBlock getProgramData (int n) const;

    /** The first 400 bytes become record n; a shorter block changes nothing. */
    void setProgramData (int n, const juce::MemoryBlock& data) noexcept;

    /** Writes the normalised name into the low bytes of values 151..174 of record n; the high bytes stay. */
    void setProgramName (int n, const juce::String& name);

    /** The characters whose codes are the low bytes of values 151..174 of record n; a byte 0 adds nothing. */
    juce::String getProgramName (int n) const;

    /** Writes the category into the low byte of value 150 of record n; the high byte stays. */
    void setProgramCategory (int n, int category) noexcept;

    /** The low byte of value 150 of record n, read as a signed 8-bit number. */
    int getProgramCategory (int n) const noexcept;

    //==============================================================================
    /** The whole bank block: 51200 bytes, record n at 400n. */
    juce::MemoryBlock getBankData() const;

    /** Changes whenever one of the 128 records is written; the edit values do not count. */
    juce::uint32 getProgramsWriteCount() const noexcept  { return block->getWriteCount(); }

    /** Changes whenever record n is written; 0 for n outside 0..127. */
    juce::uint32 getProgramWriteCount (int n) const noexcept  { return block->getRecordWriteCount (n); }

    /** Copies a block of exactly 51200 bytes over the bank; any other size changes nothing. */
    void setBankData (const juce::MemoryBlock& data) noexcept;

    /** Copies bank bankNumber of a bank-data file image (51200 bytes at 14 + 51200 × bankNumber).
        An image too short to hold that bank, or a negative bank number, changes nothing.
    */
    void loadFromBankDataFile (int bankNumber, const juce::MemoryBlock& fileData) noexcept;

    //==============================================================================
    /** The packed form of record n: 145 bytes, of which the first 143 are the packed program. */
    juce::MemoryBlock getPackedProgram (int n) const;

    /** The 149-byte panel dump of record n, device byte 0. */
    juce::MemoryBlock buildPanelDump (int n) const;

    /** The same bytes as buildPanelDump. */
    ByteArray getProgramDump (int n) const;

    /** The 149-byte panel dump of the edit values, with the given device byte. */
    juce::MemoryBlock buildEditPanelDump (int device) const;

    /** The same bytes as buildEditPanelDump. */
    ByteArray getEditPanelDump (int device) const;

    /** The 154-byte program dump of record n, addressed to slot target, with the given device byte. */
    juce::MemoryBlock buildProgramDump (int n, int target, int device) const;

    /** The panel dumps of records 0..127 back to back: 19072 bytes. */
    juce::MemoryBlock getBankDump() const;

    /** Record n becomes the unpacked program; values the packed form does not carry become 0. */
    void storePackedProgram (int n, const ByteArray& packed) noexcept;

    /** Stores a 149-byte frame (a panel dump, or bytes 1..149 of a program dump) as record n;
        values the packed form does not carry become 0. A frame of any other length changes nothing.
    */
    void storeProgramDump (int n, const ByteArray& frame) noexcept;

    /** As storeProgramDump, for a frame held in a memory block. */
    void storeProgramDumpBlock (int n, const juce::MemoryBlock& frame) noexcept;

    /** Unpacks a 149-byte frame into the edit values; values the packed form does not carry keep
        their content. A frame of any other length changes nothing.
    */
    void loadEditFromDump (const ByteArray& frame) noexcept;

    /** Stores the 128 frames of a 19072-byte bank dump as records 0..127; any other length changes nothing. */
    void loadBankDump (const juce::MemoryBlock& data) noexcept;

    //==============================================================================
    // Operations on the built-in factory data; they live beside that data.

    /** The category name of record n. */
    juce::String getProgramCategoryName (int n) const;

    /** Record n becomes the init program. */
    void initProgram (int n);

    /** Every record and the edit values become the init program. */
    void initBank();

    /** Records 0..127 become bank `bank` of factory table `table`; the edit values stay. */
    void loadFactoryBank (int table, int bank);

private:
    ProgramRecord getEditRecord() const noexcept;
    void storeFrame (int n, const void* frame, size_t size) noexcept;

    int bankIndex;
    std::unique_ptr<BankBlock> block;
    SharedRecord editValues;
    EditHandOver editHandOver { editValues };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AutoBank)
};
