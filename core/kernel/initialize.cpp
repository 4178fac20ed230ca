/*
 * Counts the nested init scopes of an object and marks it initialised when the last one closes
 * without a new exception. Opening a scope on an initialised object fails an assertion.
 */
#include "initialize.h"

#include <weftline/reference/asserter.h>

#include <exception>

namespace NKernel {

CInitialize::Scope::Scope(CInitialize& a_object)
    : m_object(a_object)
    , m_exceptions(std::uncaught_exceptions())
{
    if (m_object.m_inited)
        ZYL_ASSERT_FAIL("!m_inited");
    ++m_object.m_initDepth;
}

CInitialize::Scope::~Scope()
{
    // The exception count is compared with the one at entry, not with zero, so an init run while
    // another exception unwinds the stack can still succeed.
    if (--m_object.m_initDepth == 0 && std::uncaught_exceptions() == m_exceptions)
        m_object.m_inited = true;
}

CInitialize::CInitialize()
    : m_inited(false)
    , m_initDepth(0)
{
}

CInitialize::~CInitialize() = default;

bool CInitialize::isInited() const
{
    return m_inited;
}

void CInitialize::assertInited() const
{
    ZYL_ASSERT(isInited());
}

} // namespace NKernel
