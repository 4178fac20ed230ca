#pragma once

#include <weftline/logger/module_logger_itf.h>
#include <weftline/logger/object_tags.h>

#include <QtPlugin>

#include <memory>

// What an object that logs under tags of its own offers; log statements in
// its members use these in place of the global logger and tags.
class IObjectWithLogger
{
public:
    virtual ~IObjectWithLogger() = default;
    virtual mlog::tag_provider<wchar_t>* tags() const = 0;
    virtual mlog::module_logger_itf<wchar_t>* logger() const = 0;
};

// Holds a logger (not owned) and a tag provider of its own (owned).
class ObjectWithLogger : public virtual IObjectWithLogger
{
public:
    ObjectWithLogger(mlog::module_logger_itf<wchar_t>* a_logger, mlog::tag_provider<wchar_t>* a_tags);
    ObjectWithLogger(ObjectWithLogger const&) = delete;
    ObjectWithLogger& operator=(ObjectWithLogger const&) = delete;
    ~ObjectWithLogger() override;

    mlog::tag_provider<wchar_t>* tags() const override;
    mlog::module_logger_itf<wchar_t>* logger() const override;

private:
    mlog::module_logger_itf<wchar_t>* m_logger;
    std::unique_ptr<mlog::tag_provider<wchar_t>> m_tags;
};

// Takes a snapshot of the tags it starts from: the global ones, or those of
// the object it is made for, so records carry the tags of the whole chain.
class CopyLogger : public virtual IObjectWithLogger
{
public:
    CopyLogger();
    // A null object stands for the global logger and tags.
    explicit CopyLogger(IObjectWithLogger const* a_origin);
    CopyLogger(CopyLogger const&) = delete;
    CopyLogger& operator=(CopyLogger const&) = delete;

    mlog::tag_provider<wchar_t>* tags() const override;
    mlog::module_logger_itf<wchar_t>* logger() const override;

protected:
    // A tag of this object's own whose text stays shared until a line is
    // written: objects made by the thousand keep no wide copy.
    void setTag(wchar_t const* a_name, QString const& a_value);

private:
    mlog::module_logger_itf<wchar_t>* m_logger;
    mutable mlog::object_tags m_tags;
};

// Lets a meta-object cast find the logger side of a plug-in.
Q_DECLARE_INTERFACE(CopyLogger, "CopyLogger")
