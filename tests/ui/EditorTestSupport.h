#pragma once

// An editor opened in-process on a processor whose ports lead to the simulated synthesizer,
// without a host and without a display.

#include <gtest/gtest.h>
#include "KorbixAudioProcessor.h"
#include "KorbixAudioProcessorEditor.h"
#include "MIDI_PORTS_Control.h"
#include "MsgCont.h"
#include "PanelTestSupport.h"
#include "SimulatedSynth.h"
#include "SynthOnTestPorts.h"
#include "TempHome.h"
#include "TestMidiBackend.h"
#include "WidgetChangeCode.h"
#include "WidgetHarness.h"

namespace EditorTest
{
    /** What the host hears of the processor's parameters. */
    struct HostRecorder : public juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float v) override { values.push_back ({ index, v }); }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

        std::vector<std::pair<int, float>> values;
    };

    inline std::vector<int> bytesOf (const juce::MidiMessage& m)
    {
        return std::vector<int> (m.getRawData(), m.getRawData() + m.getRawDataSize());
    }

    class EditorFixture : public ::testing::Test, protected SynthOnTestPorts
    {
    protected:
        explicit EditorFixture (KorbixVariant v = KorbixVariant::main) : variant (v)
        {
            TempHome::clear();

            processor = std::make_unique<KorbixAudioProcessor> (variant);
            auto& state = hub();
            selectSynthPorts (state);
            processor->addListener (&host);
        }

        ~EditorFixture() override
        {
            closeEditor();
            processor->removeListener (&host);
            processor.reset();
            WidgetHarness::pumpMessages();
        }

        void openEditor (bool closeAbout = true)
        {
            editor.reset (dynamic_cast<KorbixAudioProcessorEditor*> (processor->createEditor()));
            WidgetHarness::pumpMessages();

            if (closeAbout && main().getAboutBox() != nullptr)
                main().showPanel (MainComp::aboutPanel, false, 0);

            settle();
        }

        void closeEditor()
        {
            editor.reset();
            WidgetHarness::pumpMessages();
        }

        /** Lets the MIDI cross both ways and every message on this thread be delivered. */
        void settle (double ms = 50)
        {
            for (int i = 0; i < 3; ++i)
            {
                backend.advanceBy (ms);
                backend.waitForInputs();
                WidgetHarness::pumpMessages();
            }
        }

        /** What the synthesizer received since the last call, clock bytes left out. */
        std::vector<juce::MidiMessage> received (double ms = 50)
        {
            settle (ms);
            std::vector<juce::MidiMessage> messages;
            for (auto& m : synth.getReceived())
                if (! m.isMidiClock())
                    messages.push_back (m);
            synth.clearReceived();
            return messages;
        }

        static int countSysex (const std::vector<juce::MidiMessage>& messages, int size)
        {
            return (int) std::count_if (messages.begin(), messages.end(),
                                        [size] (auto& m) { return m.isSysEx() && m.getRawDataSize() == size; });
        }

        MidiCntrState& hub()  { return processor->getState(); }
        MainComp& main()      { return editor->getMainComp(); }

        const KorbixVariant variant;
        std::unique_ptr<KorbixAudioProcessor> processor;
        std::unique_ptr<KorbixAudioProcessorEditor> editor;
        HostRecorder host;
    };

    /** The message box draws every letter of its text, and all of it inside its frame above the
        OK button: a text too long for its three lines would lose its end to "...". */
    inline void expectWholeTextShown (MsgCont& box)
    {
        auto glyphs = box.layOutText();
        juce::String drawn, said;
        for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
            if (! glyphs.getGlyph (i).isWhitespace())
                drawn += glyphs.getGlyph (i).getCharacter();
        for (auto c : box.getText())
            if (! juce::CharacterFunctions::isWhitespace (c))
                said += c;

        EXPECT_EQ (drawn, said) << "cut off: " << box.getText();

        const auto frame = box.getBoxBounds().toFloat().reduced (3.0f);
        const auto inked = glyphs.getBoundingBox (0, -1, true);
        EXPECT_TRUE (frame.contains (inked)) << inked.toString() << " outside " << frame.toString();
        EXPECT_LE (inked.getBottom(), (float) box.getOkButton().getY()) << "over the OK button";
    }

    /** Opens the write dialog and then its rename box the user's way: the name band of the
        dialog's program display. */
    inline void openRenameBox (MainComp& m)
    {
        m.showPanel (MainComp::writeDialogPanel, true, 0);
        auto& display = m.getWriteDialog()->getProgramDisplay();
        display.changeCode = WidgetChangeCode::displayZone2;
        display.sendSynchronousChangeMessage();
    }
}
