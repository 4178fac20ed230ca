/*
 * Offers a debugging window that lists the conversations in the worker's cache. setUpCacheView
 * adds an action to the debug plug-in when there is one, and triggering it runs onShowCache, which
 * fills a table once from the cache. The window is a snapshot: later changes to the cache do not
 * reach it.
 */
#include "history.h"

#include <weftline/logger/log.h>
#include <weftline/reference/asserter.h>
#include <weftline/reference/check_cast.h>
#include <zyl/kernel/italker.h>
#include <zyl/kernel/izylcore.h>
#include <zyl/plugin/ipluginmanager.h>
#include <zyl/plugin/pluginnames.h>
#include <zyl/plugins/idebugplugin.h>

#include <QAction>
#include <QStringList>
#include <QTableWidget>

namespace NHistory {

namespace {

int const kViewWidth = 500;
int const kViewHeight = 700;

// The column count comes from this list, and the cells in onShowCache must keep its order.
QStringList const kHeaders { QStringLiteral("ptr"), QStringLiteral("server id"), QStringLiteral("local id"),
    QStringLiteral("talkers"), QStringLiteral("csid"), QStringLiteral("clid") };

QString talkerIds(Ptr<IConversation> const& a_conversation)
{
    QString ids;
    Ptr<IIterator<ITalker>> const talkers = a_conversation->talkersIterator();
    if (!talkers || !talkers->isValid())
        return ids;
    // The iterator already stands on its first talker, so the value is read before next is called.
    // Ids "a" and "b" give "a b " with a closing space.
    do
        ids += talkers->value()->id() + QLatin1Char(' ');
    while (talkers->next());
    return ids;
}

} // namespace

// No part of the program registers a debug plug-in: without one the view
// is simply not offered.
void CHistory::setUpCacheView()
{
    Ptr<IZylCore> const kernel = m_account->core();
    Ptr<IPluginManager> const plugins = kernel ? kernel->pluginManager() : Ptr<IPluginManager>();
    Ptr<IPlugin> const found = plugins ? plugins->_plugin(NPluginNames::debuger) : Ptr<IPlugin>();
    if (!found) {
        LOG_DEBUG << L"no debug plugin: conversation cache view not offered";
        return;
    }
    Ptr<IDebugPlugin> const debug = check_cast<IDebugPlugin>(found);
    m_cacheViewAction = new QAction(tr("Просмотр кэша бесед ля аккаунта %1").arg(m_account->id()), this);
    debug->addAction(m_cacheViewAction);
    ZYL_ASSERT(connect(m_cacheViewAction, SIGNAL(triggered()), this, SLOT(onShowCache())));
}

void CHistory::onShowCache()
{
    // Held to the end, so that the list, the ids and the cache keys in the table belong to one
    // state of the cache.
    Locker lock(m_worker);
    auto* const view = new QTableWidget;
    // The window has no parent to delete it, so it deletes itself when closed.
    view->setAttribute(Qt::WA_DeleteOnClose);
    view->setColumnCount(kHeaders.size());
    view->setHorizontalHeaderLabels(kHeaders);
    QList<Ptr<IConversation>> const conversations = m_worker->getConversationCache();
    view->setRowCount(conversations.size());
    for (int row = 0; row < conversations.size(); ++row) {
        Ptr<IConversation> const& conversation = conversations[row];
        // Each row sets the ids the conversation reports beside the pair the worker returns for
        // it, which makes a difference visible. The pair's second value comes before its first, to
        // match the headers.
        CLocalHistoryThread::Ids const keys = m_worker->conversationIndex(conversation);
        QStringList const cells { QString::number(qint64(reinterpret_cast<quintptr>(conversation.get()))),
            QString::number(conversation->index(ServerIndex)), QString::number(conversation->index(LocalIndex)),
            talkerIds(conversation), QString::number(keys.second), QString::number(keys.first) };
        for (int column = 0; column < cells.size(); ++column)
            view->setItem(row, column, new QTableWidgetItem(cells[column]));
    }
    view->setMinimumSize(kViewWidth, kViewHeight);
    // Turned on after the filling: a sorted table moves rows as items arrive, and later cells
    // would land in the wrong row. Cells are text, so "10" sorts before "9".
    view->setSortingEnabled(true);
    view->show();
}

} // namespace NHistory
