// The widget kit's gallery: one window showing every widget of the kit twice, at design size
// and at the scale of the smallest editor (978 / 1505, about 0.65), so that the kit can be seen
// and used as a person would. tests/screen/run_gallery.sh runs it on a virtual display and
// drives it with real X input events.
//
// Standard output, one line each:
//   layout <panel> <widget> <x> <y> <w> <h>   screen bounds of every widget, once shown
//   snapshot <file>                           the window as the widgets paint it, in process
//   ready                                     the window is on screen and laid out
//   event <panel> <widget> <what the owner reads>   every message a widget sends
//
// Usage: korbix_gallery <output folder>; the gallery ends when a file "quit" appears there, and
// holds its message thread up for a second when a file "busy" does.

#include <iostream>
#include "TempHome.h"
#include "AutoBank.h"
#include "CategoryNames.h"
#include "Check_But.h"
#include "Envel.h"
#include "JuxBut.h"
#include "JuxCont.h"
#include "JuxGrid.h"
#include "JuxGridLib.h"
#include "JuxLabArr.h"
#include "JuxLabel.h"
#include "JuxLookAndFeel.h"
#include "LCD_Comp.h"
#include "Midi_Led.h"
#include "OctaveKeyClass.h"
#include "PianoPad.h"
#include "RateSlider.h"
#include "SwitchLED.h"
#include "TS_Class.h"
#include "WheelCnt.h"
#include "WidgetChangeCode.h"
#include "WidgetScale.h"

#include "XErrorReport.h"

namespace
{
    void emit (const juce::String& line)
    {
        std::cout << line << std::endl;
    }

    /** Bank data that shows something in every column: names, and a few programs per category. */
    juce::MemoryBlock makeBank (int bankIndex)
    {
        AutoBank bank (bankIndex);
        for (int slot = 0; slot < AutoBank::numPrograms; ++slot)
        {
            const auto letter = juce::String::charToString ((juce::juce_wchar) ('A' + bankIndex));
            bank.setProgramName (slot, "Gallery " + letter + juce::String (slot + 1).paddedLeft ('0', 3) + " Warm Pad Sweep");
            bank.setProgramCategory (slot, (slot * 7 + bankIndex) % 32);
        }
        return bank.getBankData();
    }

