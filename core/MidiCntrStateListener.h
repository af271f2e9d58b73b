#pragma once

class MidiCntrState;

/** Told of every event the state hub posts.

    Called under the hub's lock on whatever thread posted (MIDI input, audio, message or host):
    an implementation only arranges to be called back later on the message thread, where it takes
    the hub's events. It must not take events or call the hub from inside this call.
*/
class MidiCntrStateListener
{
public:
    virtual ~MidiCntrStateListener() = default;

    virtual void midiCntrStateChanged (MidiCntrState* source) = 0;
};
