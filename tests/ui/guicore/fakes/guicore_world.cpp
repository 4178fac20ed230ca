/*
 * Runs the real GUI core over the kernel test world, with settings in memory, pictures in a
 * temporary folder and recording plug-ins. The constructor fills the application's places first,
 * then makes the GUI core and loads its plug-ins; the destructor goes the other way. Tests drive
 * it through the fake protocol's control: makeAccount() gives a connection, lastConnection() finds
 * it, and connectWithContact300() brings it online with a contact list. settleGuiCoreEvents()
 * stands between such steps to deliver what they posted.
 */
#include "guicore_world.h"

#include "factory/accountfactory.h"
#include "support/solid_picture.h"
#include <zyl/kernel/izylaccount.h>
#include <zyl/protocol/iaccountinternal.h>
#include <zyl/protocol/iprotocol.h>
#include <zyl/protocol/iprotocolplugin.h>
#include <zyl/settings/defaultsettings.h>

#include <QCoreApplication>
#include <QDir>

CGuiCoreTestPaths::CGuiCoreTestPaths(QString a_root)
    : m_root(std::move(a_root))
{
    for (char const* sub : { "images", "sounds", "smiles", "themes", "avatars" })
        QDir(m_root).mkpath(QString::fromLatin1(sub));
    solidPicture(16, Qt::green).save(guiPixmapPath(QStringLiteral("zylonline.png")));
    solidPicture(16, Qt::gray).save(guiPixmapPath(QStringLiteral("zyloffline.png")));
    solidPicture(16, Qt::red).save(guiPixmapPath(QStringLiteral("blinkicon.png")));
    solidPicture(16, Qt::green).save(statusIconPath(ContactStatus::Online));
    solidPicture(16, Qt::yellow).save(statusIconPath(ContactStatus::Away));
}

QString CGuiCoreTestPaths::statusIconPath(int a_status) const
{
    // The status goes in as a number: 3 gives images/status3.png.
    return m_root + QStringLiteral("/images/status%1.png").arg(a_status);
}

QString CGuiCoreTestPaths::guiPixmapPath(QString const& a_name) const
{
    return m_root + QStringLiteral("/images/") + a_name;
}

QString CGuiCoreTestPaths::smilesPath() const
{
    return m_root + QStringLiteral("/smiles/");
}

QString CGuiCoreTestPaths::soundsPath() const
{
    return m_root + QStringLiteral("/sounds/");
}

QString CGuiCoreTestPaths::messageThemes() const
{
    return m_root + QStringLiteral("/themes/");
}

QString CGuiCoreTestPaths::avatar(QString const& a_name, bool) const
{
    // The flag is ignored and the file is not looked for; an empty name gives the folder itself.
    return m_root + QStringLiteral("/avatars/") + a_name;
}

GuiCoreWorld::GuiCoreWorld()
    : settings(_new_ptr(new CMemorySettingsPlugin(kernel.core->pluginManager())))
    , paths(_new_ptr(new CGuiCoreTestPaths(folder.path())))
{
    // Defaults, settings and paths are in place before the GUI core is made from this application.
    NSettings::registerDefaultSettings(settings);
    kernel.application->settingsPlugin = settings;
    kernel.application->paths = paths;
    gui = _new_ptr(new CGuiCore(kernel.application, recordingGuiPlugins(&plugins)));
    kernel.application->gui = gui;
    gui->loadStaticPlugins();
    // The plug-in is reached through its interface, so it is cast to QObject before qobject_cast
    // can ask for the control. If either step fails, control stays null, and lastConnection()
    // needs it set.
    if (IProtocol* const protocol = kernel.plugins().protocolBySign(QStringLiteral("fake://")))
        control = qobject_cast<IFakeProtocolControl*>(dynamic_cast<QObject*>(protocol->plugin()));
}

GuiCoreWorld::~GuiCoreWorld()
{
    // Events still posted are delivered while the GUI core, the settings and the paths exist.
    settleGuiCoreEvents();
    releaseGui();
    kernel.application->settingsPlugin = nullptr;
    kernel.application->paths = nullptr;
}

void GuiCoreWorld::releaseGui()
{
    // Both references must go, the application's and the world's own. A second call, as from the
    // destructor after a test's own, changes nothing; shown() needs the GUI core and cannot be
    // used afterwards.
    kernel.application->gui = nullptr;
    gui = nullptr;
}

Ptr<NKernel::CAccount> GuiCoreWorld::makeAccount(QString const& a_uin)
{
    NKernel::CAccountFactory& factory = *kernel.manager()._accountFactory();
    Ptr<NKernel::CAccount> const account = factory._create(
        AccountUin(a_uin), Protocol(QStringLiteral("fake://")), Network(QStringLiteral("fake")), kernel.zylAccount);
    factory._attach(account, kernel.zylAccount);
    return account;
}

IFakeConnectionControl& GuiCoreWorld::lastConnection() const
{
    // The newest connection has the highest index, so with two it is number 1. At least one
    // account must have been made.
    return *control->connection(control->connectionCount() - 1);
}

IFakeConnectionControl& GuiCoreWorld::connectWithContact300()
{
    makeAccount(QStringLiteral("100"));
    IFakeConnectionControl& connection = lastConnection();
    kernel.manager().setActiveZylAccount(kernel.zylAccount);
    kernel.zylAccount->setStatus(ContactStatus(ContactStatus::Online));
    kernel.zylAccount->connect();
    settleGuiCoreEvents();
    connection.completeNetwork();
    settleGuiCoreEvents();
    // Group 1 is added before the contact that names it as its group.
    connection.account()->onGroupAdded(1, { { QStringLiteral("caption"), QStringLiteral("Друзья") } }, 0);
    connection.account()->onContactAdded(QStringLiteral("300"), 1, {}, 0);
    connection.account()->onContactListLoaded();
    settleGuiCoreEvents();
    return connection;
}

void settleGuiCoreEvents()
{
    // The number of rounds is fixed, whether or not events remain. No event loop runs here, so
    // timers do not fire.
    for (int round = 0; round < 64; ++round)
        QCoreApplication::sendPostedEvents();
}
