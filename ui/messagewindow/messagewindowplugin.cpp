/*
 * Keeps one window of chat pages, one page per contact, and routes messages between the pages and
 * the core. m_widgets maps a contact to its page, m_stack shows the pages and m_tab the matching
 * tabs; widgetFor creates a page and enters it in all three, and closeTab takes it out of them
 * again. Messages and delivery reports find their page through getZylContactByMessage, while a
 * page's sendMessage signal ends in sendMessageWidget, which picks the route. closeAll deletes the
 * window and nulls its pointers, after which widgetFor, addMessage and closeTab do nothing.
 */
#include "messagewindowplugin.h"

#include "messageview.h"
#include "messagewidget.h"
#include "translated.h"
#include <weftline/logger/log.h>
#include <weftline/notification/cnotify.h>
#include <weftline/reference/asserter.h>
#include <weftline/smartobject/propertiescontainer.h>
#include <zyl/application/izylapplication.h>
#include <zyl/gui/iguicore.h>
#include <zyl/guicore/geometrycontroller.h>
#include <zyl/historyviewer/historywidget.h>
#include <zyl/kernel/iaccount.h>
#include <zyl/kernel/iaccountmanager.h>
#include <zyl/kernel/imessagefactory.h>
#include <zyl/kernel/imessagepool.h>
#include <zyl/kernel/izylcontactgroup.h>
#include <zyl/kernel/izylcore.h>
#include <zyl/messagewindow/messagewindowplugin.h>
#include <zyl/messagewindow/zyltab.h>
#include <zyl/netwm/netwm.h>
#include <zyl/plugin/ipluginmanager.h>
#include <zyl/plugin/pluginnames.h>
#include <zyl/settings/isettingsplugin.h>
#include <zyl/settings/settingnames.h>

#include <QApplication>
#include <QCoreApplication>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

QString const kMessageWindowAuthor = QStringLiteral("Ilya Voronin");
QString const kDefaultSmileSet = QStringLiteral("smiles.zyl");
constexpr int kWindowMargin = 6;
// Left and top at 1/6, width and height 4/9 of the screen.
QRectF const kDefaultGeometry(1.0 / 6, 1.0 / 6, 4.0 / 9, 4.0 / 9);

char const kWindowTitle[] = QT_TRANSLATE_NOOP("QObject", "Окно сообщений");
char const kConnection[] = QT_TRANSLATE_NOOP("QObject", "Подключение");
char const kAccountDisabled[] = QT_TRANSLATE_NOOP("QObject", "аккаунт %1 не активен. ");
char const kAccountOffline[] = QT_TRANSLATE_NOOP("QObject", "Учетная запись %1 не в сети.");
char const kNoServer[] = QT_TRANSLATE_NOOP("QObject", "Нет соединения с сервером.");

} // namespace

// Takes the plug-in manager from a_core without a test, so the core must exist. The new object
// goes straight into the returned Ptr.
Ptr<IMessageWindowPlugin> gCreateMessageWindowPlugin(Ptr<IZylCore> const& a_core)
{
    return _new_ptr<IMessageWindowPlugin>(new CMessageWindowPlugin(a_core->pluginManager()));
}

// Builds the window but leaves it hidden, and connects only its own widgets. Connections to the
// message pool, settings and accounts wait for setupInterconnections.
CMessageWindowPlugin::CMessageWindowPlugin(Ptr<IPluginManager> const& a_manager)
    : CPlugin(a_manager)
{
    tags()->set_tag(L"plugin", L"MessageWindow");
    // Made without a parent, so this object has to delete it; the tab, the stack and the pages are
    // below it and go with it.
    m_window = new QWidget;
    m_window->setWindowTitle(translated(kWindowTitle));
    auto* const layout = new QVBoxLayout(m_window);
    layout->setSpacing(0);
    layout->setContentsMargins(kWindowMargin, kWindowMargin, kWindowMargin, kWindowMargin);
    m_tab = new CZylTab(core(), m_window);
    layout->addWidget(m_tab);
    m_stack = new QStackedWidget(m_window);
    layout->addWidget(m_stack);
    ZYL_ASSERT(connect(m_tab, &CZylTab::currentChanged, this, &CMessageWindowPlugin::currentTabChanged));
    // closeTab has two overloads, and QOverload names the one meant: this signal brings a contact,
    // closeCurrentTab below brings none.
    ZYL_ASSERT(connect(m_tab, &CZylTab::closeTab, this, QOverload<ZylContactPtr>::of(&CMessageWindowPlugin::closeTab)));
    ZYL_ASSERT(connect(m_tab, &CZylTab::historyClicked, this, &CMessageWindowPlugin::openHistory));
    ZYL_ASSERT(connect(m_tab, &CZylTab::nextTab, this, &CMessageWindowPlugin::nextTab));
    ZYL_ASSERT(connect(m_tab, &CZylTab::prevTab, this, &CMessageWindowPlugin::prevTab));
    ZYL_ASSERT(connect(m_tab, &CZylTab::closeCurrentTab, this, QOverload<>::of(&CMessageWindowPlugin::closeTab)));
}

