/*
 * Times one panel request against the MIDI ports' clock: start records the time and the count of
 * dumps received, and each tick ends the wait when that count has changed or, once answerWithinMs
 * has passed, calls onNoAnswer.
 */
#include "PanelReplyWatch.h"
#include "MIDI_PORTS_Control.h"
#include "MidiCntrState.h"

PanelReplyWatch::PanelReplyWatch (MidiCntrState& stateHub, std::function<void()> whenNoAnswer)
    : hub (stateHub), onNoAnswer (std::move (whenNoAnswer))
{
}

PanelReplyWatch::~PanelReplyWatch()
{
    stopTimer();
}

double PanelReplyWatch::now() const
{
    return hub.getPorts().getBackend().getMillisecondCounter();
}

void PanelReplyWatch::start()
{
    askedAt = now();
    dumpsBefore = hub.panelDumpsReceived.load();
    startTimer (lookEveryMs);
}

void PanelReplyWatch::stop()
{
    stopTimer();
}

void PanelReplyWatch::timerCallback()
{
    if (hub.panelDumpsReceived.load() != dumpsBefore)
        return stopTimer();

    if (now() - askedAt < answerWithinMs)
        return;

    stopTimer();

    if (onNoAnswer != nullptr)
        onNoAnswer();
}
