/*
 * Declares the object through which the rest of the program puts things on the screen. Requests
 * for windows arrive as slots of IGuiCore, kernel events through handleNotification and the
 * private slots, and ready-made pop-ups through showPopup. These paths share the members at the
 * end of the class, such as the pop-up pool, the message pop-up and the tray icon. The base that
 * brings in QObject has to stay first in the base list, because moc takes the first base as the
 * parent of the meta-object.
 */
#pragma once

#include <weftline/application/rate_limit.h>
#include <weftline/logger/object_with_logger.h>
#include <weftline/notification/inotification_center.h>
#include <weftline/smartobject/smartobject.h>
#include <zyl/gui/guipluginfactories.h>
#include <zyl/gui/iguicore.h>
#include <zyl/kernel/iaccount.h>
#include <zyl/kernel/icontact.h>
#include <zyl/kernel/imessage.h>
#include <zyl/kernel/izylaccount.h>
#include <zyl/kernel/izylcontact.h>
#include <zyl/popup/ipopuphost.h>

#include <QHash>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QSystemTrayIcon>

#include <functional>
#include <memory>

// These types are used here only through pointers, references and smart pointers, so naming them
// is enough; a source file that calls or deletes one needs its full header.
class CBlinkTrayIcon;
class CMessagePopup;
class CPopupWindow;
class CPopupWindowsPool;
class CRequestDesk;
class CSmileSet;
class IContactListPlugin;
class IMessageWindowPlugin;
class IRequest;
class ISettingsPlugin;
class IZylMessageFilter;

