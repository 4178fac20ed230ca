/*
 * Two holders that pair a logger with tags, so that statements can use them together.
 * ObjectWithLogger takes ownership of the tag provider it is given; CopyLogger begins with the
 * tags of its origin and adds its own.
 */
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
    : CopyLogger(nullptr)
{
}

// Without an origin the global logger and tags serve; with one, its tags() must not be null.
CopyLogger::CopyLogger(IObjectWithLogger const* a_origin)
    : m_logger(a_origin ? a_origin->logger() : ::logger())
    , m_tags(*(a_origin ? a_origin->tags() : ::tags()))
{
}

mlog::tag_provider<wchar_t>* CopyLogger::tags() const
{
    return &m_tags;
}

mlog::module_logger_itf<wchar_t>* CopyLogger::logger() const
{
    return m_logger;
}

void CopyLogger::setTag(wchar_t const* a_name, QString const& a_value)
{
    m_tags.set_tag(a_name, a_value);
}
