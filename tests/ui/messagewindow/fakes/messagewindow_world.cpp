/*
 * Assembles a kernel, settings, paths, plug-ins and the message window for tests, with themes and
 * smiles copied into the world's folder. The constructor installs the services before the static
 * plug-ins load, and the destructor takes them down again. signOn() then brings an account and its
 * contacts in through a fake connection, and the lookups go from a uin to contact, page and view.
 * The waiting helpers let queued work finish before a test looks at the result.
 */
#include "messagewindow_world.h"

#include "builtin_factories.h"
#include "factory/accountfactory.h"
#include "messagewebview.h"
#include "messagewidget.h"
#include <weftline/application/wall_clock.h>
#include <zyl/kernel/icontact.h>
#include <zyl/kernel/izylaccount.h>
#include <zyl/messagewindow/iconversationpage.h>
#include <zyl/messagewindow/messagewindowplugin.h>
#include <zyl/paths/imagerepository.h>
#include <zyl/plugin/pluginnames.h>
#include <zyl/protocol/iaccountinternal.h>
#include <zyl/protocol/iprotocol.h>
#include <zyl/protocol/iprotocolplugin.h>
#include <zyl/settings/defaultsettings.h>
#include <zyl/settings/settingnames.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QStackedWidget>

namespace {

void copyFolder(QString const& a_from, QString const& a_to)
{
    QDirIterator files(a_from, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QString const file = files.next();
        // The path below the source folder is kept: from x/test, the file x/test/a/b.gif lands in
        // a/b.gif under the target. Its folder is made first, since copying does not create one.
        QString const target = a_to + file.mid(a_from.size());
        QDir().mkpath(QFileInfo(target).path());
        QFile::copy(file, target);
    }
}

} // namespace

void CWarningsGuiCore::popupWarning(QString const& a_subject, QString const& a_message)
{
    warnings.append(a_subject + QLatin1Char('|') + a_message);
}

void CWarningsGuiCore::popupWarningAbout(QString const&, QString const& a_subject, QString const& a_message)
{
    popupWarning(a_subject, a_message);
}

int CWarningsGuiCore::stringWidth(QString const& a_text, QFont const& a_font)
{
    // Counts the call and still returns the real width, so layout is unchanged while a test can
    // see how often text was measured.
    ++measured;
    return CGuiCore::stringWidth(a_text, a_font);
}

MessageWindowWorld::MessageWindowWorld(bool a_withSmiles)
    : settings(_new_ptr(new CMemorySettingsPlugin(kernel.core->pluginManager())))
    , paths(_new_ptr(new CGuiCoreTestPaths(folder.path())))
{
    // The world links the conversation page's library, and the window finds
    // it in the process: a reference to its entry keeps it linked.
    static ConversationPageFactory volatile const linkedPage = &zylCreateConversationPage;
    static_cast<void>(linkedPage);
    NSettings::registerDefaultSettings(settings);
    kernel.application->settingsPlugin = settings;
    kernel.application->paths = paths;
    kernel.application->images = _new_ptr<IImageRepository>(new CImageRepository(kernel.application));
    copyFolder(QStringLiteral(ZYL_TEST_THEMES "/ZYL"), paths->messageThemes() + QStringLiteral("ZYL"));
    copyFolder(QStringLiteral(ZYL_TEST_SMILES "/test"), paths->smilesPath() + QStringLiteral("test"));

    Ptr<IPluginManager> const manager = kernel.core->pluginManager();
    // The hook captures this world, so the destructor must clear it before the world is gone. The
    // history plug-in itself is added only when none is registered under that name.
    builtinWorld().history.createQuery
        = [this](Ptr<IZylAccount> const& a_account) { return history->createQuery(a_account); };
    if (!manager->_plugin(NPluginNames::history))
        manager->addPlugin(makePlugin<IHistoryPlugin>(manager, builtinWorld().history));
    if (a_withSmiles) {
        smiles = _new_ptr(new CFakeSmilesPlugin(manager, CFakeSmilesPlugin::Smiling));
        manager->addPlugin(smiles);
    }

    GuiPluginFactories factories = recordingGuiPlugins(&plugins);
    // The message window gets its real factory among the recording ones; window() casts to the
    // real class and depends on this.
    factories.insert(NPluginNames::messageWindow,
        [](Ptr<IZylCore> const& a_core) -> Ptr<IPlugin> { return gCreateMessageWindowPlugin(a_core); });
    gui = _new_ptr(new CWarningsGuiCore(kernel.application, factories));
    kernel.application->gui = gui;
    gui->loadStaticPlugins();
    window().init(0);
    // The value names the smile folder copied above.
    settings->setSetting(
        NSettings::NMessageWindow::smileSet, QStringLiteral("test"), NSettings::NMessageWindow::groupName);
    // Without a protocol for this sign control is not set here, and lastConnection() needs it.
    if (IProtocol* const protocol = kernel.plugins().protocolBySign(QStringLiteral("fake://")))
        control = qobject_cast<IFakeProtocolControl*>(dynamic_cast<QObject*>(protocol->plugin()));
}

MessageWindowWorld::~MessageWindowWorld()
{
    // Events still queued are delivered while the window and its services exist.
    settleEvents();
    builtinWorld().history.createQuery = nullptr;
    timeSeam::setCurrentDateTime(QDateTime());
    // The gui references, the application's and the world's own, are dropped before settings,
    // paths and images, which the gui works with.
    kernel.application->gui = nullptr;
    gui = nullptr;
    kernel.application->settingsPlugin = nullptr;
    kernel.application->paths = nullptr;
    kernel.application->images = nullptr;
}

