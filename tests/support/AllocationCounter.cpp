#include "support/AllocationCounter.h"

#include <dlfcn.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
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
    // The next definition of a function this file replaces, looked up once. Kept in an atomic that
    // is initialised as a constant: a function-local static with a dynamic initialiser would take
    // a guard, and libc++abi's guard locks a mutex, which would call the replaced
    // pthread_mutex_lock while its own guard is held.
    template <typename Fn>
    Fn next (std::atomic<Fn>& cached, const char* name) noexcept
    {
        auto fn = cached.load (std::memory_order_acquire);
        if (fn == nullptr)
        {
            fn = reinterpret_cast<Fn> (dlsym (RTLD_NEXT, name));
            cached.store (fn, std::memory_order_release);
        }
        return fn;
    }

    thread_local bool watching = false;
    thread_local testing_support::RealtimeViolations counts;

    void noteAllocation() noexcept
    {
        if (watching)
            ++counts.allocations;
    }

    // A lock taken, or tried, by any of the C library's calls for it: counted, then handed on.
    template <typename Lock>
    int countedLock (std::atomic<int (*) (Lock*)>& real, const char* name, Lock* lock) noexcept
    {
        if (watching)
            ++counts.locks;
        return next (real, name) (lock);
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
        static std::atomic<int (*) (pthread_mutex_t*)> real { nullptr };
        return countedLock (real, "pthread_mutex_lock", mutex);
    }

    // A try-lock and a read-write lock are acquisitions too, taken or not.
    int pthread_mutex_trylock (pthread_mutex_t* mutex)
    {
        static std::atomic<int (*) (pthread_mutex_t*)> real { nullptr };
        return countedLock (real, "pthread_mutex_trylock", mutex);
    }

    int pthread_rwlock_rdlock (pthread_rwlock_t* lock)
    {
        static std::atomic<int (*) (pthread_rwlock_t*)> real { nullptr };
        return countedLock (real, "pthread_rwlock_rdlock", lock);
    }

    int pthread_rwlock_wrlock (pthread_rwlock_t* lock)
    {
        static std::atomic<int (*) (pthread_rwlock_t*)> real { nullptr };
        return countedLock (real, "pthread_rwlock_wrlock", lock);
    }

    ssize_t write (int fd, const void* data, size_t size)
    {
        static std::atomic<ssize_t (*) (int, const void*, size_t)> real { nullptr };
        if (watching)
            ++counts.writes;
        return next (real, "write") (fd, data, size);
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
