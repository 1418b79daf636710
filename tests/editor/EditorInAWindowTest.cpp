#include "editor/EditorTestSupport.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <chrono>

using testing_support::thumbPositions;

// What a host's change on the message thread leaves posted with the editor in a window, the
// pointer away from it: nothing, as with no window. JUCE follows each move of a component that
// takes mouse input with a fake mouse move, a posted message, unless the pad moves its thumbs as
// components that take none, as it does while the pointer is off it.
TEST (EditorInAWindow, HostChangesWithThePointerAwayLeaveNothingPosted)
{
    AudioPluginAudioProcessor processor;
    auto editor = testing_support::openEditor (processor);

    // A window laid where the pointer is would have it over the pad.
    const auto pointer = juce::Desktop::getMousePosition();
    editor->setTopLeftPosition (pointer.x < 500 ? 600 : 0, pointer.y < 400 ? 450 : 0);
    editor->addToDesktop (0);
    editor->setVisible (true);
    testing_support::deliverMessagesFor (std::chrono::milliseconds (100));
    ASSERT_TRUE (editor->isShowing());
    const auto thumbsBefore = thumbPositions (*editor);

    constexpr int rounds = 5;
    EXPECT_LT (testing_support::roundsThatLeftAMessagePosted (processor, rounds), rounds);
    EXPECT_NE (thumbPositions (*editor), thumbsBefore) << "the changes reached the thumbs";
}