// History viewers have no parent and need a delete of their own; one already closed has left a
// null QPointer, which delete accepts. After closeAll, m_window is null and the last delete does
// nothing.
CMessageWindowPlugin::~CMessageWindowPlugin()
{
    for (QPointer<HistoryWidget> const& history : qAsConst(m_histories))
        delete history.data();
    delete m_window;
}

bool CMessageWindowPlugin::init()
{
    // The base writes an author of its own, so it goes first.
    if (!CPlugin::init())
        return false;
    QString const info = QString::fromLatin1(pluginInfoProperties);
    setPropertyValue(Value_Author, kMessageWindowAuthor, info);
    setPropertyValue(Value_Name, NPluginNames::messageWindow, info);
    return true;
}

// Needs the pool, the settings, the account manager and the GUI core to be available already. The
// connections use SIGNAL and SLOT texts on getQObject(), so the compiler does not compare them
// with the declarations: a changed argument list has to be changed here as well.
void CMessageWindowPlugin::setupInterconnections()
{
    Ptr<IZylCore> const zylCore = core();
    Ptr<IMessagePool> const pool = zylCore ? zylCore->messagePool() : Ptr<IMessagePool>();
    ZYL_ASSERT(pool);
    ZYL_ASSERT(connect(pool->getQObject(), SIGNAL(messageDelivered(MessagePtr, QDateTime, QString)), this,
        SLOT(onMessageDelivered(MessagePtr, QDateTime, QString))));
    ZYL_ASSERT(connect(pool->getQObject(), SIGNAL(messageDeliveredDelayed(MessagePtr, QString)), this,
        SLOT(onMessageDeliveredDelayed(MessagePtr, QString))));
    Ptr<ISettingsPlugin> const settings = application() ? application()->settings() : Ptr<ISettingsPlugin>();
    ZYL_ASSERT(settings);
    bool const isConnected = connect(settings->getQObject(), SIGNAL(updateSetting(QString, QString)), this,
        SLOT(onSettingsChanged(QString, QString)));
    ZYL_ASSERT(isConnected);
    ZYL_ASSERT(connect(zylCore->accountManager()->getQObject(), SIGNAL(zylAccountActivated(ZylAccountPtr)), this,
        SLOT(currentAccountChanged(ZylAccountPtr))));
    Ptr<IGuiCore> const gui = guiCore();
    ZYL_ASSERT(gui);
    gui->setupPalette(m_window);
    settings->registerSetting(
        NSettings::NMessageWindow::smileSet, kDefaultSmileSet, NSettings::NMessageWindow::groupName);
    // The default is in fractions of the screen: 1800 by 900 pixels would give a window at 300,
    // 150, sized 800 by 400.
    gui->geometryController()->registerWindow(NSettings::NWindowsNames::messageWindow, m_window, kDefaultGeometry);
}

void CMessageWindowPlugin::start() { }

bool CMessageWindowPlugin::finish()
{
    return false;
}

void CMessageWindowPlugin::onLoggedIn() { }

void CMessageWindowPlugin::onSettingsChanged(QString, QString) { }

