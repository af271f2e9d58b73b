// The hub's System Exclusive conversation with the synthesizer: requests, reassembly of what
// comes back, storing the replies, the program-by-program bank receive, and program selection.

#include "MidiCntrState.h"
#include "HostParameterMap.h"
#include "MIDI_PORTS_Control.h"
#include "PackedProgram.h"
#include "PanelDump.h"
#include "ProgramDump.h"
#include "SettingsFile.h"

namespace
{
    constexpr juce::uint8 sysexStart = 0xf0, sysexEnd = 0xf7;
    constexpr juce::uint8 makerByte = PanelDump::makerByte, modelByte = PanelDump::modelByte;
    constexpr juce::uint8 panelRequestKind = 0x05, programRequestKind = 0x06;
    constexpr int kindOffset = 4;

    /** An answer that comes later than this after the latest request for its program is taken
        as lost. Repeats of a request are asked later than the first, so every answer owed to
        an earlier one is due before the latest request's time runs out: one window from the
        latest request covers them all.
    */
    constexpr double lateReplyWindowMs = 1000.0;

    /** Only the synthesizer's own messages are replies: another maker's message, or a universal
        one such as an identity reply, must neither mark it on-line nor load anything.
    */
    bool hasSynthHeader (const juce::uint8* data, int numBytes) noexcept
    {
        return numBytes > kindOffset && data[0] == sysexStart && data[1] == makerByte && data[2] == modelByte;
    }
}

//==============================================================================
void MidiCntrState::requestPanel()
{
    panelReplied = false;
    queueEvent (MidiCntrEvent::PanelRequested);
    requestDump (panelRequestKind, 0);
}

void MidiCntrState::requestDump (int kind, int program)
{
    if (! ports->isOutputOpen())
        return;

    const auto device = (juce::uint8) (deviceByte.load() & 0x7f);

    if (kind == panelRequestKind)
    {
        const juce::uint8 request[] = { sysexStart, makerByte, modelByte, device, panelRequestKind, sysexEnd };
        ports->sendSysex (request, sizeof (request));
    }
    else if (kind == programRequestKind && BankBlock::isValidProgram (program))
    {
        const juce::uint8 request[] = { sysexStart, makerByte, modelByte, device, programRequestKind,
                                        (juce::uint8) program, sysexEnd };
        ports->sendSysex (request, sizeof (request));
    }
}

//==============================================================================
void MidiCntrState::collectSysex (const juce::uint8* data, int numBytes, bool startsMessage)
{
    if (startsMessage)
        sysexLength = 0;
    else if (sysexLength == 0)
        return;

    // Nothing the synthesizer sends is this long: drop the whole message rather than grow.
    if (numBytes > maxSysexSize - sysexLength)
    {
        sysexLength = 0;
        return;
    }

    std::memcpy (sysexBuffer.data() + sysexLength, data, (size_t) numBytes);
    sysexLength += numBytes;

    if (sysexBuffer[0] != sysexStart || sysexBuffer[(size_t) sysexLength - 1] != sysexEnd)
        return;

    std::array<juce::uint8, maxSysexSize> message;
    const auto length = sysexLength;
    std::memcpy (message.data(), sysexBuffer.data(), (size_t) length);
    sysexLength = 0;

    handleSysexReply (message.data(), length);
}

void MidiCntrState::handleSysexReply (const juce::uint8* data, int numBytes)
{
    queueEvent (MidiCntrEvent::SysexReceived);

    if (data == nullptr || ! hasSynthHeader (data, numBytes))
        return;

    const auto kind = data[kindOffset];

    // Whatever the synthesizer dumps, it may hold other values than the plug-in last sent it.
    if (kind == PanelDump::messageType || kind == ProgramDump::messageType)
        ports->forgetParameterRepeat();

    if (kind == PanelDump::messageType)
    {
        panelReplied = true;
        ++panelDumpsReceived;

        if (scanActive.load())
        {
            // The ports that answered the scan, kept for the next start.
            setSetting (SettingsFile::entryScanFirst, juce::String (ports->getInputIndex()));
            setSetting (SettingsFile::entryScanSecond, juce::String (ports->getOutputIndex()));
            requestSettingsSave();
        }

        receiveProgramDump (data, numBytes);
        queueEvent (MidiCntrEvent::PanelDumpReceived);
    }
    else if (kind == ProgramDump::messageType)
    {
        receiveProgramDump (data, numBytes);
    }
}

