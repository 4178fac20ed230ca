/*
 * Ties the kernel to the windows: it routes requests to open things to GUI plug-ins, places
 * pop-ups clear of other windows and reacts to kernel signals. The constructor builds the helpers
 * and connects the kernel; loadStaticPlugins must then register the plug-ins before a method that
 * needs one is called. The open and alert methods mostly look up a plug-in by name and pass the
 * call on. Questions to the user go through pop-ups whose answers arrive later in a deferred
 * result.
 */
#include <zyl/guicore/guicore.h>

#include "blinktrayicon.h"
#include "popupplacement.h"
#include "requestdesk.h"
#include "requestfilter.h"
#include "smile_set.h"
#include "windowsintheway.h"
#include <weftline/defer/defer_callbacks.h>
#include <weftline/logger/log.h>
#include <weftline/reference/asserter.h>
#include <weftline/reference/check_cast.h>
#include <zyl/application/iimagepathresolver.h>
#include <zyl/application/izylapplication.h>
#include <zyl/controls/workarea.h>
#include <zyl/gui/iaddcontactplugin.h>
#include <zyl/gui/icontactlistplugin.h>
#include <zyl/gui/iloginplugin.h>
#include <zyl/gui/imessagewindowplugin.h>
#include <zyl/gui/isettingswindowplugin.h>
#include <zyl/guicore/geometrycontroller.h>
#include <zyl/kernel/iaccountmanager.h>
#include <zyl/kernel/imessagepool.h>
#include <zyl/kernel/izylcore.h>
#include <zyl/kernel/izylmessagefilter.h>
#include <zyl/plugin/ipluginmanager.h>
#include <zyl/plugin/pluginnames.h>
#include <zyl/popup/askpasswordpopup.h>
#include <zyl/popup/messagepopup.h>
#include <zyl/popup/popupwindowspool.h>
#include <zyl/popup/selectcontact.h>
#include <zyl/settings/isettingsplugin.h>
#include <zyl/settings/settingnames.h>
#include <zyl/soundcore/soundcore.h>

#include <QApplication>
#include <QCoreApplication>

namespace {

char const kGuiCoreBlinkPicture[] = "blinkicon.png";
// A talkative contact is heard at its first lines; a flood is heard again
// every few seconds, not at every line.
constexpr int kAnnouncementsPerSender = 3;
constexpr std::chrono::milliseconds kAnnouncementWindow { 10000 };

// The order in which the built-in GUI plug-ins are made and registered.
QString const* const kGuiCorePluginOrder[] = {
    &NPluginNames::contactList,
    &NPluginNames::messageWindow,
    &NPluginNames::addContact,
    &NPluginNames::loginPlugin,
    &NPluginNames::settingsWindow,
};

// Built on first use, so a factory can be set before a GUI core exists and whatever the order of
// static initialisation. One factory serves the whole program.
CGuiCore::InfoWindowFactory& guiCoreInfoWindowFactory()
{
    static CGuiCore::InfoWindowFactory factory;
    return factory;
}

// The answer may be a null contact, and then nothing is sent.
void sendFilesToContact(QStringList const& a_files, Ptr<IContact> const& a_contact)
{
    if (a_contact)
        a_contact->sendFiles(a_files);
}

} // namespace

// The application must be passed as the parent, because application() finds it again through
// parent().
CGuiCore::CGuiCore(Ptr<IZylApplication> const& a_application, GuiPluginFactories a_plugins)
    : CSmartObjectEx<ISmartObject>(a_application)
    , m_plugins(std::move(a_plugins))
    , m_popupPool(std::make_unique<CPopupWindowsPool>())
    , m_requestDesk(std::make_unique<CRequestDesk>(*this))
    , m_announcements(kAnnouncementsPerSender, kAnnouncementWindow)
{
    tags()->set_tag(L"module", L"guicore");
    // Connections made by signature, above all queued ones, look these types up by name, so they
    // are registered before connectKernel makes any.
    qRegisterMetaType<MessagePtr>("MessagePtr");
    qRegisterMetaType<AccountPtr>("AccountPtr");
    qRegisterMetaType<ContactPtr>("ContactPtr");
    qRegisterMetaType<ZylAccountPtr>("ZylAccountPtr");
    qRegisterMetaType<ZylContactPtr>("ZylContactPtr");

    // A child of the GUI core's QObject, deleted with it.
    m_geometryController = new CGeometryController(this);
    // Pop-ups placed before the list or a dialog came stand aside when it
    // does, and come back when it goes.
    auto* const inTheWay = new CWindowsInTheWay([this] { return contactListWindow(); }, this);
    // The pool asks for the frames through this function instead of keeping a copy. It holds a
    // plain pointer, so inTheWay has to live as long as the pool may call it.
    m_popupPool->setKeepClearOf([inTheWay] { return inTheWay->frames(); });
    ZYL_ASSERT(connect(inTheWay, &CWindowsInTheWay::changed, this, [this] { m_popupPool->restack(); }));
    // The name is compared because windowPlaced is emitted for each registered window, while only
    // the contact list's moves concern the pop-ups.
    ZYL_ASSERT(connect(m_geometryController, &CGeometryController::windowPlaced, this, [this](QString const& a_name) {
        if (a_name == NSettings::NWindowsNames::contactList)
            m_popupPool->restack();
    }));
    connectKernel();
}