Ptr<IGuiCore> CMessageWindowPlugin::guiCore() const
{
    Ptr<IZylApplication> const zylApplication = application();
    return zylApplication ? zylApplication->guiCore() : Ptr<IGuiCore>();
}

// A duration of 0 keeps the alert up until the window becomes active. Qt does nothing for a window
// that is active already.
void CMessageWindowPlugin::alert()
{
    if (m_window)
        QApplication::alert(m_window, 0);
}

bool CMessageWindowPlugin::isActiveWindow()
{
    return m_window && m_window->isActiveWindow();
}

// The contact last made current by currentTabChanged, the one place that sets m_current.
Ptr<IZylContact> CMessageWindowPlugin::currentZylContact()
{
    return m_current;
}

// A contact without a viewer yields a null QPointer, and a QPointer turns null by itself when its
// viewer is deleted, so the result is a live viewer or null.
HistoryWidget* CMessageWindowPlugin::historyOf(Ptr<IZylContact> const& a_contact) const
{
    return m_histories.value(a_contact).data();
}

// Queued delivery lets the account finish its update first; pages are then closed from the event
// loop and not in the middle of that update.
void CMessageWindowPlugin::currentAccountChanged(ZylAccountPtr a_account)
{
    if (a_account)
        ZYL_ASSERT(connect(a_account->getQObject(), SIGNAL(updateChildren()), this, SLOT(onZylAccountChildrenChanged()),
            Qt::QueuedConnection));
}

// Gives the contact's page and makes it on first use, so a message, a report or a tab change can
// each open a conversation. The result is null only for an empty contact or when the window is
// gone.
CMessageWidget* CMessageWindowPlugin::widgetFor(Ptr<IZylContact> const& a_contact)
{
    if (!a_contact || !m_window)
        return nullptr;
    if (CMessageWidget* const page = m_widgets.value(a_contact))
        return page;
    auto* const page = new CMessageWidget(Ptr<IGuiPlugin>(this), a_contact, m_stack);
    m_stack->addWidget(page);
    ZYL_ASSERT(connect(page, &CMessageWidget::sendMessage, this, &CMessageWindowPlugin::sendMessageWidget));
    ZYL_ASSERT(connect(page, &CMessageWidget::nextTab, this, &CMessageWindowPlugin::nextTab));
    ZYL_ASSERT(connect(page, &CMessageWidget::prevTab, this, &CMessageWindowPlugin::prevTab));
    ZYL_ASSERT(connect(page, &CMessageWidget::closeTab, this, QOverload<>::of(&CMessageWindowPlugin::closeTab)));
    ZYL_ASSERT(connect(page, &CMessageWidget::closeAllOfflineTabs, this, &CMessageWindowPlugin::closeAllOfflineTabs));
    ZYL_ASSERT(connect(
        page, &CMessageWidget::closeAllTabsButNotCurrent, this, &CMessageWindowPlugin::closeAllTabsButNotCurrent));
    // The map is filled before the tab is added. If append raises currentChanged,
    // currentTabChanged calls widgetFor again and must find this page instead of building a second
    // one.
    m_widgets.insert(a_contact, page);
    m_tab->append(a_contact);
    return page;
}

// Picks the other side of the conversation: an incoming message from X and an outgoing one to X
// both lead to X's zyl contact, and so to one page. That side must be an IContact that belongs to
// a zyl contact.
Ptr<IZylContact> CMessageWindowPlugin::getZylContactByMessage(Ptr<IMessage> const& a_message)
{
    ZYL_ASSERT(a_message);
    Ptr<IContact> const contact = dyn_cast<IContact>(a_message->isIncoming() ? a_message->from() : a_message->to());
    ZYL_ASSERT(contact);
    Ptr<IZylContact> const zylContact = contact->zylContact();
    ZYL_ASSERT(zylContact);
    return zylContact;
}

void CMessageWindowPlugin::currentTabChanged(ZylContactPtr a_zylContact)
{
    CMessageWidget* const page = widgetFor(a_zylContact);
    if (!page)
        return;
    m_stack->setCurrentWidget(page);
    m_window->setWindowTitle(a_zylContact->caption() + QStringLiteral(": ") + translated(kWindowTitle));
    // In a background window the page may not have been seen, so its messages stay unread here;
    // the page marks them when it or its editor takes focus.
    if (m_window->isActiveWindow())
        a_zylContact->allMessagesReaded();
    m_current = a_zylContact;
    page->setFocusEdit();
}

