#include <gtest/gtest.h>
#include "MenuLook.h"
#include "MenuRunner.h"
#include "ProgramClipboard.h"

TEST (MenuLook, BlackMenusWithWhiteTextAndGreyHighlight)
{
    auto look = createMenuLook();
    ASSERT_NE (look, nullptr);

    struct Case { int id; juce::uint32 argb; };
    const Case cases[] = {
        { 0x1000700, 0xff000000 }, { 0x1000600, 0xffffffff }, { 0x1000601, 0xffffffff },
        { 0x1000900, 0xff808080 }, { 0x1000800, 0xffffffff },
    };
    // The dialogs' own looks (the MIDI set-up's port menus) take the same colours.
    juce::LookAndFeel_V4 dialogLook;
    applyMenuColours (dialogLook);

    for (const auto& c : cases)
    {
        EXPECT_EQ (look->findColour (c.id).getARGB(), c.argb) << std::hex << c.id;
        EXPECT_EQ (dialogLook.findColour (c.id).getARGB(), c.argb) << std::hex << c.id;
    }

    // Each call makes a look of its own, so a menu's look never dies with another menu.
    EXPECT_NE (createMenuLook().get(), look.get());
    EXPECT_NE (MenuRunner::createNative(), nullptr);
}

namespace
{
    AutoBank::ValueArray namedProgram (const juce::String& name, int category)
    {
        AutoBank bank (3);
        bank.loadFactoryBank (0, 2);
        bank.setProgramName (17, name);
        bank.setProgramCategory (17, category);
        return bank.getProgramValues (17);
    }
}

TEST (ProgramClipboard, StartsEmptyAndStaysFullOnceCopied)
{
    ProgramClipboard clipboard;
    EXPECT_FALSE (clipboard.isFull());
    EXPECT_TRUE (clipboard.getName().isEmpty());
    EXPECT_TRUE (clipboard.getValues().isEmpty());

    const auto first = namedProgram ("Glass Organ", 4);
    clipboard.copy (first);
    EXPECT_TRUE (clipboard.isFull());
    EXPECT_EQ (clipboard.getValues(), first);
    EXPECT_TRUE (clipboard.getName().startsWith ("Glass Organ"));

    // A second copy replaces the first entirely.
    const auto second = namedProgram ("Low Drone", 9);
    clipboard.copy (second);
    EXPECT_EQ (clipboard.getValues(), second);
    EXPECT_TRUE (clipboard.getName().startsWith ("Low Drone"));
}

// Values of the wrong length leave the fresh clipboard's init program in place.
TEST (ProgramClipboard, CopyOfTheWrongLengthLeavesTheInitProgram)
{
    ProgramClipboard clipboard;
    clipboard.copy (namedProgram ("Before", 1));

    AutoBank::ValueArray shortValues;
    shortValues.insertMultiple (0, 7, 150);
    clipboard.copy (shortValues);

    AutoBank init (0);
    init.initBank();
    EXPECT_TRUE (clipboard.isFull());
    EXPECT_EQ (clipboard.getValues(), init.getProgramValues (0));
}
