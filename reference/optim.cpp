/*
 * Shares one string among equal requests through tables guarded by a common lock.
 */
#include <zyl/zylutils/optim.h>

namespace optim {

QMutex& detail::tablesLock()
{
    static QMutex lock;
    return lock;
}

CStaticString<GlobalStrings>::CStaticString(char const* a_literal)
{
    // Held across lookup and insertion, so two threads cannot both miss and insert the same
    // literal.
    QMutexLocker locker(&detail::tablesLock());
    m_string = detail::addressTable().value(a_literal);
    if (m_string.isEmpty()) {
        m_string = QString::fromLatin1(a_literal);
        detail::addressTable().insert(a_literal, m_string);
        detail::textTable<GlobalStrings>().insert(m_string, m_string);
    }
}

} // namespace optim
