/*
 * An error whose message is fixed at construction; it asks to be shown, ignores disable and gives
 * no icon. Delete frees the object itself, so it must come from new.
 */
#include <weftline/sequence/check_exception.h>

CCheckException::CCheckException(QString const& a_message)
    : ICheckException("check exception")
    , m_message(a_message)
{
}

QString CCheckException::message() const
{
    return m_message;
}

QString CCheckException::icon() const
{
    return QString();
}

bool CCheckException::needShow() const
{
    return true;
}

bool CCheckException::mayDisable() const
{
    return false;
}

void CCheckException::disable(bool) { }

void CCheckException::Delete()
{
    delete this;
}
