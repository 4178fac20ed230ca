#include <weftline/logger/log.h>
#include <weftline/logger/object_with_logger.h>

ObjectWithLogger::ObjectWithLogger(mlog::module_logger_itf<wchar_t>* a_logger, mlog::tag_provider<wchar_t>* a_tags)
    : m_logger(a_logger)
    , m_tags(a_tags)
{
}

ObjectWithLogger::~ObjectWithLogger() = default;

mlog::tag_provider<wchar_t>* ObjectWithLogger::tags() const
{
    return m_tags.get();
}

mlog::module_logger_itf<wchar_t>* ObjectWithLogger::logger() const
{
    return m_logger;
}

CopyLogger::CopyLogger()
    : ObjectWithLogger(::logger(), ::tags()->copy())
{
}

CopyLogger::CopyLogger(IObjectWithLogger const* a_origin)
    : ObjectWithLogger(a_origin ? a_origin->logger() : ::logger(), (a_origin ? a_origin->tags() : ::tags())->copy())
{
}
