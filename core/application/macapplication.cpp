/*
 * Passes a reopen request on as a signal; without an application object, or with one of another
 * class, qobject_cast gives null and sendReopen() does nothing.
 */
#include "macapplication.h"

#include <QDebug>

CMacApplication::CMacApplication(int& a_argc, char** a_argv)
    : QApplication(a_argc, a_argv)
{
    qDebug() << "CMacApplication constructor";
}

void CMacApplication::emitReopenApplication()
{
    emit reopenApplication();
}

void sendReopen()
{
    if (auto* application = qobject_cast<CMacApplication*>(QCoreApplication::instance()))
        application->emitReopenApplication();
}
