/*
 * Builds the tray menu and keeps the tray icon, window icon and tooltip in step with the active
 * account. createTrayMenu() has to run before addIconAction(), which inserts in front of the exit
 * action made there. changeIcon() chooses the picture from the account's connection state and ends
 * by refreshing the tooltip through updateTrayToolTip(), which account activation calls as well.
 * The other slots open settings, hand the proxy to Qt and show balloon messages.
 */
#include <zyl/application/zylapplication.h>

#include "traytooltip.h"
#include <weftline/logger/log.h>
#include <zyl/application/iimagepathresolver.h>
#include <zyl/controls/plaintooltip.h>
#include <zyl/controls/zylmenu.h>
#include <zyl/gui/iguicore.h>
#include <zyl/kernel/iaccount.h>
#include <zyl/kernel/iaccountbase.h>
#include <zyl/kernel/iaccountmanager.h>
#include <zyl/kernel/izylaccount.h>
#include <zyl/kernel/izylcore.h>
#include <zyl/paths/imagerepository.h>
#include <zyl/plugin/ipluginmanager.h>
#include <zyl/plugins/iaccountsplugin.h>
#include <zyl/settings/isettingsplugin.h>
#include <zyl/settings/settingnames.h>
#include <zyl/zylutils/counter.h>

#include <QAction>
#include <QApplication>
#include <QNetworkProxy>

namespace {

// Milliseconds, as QSystemTrayIcon::showMessage() takes them: 3 seconds here, 10 for general
// messages. Some desktops treat the time as a hint.
constexpr int kRegistrationMessageMs = 3000;
constexpr int kMessageMs = 10000;

} // namespace

void CZylApplication::createTrayMenu()
{
    m_trayMenu = new CZylMenu(nullptr, false);
    m_trayMenu->setStripeWidth(0);
    // Added first and kept as the anchor: addIconAction() inserts in front of it, so exit stays
    // below those entries.
    m_exitAction = m_trayMenu->addAction(tr("Вы&ход"));
    // Fires just before the menu is displayed, so the status submenu is requested again at each
    // opening.
    ZYL_ASSERT(connect(m_trayMenu, SIGNAL(aboutToShow()), this, SLOT(showAccountStatusesMenu())));
    ZYL_ASSERT(connect(m_exitAction, SIGNAL(triggered(bool)), this, SLOT(quit())));
}

void CZylApplication::addIconAction(QAction* a_action)
{
    m_trayMenu->insertAction(m_exitAction, a_action);
}

void CZylApplication::showAccountStatusesMenu()
{
    Ptr<IPluginManager> const plugins = m_core ? m_core->pluginManager() : Ptr<IPluginManager>();
    if (Ptr<IAccountsPlugin> const accounts = plugins ? plugins->accounts() : Ptr<IAccountsPlugin>())
        accounts->showAccountsStatusSubMenu(m_statusAction);
}

void CZylApplication::onTrayMenuActivated(QSystemTrayIcon::ActivationReason a_reason)
{
    if (a_reason == QSystemTrayIcon::Trigger && m_guiCore)
        m_guiCore->applicationrReActivate();
}

void CZylApplication::changeIcon()
{
    if (!m_core || !m_icon || !m_images)
        return;
    Ptr<IAccountManager> const accounts = m_core->accountManager();
    if (!accounts)
        return;
    Ptr<IZylAccount> const active = accounts->activeZylAccount();
    Ptr<IAccountBase> const base = dyn_cast<IAccountBase>(active);
    bool const connected = base && base->IsConnected();
    // The tray and the windows show the status itself: its picture while
    // connected.
    Ptr<IImagePathResolver const> const paths = imagePathResolver();
    // The active account is dereferenced only when connected, which needs a non-null base. With no
    // account, a dropped connection or no path resolver the offline picture is used.
    QString const picture = connected && paths ? paths->statusIconPath(active->status().value()) : zylOfflinePath;
    QApplication::setWindowIcon(m_images->pixmap(picture));
    m_icon->setIcon(m_images->pixmap(picture));
    updateTrayToolTip(active);
}

void CZylApplication::updateTrayToolTip(Ptr<IZylAccount> const& a_account)
{
    if (!m_icon)
        return;
    // Both stay empty for a null account, so the tooltip then loses the previous account's text.
    QList<QPair<QString, QString>> captionsAndUins;
    QString status;
    if (a_account) {
        Ptr<IAccountBase> const base = dyn_cast<IAccountBase>(a_account);
        // While not connected the text is Offline, whatever status() holds at that moment.
        status = base && base->IsConnected() ? a_account->status().toString()
                                             : ContactStatus(ContactStatus::Offline).toString();
        for (Ptr<IIterator<IAccount>> const it = a_account->accountsIterator(); it->isValid(); it->next()) {
            if (Ptr<IAccount> const account = it->value())
                captionsAndUins.append({ account->caption(), account->uin() });
        }
    }
    m_icon->setToolTip(zylPlainToolTip(trayToolTip(tr("ZYL"), status, captionsAndUins)));
}

void CZylApplication::onSettingsClicked()
{
    if (!m_guiCore)
        return;
    Ptr<IAccountManager> const accounts = m_core ? m_core->accountManager() : Ptr<IAccountManager>();
    if (accounts && accounts->activeZylAccount())
        m_guiCore->openSettings(CommonSettingsTab, true);
    else
        m_guiCore->openSettings(ConnectionSettingsTab, false);
}

void CZylApplication::onSettingsChanged(QString const&, QString const& a_group)
{
    Ptr<ISettingsPlugin> const settingsPlugin = settings();
    // Changes in other groups leave the proxy alone. The application proxy applies to Qt sockets
    // that have no proxy of their own.
    if (a_group == NSettings::NConnection::groupName && settingsPlugin)
        QNetworkProxy::setApplicationProxy(settingsPlugin->proxyInfo());
}

void CZylApplication::onZylAccountActivated(ZylAccountPtr a_account)
{
    // A null account changes nothing: the contact list is not opened and the old tooltip stays.
    if (!a_account)
        return;
    if (m_guiCore)
        m_guiCore->openContactList(Ptr<IZylContact>());
    updateTrayToolTip(a_account);
}

void CZylApplication::onNewUinRegistered()
{
    if (m_icon)
        m_icon->showMessage(tr("Регистрация"), tr("Новый аккаунт успешно зарегистрирован."),
            QSystemTrayIcon::Information, kRegistrationMessageMs);
}

void CZylApplication::message(QString const& a_text, QString const& a_title)
{
    if (m_icon)
        m_icon->showMessage(a_title, a_text, QSystemTrayIcon::Information, kMessageMs);
}

void CZylApplication::onCounterTimer()
{
    LOG_TRACE << L"Memory: \n" << utils::obj_counter(QStringLiteral("%1: %2"));
}
