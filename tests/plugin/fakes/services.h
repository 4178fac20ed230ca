#pragma once

#include "support/fakes/fake_application.h"
#include "support/fakes/fake_kernel.h"
#include "support/fakes/null_services.h"
#include <weftline/logger/object_with_logger.h>
#include <weftline/smartobject/smartobject.h>
#include <zyl/application/iimagepathresolver.h>
#include <zyl/application/iimagerepository.h>
#include <zyl/application/izylapplication.h>
#include <zyl/gui/iguicore.h>
#include <zyl/kernel/iaccountmanager.h>
#include <zyl/kernel/imessagepool.h>
#include <zyl/kernel/izylaccount.h>
#include <zyl/kernel/izylcore.h>
#include <zyl/plugin/ipluginmanager.h>

#include <string>
#include <vector>

// The smallest world a plug-in lives in: application <- core <- plug-in
// manager, with the services the core hands out set by the test.

using CFakePluginManager = CNullPluginManager;

// Records the name of every object released while a test watches.
std::vector<std::string>& releaseLog();
extern bool g_watchReleases;

template <class Base> class CRecorded : public Base
{
public:
    template <class... Args>
    explicit CRecorded(char const* a_name, Args&&... a_args)
        : Base(std::forward<Args>(a_args)...)
        , m_name(a_name)
    {
    }
    void release() const override
    {
        if (g_watchReleases)
            releaseLog().push_back(m_name);
        Base::release();
    }

private:
    char const* m_name;
};
