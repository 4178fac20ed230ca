// Qt keeps process-lifetime allocations (screens, fonts, plug-in caches) that
// the leak checker would report at every exit, listing the tests included.
extern "C" char const* __asan_default_options()
{
    return "detect_leaks=0";
}

extern "C" char const* __ubsan_default_options()
{
    return "print_stacktrace=1";
}

// Races ThreadSanitizer reports where Qt 5 or glibc order the accesses with
// locks it cannot see: Qt's QMutex waits on bare futexes, and neither
// library is built with the sanitizer.
// - QThread::wait() orders a thread's end before its object is destroyed;
// - a deferred result completing on a worker posts its callback, and Qt
//   grows its posted-event list there while the home thread drains the same
//   list, both under Qt's lock (postEvent is a tail call, so the deferred
//   result is the last frame of ours). The events themselves are ordered by
//   postedEvents::post and postedEvents::received;
// - glibc's tzset() holds a lock of its own.
extern "C" char const* __tsan_default_suppressions()
{
    return "race:QWaitCondition::~QWaitCondition\n"
           "race:sequence::deferred_result*::complete_with_value\n"
           "race:tzset_internal\n";
}
