#pragma once

#include <weftline/reference/weak.h>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <atomic>
#include <functional>
#include <utility>

// Test objects that report their death.
class ITestObject : public virtual NReference::IWeakTarget
{
public:
    virtual int id() const = 0;
};

class CCounted : public NReference::weak_target, public ITestObject
{
public:
    explicit CCounted(int a_id = 0, std::atomic<int>* a_deaths = nullptr)
        : m_id(a_id)
        , m_deaths(a_deaths)
    {
    }
    ~CCounted() override
    {
        if (m_deaths)
            ++*m_deaths;
    }
    int id() const override { return m_id; }

private:
    int m_id;
    std::atomic<int>* m_deaths;
};

class COther : public NReference::weak_target
{
};

// A Qt object is deleted later, from the event loop.
class CQtCounted : public QObject, public NReference::weak_target, public ITestObject
{
public:
    explicit CQtCounted(bool* a_deleted)
        : m_deleted(a_deleted)
    {
    }
    ~CQtCounted() override { *m_deleted = true; }
    int id() const override { return 7; }

private:
    bool* m_deleted;
};

inline void runDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Runs a hook between its last release and its death check: the window in
// which another thread may reach it through a weak container.
class CHookedCounted : public CCounted
{
public:
    using CCounted::CCounted;
    mutable std::function<void()> beforeDeathCheck;

    void destroy() const override
    {
        if (auto hook = std::exchange(beforeDeathCheck, nullptr))
            hook();
        CCounted::destroy();
    }
};
