// Every box that covers the editor lies above the keyboard strip and the panels, at every
// default size and with every panel shown, and stays there through a layout and a panel
// switch: whatever sits under a button's centre in the assembled editor is that button. A box
// opened over another lies above it, and among the panels the one chosen lies above the strip.

#include <typeinfo>
#include "DialogTestSupport.h"
#include "EditorTestSupport.h"
#include "MIDI_scan.h"
#include "MsgCont.h"

using EditorTest::EditorFixture;

namespace
{
    /** A box as the editor opens it, and what must be clickable in it. */
    struct OverlayRow
    {
        const char* name;
        std::function<void (MainComp&)> open;
        std::function<std::vector<juce::Component*> (MainComp&)> targets;
        std::function<juce::Component* (MainComp&)> box;     // the box itself, while it is open
    };

    std::vector<OverlayRow> overlayRows()
    {
        return {
            { "host program slot",
              [] (MainComp& m) { m.showPanel (MainComp::hostSlotPanel, true, 5); },
              [] (MainComp& m) -> std::vector<juce::Component*>
              {
                  auto* d = m.getHostSlotDialog();
                  return { &d->getOkButton(), &d->getCancelButton() };
              },
              [] (MainComp& m) -> juce::Component* { return m.getHostSlotDialog(); } },

            { "write",
              [] (MainComp& m) { m.showPanel (MainComp::writeDialogPanel, true, 0); },
              [] (MainComp& m)
              {
                  auto* d = m.getWriteDialog();
                  std::vector<juce::Component*> t { &d->getOkButton(), &d->getCancelButton(),
                                                    &d->getCategoryButton(), &d->getProgramDisplay() };
                  for (int i = 0; i < WriteSnd::numBanks; ++i)
                      t.push_back (&d->getBankButton (i));
                  return t;
              },
              [] (MainComp& m) -> juce::Component* { return m.getWriteDialog(); } },

            { "rename",
              EditorTest::openRenameBox,
              [] (MainComp& m) -> std::vector<juce::Component*>
              {
                  auto* box = m.getWriteDialog()->getRenameBox();
                  if (box == nullptr)
                      return {};
                  return { &box->getOkButton(), &box->getCancelButton(), &box->getFirstField(), &box->getSecondField() };
              },
              [] (MainComp& m) -> juce::Component* { return m.getWriteDialog() != nullptr ? m.getWriteDialog()->getRenameBox() : nullptr; } },

            { "MIDI set-up",
              [] (MainComp& m) { m.showMidiSetup (true); },
              [] (MainComp& m) -> std::vector<juce::Component*>
              {
                  auto* d = m.getMidiSetup();
                  return { &d->okButton, d->clockSwitch.get(), &d->latencyPanel->getDelaySlider() };
              },
              [] (MainComp& m) -> juce::Component* { return m.getMidiSetup(); } },

            { "progress",
              [] (MainComp& m) { m.requestPrograms (MainComp::transmitOneBank, 0); },
              [] (MainComp& m) -> std::vector<juce::Component*>
              {
                  return { &m.getProgressBox()->getCancelButton() };
              },
              [] (MainComp& m) -> juce::Component* { return m.getProgressBox(); } },

            { "About",
              [] (MainComp& m) { m.showPanel (MainComp::aboutPanel, true, 0); },
              [] (MainComp& m) -> std::vector<juce::Component*>
              {
                  return { m.getAboutBox() };   // a click anywhere on it closes it
              },
              [] (MainComp& m) -> juce::Component* { return m.getAboutBox(); } },

            { "message",
              [] (MainComp& m) { m.showMessage ("NO MIDI OUTPUT!", "Nothing was sent."); },
              [] (MainComp& m) -> std::vector<juce::Component*>
              {
                  return { &m.getMessageBox()->getOkButton() };
              },
              [] (MainComp& m) -> juce::Component* { return m.getMessageBox(); } },

            { "NOT CONNECTED",
              [] (MainComp& m)
              {
                  // A scan that hears nothing: the test's clock stands still, so no reply arrives.
                  m.getHub().panelReplied = false;
                  m.showScanPanel (true);
                  while (WidgetHarness::fireTimer (*m.getScanDialog())) {}
              },
              [] (MainComp& m) -> std::vector<juce::Component*>
              {
                  auto* scan = m.getScanDialog();
                  if (scan == nullptr || ! scan->isNotConnected())
                      return {};
                  return { scan, &scan->getLinkButton() };   // a click on the notice closes it
              },
              [] (MainComp& m) -> juce::Component* { return m.getScanDialog(); } },
        };
    }