void CMessageWindowPlugin::activate(QWidget* a_window)
{
    // Shown first, because activateWindow works on a visible window only.
    a_window->setVisible(true);
    a_window->activateWindow();
    a_window->raise();
    netwm::activateWindow(a_window);
}

// Makes the page visible without asking for activation; openMessageWindow calls activate for that.
void CMessageWindowPlugin::showPage(CMessageWidget* a_page)
{
    m_stack->setCurrentWidget(a_page);
    m_window->setVisible(true);
}

void CMessageWindowPlugin::openMessageWindow(Ptr<IZylContact> const& a_contact)
{
    CMessageWidget* const page = widgetFor(a_contact);
    if (!page)
        return;
    m_tab->setCurrent(a_contact);
    showPage(page);
    activate(m_window);
    // Making a minimized window visible does not restore it, so that takes a call of its own.
    if (m_window->isMinimized())
        m_window->showNormal();
    page->setFocusEdit();
    a_contact->allMessagesReaded();
}

void CMessageWindowPlugin::openHistoryWidget(Ptr<IZylContact> const& a_contact)
{
    openHistory(a_contact);
}

// Serves both directions; the page is created if this is the contact's first message.
void CMessageWindowPlugin::addMessage(Ptr<IMessage> a_message)
{
    if (!m_window)
        return;
    Ptr<IZylContact> const contact = getZylContactByMessage(a_message);
    CMessageWidget* const page = widgetFor(contact);
    page->addMessage(a_message);
    // Read at once only if the user can be looking at it: the window is shown and active and this
    // contact's tab is the current one. A message for another tab stays unread.
    if (m_window->isVisible() && m_tab->currentId() == contact && m_window->isActiveWindow())
        contact->allMessagesReaded();
    alert();
    m_tab->setNewMessage(contact);
}

// Shared path of the three report slots: it finds the page from the message and calls the handler
// given as a member pointer, so a new kind of report needs only a slot and a handler.
void CMessageWindowPlugin::deliveryReport(MessagePtr const& a_message, void (CMessageWidget::*a_report)(MessagePtr))
{
    if (!m_window)
        return;
    if (CMessageWidget* const page = widgetFor(getZylContactByMessage(a_message)))
        (page->*a_report)(a_message);
}

void CMessageWindowPlugin::onMessageDelivered(MessagePtr a_message, QDateTime, QString)
{
    deliveryReport(a_message, &CMessageWidget::messageDelivered);
}

void CMessageWindowPlugin::onMessageDeliveredDelayed(MessagePtr a_message, QString)
{
    deliveryReport(a_message, &CMessageWidget::messageDeliveredDelayed);
}

void CMessageWindowPlugin::onMessageExchangeFailed(MessagePtr a_message, QString)
{
    deliveryReport(a_message, &CMessageWidget::messageExchangeFailed);
}

// Returns whether a message was created. On false the user has seen a warning, and
// sendMessageWidget leaves the typed text in the editor.
bool CMessageWindowPlugin::sendThrough(Ptr<IContact> const& a_contact, QString const& a_taggedText)
{
    Ptr<IGuiCore> const gui = guiCore();
    Ptr<IAccount> const account = a_contact->account();
    // A missing account is reported like a disabled one, with an empty string in place of its uin.
    if (!account || !account->isEnabled()) {
        gui->popupWarning(
            translated(kConnection), translated(kAccountDisabled).arg(account ? account->uin() : QString()));
        return false;
    }
    // This warning is tied to the account through aboutAccount, unlike the one above.
    if (!account->IsConnected()) {
        gui->popupWarningAbout(notification::aboutAccount(account->protocolName(), account->uin()),
            translated(kConnection), translated(kAccountOffline).arg(account->uin()));
        return false;
    }
    core()->messagePool()->messageFactory()->createOutgoing(
        a_contact, a_taggedText, IMessageFactory::SendDirect, CFlagsContainer());
    return true;
}

