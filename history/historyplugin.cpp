/*
 * Keeps one history per active account and puts their use of the database in order. Account
 * signals arrive queued and open or close a history. A closed one moves from m_histories to
 * m_closing and stays there until its worker has stopped, so that a new history can wait for it.
 * Closing the plug-in closes the open histories and waits for those already closing.
 */
#include "historyplugin.h"

#include "history.h"

#include <weftline/logger/log.h>
#include <weftline/reference/asserter.h>
#include <weftline/sequence/parallel_try.h>
#include <zyl/kernel/iaccountmanager.h>
#include <zyl/plugin/pluginnames.h>
#include <zyl/plugins/ihistoryquery.h>
#include <zyl/plugins/kernelpluginfactories.h>
#include <zyl/settings/isettingsplugin.h>
#include <zyl/settings/settingnames.h>

#include <algorithm>

namespace NHistory {

namespace {

QString const kAuthor = QStringLiteral("Zyl developers");

} // namespace

CHistoryPlugin::CHistoryPlugin(Ptr<IPluginManager> const& a_manager)
    : CPlugin(a_manager)
{
    tags()->set_tag(L"plugin", L"history");
    // Registered under this name so that Qt can carry the type through queued connections.
    qRegisterMetaType<HistoryQueryPtr>("HistoryQueryPtr");
}

CHistoryPlugin::~CHistoryPlugin() = default;

bool CHistoryPlugin::init()
{
    LOG_INFO << L"init";
    // The base comes first; if it fails, the properties stay unset and the failure is passed on.
    if (!CPlugin::init())
        return false;
    QString const info = QString::fromLatin1(pluginInfoProperties);
    setPropertyValue(Value_Author, kAuthor, info);
    setPropertyValue(Value_Name, NPluginNames::history, info);
    return true;
}

void CHistoryPlugin::setupInterconnections()
{
    Ptr<IAccountManager> const manager = accountManager();
    ZYL_ASSERT(manager);
    // Queued, so the slot runs from the event loop and not inside the manager's emission. Slots
    // are matched by their text at run time, so the spelling here must stay the same as the
    // declared one.
    ZYL_ASSERT(connect(manager->getQObject(), SIGNAL(zylAccountActivated(ZylAccountPtr)), this,
        SLOT(addHisotry(ZylAccountPtr)), Qt::QueuedConnection));
    ZYL_ASSERT(connect(manager->getQObject(), SIGNAL(zylAccountDeactivated(ZylAccountPtr)), this,
        SLOT(closeHistory(ZylAccountPtr)), Qt::QueuedConnection));
    Ptr<IPluginManager> const plugins = pluginManager();
    Ptr<ISettingsPlugin> const settings = plugins ? plugins->settings() : Ptr<ISettingsPlugin>();
    ZYL_ASSERT(settings);
    settings->registerSetting(NSettings::NZylServer::serverHistory, true, NSettings::NZylServer::groupName);
}

void CHistoryPlugin::start() { }

bool CHistoryPlugin::finish()
{
    return true;
}

Ptr<CHistory> CHistoryPlugin::history(Ptr<IZylAccount> const& a_account) const
{
    return m_histories.value(a_account);
}

Ptr<IHistoryQuery> CHistoryPlugin::createQuery(Ptr<IZylAccount> const& a_account)
{
    Ptr<CHistory> const found = history(a_account);
    // An account without an open history gets a null query, which the caller must check for.
    return found ? found->createQuery() : Ptr<IHistoryQuery>();
}

sequence::deferred_result<void> CHistoryPlugin::earlierHistoriesClosed()
{
    // Histories whose worker has stopped are dropped here, which releases the list's references to
    // them.
    m_closing.erase(std::remove_if(m_closing.begin(), m_closing.end(),
                        [](Ptr<CHistory> const& a_history) { return a_history->closed().is_complited(); }),
        m_closing.end());
    // Open histories count as well as closing ones: while another account is active, a new history
    // records into its queue and opens the database after that one closes.
    QList<Ptr<CHistory>> const earlier = m_closing + m_histories.values();
    if (earlier.isEmpty())
        return sequence::makeResult();
    sequence::parallel_try all;
    // Waits on closed and does not call close, so asking leaves the open histories running.
    for (Ptr<CHistory> const& history : earlier)
        all.add_dtry([history] { return history->closed(); });
    return all();
}

void CHistoryPlugin::addHisotry(ZylAccountPtr a_zylAccount)
{
    ZYL_ASSERT(!m_close);
    ZYL_ASSERT(!history(a_zylAccount));
    Ptr<CHistory> const created = _new_ptr(new CHistory(_this_ptr(this), a_zylAccount));
    // Must come before the insert below, or the new history would be among the earlier ones and
    // wait for its own close.
    sequence::deferred_result<void> const earlierClosed = earlierHistoriesClosed();
    m_histories.insert(a_zylAccount, created);
    created->init(earlierClosed);
}

void CHistoryPlugin::closeHistory(ZylAccountPtr a_zylAccount)
{
    // Taken out at once, so the same account can be activated again while its old history is still
    // closing. An account without a history is ignored.
    Ptr<CHistory> const found = m_histories.take(a_zylAccount);
    if (!found)
        return;
    found->close();
    m_closing.append(found);
}

sequence::deferred_result<void> CHistoryPlugin::close()
{
    if (m_histories.isEmpty() && m_closing.isEmpty())
        return CPlugin::close();
    // From here on addHisotry asserts, as a history added now would be missing from the wait
    // below.
    m_close = true;
    sequence::parallel_try all;
    // An open history's failed stop is passed on through close, whereas those already closing are
    // awaited through closed, which completes even then.
    for (Ptr<CHistory> const& open : m_histories)
        all.add_dtry([open] { return open->close(); });
    for (Ptr<CHistory> const& closing : m_closing)
        all.add_dtry([closing] { return closing->closed(); });
    return all();
}

} // namespace NHistory

Ptr<IHistoryPlugin> createStaticHistoryPlugin(Ptr<IPluginManager> const& a_manager)
{
    return _new_ptr<IHistoryPlugin>(new NHistory::CHistoryPlugin(a_manager));
}
