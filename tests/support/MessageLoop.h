#pragma once

#include <juce_events/juce_events.h>

#include <chrono>
#include <thread>

// JUCE's own step of its message loop: it delivers the next posted message, or with `true` returns
// false at once when there is none. JUCE defines it for Linux and Windows and declares it, as here,
// in the files that call it; no public header has it. The helpers below need to deliver what is
// posted and stop once nothing is, and no public call does that:
//   - MessageManager::runDispatchLoopUntil exists only with JUCE_MODAL_LOOPS_PERMITTED, a setting of
//     the modules themselves: these tests use the plug-in's compiled modules (zintra_shared_code),
//     built without it. It would also run for the whole time given, messages or not; it makes
//     this same call for each message.
//   - MessageManager::runDispatchLoop returns only after stopDispatchLoop, and from then on the
//     MessageManager posts no more messages for the rest of the process.
// A JUCE release that renames it or changes its signature fails to link here.
namespace juce::detail
{
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

// The message loop run by hand, for tests that need what is posted or what timers bring.
namespace testing_support
{
    // Delivers every message already posted (asynchronous slider notifications, attachment updates).
    inline void deliverAsyncMessages()
    {
        for (int i = 0; i < 1000 && juce::detail::dispatchNextMessageOnSystemQueue (true); ++i)
        {
        }
    }

    // Runs the message loop for a while: what timers bring (an attachment picks up a change made on
    // another thread at its next tick) as well as what is already posted.
    inline void deliverMessagesFor (std::chrono::milliseconds duration)
    {
        const auto deadline = std::chrono::steady_clock::now() + duration;
        while (std::chrono::steady_clock::now() < deadline)
        {
            deliverAsyncMessages();
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    }
}
