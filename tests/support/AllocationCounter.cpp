#include "support/AllocationCounter.h"

#include <dlfcn.h>
#include <pthread.h>
#include <unistd.h>

#include <cstddef>

// Under AddressSanitizer or ThreadSanitizer the sanitizer owns the heap: replacing malloc would hand
// it blocks it never made. Its allocation hook sees every allocation instead.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 #define ZINTRA_SANITIZER_OWNS_THE_HEAP 1
#elif defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  #define ZINTRA_SANITIZER_OWNS_THE_HEAP 1
 #endif
#endif

#if ZINTRA_SANITIZER_OWNS_THE_HEAP
 #include <sanitizer/allocator_interface.h>
#else
extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);
}
#endif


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

#if ZINTRA_SANITIZER_OWNS_THE_HEAP
namespace
{
    void onAllocation (const volatile void*, size_t) { noteAllocation(); }
    void onRelease (const volatile void*) {}
    [[maybe_unused]] const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks (onAllocation, onRelease);
}
#endif

extern "C"
{
#if ! ZINTRA_SANITIZER_OWNS_THE_HEAP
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
#endif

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
