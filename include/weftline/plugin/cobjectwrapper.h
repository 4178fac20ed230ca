#pragma once

#include <weftline/plugin/cwrapperptr.h>
#include <weftline/reference/asserter.h>

// CWrapperPtr built from the core of the object it serves (a plug-in or a
// Zyl account), keeping that object too; the object is released first.
template <class T> class CObjectWrapper : public CWrapperPtr
{
public:
    explicit CObjectWrapper(Ptr<T> const& a_object)
        : CWrapperPtr(coreOf(a_object))
        , m_object(a_object)
    {
    }

    Ptr<T> const& wrappedObject() const { return m_object; }

private:
    static Ptr<IZylCore> coreOf(Ptr<T> const& a_object)
    {
        ZYL_ASSERT(a_object);
        return a_object->core();
    }

    Ptr<T> m_object;
};
