#pragma once

// Counts heap allocations, locks (mutex locks and try-locks, read-write locks) and write calls made
// by the calling thread while a RealtimeWatch is alive. The counting replaces malloc and friends for
// the whole test program (see AllocationCounter.cpp), so it sees allocations from the standard
// library and JUCE alike.
namespace testing_support
{
    struct RealtimeViolations
    {
        long allocations = 0;
        long locks = 0;
        long writes = 0;

        RealtimeViolations& operator+= (const RealtimeViolations& other) noexcept
        {
            allocations += other.allocations;
            locks += other.locks;
            writes += other.writes;
            return *this;
        }
    };

    class RealtimeWatch
    {
    public:
        RealtimeWatch();
        ~RealtimeWatch();
        RealtimeViolations violations() const;

        RealtimeWatch (const RealtimeWatch&) = delete;
        RealtimeWatch& operator= (const RealtimeWatch&) = delete;
    };
}