void MidiCntrState::receiveProgramDump (const juce::uint8* data, int numBytes)
{
    if (data == nullptr || ! hasSynthHeader (data, numBytes))
        return;

    if (numBytes == PanelDump::size)
    {
        hostBank->loadEditFromDump (AutoBank::ByteArray (data, numBytes));

        // The touch controllers travel in the packed form, so the dump's own numbers are the edit's.
        takeTouchControllers (PackedProgram::unpack (data + PanelDump::packedOffset, (size_t) PanelDump::storedBodySize));
        queueEvent (MidiCntrEvent::EditBufferLoaded);
        noteEditLoadedForHost();
        return;
    }

    if (numBytes != ProgramDump::size)
        return;

    const auto program = (int) data[ProgramDump::programOffset];

    // The frame is the message without its F0 and its four trailing bytes.
    const auto* frame = data + 1;

    const juce::ScopedLock sl (receiveLock);

    if (bankReceiveActive.load())
    {
        takeBankReceiveReply (program, frame);
        return;
    }

    // The receive was ended from outside while it waited: its answers may still be on the way.
    dropAwaitedReplies();

    if (isLateReceiveReply (program))
        return;

    storeSingleProgram (program, frame);
}

void MidiCntrState::storeSingleProgram (int program, const juce::uint8* frame)
{
    // The dump comes from the bank the synthesizer is on, which is not the current bank while a
    // bank the host chose alone waits for its program change. Until the plug-in knows that bank,
    // it takes the synthesizer to be where it shows it.
    const auto synthBank = getSynthBank();
    auto* bank = getBank (synthBank >= 0 ? synthBank : currentBank.load());

    if (bank == nullptr || ! BankBlock::isValidProgram (program))
        return;

    currentProgram = program;
    bank->storeProgramDump (program, AutoBank::ByteArray (frame, PanelDump::size));
    queueEvent (MidiCntrEvent::ProgramReceived);

    const auto record = bank->getProgramRecord (program);
    hostBank->setEditRecord (record);
    takeTouchControllers (record);
    queueEvent (MidiCntrEvent::EditBufferLoaded);
    noteEditLoadedForHost();
}

bool MidiCntrState::takeBankReceiveReply (int program, const juce::uint8* frame)
{
    const auto bankIndex = transferBank.load();
    auto* bank = getBank (bankIndex);

    // An answer owed to an earlier request is used up here, whatever the receive waits for
    // now, so that no mark is left over for a later, wanted dump.
    if (isLateReceiveReply (program))
        return false;

    // Only the reply asked for is stored: a duplicate, a mislabelled reply, or one from another
    // bank than the one being received must not land in the bank or move it on.
    if (bank == nullptr || getSynthBank() != bankIndex || program != awaitedProgram)
        return false;

    awaitedProgram = -1;
    bank->storeProgramDump (program, AutoBank::ByteArray (frame, PanelDump::size));

    // The program was asked for more than once: the other answers may still come.
    markStale (program, awaitedSince, awaitedRepeats);
    awaitedRepeats = 0;

    if (! transferRunning.load())
        return true;

    queueEvent (MidiCntrEvent::bankProgramReceived (bankIndex, program));

    if (program < BankBlock::numPrograms - 1)
    {
        requestReceiveProgram (program + 1);
    }
    else if (transferMode.load() == receiveAllBanks && bankIndex < lastReceivedBank)
    {
        // The watch takes the synthesizer to the next bank on the message thread: there the bank
        // select is decided and queued in one hold of the ports' lock, which this thread must
        // never wait for, so that a choice of the host's can never slip between the two.
        nextBankOwed = true;
    }
    else
    {
        // A repeat of the last reply must not come back as a single program afterwards.
        markStale (program, ports->getBackend().getMillisecondCounter(), 1);

        queueEvent (MidiCntrEvent::BankReceiveFinished);
        queueEvent (MidiCntrEvent::RequestEnded);
    }

    return true;
}

void MidiCntrState::requestReceiveProgram (int program, bool again)
{
    awaitedRepeats = again ? awaitedRepeats + 1 : 0;
    awaitedProgram = program;
    awaitedSince = ports->getBackend().getMillisecondCounter();
    requestDump (programRequestKind, program);
}

bool MidiCntrState::isLateReceiveReply (int program)
{
    if (! BankBlock::isValidProgram (program))
        return false;

    auto& stale = staleReplies[(size_t) program];

    if (stale.count == 0)
        return false;

    if (ports->getBackend().getMillisecondCounter() - stale.since > lateReplyWindowMs)
    {
        stale.count = 0;
        return false;
    }

    --stale.count;
    return true;
}

