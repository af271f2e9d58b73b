#pragma once

#include "MidiCntrState.h"
#include "MidiDeviceBackend.h"
#include "SimulatedSynth.h"
#include "TestMidiBackend.h"

/** Adds the ports the simulated synthesizer sits behind: "Stelvar In" carries what it sends
    ("synth-out"), "Stelvar Out" reaches its input ("synth-in"). */
inline TestMidiBackend& addSynthPorts (TestMidiBackend& backend)
{
    backend.addInput ("Stelvar In", "synth-out");
    backend.addOutput ("Stelvar Out", "synth-in");
    return backend;
}

/** The test devices in place of the system's, with a simulated synthesizer behind the ports
    "Stelvar In" and "Stelvar Out". */
struct SynthOnTestPorts
{
    explicit SynthOnTestPorts (TestMidiBackend::ClockMode mode = TestMidiBackend::ClockMode::virtualTime)
        : backend (mode) {}

    TestMidiBackend backend;
    MidiDeviceBackend::ScopedOverride useTestDevices { addSynthPorts (backend) };
    SimulatedSynth synth { backend, "synth-in", "synth-out" };
};

/** Points the hub at the simulated synthesizer's ports. */
inline void selectSynthPorts (MidiCntrState& hub)
{
    hub.selectInputPort (hub.findInputPort ("Stelvar In"));
    hub.selectOutputPort (hub.findOutputPort ("Stelvar Out"));
}
