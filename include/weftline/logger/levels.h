#pragma once

namespace mlog {

// Levels are plain ints: the command line allows up to 9, names stop at 6.
enum log_level : int
{
    LL_NONE = 0,
    LL_CRITICAL = 1,
    LL_ERROR = 2,
    LL_WARN = 3,
    LL_INFO = 4,
    LL_DEBUG = 5,
    LL_TRACE = 6,
};

} // namespace mlog