CMessageWindowPlugin& MessageWindowWorld::window() const
{
    // A plug-in of another class under this name makes the cast throw rather than give a null
    // reference.
    return dynamic_cast<CMessageWindowPlugin&>(*kernel.core->pluginManager()->_plugin(NPluginNames::messageWindow));
}

Ptr<NKernel::CAccount> MessageWindowWorld::makeAccount(QString const& a_uin)
{
    NKernel::CAccountFactory& factory = *kernel.manager()._accountFactory();
    Ptr<NKernel::CAccount> const account = factory._create(
        AccountUin(a_uin), Protocol(QStringLiteral("fake://")), Network(QStringLiteral("fake")), kernel.zylAccount);
    factory._attach(account, kernel.zylAccount);
    return account;
}

IFakeConnectionControl& MessageWindowWorld::lastConnection() const
{
    // The newest connection has the highest index, so at least one must exist: call makeAccount()
    // first.
    return *control->connection(control->connectionCount() - 1);
}

IFakeConnectionControl& MessageWindowWorld::signOn(QStringList const& a_contacts, bool a_connect)
{
    makeAccount(QStringLiteral("100"));
    IFakeConnectionControl& connection = lastConnection();
    kernel.manager().setActiveZylAccount(kernel.zylAccount);
    kernel.zylAccount->setStatus(ContactStatus(ContactStatus::Online));
    kernel.zylAccount->connect();
    settleEvents();
    connection.completeNetwork();
    settleEvents();
    // Group 1 is announced before the contacts that refer to it, and the list is declared loaded
    // only after the last contact.
    connection.account()->onGroupAdded(1, { { QStringLiteral("caption"), QStringLiteral("Друзья") } }, 0);
    for (QString const& uin : a_contacts)
        connection.account()->onContactAdded(uin, 1, {}, 0);
    connection.account()->onContactListLoaded();
    settleEvents();
    // Even an offline start signs on first, because the contacts arrive through the connection;
    // only then is the status set to offline and the connection lost.
    if (!a_connect) {
        kernel.zylAccount->setStatus(ContactStatus(ContactStatus::Offline));
        connection.loseConnection(1);
        settleEvents();
    }
    return connection;
}

Ptr<IContact> MessageWindowWorld::contact(QString const& a_uin) const
{
    for (Ptr<IIterator<IAccount>> accounts = kernel.zylAccount->accountsIterator(); accounts->isValid();
         accounts->next())
        for (Ptr<IIterator<IContact>> contacts = accounts->value()->contactsIterator(); contacts->isValid();
             contacts->next())
            if (contacts->value()->uin() == a_uin)
                return contacts->value();
    // The first contact with the uin wins across all accounts; an unknown uin gives null, which
    // zylContact() passes on.
    return Ptr<IContact>();
}

Ptr<IZylContact> MessageWindowWorld::zylContact(QString const& a_uin) const
{
    Ptr<IContact> const found = contact(a_uin);
    return found ? found->zylContact() : Ptr<IZylContact>();
}

CMessageWidget* MessageWindowWorld::page(QString const& a_uin) const
{
    Ptr<IZylContact> const contact = zylContact(a_uin);
    QStackedWidget* const stack = window().stack();
    for (int i = 0; i < stack->count(); ++i) {
        auto* const page = qobject_cast<CMessageWidget*>(stack->widget(i));
        // Pages are matched by zyl contact, not by uin, so two uins that share one lead to the
        // same page.
        if (page && page->contact() == contact)
            return page;
    }
    return nullptr;
}

CMessageWebView* MessageWindowWorld::view(QString const& a_uin) const
{
    CMessageWidget* const found = page(a_uin);
    return found ? found->view() : nullptr;
}

void MessageWindowWorld::writeTheme(QString const& a_name, QHash<QString, QString> const& a_files)
{
    QString const root = paths->messageThemes() + a_name + QStringLiteral("/Contents/Resources/");
    // Keys are paths below the resources folder and may contain subfolders. An existing file is
    // replaced, so a test can alter a copied theme.
    for (auto file = a_files.constBegin(); file != a_files.constEnd(); ++file) {
        QDir().mkpath(QFileInfo(root + file.key()).path());
        QFile out(root + file.key());
        out.open(QIODevice::WriteOnly);
        out.write(file.value().toUtf8());
    }
}

void waitForPage(CMessageWebView* a_view)
{
    QElapsedTimer waited;
    waited.start();
    // The events run at least once, so a load that is only queued can start before isLoading() is
    // asked. After 20 seconds the wait ends without a failure, and the test's own checks must
    // notice.
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    } while (a_view->isLoading() && waited.elapsed() < 20000);
    settleEvents();
}

QVariant pageValue(CMessageWebView* a_view, QString const& a_script)
{
    // The script runs at once on the page as it stands, so wait for the page first.
    return a_view->page()->evaluateJavaScript(a_script);
}

void settleEvents()
{
    // Handling one event may post another, which waits for the next round; 64 rounds let such
    // chains run out without risking an endless loop. Timers are not waited for.
    for (int round = 0; round < 64; ++round)
        QCoreApplication::sendPostedEvents();
}
