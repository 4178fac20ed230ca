/*
 * Builds a plug-in iterator over the list the test filled.
 */
#include "fakekernel.h"

#include <weftline/reference/iterator_impl.h>
#include <zyl/settings/isettingsplugin.h>

Ptr<IIterator<IPlugin>> CFakePluginManager::pluginsIterator()
{
    return makeIterator<IPlugin>(registered);
}
