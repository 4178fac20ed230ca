/*
 * Redirects HOME to a temporary folder on construction and puts the earlier state back on
 * destruction.
 */
#include "temp_home.h"

#include <QDir>

CTempHome::CTempHome()
    : m_previous(qgetenv("HOME"))
    , m_hadPrevious(qEnvironmentVariableIsSet("HOME"))
{
    qputenv("HOME", QFile::encodeName(m_folder.path()));
}

CTempHome::~CTempHome()
{
    // An unset HOME must be unset again, not left empty.
    if (m_hadPrevious)
        qputenv("HOME", m_previous);
    else
        qunsetenv("HOME");
}

QString CTempHome::path() const
{
    return m_folder.path();
}

QString CTempHome::zylPath() const
{
    return m_folder.path() + QStringLiteral("/.ZYL/");
}
