/*
 * Brings an account on a fake connection to the signed-on state and then lets the test decide when
 * the server answers. The constructor settles events between the sign-on steps, fills the list and
 * finally scripts searches and adds to be held. After that answerSearch and confirmAdd play the
 * server's part through the connection's account. Work moves on through posted events, so which
 * settle function a test calls decides how far the kernel and the windows get.
 */
#include "addcontact_world.h"

#include "addcontactplugin.h"
#include "searchresults.h"
#include <weftline/reference/check_cast.h>
#include <weftline/sequence/event.h>
#include <zyl/addcontact/addcontactplugin.h>
#include <zyl/kernel/izylaccount.h>
#include <zyl/protocol/iaccountinternal.h>

#include <QCoreApplication>

AddContactWorld::AddContactWorld()
{
    gui.makeAccount(QStringLiteral("100"));
    connection = &gui.lastConnection();
    gui.kernel.manager().setActiveZylAccount(gui.kernel.zylAccount);
    gui.kernel.zylAccount->setStatus(ContactStatus(ContactStatus::Online));
    gui.kernel.zylAccount->connect();
    settleAddContactEvents();
    connection->completeNetwork();
    settleAddContactEvents();
    // The group comes before the contact, which refers to it by its id 1. The contact's last
    // argument is the cookie of an add call; it is 0 here because no add was asked for.
    connection->account()->onGroupAdded(1, { { QStringLiteral("caption"), QStringLiteral("Работа") } }, 0);
    connection->account()->onContactAdded(QStringLiteral("300"), 1, {}, 0);
    connection->account()->onContactListLoaded();
    settleAddContactEvents();
    connection->script(QStringLiteral("searchContact"), FakeAnswer { FakeAnswer::OnRelease, 0 });
    connection->script(QStringLiteral("addContact"), FakeAnswer { FakeAnswer::OnRelease, 0 });
}

AddContactWorld::~AddContactWorld()
{
    // The windows are closed and the plug-in released while gui still exists; the settling below
    // then delivers their deferred deletions.
    if (m_plugin)
        check_cast<CAddContactPlugin>(m_plugin)->closeAll();
    m_plugin = nullptr;
    settleAddContactEvents();
}

void AddContactWorld::answerSearch(QStringList const& a_found)
{
    // Stops as soon as a call is held, and after 64 rounds at the latest, so a search that never
    // arrives cannot hang the test.
    for (int round = 0; round < 64 && connection->heldCount() == 0; ++round)
        QCoreApplication::sendPostedEvents();
    // The finds are reported while the call is still held; releasing it is what ends the search.
    for (QString const& uin : a_found)
        connection->account()->onContactFound(uin, { { QStringLiteral("nick"), QStringLiteral("nick ") + uin } });
    connection->releaseNext();
}

Ptr<ISearchResults> AddContactWorld::runningSearch() const
{
    return gui.kernel.zylAccount->_searchResult();
}

void AddContactWorld::settleKernelSteps()
{
    // One step may post the next, hence the repeated rounds. The event type filter leaves
    // everything else queued.
    for (int round = 0; round < 64; ++round)
        QCoreApplication::sendPostedEvents(nullptr, sequence::CEvent::getType());
}

void AddContactWorld::confirmAdd(QString const& a_uin, QVariant const& a_gid)
{
    quint64 cookie = 0;
    // The last add of this uin wins. Without a match the cookie stays 0, as for a contact the
    // server lists unasked.
    for (FakeCall const& call : connection->calls())
        if (call.operation == QLatin1String("addContact") && call.arguments.value(0) == QVariant(a_uin))
            cookie = call.cookie;
    connection->account()->onContactAdded(a_uin, a_gid, {}, cookie);
}

void AddContactWorld::refuseSearches(int a_code)
{
    connection->script(QStringLiteral("searchContact"), FakeAnswer { FakeAnswer::OnRelease, a_code });
}

int AddContactWorld::searchCount() const
{
    int count = 0;
    for (FakeCall const& call : connection->calls())
        count += call.operation == QLatin1String("searchContact") ? 1 : 0;
    return count;
}

CAddContactPlugin& AddContactWorld::plugin()
{
    // Made and initialised at the first call; later calls return the same plug-in.
    if (!m_plugin) {
        m_plugin = gCreateAddContactPlugin(gui.kernel.core);
        m_plugin->init();
    }
    return *check_cast<CAddContactPlugin>(m_plugin).get();
}

QStringList AddContactWorld::contactListCalls()
{
    QStringList calls;
    for (QString const& call : gui.plugins.take())
        if (call.startsWith(QStringLiteral("ContactList plugin:")))
            calls.append(call);
    return calls;
}

void settleAddContactEvents()
{
    // Deferred deletions are asked for by type because, outside a running event loop, Qt does not
    // deliver them otherwise. Events and deletions can cause each other, so both are repeated.
    for (int round = 0; round < 8; ++round) {
        settleGuiCoreEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
