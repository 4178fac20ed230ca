#include "pluginmanager.h"

#include <weftline/logger/log.h>
#include <weftline/sequence/chain.h>
#include <weftline/sequence/parallel_try.h>
#include <zyl/plugin/pluginmanagererrors.h>
#include <zyl/plugin/pluginwaitcloseother.h>

#include <algorithm>

namespace NKernel {

namespace {

bool isWait(sequence::exception const& a_failure)
{
    return dynamic_cast<PluginWaitCloseOther const*>(a_failure.get()) != nullptr;
}

// The plug-in's close() as a result, also when it throws instead.
sequence::deferred_result<void> closeResultOf(Ptr<IPlugin> const& a_plugin)
{
    try {
        return a_plugin->close();
    } catch (...) {
        return sequence::makeException<void>(sequence::capture_exception());
    }
}

} // namespace

// The core asks again when its Zyl account goes offline during the close:
// that request waits for the running close instead of closing every
// plug-in a second time beside it.
sequence::deferred_result<void> CPluginManager::close()
{
    if (m_closing && !m_closing->is_complited())
        return *m_closing;
    m_closeFailure = sequence::exception();
    Ptr<CPluginManager> const self = _this_ptr(this);
    sequence::deferred_result<void> const closing = sequence::node<void, void>(closeAllPlugins())
                                                        .try_([self] {
                                                            if (self->m_closeFailure)
                                                                throw self->m_closeFailure;
                                                        })
                                                        .finalize_([self] { self->m_closing.reset(); });
    if (!closing.is_complited())
        m_closing = closing;
    return closing;
}

sequence::deferred_result<void> CPluginManager::closeAllPlugins()
{
    if (m_plugins.isEmpty()) {
        LOG_INFO << L"All plugins closed";
        return sequence::makeResult();
    }
    LOG_INFO << L"[begin] " << L"send close command to plugins";
    m_closePassSize = m_plugins.size();
    Ptr<CPluginManager> const self = _this_ptr(this);
    sequence::parallel_try pass;
    for (Ptr<IPlugin> const& plugin : m_plugins)
        pass.add_dtry([self, plugin] { return self->closePlugin(plugin); });
    return sequence::new_started()
        .dtry_([pass]() mutable { return pass(); })
        .dcatch_([self](sequence::exception const& a_failure) { return self->closePluginsError(a_failure); })
        .finalize_([self] { self->closePluginEnd(); });
}

sequence::deferred_result<void> CPluginManager::closePlugin(Ptr<IPlugin> const& a_plugin)
{
    LOG_INFO << L"close plugin " << pluginName(a_plugin).toStdWString();
    Ptr<CPluginManager> const self = _this_ptr(this);
    return sequence::node<void, void>(closeResultOf(a_plugin))
        .try_([self, a_plugin] { self->closePluginSuccess(a_plugin); })
        .catch_([self, a_plugin](sequence::exception const& a_failure) {
            self->closePluginFailure(a_plugin, a_failure);
            throw a_failure;
        });
}

void CPluginManager::closePluginSuccess(Ptr<IPlugin> const& a_plugin)
{
    LOG_INFO << L"close plugin " << pluginName(a_plugin).toStdWString() << L" success";
    forgetPlugin(a_plugin);
}

// A plug-in that failed for a reason other than waiting is given up, so
// that the others can still close and the program can exit.
void CPluginManager::closePluginFailure(Ptr<IPlugin> const& a_plugin, sequence::exception const& a_failure)
{
    if (isWait(a_failure))
        return;
    LOG_ERROR << L"close plugin " << pluginName(a_plugin).toStdWString() << L" failed: "
              << sequence::info(a_failure).toStdWString();
    forgetPlugin(a_plugin);
}

// By entry, not by name: the name may have changed since registration.
void CPluginManager::forgetPlugin(Ptr<IPlugin> const& a_plugin)
{
    for (auto entry = m_plugins.begin(); entry != m_plugins.end();) {
        if (entry.value() == a_plugin)
            entry = m_plugins.erase(entry);
        else
            ++entry;
    }
}

sequence::deferred_result<void> CPluginManager::closePluginsError(sequence::exception const& a_failure)
{
    auto const* failures = dynamic_cast<sequence::exception_list const*>(a_failure.get());
    if (!failures)
        throw a_failure;
    if (!std::all_of(failures->begin(), failures->end(), isWait)) {
        if (!m_closeFailure)
            m_closeFailure = a_failure;
    } else if (m_plugins.size() == m_closePassSize) {
        // Every plug-in left waits for another: no later pass can change that.
        throw sequence::exception(new PluginManagerError(QStringLiteral("plugins wait for each other to close")));
    }
    LOG_INFO << L"[end] " << L"close plugin step completed. Begin next step";
    LOG_INFO << L"numbre plugins for close " << m_plugins.size();
    return closeAllPlugins();
}

void CPluginManager::closePluginEnd()
{
    LOG_INFO << L"[end] " << L"close plugin step completed";
    LOG_INFO << L"numbre plugins for close " << m_plugins.size();
}

} // namespace NKernel