    //==============================================================================
    /** Every widget of the kit at one scale, listened to as an owner would: each message is
        printed, and requested values are committed, so that the widgets move as in the editor. */
    class KitPanel  : public juce::Component,
                      private juce::ChangeListener
    {
    public:
        static constexpr int designWidth = 1505;
        static constexpr int designHeight = 610;

        KitPanel (const juce::String& panelName, float panelScale)
            : name (panelName), scale (panelScale)
        {
            setOpaque (true);
            setSize (px (designWidth), px (designHeight));

            // Program-slot grids: no scale of their own, the owner sets the bounds.
            setUpGrid (grid, 10, "grid");
            setUpGrid (gridLib, 300, "gridlib");
            grid.listPrograms (JuxGrid::modeBank, 0);
            gridLib.listPrograms (JuxGrid::modeCategory, 5);
            gridLib.selectRow (1);

            // One control of each kind, at design positions times the scale.
            struct ControlRow { int kind, index, x, y, w, h, minValue, maxValue, value; const char* text; };
            const ControlRow controlRows[] = {
                { ControlKind::largeKnob,         17,  600, 10,  66, 80, 0, 255, 128, "128" },
                { ControlKind::smallKnob,         18,  680, 10,  44, 60, 0, 255, 40, "40" },
                { ControlKind::steppedKnob,       46,  736, 10,  60, 60, 0, 5, 2, "" },
                { ControlKind::valueBox,          47,  810, 20,  50, 20, 0, 99, 12, "12" },
                { ControlKind::stepButton,        48,  872, 22,  60, 16, 0, 3, 1, "Mono" },
                { ControlKind::valueField,        49,  945, 20, 200, 18, 0, 9, 3, "Saw + Pulse" },
                { ControlKind::filterModeSwitch,  65, 1160, 10,  80, 50, 0, 1, 0, "" },
                { ControlKind::verticalSwitch,    50, 1250, 10,  60, 50, 0, 1, 1, "SYNC" },
                { ControlKind::horizontalSwitch,  51, 1320, 10,  90, 40, 0, 1, 0, "OFF" },
                { ControlKind::plateSwitch,       52, 1415, 10,  80, 40, 0, 1, 1, "ON" },
            };

            for (const auto& c : controlRows)
            {
                auto* control = controls.add (new JuxCont());
                control->setDesignBoundsAsGiven (c.x, c.y, c.w, c.h);
                control->setup (c.index, "kind" + juce::String (c.kind), c.kind, 0);
                control->setRange (c.minValue, c.maxValue);
                control->setScale (scale);
                control->shownValue = -1;   // commit the text even when the value is the first one
                control->setValue (c.value, c.text);
                add (*control, "kind" + juce::String (c.kind));
            }

            envelope.setEnvelope (60, 120, 170, 90);
            envelope.scale = scale;
            envelope.setBounds (px (600), px (100), px (288), px (107));
            add (envelope, "envelope");

            display.setProgram (0, 4, 5, "Gallery Warm Pad Sweep", getCategoryName (5));
            display.setScale (px (900), px (100), scale);
            add (display, "display");

            readOut.setup ("Arial", 11.0f);
            readOut.setScale (scale);
            readOut.setPrefix (0, "X ");
            readOut.setPrefix (1, "Y ");
            readOut.setValue (64, 0);
            readOut.setValue (100, 1);
            readOut.stopTimer();   // a read-out row hides itself after a moment: keep it up here
            readOut.setTopLeftPosition (px (900), px (178));
            add (readOut, "readout");

            slider.showValue (250);
            slider.setTopLeftPosition (px (900), px (205));
            add (slider, "slider");

            // The touch surface paints only its dot: the panel draws its plate (see paint).
            touch.setScale (scale);
            touch.setTopLeftPosition (px (1150), px (100));
            add (touch, "touch");
            listen (touch.getXControl(), "touch-x");
            listen (touch.getYControl(), "touch-y");

            // Buttons of every style, with the bounds the owner gives them.
            struct ButtonRow { int style, x, y, w, h; const char* text; };
            const ButtonRow buttonRows[] = {
                { ButtonStyle::checkBox,      600, 289, 100, 15, "Check" },
                { ButtonStyle::darkBevelled,  710, 287,  70, 20, "Dark" },
                { ButtonStyle::smallPush,     790, 289,  60, 16, "Push" },
                { ButtonStyle::tab,           860, 285,  71, 24, "Tab" },
                { ButtonStyle::pinToggle,     940, 292,  14,  9, "" },
                { ButtonStyle::outlinedBox,   965, 287,  60, 20, "Box" },
                { 20,                        1035, 287,  60, 20, "Bevel" },
                { ButtonStyle::orangeText,   1105, 285,  70, 24, "Text" },
                { ButtonStyle::orangeCheck,  1185, 285,  90, 24, "Checked" },
                { ButtonStyle::dialog,       1285, 285,  70, 24, "OK" },
            };

            for (const auto& b : buttonRows)
            {
                auto* button = buttons.add (new JuxBut (b.text, b.style, b.style));
                button->setup (px (b.x), px (b.y), px (b.w), px (b.h));
                add (*button, "button" + juce::String (b.style));
            }

            label.setup ("LABEL", "Arial", 12.0f);
            label.setColours (juce::Colour (0xff202326), juce::Colour (0xff6d6d6d));
            label.setBounds (px (600), px (315), px (120), px (20));
            add (label, "label");

            textLabel.setup ("Plain text", "Arial", 12.0f);
            textLabel.setBounds (px (730), px (315), px (120), px (20));
            add (textLabel, "textlabel");

            checkBox.setup ("Clock", 12.0f);
            checkBox.setTopLeftPosition (px (870), px (318));
            add (checkBox, "checkbut");

            lampSwitch.setTopLeftPosition (px (1010), px (318));
            add (lampSwitch, "switchled");

            litLamp.setTopLeftPosition (px (1190), px (321));
            litLamp.setLit (true);
            litLamp.stopTimer();   // lit for good here
            add (litLamp, "lamp-lit");
            darkLamp.setTopLeftPosition (px (1205), px (321));
            add (darkLamp, "lamp-dark");

            piano.setDesignBounds (250.0f, 350.0f, 1040.0f, 245.0f);
            piano.setScale (scale);
            piano.showNoteOn (12, 100);   // a note from the synthesizer, lit
            add (piano, "piano");

            pitchWheel.setDesignBounds (82.0f, 370.0f, 31.0f, 112.0f);
            pitchWheel.setScale (scale);
            add (pitchWheel, "pitch");
            modulationWheel.setDesignBounds (140.0f, 370.0f, 31.0f, 112.0f);
            modulationWheel.setScale (scale);
            modulationWheel.setValue (90, false);
            add (modulationWheel, "modulation");

            octave.setScale (1.2f * scale, 10, 488, OctaveKeyClass::pictureWidth, OctaveKeyClass::pictureHeight);
            octave.setNote (60);
            add (octave, "octave");
        }

        ~KitPanel() override
        {
            for (auto& w : widgets)
                if (auto* b = dynamic_cast<juce::ChangeBroadcaster*> (w.component))
                    b->removeChangeListener (this);
        }

        void paint (juce::Graphics& g) override
        {
            g.fillAll (juce::Colour (0xff1b1c1e));
            g.setColour (juce::Colours::white.withAlpha (0.2f));
            g.drawRect (getLocalBounds());

            g.setColour (juce::Colour (0xff101113));
            g.fillRoundedRectangle (touch.getBounds().toFloat(), 4.0f);
            g.setColour (juce::Colour (0xff3b362c));
            g.drawRoundedRectangle (touch.getBounds().toFloat().reduced (0.5f), 4.0f, 1.0f);
        }

        void paintOverChildren (juce::Graphics& g) override
        {
            checkBox.paintCaption (g);
        }

        void printLayout() const
        {
            for (const auto& w : widgets)
                printBounds (w.name, w.component->getScreenBounds());

            // The envelope's attack handle, for a drag.
            const auto peak = envelope.getCorner (1) * envelope.scale + envelope.getScreenPosition().toFloat();
            printBounds ("envelope-peak", { (int) peak.x, (int) peak.y, 1, 1 });
        }

    private:
        struct Entry
        {
            juce::Component* component;
            juce::String name;
        };

        int px (int designValue) const noexcept  { return WidgetScale::apply ((float) designValue, scale); }

        void printBounds (const juce::String& widgetName, juce::Rectangle<int> r) const
        {
            emit ("layout " + name + " " + widgetName + " " + juce::String (r.getX()) + " " + juce::String (r.getY())
                  + " " + juce::String (r.getWidth()) + " " + juce::String (r.getHeight()));
        }

        void add (juce::Component& c, const juce::String& widgetName)
        {
            addAndMakeVisible (c);
            listen (c, widgetName);
        }

        /** Listens to a widget as its owner, without adding it (it may be another's child). */
        void listen (juce::Component& c, const juce::String& widgetName)
        {
            widgets.push_back ({ &c, widgetName });

            if (auto* b = dynamic_cast<juce::ChangeBroadcaster*> (&c))
                b->addChangeListener (this);
        }

        void setUpGrid (JuxGrid& g, int designX, const juce::String& widgetName)
        {
            juce::Array<int> widths { 45, 95, 85, 0 };
            g.setColumnWidths (widths);
            g.setDefaultDimensions();
            g.setDefaultColours();
            g.setScrollBarWidth (36);

            for (int b = 0; b < JuxGrid::numBanks; ++b)
                g.getBank (b)->setBankData (makeBank (b));

            g.setBounds (px (designX), px (10), px (280), px (325));
            add (g, widgetName);
        }

        const Entry* find (juce::ChangeBroadcaster* source) const
        {
            for (const auto& w : widgets)
                if (dynamic_cast<juce::ChangeBroadcaster*> (w.component) == source)
                    return &w;
            return nullptr;
        }

        /** What the owner reads from each widget, and what it commits back. */
        juce::String describe (juce::ChangeBroadcaster* source)
        {
            juce::String what;

            if (source == &grid || source == &gridLib)
            {
                const auto& g = source == &grid ? static_cast<const JuxGrid&> (grid) : gridLib;
                what << "code=" << g.changeCode << " row=" << g.selectedRow << " slot=" << g.selectedSlot
                     << " bank=" << g.selectedBank << " first=" << g.getFirstRow();
            }
            else if (source == &piano)
            {
                what << "code=" << piano.changeCode << " note=" << piano.note;

                // As the editor does: a release ends every key the pad pressed; the keys still lit
                // are listed after it.
                if (piano.changeCode == WidgetChangeCode::allNotesOff)
                {
                    for (int k = 0; k < PianoPad::numKeyStates; ++k)
                        if (std::exchange (piano.playedKeys[(size_t) k], false))
                            piano.showNoteOff (k);

                    what << " lit=";
                    for (int k = 0; k < PianoPad::numKeyStates; ++k)
                        if (piano.keyStates[(size_t) k] > 0)
                            what << k << ",";
                }
            }
            else if (source == &pitchWheel || source == &modulationWheel)
            {
                what << "value=" << (source == &pitchWheel ? pitchWheel : modulationWheel).getValue();
            }
            else if (source == &octave)
            {
                what << "note=" << octave.getNote();
            }
            else if (source == &envelope)
            {
                what << "code=" << envelope.changeCode << " attack=" << (int) envelope.attack;
            }
            else if (source == &display)
            {
                what << "code=" << display.changeCode;
            }
            else if (source == &slider)
            {
                what << "value=" << (int) slider.getValue();
            }
            else if (source == &checkBox)
            {
                what << "pressed=" << (checkBox.isPressed() ? 1 : 0);
            }
            else if (source == &lampSwitch)
            {
                what << "on=" << (lampSwitch.on ? 1 : 0);
            }
            else if (source == &label || source == &textLabel || source == &readOut)
            {
                what << "click";
            }

            if (source == &touch.getXControl() || source == &touch.getYControl())
            {
                // As the editor does: a requested touch value is shown on the pad.
                auto& c = *dynamic_cast<JuxCont*> (source);
                what << "code=" << c.changeCode << " requested=" << c.requestedValue;
                if (c.changeCode == WidgetChangeCode::valueRequested)
                    touch.setXY (&c == &touch.getXControl() ? c.requestedValue : -1,
                                 &c == &touch.getYControl() ? c.requestedValue : -1);
            }

            for (auto* c : controls)
            {
                if (source != c)
                    continue;

                what << "code=" << c->changeCode << " requested=" << c->requestedValue;
                const auto commits = c->changeCode == WidgetChangeCode::valueRequested
                                  || c->changeCode == WidgetChangeCode::toggleRequested
                                  || c->changeCode == WidgetChangeCode::stepRequested;
                if (commits)
                    c->setValue (c->requestedValue, juce::String (c->requestedValue));
            }

            for (auto* b : buttons)
                if (source == b)
                    what << "toggled=" << (b->toggled ? 1 : 0) << " code=" << b->changeCode;

            return what;
        }

        void changeListenerCallback (juce::ChangeBroadcaster* source) override
        {
            const auto* entry = find (source);
            emit ("event " + name + " " + (entry != nullptr ? entry->name : juce::String ("unknown")) + " "
                  + describe (source));
        }

        const juce::String name;
        const float scale;
        std::vector<Entry> widgets;

        JuxGrid grid;
        JuxGridLib gridLib;
        juce::OwnedArray<JuxCont> controls;
        juce::OwnedArray<JuxBut> buttons;
        JuxLabel label, textLabel;
        JuxLabArr readOut;
        Envel envelope;
        LCD_Comp display;
        Midi_Led litLamp, darkLamp;
        Check_But checkBox;
        SwitchLED lampSwitch { "Lamp switch", 12.0f };
        RateSlider slider;
        TS_Class touch;
        PianoPad piano;
        WheelCnt pitchWheel { 64, true };
        WheelCnt modulationWheel { 0, false };
        OctaveKeyClass octave;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KitPanel)
    };

    //==============================================================================
    /** The top-level window: the design-size panel above the scaled one. */
    class GalleryWindow  : public juce::Component,
                           private juce::Timer
    {
    public:
        explicit GalleryWindow (const juce::File& folder)  : outputFolder (folder)
        {
            setOpaque (true);
            addAndMakeVisible (full);
            addAndMakeVisible (small);
            full.setTopLeftPosition (0, 0);
            small.setTopLeftPosition (0, full.getBottom() + gap);
            setSize (full.getWidth(), small.getBottom());

            setName ("Korbix widget gallery");
            addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
            setTopLeftPosition (0, 0);
            setVisible (true);
            XSetErrorHandler (reportXError);

            startTimer (700);
        }

        void paint (juce::Graphics& g) override
        {
            g.fillAll (juce::Colours::black);
        }

    private:
        void timerCallback() override
        {
            if (! announced)
            {
                announce();
                announced = true;
                startTimer (100);
            }
            else if (auto busy = outputFolder.getChildFile ("busy"); busy.existsAsFile())
            {
                // The message thread held up for a while, as a busy editor holds it: the input
                // that arrives meanwhile is handled all at once afterwards.
                busy.deleteFile();
                emit ("busy");
                juce::Thread::sleep (1000);
            }
            else if (outputFolder.getChildFile ("quit").existsAsFile())
            {
                // A clean end, so that every widget is destroyed as an editor's would be.
                stopTimer();
                juce::JUCEApplicationBase::quit();
            }
        }

        void announce()
        {
            const auto r = getScreenBounds();
            emit ("layout window window " + juce::String (r.getX()) + " " + juce::String (r.getY()) + " "
                  + juce::String (r.getWidth()) + " " + juce::String (r.getHeight()));
            full.printLayout();
            small.printLayout();

            const auto file = outputFolder.getChildFile ("gallery-self.png");
            file.deleteFile();
            juce::FileOutputStream out (file);
            if (out.openedOk() && juce::PNGImageFormat().writeImageToStream (createComponentSnapshot (getLocalBounds()), out))
                emit ("snapshot " + file.getFullPathName());

            emit ("ready");
        }

        static constexpr int gap = 8;
        const juce::File outputFolder;
        bool announced = false;
        KitPanel full { "s100", 1.0f };
        KitPanel small { "s065", (float) 978 / (float) WidgetScale::designWidth };

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GalleryWindow)
    };

    //==============================================================================
    class GalleryApp  : public juce::JUCEApplicationBase
    {
    public:
        const juce::String getApplicationName() override     { return "korbix_gallery"; }
        const juce::String getApplicationVersion() override  { return "1"; }
        bool moreThanOneInstanceAllowed() override            { return true; }
        void anotherInstanceStarted (const juce::String&) override {}
        void suspended() override {}
        void resumed() override {}
        void systemRequestedQuit() override                    { quit(); }
        void unhandledException (const std::exception*, const juce::String&, int) override {}

        void initialise (const juce::String& commandLine) override
        {
            auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (commandLine.unquoted().trim());
            if (commandLine.trim().isEmpty())
                folder = TempHome::get();
            folder.createDirectory();

            look = std::make_unique<JuxLookAndFeel::SharedDefault>();
            window = std::make_unique<GalleryWindow> (folder);
        }

        void shutdown() override
        {
            window.reset();
            look.reset();
        }

    private:
        std::unique_ptr<JuxLookAndFeel::SharedDefault> look;
        std::unique_ptr<GalleryWindow> window;
    };
}

int main (int argc, char* argv[])
{
    // The widgets never touch user files, but nothing run by a test may see the real home.
    TempHome::install();
    juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return new GalleryApp(); };
    const auto result = juce::JUCEApplicationBase::main (argc, (const char**) argv);
    TempHome::get().deleteRecursively();
    return result;
}
