// Every box that covers the editor lies above the keyboard strip and the panels, at every
// default size and with every panel shown, and stays there through a layout and a panel
// switch: whatever sits under a button's centre in the assembled editor is that button.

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
              } },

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
              } },

            { "rename",
              EditorTest::openRenameBox,
              [] (MainComp& m) -> std::vector<juce::Component*>
              {
                  auto* box = m.getWriteDialog()->getRenameBox();
                  if (box == nullptr)
                      return {};
                  return { &box->getOkButton(), &box->getCancelButton(), &box->getFirstField(), &box->getSecondField() };
              } },

            { "MIDI set-up",
              [] (MainComp& m) { m.showMidiSetup (true); },
              [] (MainComp& m) -> std::vector<juce::Component*>
              {
                  auto* d = m.getMidiSetup();
                  return { &d->okButton, d->clockSwitch.get(), &d->latencyPanel->getDelaySlider() };
              } },

            { "progress",
              [] (MainComp& m) { m.requestPrograms (MainComp::transmitOneBank, 0); },
              [] (MainComp& m) -> std::vector<juce::Component*>
              {
                  return { &m.getProgressBox()->getCancelButton() };
              } },

            { "About",
              [] (MainComp& m) { m.showPanel (MainComp::aboutPanel, true, 0); },
              [] (MainComp& m) -> std::vector<juce::Component*>
              {
                  return { m.getAboutBox() };   // a click anywhere on it closes it
              } },

            { "message",
              [] (MainComp& m) { m.showMessage ("NO MIDI OUTPUT!", "Nothing was sent."); },
              [] (MainComp& m) -> std::vector<juce::Component*>
              {
                  return { &m.getMessageBox()->getOkButton() };
              } },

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
              } },
        };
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