// The core, its account manager and its message pool must exist by now. The connections are made
// inside the assertions, so the macro has to evaluate its argument in every build.
void CGuiCore::connectKernel()
{
    Ptr<IZylCore> const core = zylCore();
    ZYL_ASSERT(core);
    Ptr<IAccountManager> const accounts = core->accountManager();
    ZYL_ASSERT(accounts);
    ZYL_ASSERT(connect(accounts->getQObject(), SIGNAL(zylAccountActivated(ZylAccountPtr)), this,
        SLOT(onZylAccountActivated(ZylAccountPtr))));
    ZYL_ASSERT(connect(accounts->getQObject(), SIGNAL(zylAccountDeactivated(ZylAccountPtr)), this,
        SLOT(onZylAccountDeactivated(ZylAccountPtr))));

    m_soundCore = _new_ptr<ISoundCore>(new CSoundCore(application()));

    Ptr<IMessagePool> const pool = core->messagePool();
    ZYL_ASSERT(pool);
    // Queued, so the slot runs in a later turn of the event loop, after the code that created the
    // message has finished.
    ZYL_ASSERT(connect(pool->getQObject(), SIGNAL(messageCreated(MessagePtr)), this, SLOT(onMessageCreated(MessagePtr)),
        Qt::QueuedConnection));

    Ptr<IImagePathResolver const> const paths = imagePathResolver();
    // Without a path resolver the icon is made with an empty file name, and blinking still works
    // as a state.
    m_pBlinkIcon
        = new CBlinkTrayIcon(this, paths ? paths->guiPixmapPath(QString::fromLatin1(kGuiCoreBlinkPicture)) : QString());
    ZYL_ASSERT(connect(m_pBlinkIcon, &CBlinkTrayIcon::activated, this, &CGuiCore::onBlinkMenuActivated));
    ZYL_ASSERT(connect(m_pBlinkIcon, &CBlinkTrayIcon::contactTriggered, this, &CGuiCore::openMessageWindow));

    // Only the program's own application object carries the desktop's
    // request to reopen; a test's plain one does not.
    QObject* const qtApplication = application()->application();
    if (qtApplication && qtApplication->metaObject()->indexOfSignal("reopenApplication()") >= 0)
        ZYL_ASSERT(connect(qtApplication, SIGNAL(reopenApplication()), this, SLOT(applicationrReActivate())));

    ZYL_ASSERT(connect(core->getQObject(), SIGNAL(invalideAccountPassword(AccountPtr)), this,
        SLOT(onInvalideAccountPassword(AccountPtr))));
}

CGuiCore::~CGuiCore()
{
    delete m_messagePopup;
    delete m_pBlinkIcon;
    qDeleteAll(m_smileSets);
    m_smileSets.clear();
    // The request desk was given a reference to this object, so it goes while the core's other
    // members still exist. The pop-up pool is ended here too, since its functions capture this
    // object and inTheWay.
    m_requestDesk.reset();
    m_popupPool.reset();
    m_requestFilter = nullptr;
    m_iconWidgets.clear();
    m_soundCore = nullptr;
}

void CGuiCore::setInfoWindowFactory(InfoWindowFactory a_factory)
{
    guiCoreInfoWindowFactory() = std::move(a_factory);
}

