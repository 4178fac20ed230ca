/*
 * Runs the add window and the search window, and carries searches and added contacts between them
 * and the active account. The windows emit requests, the plug-in starts the search, and the
 * outcome returns through its own signals to whichever window is connected. Each search gets a
 * number, and an outcome whose number is no longer the latest is dropped. Windows are created on
 * demand and leave through one disposal path, after which their pointers are reset to null.
 */
#include "addcontactplugin.h"

#include "addcontactwidget.h"
#include "paramsearchcontactwidget.h"
#include <weftline/defer/defer_callbacks.h>
#include <weftline/defer/event_callbacks.h>
#include <weftline/logger/log.h>
#include <weftline/reference/asserter.h>
#include <zyl/addcontact/addcontactplugin.h>
#include <zyl/application/izylapplication.h>
#include <zyl/gui/iguicore.h>
#include <zyl/kernel/izylaccount.h>
#include <zyl/kernel/izylcontact.h>
#include <zyl/kernel/izylcontactgroup.h>
#include <zyl/kernel/izylcore.h>
#include <zyl/netwm/netwm.h>
#include <zyl/plugin/pluginnames.h>

#include <QApplication>

namespace {

QString const kAddContactAuthor = QStringLiteral("Ilya Voronin");

using AddContactCallback = defer::callback::_callback<void>;

} // namespace

Ptr<IAddContactPlugin> gCreateAddContactPlugin(Ptr<IZylCore> const& a_core)
{
    return _new_ptr<IAddContactPlugin>(new CAddContactPlugin(a_core->pluginManager()));
}

CAddContactPlugin::CAddContactPlugin(Ptr<IPluginManager> const& a_manager)
    : CPlugin(a_manager)
{
    tags()->set_tag(L"plugin", L"add contact plugin");
}

CAddContactPlugin::~CAddContactPlugin()
{
    // The windows are created without a parent, so no parent widget would delete them.
    closeAll();
    m_searchResult = nullptr;
}

bool CAddContactPlugin::init()
{
    LOG_INFO << L"init";
    if (!CPlugin::init())
        return false;
    QString const info = QString::fromLatin1(pluginInfoProperties);
    setPropertyValue(Value_Author, kAddContactAuthor, info);
    setPropertyValue(Value_Name, NPluginNames::addContact, info);
    return true;
}

void CAddContactPlugin::setupInterconnections() { }

void CAddContactPlugin::start()
{
    if (activeZylAccount())
        showSimple();
}

bool CAddContactPlugin::finish()
{
    return false;
}

sequence::deferred_result<void> CAddContactPlugin::close()
{
    closeAll();
    return CPlugin::close();
}

Ptr<IGuiCore> CAddContactPlugin::guiCore() const
{
    Ptr<IZylApplication> const zylApplication = application();
    return zylApplication ? zylApplication->guiCore() : Ptr<IGuiCore>();
}

void CAddContactPlugin::alert()
{
    QApplication::alert(m_addWidget, 0);
}

bool CAddContactPlugin::isActiveWindow()
{
    return m_addWidget && m_addWidget->isActiveWindow();
}

void CAddContactPlugin::showAddWidget()
{
    netwm::activateWindow(m_addWidget);
}

void CAddContactPlugin::showSearchWidget(Ptr<ISearchResults> const& a_searchResult)
{
    // The search window must already exist. A null result only brings it forward and leaves its
    // contents alone.
    netwm::activateWindow(m_searchWidget);
    if (a_searchResult)
        m_searchWidget->onSearchEnd(a_searchResult);
}

