#include "accountsplugin.h"

#include "accountcontroller.h"
#include "accountslistloader.h"
#include "profilereadahead.h"

#include <weftline/logger/log.h>
#include <weftline/sequence/chain.h>
#include <zyl/kernel/accountrefusal.h>
#include <zyl/kernel/iaccountmanager.h>
#include <zyl/kernel/izylcore.h>
#include <zyl/plugin/pluginnames.h>
#include <zyl/plugin/pluginwaitcloseother.h>
#include <zyl/plugins/accountsstatusmenu.h>
#include <zyl/plugins/kernelpluginfactories.h>
#include <zyl/settings/secretcipher.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>

namespace NAccountsPlugins {

namespace {

char const kAccountsPluginAuthor[] = "ZYL";
char const kAccountsWaitCloseText[] = "this plugin wait close some other plugin";

std::wstring pluginText(QString const& a_text)
{
    return a_text.toStdWString();
}

// The entry and what lies below it; a symbolic link goes as a link. Every
// failure is left for the caller's listing to show.
void removeProfileEntry(QString const& a_path)
{
    QFileInfo const entry(a_path);
    // The link test comes first because isDir follows links: a link to a folder would otherwise
    // have its target emptied.
    if (entry.isSymLink() || !entry.isDir()) {
        QFile::remove(a_path);
        return;
    }
    // Hidden and system entries are listed too, since rmdir removes only an empty folder and one
    // overlooked entry would keep it.
    QDir const folder(a_path);
    for (QFileInfo const& child :
        folder.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort))
        removeProfileEntry(child.filePath());
    QDir().rmdir(a_path);
}

// Where the entry lies, its own last link not followed; empty when its
// folder does not exist.
QString profileEntryLocation(QString const& a_path)
{
    // cleanPath drops a trailing slash, without which fileName would be empty:
    // "/data/zyl/profile2/" gives the folder "/data/zyl" and the name "profile2".
    QFileInfo const entry(QDir::cleanPath(QFileInfo(a_path).absoluteFilePath()));
    QString const folder = QFileInfo(entry.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + entry.fileName();
}

} // namespace

CAccountsPlugin::CAccountsPlugin(Ptr<IPluginManager> const& a_manager, Environment a_environment)
    : CPlugin(a_manager)
    , m_environment(std::move(a_environment))
{
    // The member is tested, as the parameter has been moved from by now. The list loaders use the
    // cipher without a test of their own.
    ZYL_ASSERT(m_environment.cipher);
    tags()->set_tag(L"plugin", L"accounts");
}

CAccountsPlugin::~CAccountsPlugin() = default;

bool CAccountsPlugin::init()
{
    LOG_INFO << L"Init accounts plugin";
    if (!CPlugin::init())
        return false;
    QString const info = QString::fromLatin1(pluginInfoProperties);
    properties(info).setValue(Value_Author, QString::fromLatin1(kAccountsPluginAuthor));
    properties(info).setValue(Value_Name, NPluginNames::accounts);
    return true;
}

void CAccountsPlugin::setupInterconnections()
{
    Ptr<IAccountManager> const manager = accountManager();
    if (!manager) {
        LOG_ERROR << L"accounts plugin: no account manager to follow";
        return;
    }
    // Following creation and removal at the manager ties every Zyl account made from now on to
    // contacListChanged, whichever way it was opened.
    QObject* const source = manager->getQObject();
    ZYL_ASSERT(
        connect(source, SIGNAL(zylAccountCreated(ZylAccountPtr)), this, SLOT(connectZylAccountSignals(ZylAccountPtr))));
    ZYL_ASSERT(connect(
        source, SIGNAL(zylAccountRemoved(ZylAccountPtr)), this, SLOT(disconnectZylAccountSignals(ZylAccountPtr))));
}

void CAccountsPlugin::start() { }

bool CAccountsPlugin::finish()
{
    return true;
}

sequence::deferred_result<void> CAccountsPlugin::close()
{
    m_readAhead.reset();
    // Its controller stops with the others, its read not ended: unsaved.
    m_openedAhead = nullptr;
    Ptr<IPluginManager> const manager = pluginManager();
    // Its save outlives every plug-in but the two it writes through: the
    // settings and the secret store.
    int const outliving = manager && manager->_plugin(NPluginNames::secret) ? 3 : 2;
    if (manager && manager->pluginsIterator()->count() > outliving) {
        LOG_INFO << L"account plugin must close only before settings";
        return sequence::makeException<void>(sequence::exception(
            new PluginWaitCloseOther(kAccountsWaitCloseText, QString::fromLatin1(kAccountsWaitCloseText))));
    }
    LOG_INFO << L"close";
    if (m_zylAccountControllers.isEmpty())
        return CPlugin::close();
    Ptr<CAccountsPlugin> const self = _this_ptr(this);
    return sequence::new_started().dtry_([self] { return self->saveLocal(); }).dtry_([self] { return self->_close(); });
}

sequence::deferred_result<void> CAccountsPlugin::_close()
{
    return CPlugin::close();
}

sequence::deferred_result<void> CAccountsPlugin::saveLocal()
{
    LOG_INFO << L"Сохранить все контакт локално (доделать)";
    Ptr<CAccountsPlugin> const self = _this_ptr(this);
    // Links the saves into one sequence, each controller starting after the one before. The loop
    // goes over a copy of the map's values, so removing entries in the steps does not disturb it.
    sequence::node<void, void> chain = sequence::new_started();
    // Each controller is forgotten once its save is over: the changes its
    // Zyl account reports meanwhile still reach it.
    for (ControllerPtr const& controller : allZylAccountControllers())
        chain = chain.dtry_([self, controller] { return self->stopZylAccountController(controller); })
                    .try_([self, controller] { self->m_zylAccountControllers.remove(controller->zylAccount()); });
    return chain;
}

sequence::deferred_result<void> CAccountsPlugin::stopZylAccountController(ControllerPtr const& a_controller)
{
    LOG_TRACE << L"Stop account controller for zyl account " << pluginText(a_controller->zylAccount()->id());
    return a_controller->stopSaving();
}

bool CAccountsPlugin::isLoginRefusal(notification::CError const& a_error) const
{
    return NKernel::NAccount::isLoginRefusal(a_error);
}

QString CAccountsPlugin::lastCreatedAccountUin() const
{
    return m_lastCreatedAccountUin;
}

QStringList CAccountsPlugin::profileFolders() const
{
    // The order is the file system's, so callers must not read a meaning into which folder comes
    // first.
    return QDir(core()->zylStoragePath()).entryList(QDir::Dirs | QDir::Readable | QDir::NoDotAndDotDot, QDir::NoSort);
}

QList<Profile> CAccountsPlugin::profiles()
{
    LOG_TRACE << L"get profiles";
    QList<Profile> found;
    for (QString const& folder : profileFolders()) {
        CAccountsListLoader const loader(_this_ptr<IPlugin>(this), folder, m_environment.cipher);
        // Leaves out folders without a readable list, and lists where no account is left, for
        // example when all are marked as deleted. The first question reads the file; the later
        // ones use what it found.
        if (!loader.isValid() || loader.accountBuddies().isEmpty())
            continue;
        Profile profile = loader.profile();
        profile.name = folder;
        profile.flag = false;
        found << profile;
    }
    return found;
}

// Returns the first folder whose list names the buddy, or an empty string. Uin and network must
// match exactly, so the caller passes the uin in its stored form. The loader stops at the end of a
// plain list's accounts, as the caption is not needed here.
QString CAccountsPlugin::findProfile(AccountBuddy const& a_buddy)
{
    LOG_INFO << L"Поиск профиля для аккаунта " << L"buddy[a]{ " << L"uin[a]{ " << pluginText(a_buddy.uin.text()) << L"}"
             << L", " << L"net{ " << pluginText(a_buddy.net) << L"}" << L" }";
    for (QString const& folder : profileFolders()) {
        CAccountsListLoader const loader(
            _this_ptr<IPlugin>(this), folder, m_environment.cipher, CAccountsListLoader::Reach::accounts);
        for (AccountBuddy const& buddy : loader.accountBuddies()) {
            if (buddy.uin.text() == a_buddy.uin.text() && buddy.net == a_buddy.net)
                return folder;
        }
    }
    return QString();
}

QString CAccountsPlugin::findNextProfile() const
{
    QDir const storage(core()->zylStoragePath());
    Ptr<IAccountManager> const manager = accountManager();
    // A new profile whose folder is not made yet holds its name too.
    for (int number = 1;; ++number) {
        // With folders "profile1" and "profile2" on disk and a Zyl account "profile3" that has no
        // folder yet, the result is "profile4". Gaps are filled, as counting starts at 1 each
        // time.
        QString const name = QStringLiteral("profile%1").arg(number);
        if (!storage.exists(name) && !(manager && manager->findZylAccountById(name)))
            return name;
    }
}

void CAccountsPlugin::removeProfileFolder(QString const& a_path)
{
    QString const storage = QFileInfo(core()->zylStoragePath()).canonicalFilePath();
    QString const location = profileEntryLocation(QDir::toNativeSeparators(a_path));
    // The added slash makes the test hold for entries below the storage only: "/data/zyl" itself
    // and "/data/zyl-old/profile1" are both refused for the storage "/data/zyl". Both sides are
    // canonical, so a link on the way cannot lead outside unnoticed.
    if (storage.isEmpty() || !location.startsWith(storage + QLatin1Char('/'))) {
        LOG_ERROR << L"Папка профиля вне хранилища, не удаляем: " << pluginText(a_path);
        return;
    }
    removeProfileEntry(location);
}

CAccountsPlugin::ControllerPtr CAccountsPlugin::zylAccountController(Ptr<IZylAccount> const& a_zylAccount) const
{
    // Null when the Zyl account has no controller, so callers test the pointer.
    return m_zylAccountControllers.value(a_zylAccount);
}

QList<CAccountsPlugin::ControllerPtr> CAccountsPlugin::allZylAccountControllers() const
{
    return m_zylAccountControllers.values();
}

void CAccountsPlugin::createZylAccountController(Ptr<IZylAccount> const& a_zylAccount, bool a_skipLocal)
{
    LOG_INFO << L"Создать контролер зыл аккаунта " << pluginText(a_zylAccount->id());
    ControllerPtr const controller
        = std::make_shared<CZylAccountController>(_this_ptr<IAccountsPlugin>(this), a_zylAccount, m_environment.cipher);
    LOG_TRACE << L"Запустить контроллер";
    // Registered only after init: when that throws, the map holds no half-made controller and
    // openProfile just gives up the Zyl account.
    controller->init(a_skipLocal);
    LOG_TRACE << L"Запомним созданный контроллер";
    m_zylAccountControllers.insert(a_zylAccount, controller);
}

void CAccountsPlugin::showAccountsStatusSubMenu(QAction* a_action)
{
    if (!a_action)
        return;
    Ptr<IZylAccount> const active = activeZylAccount();
    // A menu of a Zyl account that is no longer active goes with it.
    QMenu* const previous = a_action->menu();
    a_action->setMenu(active ? createAccountsStatusMenu(active) : nullptr);
    // QAction does not own its menu, so the old one is deleted here, and later rather than at
    // once, since it may still be handling the event that led here.
    if (previous)
        previous->deleteLater();
}

void CAccountsPlugin::connectZylAccountSignals(ZylAccountPtr a_zylAccount)
{
    QObject* const source = a_zylAccount->getQObject();
    m_listSenders.insert(source, a_zylAccount.get());
    ZYL_ASSERT(
        connect(source, SIGNAL(contactListLinkChanged()), this, SLOT(contacListChanged()), Qt::DirectConnection));
    ZYL_ASSERT(
        connect(source, SIGNAL(contactListDataChanged()), this, SLOT(contacListChanged()), Qt::DirectConnection));
}

void CAccountsPlugin::disconnectZylAccountSignals(ZylAccountPtr a_zylAccount)
{
    QObject* const source = a_zylAccount->getQObject();
    m_listSenders.remove(source);
    disconnect(source, SIGNAL(contactListLinkChanged()), this, SLOT(contacListChanged()));
    disconnect(source, SIGNAL(contactListDataChanged()), this, SLOT(contacListChanged()));
}

void CAccountsPlugin::contacListChanged()
{
    IZylAccount* const zylAccount = m_listSenders.value(sender());
    ZYL_ASSERT(zylAccount);
    if (ControllerPtr const controller = m_zylAccountControllers.value(_this_ptr<IZylAccount>(zylAccount)))
        controller->contactListModify(false, zylAccount->listChange());
}

} // namespace NAccountsPlugins

Ptr<IAccountsPlugin> gCreateAccountsPlugin(Ptr<IZylCore> const& a_core)
{
    NAccountsPlugins::CAccountsPlugin::Environment environment;
    // The cipher belongs to the storage path and is handed in from here, so the plug-in and its
    // controllers and loaders all share one.
    environment.cipher = NSettings::processSecretCipher(a_core->zylStoragePath());
    return _new_ptr<IAccountsPlugin>(
        new NAccountsPlugins::CAccountsPlugin(a_core->pluginManager(), std::move(environment)));
}