Ptr<IZylApplication> CGuiCore::application()
{
    // The parent is the only link to the application, so no second pointer has to be kept in step
    // with it.
    return check_cast<IZylApplication>(parent());
}

Ptr<IZylApplication> CGuiCore::application() const
{
    return const_cast<CGuiCore*>(this)->application();
}

Ptr<IZylCore> CGuiCore::zylCore()
{
    return application()->zylCore();
}

Ptr<IImagePathResolver const> CGuiCore::imagePathResolver() const
{
    return application()->imagePathResolver();
}

Ptr<ISoundCore> CGuiCore::soundCore()
{
    return m_soundCore;
}

CGeometryController* CGuiCore::geometryController() const
{
    return m_geometryController;
}

// The application's settings are its plug-in manager's; one way in for every
// setting the GUI core reads.
Ptr<ISettingsPlugin> CGuiCore::settingsPlugin()
{
    return application()->settings();
}

// Makes each built-in plug-in in the fixed order, initialises it and only then hands it to the
// manager. A factory missing from m_plugins comes back empty and fails the assertion. The incoming
// filter is added last, when the plug-ins it may lead to are registered.
void CGuiCore::loadStaticPlugins()
{
    Ptr<IZylCore> const core = zylCore();
    ZYL_ASSERT(core);
    Ptr<IPluginManager> const manager = core->pluginManager();
    ZYL_ASSERT(manager);
    for (QString const* name : kGuiCorePluginOrder) {
        BuiltinPluginFactory const factory = m_plugins.value(*name);
        ZYL_ASSERT(factory);
        Ptr<IPlugin> const plugin = factory(core);
        ZYL_ASSERT(plugin && plugin->init());
        ZYL_ASSERT(manager->addPlugin(plugin));
        LOG_DEBUG << L"built-in GUI plug-in registered: " << name->toStdWString();
    }
    ZYL_ASSERT(messageWindowPlugin());

    m_requestFilter = _new_ptr<IZylMessageFilter>(new NGui::CRequestFilter(_this_ptr(this)));
    core->messagePool()->addIncomingFilter(m_requestFilter);
}

// Two kinds of absence are told apart: without a core or plug-in manager the result is null, which
// is what the callers' checks catch, while an unregistered plug-in raises an error that passes
// through them.
template <class I> Ptr<I> CGuiCore::guiPlugin(QString const& a_name)
{
    Ptr<IZylCore> const core = zylCore();
    Ptr<IPluginManager> const manager = core ? core->pluginManager() : Ptr<IPluginManager>();
    if (!manager)
        return Ptr<I>();
    // Raises PluginNotFoundError, naming the plug-in, when none is registered.
    return check_cast<I>(manager->requiredPlugin(a_name));
}

Ptr<IContactListPlugin> CGuiCore::contactListPlugin()
{
    return guiPlugin<IContactListPlugin>(NPluginNames::contactList);
}

Ptr<IMessageWindowPlugin> CGuiCore::messageWindowPlugin()
{
    return guiPlugin<IMessageWindowPlugin>(NPluginNames::messageWindow);
}

void CGuiCore::quit(bool)
{
    application()->quit();
}

// With an active account the contact list opens at the given contact. Otherwise the login window
// comes up instead and the contact is dropped.
void CGuiCore::openContactList(Ptr<IZylContact> const& a_contact)
{
    Ptr<IZylCore> const core = zylCore();
    Ptr<IAccountManager> const accounts = core ? core->accountManager() : Ptr<IAccountManager>();
    if (accounts && accounts->activeZylAccount()) {
        if (Ptr<IContactListPlugin> const contactList = contactListPlugin())
            contactList->openContactList(a_contact);
        return;
    }
    if (Ptr<ILoginPlugin> const loginPlugin = guiPlugin<ILoginPlugin>(NPluginNames::loginPlugin))
        loginPlugin->login(true);
}

void CGuiCore::openMessageWindow(Ptr<IZylContact> const& a_contact)
{
    if (Ptr<IMessageWindowPlugin> const window = messageWindowPlugin())
        window->openMessageWindow(a_contact);
}

void CGuiCore::openHistory(Ptr<IZylContact> const& a_contact)
{
    if (Ptr<IMessageWindowPlugin> const window = messageWindowPlugin())
        window->openHistoryWidget(a_contact);
}

