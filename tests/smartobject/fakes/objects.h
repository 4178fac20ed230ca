#pragma once

#include <weftline/smartobject/smartobject.h>

#include <QCoreApplication>
#include <QEvent>
#include <QSignalSpy>

#include <memory>

// The smallest concrete smart objects: one whose parent may be any smart
// object, and one whose parent must be an ITestParent.
class CTestObject : public CSmartObjectEx<ISmartObject>
{
public:
    explicit CTestObject(Ptr<ISmartObject> const& a_parent = Ptr<ISmartObject>())
        : CSmartObjectEx<ISmartObject>(a_parent)
    {
    }
};

class ITestParent : public virtual ISmartObject
{
};

class CTestParent : public CSmartObjectEx<ISmartObject>, public ITestParent
{
};

class CTypedChild : public CSmartObjectEx<ITestParent>
{
public:
    explicit CTypedChild(Ptr<ITestParent> const& a_parent = Ptr<ITestParent>())
        : CSmartObjectEx<ITestParent>(a_parent)
    {
    }
};

// An object that fills a set in its constructor, as plug-ins do with "info".
class CSelfFillingObject : public CSmartObjectEx<ISmartObject>
{
public:
    CSelfFillingObject()
    {
        properties("info").setValue("name", QStringLiteral("self"));
        setFlagState("ready", true);
    }
};

template <class T, class... Args> Ptr<T> make(Args&&... a_args)
{
    return _new_ptr(new T(std::forward<Args>(a_args)...));
}

// Runs the deferred deletions that dropping the last reference posted.
inline void runDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

inline std::unique_ptr<QSignalSpy> spyProperties(Ptr<ISmartObject> const& a_object)
{
    return std::make_unique<QSignalSpy>(
        qobject_cast<_CSmartObjectEx*>(a_object->getQObject()), &_CSmartObjectEx::updateProperties);
}

inline std::unique_ptr<QSignalSpy> spyChildren(Ptr<ISmartObject> const& a_object)
{
    return std::make_unique<QSignalSpy>(
        qobject_cast<_CSmartObjectEx*>(a_object->getQObject()), &_CSmartObjectEx::updateChildren);
}
