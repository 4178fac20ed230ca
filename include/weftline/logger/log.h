#pragma once

#include <weftline/logger/levels.h>
#include <weftline/logger/tl_caller.h>

// The program's module logger and its global tags, exported to plug-ins.
mlog::module_logger_itf<wchar_t>* logger();
mlog::tag_provider<wchar_t>* tags();

// logger() and tags() are named unqualified, so that inside an object with
// a logger of its own the object's are used. Nothing of the message is
// evaluated unless logging is enabled and the level admits the statement.
#define ZYL_LOG_AT(level)                                                                                              \
    if (!::mlog::detail::log_passes(logger(), (level))) {                                                              \
    } else                                                                                                             \
        ::mlog::detail::tl_caller_ex<wchar_t>(*logger(), tags(), __LINE__, L"" __FILE__, (level)).stream()

#define LOG_CRITICAL ZYL_LOG_AT(::mlog::LL_CRITICAL)
#define LOG_ERROR ZYL_LOG_AT(::mlog::LL_ERROR)
#define LOG_WARN ZYL_LOG_AT(::mlog::LL_WARN)
#define LOG_INFO ZYL_LOG_AT(::mlog::LL_INFO)
#define LOG_DEBUG ZYL_LOG_AT(::mlog::LL_DEBUG)
#define LOG_TRACE ZYL_LOG_AT(::mlog::LL_TRACE)