// Chooses among three routes. A given contact is used directly. Without one, a zyl contact holding
// exactly one contact goes through that contact and gets its account checks. Otherwise, say with
// two contacts, the message is addressed to the zyl contact as a whole, and only the zyl account's
// connection is checked.
void CMessageWindowPlugin::sendMessageWidget(QString a_taggedText, ZylContactPtr a_zylContact, ContactPtr a_contact)
{
    ZYL_ASSERT(a_zylContact);
    bool sent = false;
    if (a_contact) {
        sent = sendThrough(a_contact, a_taggedText);
    } else {
        Ptr<IZylAccount> const account = a_zylContact->zylAccount();
        Ptr<IIterator<IContact>> const contacts = a_zylContact->contactsIterator();
        if (!account || !account->IsConnected()) {
            guiCore()->popupWarning(translated(kConnection), translated(kNoServer));
        } else if (contacts && contacts->count() == 1) {
            sent = sendThrough(contacts->value(), a_taggedText);
        } else {
            core()->messagePool()->messageFactory()->createOutgoing(
                a_zylContact, a_taggedText, IMessageFactory::CreateMessageFlags(), CFlagsContainer());
            sent = true;
        }
    }
    // Stopping here keeps the editor's text after a refusal, so the user can try again without
    // retyping.
    if (!sent)
        return;
    CMessageWidget* const page = widgetFor(a_zylContact);
    ZYL_ASSERT(page);
    m_tab->setCurrent(a_zylContact);
    // The stack is switched directly, so the right page is shown whatever setCurrent signals.
    showPage(page);
    page->setFocusEdit();
    page->clearInput();
}

// Cuts both directions: first the contact's signals to this object, then this object's signals to
// the contact.
void CMessageWindowPlugin::disconnectContact(Ptr<IZylContact> const& a_contact)
{
    QObject* const object = a_contact->getQObject();
    object->disconnect(this);
    disconnect(object);
}

// Removes all that belongs to one contact: tab, page, history viewer and connections. A contact
// without a page is left alone, so a second call for it does nothing.
void CMessageWindowPlugin::closeTab(ZylContactPtr a_zylContact)
{
    if (!m_window)
        return;
    ZYL_ASSERT(a_zylContact);
    CMessageWidget* const page = m_widgets.value(a_zylContact);
    if (!page)
        return;
    // The tab goes while the page is still in m_widgets. Should this raise currentChanged for the
    // same contact, widgetFor finds the old page and does not build a new one.
    m_tab->remove(a_zylContact);
    m_widgets.remove(a_zylContact);
    m_stack->removeWidget(page);
    // The request often comes from the page's own close button or key, so the page is still on the
    // call stack. Deleting it at once would destroy the sender during its signal.
    page->deleteLater();
    // take() removes the entry before the viewer is deleted, so the map never points at one being
    // destroyed.
    if (HistoryWidget* const history = m_histories.take(a_zylContact).data())
        delete history;
    disconnectContact(a_zylContact);
    if (m_tab->isEmpty())
        m_window->hide();
}

void CMessageWindowPlugin::closeTab()
{
    if (m_window)
        closeTab(m_tab->currentId());
}

void CMessageWindowPlugin::closeAllTabsButNotCurrent()
{
    Ptr<IZylContact> const current = m_tab->currentId();
    // closeTab removes entries from m_widgets, which would upset an iterator walking it, so the
    // contacts are collected first and closed afterwards.
    QList<Ptr<IZylContact>> closing;
    for (auto page = m_widgets.constBegin(); page != m_widgets.constEnd(); ++page)
        if (page.key() != current)
            closing.append(page.key());
    for (Ptr<IZylContact> const& contact : qAsConst(closing))
        closeTab(contact);
}

void CMessageWindowPlugin::closeAllOfflineTabs()
{
    QList<Ptr<IZylContact>> closing;
    // Relies on the numeric order of ContactStatus: values below Invisible count as offline, while
    // Invisible itself keeps its tab. Reordering the values would change which tabs are closed.
    for (auto page = m_widgets.constBegin(); page != m_widgets.constEnd(); ++page)
        if (page.key()->status().value() < ContactStatus::Invisible)
            closing.append(page.key());
    for (Ptr<IZylContact> const& contact : qAsConst(closing))
        closeTab(contact);
}

