#pragma once

#include <weftline/defer/defer_base.h>
#include <weftline/logger/object_with_logger.h>
#include <weftline/reference/ptr.h>
#include <weftline/smartobject/ismartobject.h>
#include <zyl/gui/settingtabs.h>
#include <zyl/kernel/izylcontact.h>
#include <zyl/protocol/protocolrecords.h>

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

class CGeometryController;
class IAccount;
class IContact;
class IImagePathResolver;
class IMessage;
class ISmileSet;
class ISoundCore;
class IZylAccount;
class IZylApplication;
class IZylCore;
class QAbstractScrollArea;
class QWidget;

// The GUI root: every window reaches every other through it, and it offers
// the shared GUI services. The slot order is the one the plug-ins were built
// against.
class IGuiCore : public virtual ISmartObject, public virtual IObjectWithLogger
{
public:
    virtual CGeometryController* geometryController() const = 0;
    virtual QColor colorByStatus(ContactStatus a_status) = 0;
    // The text elided to the width in the font.
    virtual QString truncateString(QString const& a_text, QFont const& a_font, int a_width) = 0;
    // The text's width in the font, plus 5 pixels.
    virtual int stringWidth(QString const& a_text, QFont const& a_font) = 0;
    virtual void quit(bool a_force = false) = 0;
    // The contact list; the login window while no Zyl account is active. A
    // null contact selects nothing.
    virtual void openContactList(Ptr<IZylContact> const& a_contact = Ptr<IZylContact>()) = 0;
    virtual void openMessageWindow(Ptr<IZylContact> const& a_contact) = 0;
    virtual void openSettings(SettingTabs a_tab = CommonSettingsTab, bool a_canChange = true) = 0;
    virtual void openHistory(Ptr<IZylContact> const& a_contact) = 0;
    virtual void openInfo(Ptr<IZylContact> const& a_contact) = 0;
    virtual void openInfo(Ptr<IContact> const& a_contact) = 0;
    virtual void toogleAntiboss() = 0;
    // A warning pop-up, owned by the pop-up machinery.
    virtual void popupWarning(QString const& a_subject, QString const& a_message) = 0;
    // A warning about one thing (an account, by its warningAbout key): it
    // takes the place of the warning about it still showing.
    virtual void popupWarningAbout(QString const& a_about, QString const& a_subject, QString const& a_message) = 0;
    // Closes the warning pop-ups still showing this subject and message:
    // what they warned of is over.
    virtual void withdrawWarning(QString const& a_subject, QString const& a_message) = 0;
    virtual void popupMessage(Ptr<IMessage> a_message) = 0;
    // At once with one protocol contact, else after asking which one.
    virtual void sendFilesTo(Ptr<IZylContact> const& a_contact, QStringList a_files) = 0;
    virtual void openAddContact(QString const& a_uin = QString()) = 0;
    virtual void openMergeWindow(Ptr<IAccount> const& a_account) = 0;
    // The start-up screen with the stored login.
    virtual void login() = 0;
    virtual void addAccount() = 0;
    // Completes with the typed password; fails for an account outside the
    // active Zyl account.
    virtual Ptr<defer::defer_base> askPassword(Ptr<IAccount> a_account) = 0;
    virtual void askClosePermission(QString const& a_text) = 0;
    virtual void promtZylAccountPasword(Ptr<IZylAccount> const& a_account, QString const& a_text) = 0;
    virtual void openAuthorizationRequestWindow(Ptr<IZylContact> const& a_contact) = 0;
    // Centres the widget's frame on the work area.
    virtual void moveToCenter(QWidget* a_widget) = 0;
    virtual void setupScrollBar(QAbstractScrollArea* a_area) = 0;
    // The window icon follows the connection state from now on.
    virtual void setupPalette(QWidget* a_widget) = 0;
    // Null for the no-smiles name.
    virtual ISmileSet* getSmileSet(QString const& a_name) = 0;
    // The set the message-window settings choose.
    virtual ISmileSet* getSmileSet() = 0;
    virtual Ptr<ISoundCore> soundCore() = 0;
    virtual Ptr<IZylCore> zylCore() = 0;
    virtual Ptr<IZylApplication> application() = 0;
    virtual Ptr<IImagePathResolver const> imagePathResolver() const = 0;
    virtual void loadStaticPlugins() = 0;
    virtual void alertMessageWindow() = 0;
    virtual void alertContactList() = 0;
    // Brings the application's windows back to the front.
    virtual void applicationrReActivate() = 0;
    virtual void contactListStartSync(QString a_text) = 0;
    virtual void contactListStopSync() = 0;
    virtual QStringList getMessageWindowThemes() = 0;
    virtual QStringList getMessageWindowThemeVariants(QString a_theme) = 0;
};
