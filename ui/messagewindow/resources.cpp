/*
 * Registers the messagewindow resources once per process, whichever thread asks first.
 */
#include "resources.h"

#include <QtGlobal>

#include <mutex>

void initMessageWindowResources()
{
    static std::once_flag once;
    std::call_once(once, [] { Q_INIT_RESOURCE(messagewindow); });
}