void CGuiCore::openSettings(SettingTabs a_tab, bool a_canChange)
{
    if (Ptr<ISettingsWindowPlugin> const window = guiPlugin<ISettingsWindowPlugin>(NPluginNames::settingsWindow))
        window->start(a_tab, a_canChange);
}

void CGuiCore::openInfo(Ptr<IZylContact> const& a_contact)
{
    InfoWindowFactory const& factory = guiCoreInfoWindowFactory();
    // The factory is optional; without one the request is logged and ends here. A factory may also
    // return null, which shows nothing.
    if (!factory) {
        LOG_INFO << L"no contact-information window to open";
        return;
    }
    if (QWidget* const window = factory(application()->guiCore(), a_contact))
        window->show();
}

// Finds the Zyl contact behind an account's contact and goes on with the other overload. Either
// one may be gone by the time the user asks, which is logged and not treated as fatal.
void CGuiCore::openInfo(Ptr<IContact> const& a_contact)
{
    if (!a_contact) {
        LOG_ERROR << L"Попытка посмотреть информацию об исчезнувшем контакте";
        return;
    }
    Ptr<IZylContact> const zylContact = a_contact->zylContact();
    if (!zylContact) {
        LOG_ERROR << L"Попытка посмотреть информацию об исчезнувшем Zyl контакте";
        return;
    }
    openInfo(zylContact);
}

void CGuiCore::toogleAntiboss() { }

void CGuiCore::sendFilesTo(Ptr<IZylContact> const& a_contact, QStringList a_files)
{
    if (!a_contact)
        return;
    Ptr<IIterator<IContact>> const contacts = a_contact->contactsIterator();
    // A single contact needs no question. With any other count, the user picks one in a pop-up and
    // this method returns before the answer is known.
    if (contacts->count() == 1) {
        if (Ptr<IContact> const contact = contacts->value())
            contact->sendFiles(a_files);
        return;
    }
    auto* const popup = new CSelectContact(
        a_contact, tr("Выбирите контакт"), _this_ptr<IGuiCore>(this), CPopupWindow::Center, QString());
    // The file list is captured by value because the answer comes after this call has ended, and
    // the callback is attached before the pop-up is shown so that no answer is missed.
    popup->result()._add_callback(
        [a_files](Ptr<IContact> const& a_contact) { sendFilesToContact(a_files, a_contact); });
    showPopup(popup);
}

void CGuiCore::openAddContact(QString const&)
{
    if (Ptr<IAddContactPlugin> const addContact = guiPlugin<IAddContactPlugin>(NPluginNames::addContact))
        addContact->start();
}

void CGuiCore::openMergeWindow(Ptr<IAccount> const&) { }

void CGuiCore::login()
{
    Ptr<ILoginPlugin> const loginPlugin = guiPlugin<ILoginPlugin>(NPluginNames::loginPlugin);
    if (!loginPlugin)
        return;
    // Relayed once however often the login window is asked for.
    QObject* const source = loginPlugin->getQObject();
    disconnect(source, SIGNAL(newUinRegistered()), this, SIGNAL(newUinRegistered()));
    ZYL_ASSERT(connect(source, SIGNAL(newUinRegistered()), this, SIGNAL(newUinRegistered())));
    loginPlugin->login(true);
}

void CGuiCore::addAccount()
{
    // The notice about merging histories is raised before the login window is asked for.
    popupWarning(tr("Информация"),
        tr("История общения текущего аккаунта будет объединена с историей добавляемого аккаунта на сервере ZYL и "
           "локально. Авторизоваться можно будет по любому из аккаунтов. "));
    if (Ptr<ILoginPlugin> const loginPlugin = guiPlugin<ILoginPlugin>(NPluginNames::loginPlugin))
        loginPlugin->login(false);
}

// Asks only for an account that belongs to the active Zyl account; in other cases the caller gets
// a deferred result that has already failed, never a null one.
Ptr<defer::defer_base> CGuiCore::askPassword(Ptr<IAccount> a_account)
{
    Ptr<IZylCore> const core = zylCore();
    Ptr<IAccountManager> const accounts = core ? core->accountManager() : Ptr<IAccountManager>();
    Ptr<IZylAccount> const active = accounts ? accounts->activeZylAccount() : Ptr<IZylAccount>();
    if (!active || !a_account || a_account->zylAccount() != active)
        return defer::create_error();
    auto* const popup = new CAskPasswordPopup(_this_ptr<IGuiCore>(this), a_account);
    Ptr<defer::defer_base> const result = popup->result();
    showPopup(popup);
    // Both placements skip a pop-up that is not visible, so they follow showPopup. The login form
    // comes last and so has the final say over the position.
    keepClearOfContactList(popup);
    standByLoginForm(popup);
    return result;
}

