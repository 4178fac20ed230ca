#pragma once

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#include <atomic>

// The sanitizer's allocator, which takes malloc's place, counts its bytes and
// calls a hook at each allocation, the bytes counted with it.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
extern "C" int __sanitizer_install_malloc_and_free_hooks(
    void (*a_malloc)(volatile void const*, size_t), void (*a_free)(volatile void const*));
#else
#include <malloc.h>
#endif

// The bytes the process's heap holds in use now.
inline size_t heapInUse()
{
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kHeapPeakSeen = true;

inline std::atomic<size_t>& heapPeakSeen()
{
    static std::atomic<size_t> peak { 0 };
    return peak;
}

inline void noteHeapPeak(volatile void const*, size_t)
{
    size_t const now = heapInUse();
    size_t seen = heapPeakSeen().load(std::memory_order_relaxed);
    while (now > seen && !heapPeakSeen().compare_exchange_weak(seen, now, std::memory_order_relaxed)) { }
}

inline void ignoreFree(volatile void const*) { }

// From now on, the most the heap held in use at any allocation, within a
// step as between steps; heapPeak() tells it.
inline void resetHeapPeak()
{
    static bool const installed = __sanitizer_install_malloc_and_free_hooks(noteHeapPeak, ignoreFree) != 0;
    (void)installed;
    heapPeakSeen() = heapInUse();
}

inline size_t heapPeak()
{
    return heapPeakSeen();
}
#else
// Without the sanitizer's hooks no peak is seen: tests of it skip.
constexpr bool kHeapPeakSeen = false;
inline void resetHeapPeak() { }
inline size_t heapPeak()
{
    return 0;
}
#endif