// An open search window takes precedence and is brought forward instead, which keeps the two
// windows from being open together. An add window that is already open is reused, so its signals
// are connected only once.
void CAddContactPlugin::showSimple()
{
    if (!m_addWidget) {
        if (m_searchWidget) {
            showSearchWidget(Ptr<ISearchResults>());
            return;
        }
        m_addWidget = new CAddContactWidget(nullptr, core());
        guiCore()->moveToCenter(m_addWidget);
        // The cast picks the overload for a single uin; onStartSearch also exists for a set of
        // parameters.
        ZYL_ASSERT(connect(m_addWidget, &CAddContactWidget::startSearch, this,
            static_cast<void (CAddContactPlugin::*)(QString const&)>(&CAddContactPlugin::onStartSearch)));
        ZYL_ASSERT(
            connect(m_addWidget, &CAddContactWidget::showParamSearch, this, &CAddContactPlugin::showParamSearch));
        ZYL_ASSERT(connect(m_addWidget, &CAddContactWidget::addSearched, this, &CAddContactPlugin::insertContact));
        ZYL_ASSERT(connect(m_addWidget, &CAddContactWidget::closed, this, &CAddContactPlugin::closeAll));
        ZYL_ASSERT(connect(this, &CAddContactPlugin::searchFinished, m_addWidget, &CAddContactWidget::searchEnd));
        ZYL_ASSERT(
            connect(this, &CAddContactPlugin::searchFinishedWithError, m_addWidget, &CAddContactWidget::searchError));
    }
    showAddWidget();
}

// Replaces the add window by the search window and hands over any results already found. If the
// search window is already open, it only receives the new results.
void CAddContactPlugin::showParamSearch(Ptr<ISearchResults> a_searchResult)
{
    if (m_searchWidget) {
        showSearchWidget(a_searchResult);
        return;
    }
    m_searchWidget = new CParamSearchContactWidget(nullptr, core());
    ZYL_ASSERT(
        connect(m_searchWidget, &CParamSearchContactWidget::addSearched, this, &CAddContactPlugin::insertContact));
    ZYL_ASSERT(connect(m_searchWidget,
        static_cast<void (CParamSearchContactWidget::*)(QHash<QString, QVariant>)>(
            &CParamSearchContactWidget::startSearch),
        this,
        static_cast<void (CAddContactPlugin::*)(QHash<QString, QVariant> const&)>(&CAddContactPlugin::onStartSearch)));
    ZYL_ASSERT(
        connect(this, &CAddContactPlugin::searchFinished, m_searchWidget, &CParamSearchContactWidget::onSearchEnd));
    // A protected slot of the window: reached through the meta-object.
    ZYL_ASSERT(connect(this, SIGNAL(searchFinishedWithError()), m_searchWidget, SLOT(searchError())));
    guiCore()->moveToCenter(m_searchWidget);
    ZYL_ASSERT(connect(m_searchWidget, &CParamSearchContactWidget::closed, this, &CAddContactPlugin::closeAll));
    // The group the user chose in the add window goes on with the contacts
    // it found.
    if (m_addWidget)
        m_searchWidget->chooseGroup(m_addWidget->groupsComboBox->currentGroup());
    showSearchWidget(a_searchResult);
    if (m_addWidget) {
        dispose(m_addWidget);
        m_addWidget = nullptr;
    }
}

void CAddContactPlugin::closeAll()
{
    if (m_addWidget) {
        dispose(m_addWidget);
        m_addWidget = nullptr;
    }
    if (m_searchWidget) {
        dispose(m_searchWidget);
        m_searchWidget = nullptr;
    }
}

void CAddContactPlugin::dispose(QWidget* a_window)
{
    // Both directions are cut: the window's own signals can no longer call back into closeAll, and
    // a search that ends later can't reach a window waiting for deletion. The caller still has to
    // reset its pointer.
    disconnect(a_window, nullptr, this, nullptr);
    disconnect(this, nullptr, a_window, nullptr);
    a_window->hide();
    a_window->deleteLater();
}

Ptr<IZylAccount> CAddContactPlugin::activeAccountOrRelease()
{
    Ptr<IZylAccount> const account = activeZylAccount();
    if (!account) {
        LOG_WARN << L"no active Zyl account to search or add in";
        emit searchFinishedWithError();
    }
    return account;
}