QWidget* CGuiCore::contactListWindow() const
{
    CWindowItem const* const item
        = m_geometryController ? m_geometryController->windowByName(NSettings::NWindowsNames::contactList) : nullptr;
    // Null until the contact list has registered its window under this name, and again once the
    // widget is gone.
    return item ? item->widget.data() : nullptr;
}

// A hidden or missing list yields a null rectangle, which callers read as nothing to avoid.
QRect CGuiCore::contactListFrame() const
{
    QWidget const* const window = contactListWindow();
    return window && window->isVisible() ? window->frameGeometry() : QRect();
}

void CGuiCore::keepClearOfContactList(CPopupWindow* a_popup)
{
    QRect const window = contactListFrame();
    if (window.isNull() || !a_popup->isVisible())
        return;
    // Works on frames, not inner geometry, so title bars do not overlap either; move takes the
    // frame's corner as well.
    a_popup->move(placedClearOf(a_popup->frameGeometry(), window, NControls::workArea()));
}

// A password refused at the login form is asked for where the user typed it.
void CGuiCore::standByLoginForm(CPopupWindow* a_popup)
{
    for (QWidget const* const window : QApplication::topLevelWidgets()) {
        // The form is recognised by its class name as text, so renaming that class would quietly
        // end this placement. The first visible match is used.
        if (window->isVisible() && window->inherits("CStartUpWidget") && a_popup->isVisible()) {
            a_popup->move(placedBeside(a_popup->frameGeometry(), window->frameGeometry(), NControls::workArea()));
            return;
        }
    }
}

void CGuiCore::onInvalideAccountPassword(AccountPtr a_account)
{
    // The typed password becomes the account's own, which its profile
    // stores, and the account signs on with it.
    askPassword(a_account)->addCallback(defer::callback::_callback<QString>([a_account](QString const& a_password) {
        a_account->setPassword(a_password);
        a_account->syncStatus();
    }));
}

void CGuiCore::askClosePermission(QString const&)
{
    emit userPermittedClosing();
}

void CGuiCore::promtZylAccountPasword(Ptr<IZylAccount> const&, QString const&) { }

void CGuiCore::openAuthorizationRequestWindow(Ptr<IZylContact> const& a_contact)
{
    if (a_contact)
        a_contact->sendAuthorizationRequest(tr("Пожалуйста, позвольте мне добавить вас в мой список контактов."));
}

// Works as a switch: an active contact list is hidden, and otherwise it is opened without a chosen
// contact, or the login window if no account is active.
void CGuiCore::applicationrReActivate()
{
    Ptr<IContactListPlugin> const contactList = contactListPlugin();
    if (contactList && contactList->isActiveWindow())
        contactList->hide();
    else
        openContactList(Ptr<IZylContact>());
}

void CGuiCore::alertMessageWindow()
{
    if (Ptr<IMessageWindowPlugin> const window = messageWindowPlugin())
        window->alert();
}

void CGuiCore::alertContactList()
{
    if (Ptr<IContactListPlugin> const contactList = contactListPlugin())
        contactList->alert();
}

void CGuiCore::contactListStartSync(QString a_text)
{
    if (Ptr<IContactListPlugin> const contactList = contactListPlugin())
        contactList->startSync(a_text);
}

void CGuiCore::contactListStopSync()
{
    if (Ptr<IContactListPlugin> const contactList = contactListPlugin())
        contactList->stopSync();
}

void CGuiCore::onBlinkMenuActivated(QSystemTrayIcon::ActivationReason a_reason)
{
    // With several senders waiting, which one opens depends on hash order. The sender may already
    // be null if the last message was read before the icon was hidden, and other kinds of
    // activation are left alone.
    Ptr<IZylContact> const sender = m_pBlinkIcon->anySender();
    if (a_reason == QSystemTrayIcon::Trigger && sender)
        openMessageWindow(sender);
}