// Moves by a_step through the pages in stack order and wraps at both ends.
void CMessageWindowPlugin::selectPage(int a_step)
{
    int const count = m_stack->count();
    if (count == 0)
        return;
    // Adding count keeps the sum from going negative on a step back: from page 0 of 3, (0 - 1 + 3)
    // % 3 is 2, the last page. Forward from page 2, (2 + 1 + 3) % 3 is 0.
    int const index = (m_stack->indexOf(m_widgets.value(m_tab->currentId())) + a_step + count) % count;
    auto* const page = m_stack->widget(index);
    // The stack knows only widgets, so the contact is found by searching the map. Only the tab is
    // set here; the stack follows in currentTabChanged.
    for (auto entry = m_widgets.constBegin(); entry != m_widgets.constEnd(); ++entry)
        if (entry.value() == page) {
            m_tab->setCurrent(entry.key());
            return;
        }
}

void CMessageWindowPlugin::nextTab()
{
    selectPage(1);
}

void CMessageWindowPlugin::prevTab()
{
    selectPage(-1);
}

void CMessageWindowPlugin::closeAll()
{
    if (!m_window)
        return;
    m_window->close();
    // Must come before the map is cleared, since its keys are the only list of contacts to
    // disconnect.
    for (auto page = m_widgets.constBegin(); page != m_widgets.constEnd(); ++page)
        disconnectContact(page.key());
    m_widgets.clear();
    // The viewers' destroyed signals are queued, so deleting them does not change m_histories
    // during this loop.
    for (QPointer<HistoryWidget> const& history : qAsConst(m_histories))
        delete history.data();
    m_histories.clear();
    delete m_window;
    // The tab and the stack died with the window, so their pointers are cleared too; other methods
    // take a null m_window as the sign that all three are gone.
    m_window = nullptr;
    m_tab = nullptr;
    m_stack = nullptr;
}

// Closes the pages of contacts that have left the contact list. One whose first group is marked
// incoming keeps its page although it is not in the list; a contact without groups does not.
void CMessageWindowPlugin::onZylAccountChildrenChanged()
{
    QList<Ptr<IZylContact>> closing;
    for (auto page = m_widgets.constBegin(); page != m_widgets.constEnd(); ++page) {
        Ptr<IZylContact> const& contact = page.key();
        if (contact->isInContactList())
            continue;
        Ptr<IIterator<IZylContactGroup>> const groups = contact->groups();
        bool const incoming = groups && groups->isValid() && groups->value() && groups->value()->isIncoming();
        if (!incoming)
            closing.append(contact);
    }
    for (Ptr<IZylContact> const& contact : qAsConst(closing))
        closeTab(contact);
}

// One viewer per contact: a second request brings the existing window forward.
void CMessageWindowPlugin::openHistory(ZylContactPtr a_zylContact)
{
    if (!a_zylContact)
        return;
    HistoryWidget* history = m_histories.value(a_zylContact).data();
    if (!history) {
        // Without a parent the viewer is a window of its own and can stay open beside the chat
        // window. Closing it deletes it, through the attribute set next.
        history = new HistoryWidget(Ptr<IGuiPlugin>(this), a_zylContact, plainHistoryViews(), nullptr);
        history->setAttribute(Qt::WA_DeleteOnClose);
        // Keyed by the contact: the viewer's own type is gone by then.
        ZYL_ASSERT(connect(
            history, &QObject::destroyed, this, [this, a_zylContact] { historyDestroyed(a_zylContact); },
            Qt::QueuedConnection));
        m_histories.insert(a_zylContact, history);
    }
    activate(history);
}

// If closeTab or closeAll has taken the entry already, the removal finds nothing and does no harm.
void CMessageWindowPlugin::historyDestroyed(ZylContactPtr a_zylContact)
{
    // Only a viewer that is gone leaves its place: a new one is made only
    // when the old one has gone.
    if (m_histories.value(a_zylContact).isNull())
        m_histories.remove(a_zylContact);
}