void CAddContactPlugin::onStartSearch(QString const& a_uin)
{
    // Without an account the helper has already emitted the error signal, so there is nothing left
    // to do here.
    if (Ptr<IZylAccount> const account = activeAccountOrRelease())
        runSearch(account->search(a_uin), EDoneCallback::FromEventLoop);
}

void CAddContactPlugin::onStartSearch(QHash<QString, QVariant> const& a_params)
{
    if (Ptr<IZylAccount> const account = activeAccountOrRelease())
        runSearch(account->search(a_params), EDoneCallback::AtOnce);
}

// Makes the given search the current one and binds its number into both callbacks. If search 1 is
// still running when search 2 starts, the counter stands at 2, and whatever search 1 reports later
// arrives with number 1 and is dropped.
void CAddContactPlugin::runSearch(Ptr<ISearchResults> const& a_search, EDoneCallback a_done)
{
    // Result and number change together: onSearchDone hands out this member, which belongs to the
    // reporting search only because the numbers match.
    m_searchResult = a_search;
    quint64 const number = ++m_searchNumber;
    Ptr<CAddContactPlugin> const self = _this_ptr(this);
    Ptr<defer::defer_base> const result = m_searchResult->result();
    AddContactCallback const done = defer::callback::method(&CAddContactPlugin::onSearchDone, self, number);
    // A search by uin reports its success through the event loop, one by parameters directly from
    // the result's callback.
    if (a_done == EDoneCallback::FromEventLoop)
        result->addCallback(defer::callback::event_callback<AddContactCallback>(done));
    else
        result->addCallback(done);
    result->addErrback(defer::callback::_callback<notification::CError>(&defer::callback::_post_error));
    result->addErrback(defer::callback::method(&CAddContactPlugin::onSearchError, self, number));
}

bool CAddContactPlugin::isLatestSearch(quint64 a_search, wchar_t const* a_outcome) const
{
    if (a_search == m_searchNumber)
        return true;
    LOG_DEBUG << L"the " << a_outcome << L" of search " << a_search << L" is dropped: search " << m_searchNumber
              << L" came after it";
    return false;
}

void CAddContactPlugin::onSearchDone(quint64 a_search)
{
    // The check must come first, since m_searchResult already belongs to the newer search when an
    // older one reports.
    if (isLatestSearch(a_search, L"results"))
        emit searchFinished(m_searchResult);
}

void CAddContactPlugin::onSearchError(quint64 a_search)
{
    if (isLatestSearch(a_search, L"error"))
        emit searchFinishedWithError();
}

// Adds the contact to the named group in the active account. A null contact is ignored silently,
// while a missing account is signalled to the open window as a search error.
void CAddContactPlugin::insertContact(ContactPtr a_contact, QString const& a_groupName)
{
    if (!a_contact)
        return;
    Ptr<IZylAccount> const account = activeAccountOrRelease();
    if (!account)
        return;
    Ptr<IZylContactGroup> const group = account->createNewGroup(a_groupName);
    Ptr<defer::defer_base> const added = a_contact->addToGroup(group);
    Ptr<CAddContactPlugin> const self = _this_ptr(this);
    // Success comes back through the event loop, so contactAdded can't count on the window that
    // asked still being open. The contact is bound into the callback for that reason.
    added->addCallback(defer::callback::event_callback<AddContactCallback>(
        defer::callback::method(&CAddContactPlugin::contactAdded, self, a_contact)));
    added->addErrback(defer::callback::_callback<notification::CError>(&defer::callback::_post_error));
    // A contact of the add window closes it at once; the search window
    // stays for more contacts of the same list.
    if (!m_searchWidget)
        closeAll();
}

void CAddContactPlugin::contactAdded(Ptr<IContact> const& a_contact)
{
    // Only a contact that has a Zyl side is shown in the contact list.
    if (Ptr<IZylContact> const zylContact = a_contact->zylContact())
        guiCore()->openContactList(zylContact);
    // The list came forward to show the contact; the search window, open
    // for the next one, keeps the focus.
    if (m_searchWidget)
        netwm::activateWindow(m_searchWidget);
}
