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