void MidiCntrState::markStale (int program, double requestedAt, int answers)
{
    if (! BankBlock::isValidProgram (program) || answers <= 0)
        return;

    auto& stale = staleReplies[(size_t) program];

    // Answers whose time ran out are not owed any more; they must not swell the new count.
    if (ports->getBackend().getMillisecondCounter() - stale.since > lateReplyWindowMs)
        stale.count = 0;

    stale.count += answers;
    stale.since = juce::jmax (stale.since, requestedAt);
}

void MidiCntrState::dropAwaitedReplies()
{
    // The first request and each repeat of it: one answer each may still come.
    if (awaitedProgram >= 0)
        markStale (awaitedProgram, awaitedSince, 1 + awaitedRepeats);

    awaitedProgram = -1;
    awaitedRepeats = 0;
}

bool MidiCntrState::startBankReceive (int mode, int bank)
{
    const auto lastBank = mode == receiveAllBanks ? lastReceivedBank : numBanks - 1;

    if ((mode != receiveOneBank && mode != receiveAllBanks) || bank < 0 || bank > lastBank)
        return false;

    // The bank select decides and goes out in one hold of the ports' lock, which is never waited
    // for with the receive's lock held.
    ports->getSynthPlace().oweTripBack (currentBank.load(), currentProgram.load());
    selectTransferBank (bank);

    {
        const juce::ScopedLock sl (receiveLock);

        transferMode = mode;
        transferBank = bank;
        transferProgram = 0;
        transferRunning = true;
        bankReceiveActive = true;
        nextBankOwed = false;

        requestReceiveProgram (0);
    }

    receiveWatch->startTimer (receiveWatchTickMs);
    return true;
}

void MidiCntrState::checkBankReceive()
{
    auto why = ReceiveStop::noReply;
    bool ended = false;
    int nextBank = -1;

    {
        const juce::ScopedLock sl (receiveLock);

        if (! bankReceiveActive.load())
        {
            ended = true;   // ended elsewhere: only the timer is left to stop
        }
        else if (awaitedProgram < 0 && ! nextBankOwed)
        {
            return;         // after the last program the receive only waits for the editor to end it
        }
        else if (! ports->isOutputOpen())
        {
            why = ReceiveStop::outputClosed;    // its device went away: no request can reach it now
        }
        else if (nextBankOwed)
        {
            nextBankOwed = false;
            nextBank = transferBank.load() + 1;
            transferBank = nextBank;
            transferProgram = 0;
        }
        else if (getSynthBank() != transferBank.load())
        {
            // A choice of the musician's took the synthesizer to another bank: replies would now
            // come from there. A bank the host chose alone is not there yet, and does not count.
            why = ReceiveStop::bankChanged;
        }
        else
        {
            if (ports->getBackend().getMillisecondCounter() - awaitedSince < receiveRetryMs)
                return;

            if (awaitedRepeats < receiveRetries)
            {
                requestReceiveProgram (awaitedProgram, true);
                return;
            }
        }
    }

    if (nextBank >= 0)
    {
        // Once a choice of the musician's has reached the synthesizer, the bank select is not sent
        // and the receive stops there; that choice stays.
        if (! selectTransferBank (nextBank))
        {
            stopBankReceive (ReceiveStop::bankChanged);
            return;
        }

        const juce::ScopedLock sl (receiveLock);

        if (bankReceiveActive.load() && transferBank.load() == nextBank && awaitedProgram < 0)
            requestReceiveProgram (0);

        return;
    }

    // The timer's own lock is never taken under the receive's.
    if (ended)
        receiveWatch->stopTimer();
    else
        stopBankReceive (why);
}

bool MidiCntrState::stopBankReceive (ReceiveStop why)
{
    int bank = 0, program = 0;
    bool finished = false;

    {
        const juce::ScopedLock sl (receiveLock);

        if (! bankReceiveActive.load())
            return false;

        // Every program came: only the editor's end of it was still to come, and it still comes
        // when the output closes. (A bank change at an all-banks receive's step is told.)
        finished = awaitedProgram < 0 && ! nextBankOwed;

        // At an all-banks receive's step the bank received is whole: what stops is the next one,
        // at its first program.
        bank = transferBank.load() + (nextBankOwed ? 1 : 0);
        program = nextBankOwed ? 0 : juce::jmax (0, awaitedProgram);
        endBankReceive();
        transferMode = -1;
    }

    receiveWatch->stopTimer();

    // As at the end of a complete receive. When the bank change was the reason, the musician's
    // choice made it, and it stays. An output that closes makes the trip back itself, decided in
    // its last hold of the ports' lock (letGoOfOutput), or had none to make: its device was gone.
    if (why != ReceiveStop::outputClosed)
        sendSynthBack();

    if (why != ReceiveStop::editorClosed && ! (finished && why == ReceiveStop::outputClosed))
        queueEvent (MidiCntrEvent::receiveStopped ((int) why, bank, program));

    return true;
}

