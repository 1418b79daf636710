#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// Test programs that use JUCE's message-thread classes start the framework the way a host's
// plug-in wrapper would, on the thread that runs the tests.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