    /** True when the box and every ancestor up to the editor's main component are visible. */
    bool isShownIn (MainComp& m, juce::Component* box)
    {
        if (box == nullptr || ! m.isParentOf (box))
            return false;

        for (auto* c = box; c != &m; c = c->getParentComponent())
            if (! c->isVisible())
                return false;

        return true;
    }

    enum class PanelState { front, advanced, bankManager };

    const char* nameOf (PanelState s)
    {
        return s == PanelState::front ? "front panel" : s == PanelState::advanced ? "advanced panel" : "bank manager";
    }

    void showState (MainComp& m, PanelState s)
    {
        if (s == PanelState::advanced)
            m.showPanel (MainComp::advancedPanel, true, 0);
        else if (s == PanelState::bankManager)
            m.showPanel (MainComp::bankManagerPanel, true, 0);
    }

    class OverlayStackTest : public EditorFixture {};
}

TEST_F (OverlayStackTest, EveryButtonOfEveryOverlayIsWhatLiesUnderItsCentre)
{
    const juce::Point<int> sizes[] = { { 978, 480 }, { 1128, 554 }, { 1279, 628 }, { 1354, 665 }, { 1505, 739 } };
    const PanelState states[] = { PanelState::front, PanelState::advanced, PanelState::bankManager };

    for (const auto& row : overlayRows())
        for (auto size : sizes)
            for (auto state : states)
            {
                SCOPED_TRACE (juce::String (row.name) + " at " + juce::String (size.x) + "x" + juce::String (size.y)
                              + " over the " + nameOf (state));
                openEditor();
                auto& m = main();
                editor->setSize (size.x, size.y);
                showState (m, state);

                row.open (m);
                WidgetHarness::pumpMessages();

                // What the editor does while the box is open must not lift a panel over it:
                // a layout, the strip shown again, the panel chosen again.
                m.updateLayout();
                m.showPanel (MainComp::keyboardPanel, true, 0);
                showState (m, state);

                const auto targets = row.targets (m);
                ASSERT_FALSE (targets.empty());

                for (auto* target : targets)
                {
                    ASSERT_NE (target, nullptr);
                    const auto centre = m.getLocalArea (target, target->getLocalBounds()).getCentre();
                    auto* hit = m.getComponentAt (centre);
                    EXPECT_TRUE (hit != nullptr && (hit == target || target->isParentOf (hit)))
                        << target->getName() << " " << target->getComponentID() << " at " << centre.toString()
                        << " is covered by " << (hit == nullptr ? juce::String ("nothing")
                                                                : juce::String (typeid (*hit).name()));
                }

                closeEditor();
            }
}

// The modal boxes stay the only thing that answers: a resize during a transfer keeps the
// progress box's CANCEL reachable, and cancelling ends the transfer.
TEST_F (OverlayStackTest, AResizeDuringATransferKeepsItsCancelOnTop)
{
    openEditor();
    auto& m = main();
    editor->setSize (978, 480);
    m.showPanel (MainComp::advancedPanel, true, 0);
    m.requestPrograms (MainComp::transmitOneBank, 0);
    ASSERT_NE (m.getProgressBox(), nullptr);

    editor->setSize (1505, 739);
    editor->setSize (978, 480);

    auto& cancel = m.getProgressBox()->getCancelButton();
    const auto centre = m.getLocalArea (&cancel, cancel.getLocalBounds()).getCentre();
    auto* hit = m.getComponentAt (centre);
    ASSERT_TRUE (hit == &cancel || cancel.isParentOf (hit));

    DialogTest::clickButton (cancel);
    EXPECT_EQ (m.getProgressBox(), nullptr);
    EXPECT_FALSE (hub().transferRunning.load());
}