bool MidiCntrState::isReceiveWatchRunning() const
{
    return receiveWatch != nullptr && receiveWatch->isTimerRunning();
}

void MidiCntrState::endBankReceive()
{
    const juce::ScopedLock sl (receiveLock);

    bankReceiveActive = false;
    transferRunning = false;
    nextBankOwed = false;
    dropAwaitedReplies();
}

//==============================================================================
bool MidiCntrState::selectProgram (int bank, int program, bool sendToSynth, bool reportToHost)
{
    const auto* source = getBank (bank);

    if (source == nullptr || ! BankBlock::isValidProgram (program))
        return false;

    currentBank = bank;
    currentProgram = program;

    hostBank->loadEditFrom (*source, program);
    // Never waits: should a writer of that program keep spoiling the copy, the numbers stay until
    // the next program (the editor's refresh takes them from the edit too).
    if (ProgramRecord loaded; source->tryGetProgramRecord (program, loaded, 4))
        takeTouchControllers (loaded);
    queueEvent (MidiCntrEvent::EditBufferLoaded);

    sendProgramSelect (midiChannel.load(), bank, program, sendToSynth, reportToHost);

    // A selection reported to the host is one it did not make: its panel values are news to it.
    if (reportToHost)
        noteEditLoadedForHost();

    return true;
}

bool MidiCntrState::beginBankTransmit (int bank)
{
    if (! juce::isPositiveAndBelow (bank, numBanks))
        return false;

    ports->getSynthPlace().oweTripBack (currentBank.load(), currentProgram.load());
    transferBank = bank;
    transferProgram = 0;
    transmitState = transmittingBank;
    selectTransferBank (bank);
    return true;
}

bool MidiCntrState::endBankTransmit()
{
    return finishBankTransmit (0);
}

bool MidiCntrState::abandonBankTransmit()
{
    auto running = transmittingBank;

    if (! transmitState.compare_exchange_strong (running, transmitBankChanged))
        return false;

    transferRunning = false;
    return true;
}

bool MidiCntrState::finishBankTransmit (int endState)
{
    auto running = transmittingBank;

    if (! transmitState.compare_exchange_strong (running, endState))
        return false;

    transferRunning = false;

    // As for a receive: a closing output makes the trip back itself.
    if (endState != transmitOutputLost)
        sendSynthBack();

    return true;
}

//==============================================================================
int MidiCntrState::getSynthBank() const noexcept
{
    return ports->getSynthPlace().getBank();
}

void MidiCntrState::addBankSelect (juce::MidiBuffer& buffer, int channel, int bank)
{
    buffer.addEvent (juce::MidiMessage::controllerEvent (channel, 0, 0), 0);
    buffer.addEvent (juce::MidiMessage::controllerEvent (channel, 32, bank), 0);
}

bool MidiCntrState::selectTransferBank (int bank)
{
    // The decision and the bank select go out in one hold of the ports' lock, which the MIDI
    // input thread must never wait for: a receive's step to its next bank is made on the message
    // thread (checkBankReceive).
    jassert (! MIDI_PORTS_Control::isInputThread());

    if (! juce::isPositiveAndBelow (bank, numBanks))
        return false;

    auto& place = ports->getSynthPlace();
    juce::MidiBuffer select;
    addBankSelect (select, midiChannel.load(), bank);
    auto& backend = ports->getBackend();
    return ports->sendNowIf (select, [&place, &backend, bank] { return place.moveForTransfer (bank, backend.getMillisecondCounter()); });
}

bool MidiCntrState::sendSynthBack()
{
    const auto channel = midiChannel.load();
    return ports->sendNowComposed ([this, channel] (juce::MidiBuffer& messages) { return addTripBack (messages, channel); });
}

