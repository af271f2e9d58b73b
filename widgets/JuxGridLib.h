#pragma once

#include "JuxGrid.h"

/** The library browser's twin of JuxGrid: the same rows, gestures and codes, its own colours,
    a smaller thumb and an outlined scroll-bar strip instead of the track image.
*/
class JuxGridLib  : public JuxGrid
{
public:
    JuxGridLib();
    ~JuxGridLib() override;

protected:
    void paintScrollBar (juce::Graphics& g, int barHeight) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JuxGridLib)
};