// A box opened while another is open lies above it: what lies under the newer box's centre is
// the newer box, whichever two they are.
TEST_F (OverlayStackTest, ANewerOverlayLiesAboveAnOlderOne)
{
    const auto rows = overlayRows();
    int pairsSeen = 0;

    for (const auto& older : rows)
        for (const auto& newer : rows)
        {
            if (&older == &newer)
                continue;

            SCOPED_TRACE (juce::String (newer.name) + " opened over " + older.name);
            openEditor();
            auto& m = main();
            editor->setSize (1128, 554);

            older.open (m);
            WidgetHarness::pumpMessages();
            auto* olderBox = older.box (m);

            newer.open (m);
            WidgetHarness::pumpMessages();
            auto* newerBox = newer.box (m);

            const bool both = olderBox == older.box (m) && isShownIn (m, olderBox) && isShownIn (m, newerBox);

            if (both)
            {
                ++pairsSeen;
                const auto centre = m.getLocalArea (newerBox, newerBox->getLocalBounds()).getCentre();
                auto* hit = m.getComponentAt (centre);
                EXPECT_TRUE (hit == newerBox || newerBox->isParentOf (hit))
                    << "under the centre " << centre.toString() << ": "
                    << (hit == nullptr ? juce::String ("nothing") : juce::String (typeid (*hit).name()));
            }

            closeEditor();
        }

    EXPECT_GT (pairsSeen, 0);
}

// The advanced panel keeps its design size, so below the design width it reaches down over the
// keyboard strip: the panel chosen lies above the strip, and every control of it, the OK button
// and both envelopes are what lies under their centres; the front panel lies below the strip.
TEST_F (OverlayStackTest, TheChosenPanelLiesAboveTheKeyboardStrip)
{
    const juce::Point<int> sizes[] = { { 978, 480 }, { 1128, 554 }, { 1279, 628 }, { 1354, 665 }, { 1505, 739 } };
    int coveringTheStrip = 0;

    for (auto size : sizes)
    {
        SCOPED_TRACE (juce::String (size.x) + "x" + juce::String (size.y));
        openEditor();
        auto& m = main();
        editor->setSize (size.x, size.y);
        m.showPanel (MainComp::advancedPanel, true, 0);

        // A layout and the strip shown again must not lift the strip over the panel.
        m.updateLayout();
        m.showPanel (MainComp::keyboardPanel, true, 0);

        auto& advanced = m.getAdvancedPanel();
        const auto strip = m.getLocalArea (&m.getKeyboard(), m.getKeyboard().getLocalBounds());
        ASSERT_TRUE (m.getKeyboard().isVisible());

        std::vector<juce::Component*> targets { &advanced.okButton, &advanced.filterEnvelope, &advanced.volumeEnvelope };
        for (auto* control : advanced.controls)
            if (control != nullptr && control->isVisible() && ! control->getBounds().isEmpty())
                targets.push_back (control);

        for (auto* target : targets)
        {
            const auto centre = m.getLocalArea (target, target->getLocalBounds()).getCentre();
            if (! m.getLocalBounds().contains (centre))
                continue;   // cut off on the right at the narrow sizes

            coveringTheStrip += strip.contains (centre) ? 1 : 0;
            auto* hit = m.getComponentAt (centre);
            EXPECT_TRUE (hit != nullptr && (hit == target || target->isParentOf (hit)))
                << target->getName() << " at " << centre.toString() << " is covered by "
                << (hit == nullptr ? juce::String ("nothing") : juce::String (typeid (*hit).name()));
        }

        // Back on the front panel, the strip lies above the panel's lower edge.
        m.showPanel (MainComp::advancedPanel, false, 0);
        const auto front = m.getLocalArea (&m.getFrontPanel(), m.getFrontPanel().getLocalBounds());
        const auto overlap = front.getIntersection (strip);

        if (! overlap.isEmpty())
        {
            auto* hit = m.getComponentAt (overlap.getCentre());
            EXPECT_TRUE (hit == &m.getKeyboard() || m.getKeyboard().isParentOf (hit)) << "strip under the front panel";
        }

        closeEditor();
    }

    EXPECT_GT (coveringTheStrip, 0) << "no control of the panel reached over the strip: nothing was checked";
}
