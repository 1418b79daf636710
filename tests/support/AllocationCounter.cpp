#include "support/AllocationCounter.h"

#include <dlfcn.h>
#include <pthread.h>
#include <unistd.h>

#include <cstddef>

extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);
}

namespace
{
    thread_local bool watching = false;
    thread_local testing_support::RealtimeViolations counts;

    void noteAllocation() noexcept
    {
        if (watching)
            ++counts.allocations;
    }
}

extern "C"
{
    void* malloc (size_t size)
    {
        noteAllocation();
        return __libc_malloc (size);
    }

    void* calloc (size_t count, size_t size)
    {
        noteAllocation();
        return __libc_calloc (count, size);
    }

    void* realloc (void* p, size_t size)
    {
        noteAllocation();
        return __libc_realloc (p, size);
    }

    void* aligned_alloc (size_t alignment, size_t size)
    {
        noteAllocation();
        return __libc_memalign (alignment, size);
    }

    void* memalign (size_t alignment, size_t size)
    {
        noteAllocation();
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** result, size_t alignment, size_t size)
    {
        noteAllocation();
        *result = __libc_memalign (alignment, size);
        return *result != nullptr ? 0 : 12;
    }

    int pthread_mutex_lock (pthread_mutex_t* mutex)
    {
        using Fn = int (*) (pthread_mutex_t*);
        static const auto real = reinterpret_cast<Fn> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));
        if (watching)
            ++counts.locks;
        return real (mutex);
    }

    ssize_t write (int fd, const void* data, size_t size)
    {
        using Fn = ssize_t (*) (int, const void*, size_t);
        static const auto real = reinterpret_cast<Fn> (dlsym (RTLD_NEXT, "write"));
        if (watching)
            ++counts.writes;
        return real (fd, data, size);
    }
}

namespace testing_support
{
    RealtimeWatch::RealtimeWatch()
    {
        counts = {};
        watching = true;
    }

    RealtimeWatch::~RealtimeWatch()
    {
        watching = false;
    }

    RealtimeViolations RealtimeWatch::violations() const
    {
        return counts;
    }
}