// The GUI root: it makes the built-in GUI plug-ins and routes every window
// request to them by name, announces kernel events with sounds, the
// blinking tray icon and pop-ups, and owns the shared GUI services.
class CGuiCore : public CSmartObjectEx<ISmartObject>,
                 public CopyLogger,
                 public virtual IGuiCore,
                 public virtual INotificationHandler,
                 public IPopupHost
{
    Q_OBJECT
public:
    // Makes the contact-information window; none is made while unset.
    using InfoWindowFactory = std::function<QWidget*(Ptr<IGuiCore> const&, Ptr<IZylContact> const&)>;

    CGuiCore(Ptr<IZylApplication> const& a_application, GuiPluginFactories a_plugins);
    // Has to be defined in the source file: destroying the unique_ptr members needs the complete
    // CPopupWindowsPool and CRequestDesk, which are only forward-declared here.
    ~CGuiCore() override;

    // Static, so the factory belongs to no single core and can be set before one exists.
    static void setInfoWindowFactory(InfoWindowFactory a_factory);

    CGeometryController* geometryController() const override;
    QColor colorByStatus(ContactStatus a_status) override;
    QString truncateString(QString const& a_text, QFont const& a_font, int a_width) override;
    int stringWidth(QString const& a_text, QFont const& a_font) override;
    void moveToCenter(QWidget* a_widget) override;
    void setupScrollBar(QAbstractScrollArea* a_area) override;
    void setupPalette(QWidget* a_widget) override;
    ISmileSet* getSmileSet(QString const& a_name) override;
    ISmileSet* getSmileSet() override;
    Ptr<ISoundCore> soundCore() override;
    Ptr<IZylCore> zylCore() override;
    Ptr<IZylApplication> application() override;
    // Not part of the interface: it serves const members, which cannot call the non-const override
    // above.
    Ptr<IZylApplication> application() const;
    Ptr<IImagePathResolver const> imagePathResolver() const override;
    void loadStaticPlugins() override;
    QStringList getMessageWindowThemes() override;
    QStringList getMessageWindowThemeVariants(QString a_theme) override;
    void contactListStartSync(QString a_text) override;
    void contactListStopSync() override;

    void handleNotification(INotification const* a_notification, ENotificationPhase a_phase) override;
    void showPopup(CPopupWindow* a_popup) override;

    // The request filter's hand-over: shows or answers a request.
    void onRequest(Ptr<IRequest> a_request);

    // The pooled pop-ups, for a look at what is shown.
    QList<CPopupWindow*> popups() const;
    // Hands out a borrowed pointer, which is null as long as no message pop-up has been set; the
    // same holds for blinkIcon().
    CMessagePopup* messagePopup() const { return m_messagePopup; }
    CBlinkTrayIcon* blinkIcon() const { return m_pBlinkIcon; }

public slots:
    // A default argument follows the static type of the caller's pointer, so a call through
    // IGuiCore uses the default declared there, not this one.
    void quit(bool a_force = false) override;
    // Without an argument the contact is a null Ptr, so the implementation has to accept null.
    void openContactList(Ptr<IZylContact> const& a_contact = Ptr<IZylContact>()) override;
    void openMessageWindow(Ptr<IZylContact> const& a_contact) override;
    void openSettings(SettingTabs a_tab = CommonSettingsTab, bool a_canChange = true) override;
    void openHistory(Ptr<IZylContact> const& a_contact) override;
    // Overloaded with the IContact form below, so a connect by member pointer has to select one,
    // for example with qOverload.
    void openInfo(Ptr<IZylContact> const& a_contact) override;
    void openInfo(Ptr<IContact> const& a_contact) override;
    void toogleAntiboss() override;
    void popupWarning(QString const& a_subject, QString const& a_message) override;
    void popupWarningAbout(QString const& a_about, QString const& a_subject, QString const& a_message) override;
    // No handle is returned when a warning is shown, so subject and message are all that
    // identifies the one to withdraw; pass the same texts again.
    void withdrawWarning(QString const& a_subject, QString const& a_message) override;
    void popupMessage(Ptr<IMessage> a_message) override;
    void sendFilesTo(Ptr<IZylContact> const& a_contact, QStringList a_files) override;
    void openAddContact(QString const& a_uin = QString()) override;
    void openMergeWindow(Ptr<IAccount> const& a_account) override;
    void login() override;
    void addAccount() override;
    // The outcome is reported through the returned deferred, unlike promtZylAccountPasword, which
    // returns nothing to its caller.
    Ptr<defer::defer_base> askPassword(Ptr<IAccount> a_account) override;
    void askClosePermission(QString const& a_text) override;
    void promtZylAccountPasword(Ptr<IZylAccount> const& a_account, QString const& a_text) override;
    void openAuthorizationRequestWindow(Ptr<IZylContact> const& a_contact) override;
    void applicationrReActivate() override;
    void alertMessageWindow() override;
    void alertContactList() override;
    void onAutorizeContact(ContactPtr a_contact, bool a_accepted);

signals:
    void newUinRegistered();
    void notify(QString a_title, QString a_text, QString a_icon);
    void userPermittedClosing();

private slots:
    // String-based connects compare parameter types as text, so the signal must spell this type
    // MessagePtr too, not Ptr<IMessage>; the other Ptr aliases below follow the same rule.
    void onMessageCreated(MessagePtr a_message);
    void onPopupClose(CPopupWindow* a_popup);
    void onBlinkMenuActivated(QSystemTrayIcon::ActivationReason a_reason);
    void onZylAccountActivated(ZylAccountPtr a_account);
    void onZylAccountDeactivated(ZylAccountPtr a_account);
    void onZylAccountUpdateProperties();
    void onInvalideAccountPassword(AccountPtr a_account);

private:
    void connectKernel();
    // The plug-in registered under the name, cast to the interface; null
    // without a plug-in manager.
    template <class I> Ptr<I> guiPlugin(QString const& a_name);
    Ptr<IContactListPlugin> contactListPlugin();
    Ptr<IMessageWindowPlugin> messageWindowPlugin();
    void showRequest(Ptr<IRequest> const& a_request);
    bool isConnected();
    QIcon windowIcon();
    void changeWidgetsIcon();
    Ptr<ISettingsPlugin> settingsPlugin();
    // The contact list's window, null while there is none.
    QWidget* contactListWindow() const;
    // The contact list window's frame while it is shown, else null.
    QRect contactListFrame() const;
    // Moves a pop-up that stays until answered off the contact list.
    void keepClearOfContactList(CPopupWindow* a_popup);
    void standByLoginForm(CPopupWindow* a_popup);

    // Declared first, so it is constructed before the other members of this class and destroyed
    // after them.
    GuiPluginFactories m_plugins;
    // The hash does not own what it points to: removing an entry or clearing the hash deletes no
    // smile set.
    QHash<QString, CSmileSet*> m_smileSets;
    Ptr<ISoundCore> m_soundCore;
    CMessagePopup* m_messagePopup = nullptr;
    // An entry turns null by itself when its widget is deleted elsewhere, so test each one before
    // use.
    QList<QPointer<QWidget>> m_iconWidgets;
    CBlinkTrayIcon* m_pBlinkIcon = nullptr;
    Ptr<IZylMessageFilter> m_requestFilter;
    CGeometryController* m_geometryController = nullptr;
    std::unique_ptr<CPopupWindowsPool> m_popupPool;
    // Declared after the pool, so by default it is destroyed first, while the pool still exists;
    // keep this order.
    std::unique_ptr<CRequestDesk> m_requestDesk;
    // A sender's sound, blinking and pop-up.
    CRateLimit m_announcements;
};
