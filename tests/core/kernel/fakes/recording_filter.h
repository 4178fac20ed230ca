#pragma once

#include <weftline/smartobject/smartobject.h>
#include <zyl/kernel/izylmessagefilter.h>

#include <QStringList>

// A filter that writes its name to the test's list when asked, and rejects
// when told to.
class CRecordingFilter : public CSmartObjectEx<ISmartObject>, public virtual IZylMessageFilter
{
public:
    CRecordingFilter(QString a_name, int a_priority, QStringList* a_asked, bool a_rejects = false)
        : m_name(std::move(a_name))
        , m_priority(a_priority)
        , m_asked(a_asked)
        , m_rejects(a_rejects)
    {
    }

    bool reject(Ptr<IMessage> const&) override
    {
        m_asked->append(m_name);
        return m_rejects;
    }
    int priority() const override { return m_priority; }

private:
    QString m_name;
    int m_priority;
    QStringList* m_asked;
    bool m_rejects;
};