bool MidiCntrState::addTripBack (juce::MidiBuffer& messages, int channel)
{
    int bank = 0, program = 0;

    if (! ports->getSynthPlace().settleTripBack (bank, program, ports->getBackend().getMillisecondCounter()))
        return false;

    addBankSelect (messages, channel, bank);
    messages.addEvent (juce::MidiMessage::programChange (channel, program), 0);
    return true;
}

bool MidiCntrState::sendTransferDump (int bank, const juce::MemoryBlock& dump)
{
    juce::MidiBuffer message;
    message.addEvent (dump.getData(), (int) dump.getSize(), 0);

    // Decided and queued in one hold of the ports' lock: a choice handed to the output after the
    // check goes out after the dump, so the dump is stored in the bank it was meant for; one handed
    // over before it already shows in the place.
    return ports->sendNowIf (message, [this, bank] { return getSynthBank() == bank; });
}

bool MidiCntrState::writeProgramDump (int bank, const juce::MemoryBlock& dump)
{
    const auto channel = midiChannel.load();

    return ports->sendNowComposed ([this, bank, channel, &dump] (juce::MidiBuffer& message)
    {
        // A program dump carries no bank: the synthesizer stores it in the bank it is on. The
        // plug-in's record of that bank can be wrong in ways no lock closes (a bank pressed on the
        // synthesizer while the plug-in's own bank select is still on the wire, a choice the
        // output's thread dropped as late), so the write never relies on it: it selects the slot's
        // bank around the dump, whichever bank that is, and then the bank the plug-in records,
        // which makes the record true again. Read in the same hold of the ports' lock as the write
        // goes out: a choice handed over later goes out after the whole write, never between its
        // parts. Until the plug-in has selected a bank on this output the bank is unknown, and the
        // write takes the synthesizer to the one the plug-in shows. No program change: the sound
        // playing stays.
        const auto back = ports->getSynthPlace().takeBankForWrite (currentBank.load(), currentProgram.load(),
                                                                   ports->getBackend().getMillisecondCounter());
        addBankSelect (message, channel, bank);
        message.addEvent (dump.getData(), (int) dump.getSize(), 0);
        addBankSelect (message, channel, back);
        return true;
    });
}

void MidiCntrState::selectBank (int channel, int bank)
{
    if (! juce::isPositiveAndBelow (bank, numBanks))
        return;

    currentBank = bank;
    ports->sendChoice (channel, bank, -1);
}

void MidiCntrState::sendProgramSelect (int channel, int bank, int program, bool sendToSynth, bool reportToHost)
{
    if (! juce::isPositiveAndBelow (bank, 128) || ! BankBlock::isValidProgram (program))
        return;

    if (reportToHost)
    {
        postHostParameter (HostParameterMap::bankIndex, bank);
        postHostParameter (HostParameterMap::programIndex, program);
    }

    // One hand-over, so that nothing of another thread's goes between the bank and the program;
    // the synthesizer counts as there from that hand-over on.
    if (sendToSynth)
        ports->sendChoice (channel, bank, program);
}

void MidiCntrState::loadHostProgram()
{
    const auto program = hostProgramNumber.load();
    hostBank->loadProgramToEdit (program);

    // The edit may take the program only once another thread's write of it ends: send the program.
    sendEditSound (hostBank->getProgramRecord (program));
}

void MidiCntrState::loadEditSound (int hostProgram, const ProgramRecord& sound)
{
    if (! BankBlock::isValidProgram (hostProgram))
        return;

    hostProgramNumber = hostProgram;
    hostBank->setEditRecord (sound);
    sendEditSound (sound);
}

void MidiCntrState::sendEditSound (const ProgramRecord& sound)
{
    takeTouchControllers (sound);

    if (ports->isOutputOpen())
        ports->sendSysex (PanelDump::build (sound, deviceByte.load()));

    queueEvent (MidiCntrEvent::EditBufferLoaded);
}

void MidiCntrState::takeTouchControllers (const ProgramRecord& sound) noexcept
{
    setTouchControllers ({ sound.values[(size_t) ProgramRecord::touchXControllerIndex],
                           sound.values[(size_t) ProgramRecord::touchYControllerIndex],
                           sound.values[(size_t) ProgramRecord::touchAControllerIndex],
                           sound.values[(size_t) ProgramRecord::touchGateControllerIndex] });
}

void MidiCntrState::noteHostProgramsChanged()
{
    hostProgramsChanged = true;
    handler->sendChangeMessage();
}

void MidiCntrState::noteEditLoadedForHost()
{
    // In the change queue's order: panel values from before the load are no longer the edit's.
    handler->noteEditLoaded();
}
