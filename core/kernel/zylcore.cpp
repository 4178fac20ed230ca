/*
 * Builds the kernel's main objects, hands them out and takes them down again. Creation has two
 * phases: the constructor stores the plug-in factories and registers the Qt types, then init()
 * makes the managers, which need a Ptr to the core. Closing marks the core as closing, starts the
 * disconnect of the active Zyl account, closes the plug-in manager and finally lets the
 * application destroy the core. The history plug-in is added separately by loadStaticPlugins(),
 * which needs the plug-in manager from init().
 */
#include "zylcore.h"
#include <zyl/kernel/zylcorefactory.h>

#include "accountmanager.h"
#include "messagepool/messagepool.h"
#include "pluginmanager.h"
#include <weftline/logger/log.h>
#include <weftline/sequence/chain.h>
#include <weftline/sequence/logic_error.h>
#include <zyl/application/iimagepathresolver.h>
#include <zyl/application/iimagerepository.h>
#include <zyl/application/izylapplication.h>
#include <zyl/kernel/exchangerecords.h>
#include <zyl/kernel/iaccountmanager.h>
#include <zyl/kernel/icontact.h>
#include <zyl/kernel/iconversation.h>
#include <zyl/kernel/imessage.h>
#include <zyl/kernel/izylaccount.h>
#include <zyl/kernel/izylcontact.h>
#include <zyl/kernel/izylcontactgroup.h>
#include <zyl/paths/imagepathresolver.h>
#include <zyl/paths/privatefolder.h>
#include <zyl/plugin/iplugin.h>
#include <zyl/plugin/ipluginmanager.h>
#include <zyl/plugin/pluginnames.h>

#include <QDir>
#include <QMetaType>

namespace NKernel {

namespace {

// Present in flags() from close() until the active account reports its disconnect;
// onZylAccountDisconected() acts only while it is there.
QString const kClosing = QStringLiteral("closing");

// The names under which kernel pointers and records cross queued
// connections; signal signatures use the same names.
void registerMetaTypes()
{
    qRegisterMetaType<AccountPtr>("AccountPtr");
    qRegisterMetaType<AccountManagerPtr>("AccountManagerPtr");
    qRegisterMetaType<ContactPtr>("ContactPtr");
    qRegisterMetaType<ConversationPtr>("ConversationPtr");
    qRegisterMetaType<ZylAccountPtr>("ZylAccountPtr");
    qRegisterMetaType<ZylCorePtr>("ZylCorePtr");
    qRegisterMetaType<MessagePtr>("MessagePtr");
    qRegisterMetaType<PluginPtr>("PluginPtr");
    qRegisterMetaType<PluginManagerPtr>("PluginManagerPtr");
    qRegisterMetaType<ZylContactPtr>("ZylContactPtr");
    qRegisterMetaType<ZylContactGroupPtr>("ZylContactGroupPtr");
    qRegisterMetaType<SmartObjectPtr>("SmartObjectPtr");
    qRegisterMetaType<zyl::Message>("zyl::Message");
    qRegisterMetaType<zyl::Conversation>("zyl::Conversation");
    qRegisterMetaType<zyl::TalkersSet>("zyl::TalkersSet");
}

} // namespace

CZylCoreNode::CZylCoreNode(Ptr<ISmartObject> const& a_application)
    : CSmartObjectEx<ISmartObject>(a_application)
{
}

CZylCoreNode::~CZylCoreNode() = default;

CZylCore::CZylCore(Ptr<IZylApplication> const& a_application, BuiltinPluginFactories a_builtinPlugins)
    : CZylCoreNode(a_application)
    , m_builtinPlugins(std::move(a_builtinPlugins))
{
    LOG_INFO << L"Конструктор ядра";
    // Comes before init() makes the managers, so that their queued signals find the types known.
    // Registering the same name again for a second core does no harm.
    registerMetaTypes();
}

CZylCore::~CZylCore()
{
    // Released here, while the object is still a whole CZylCore, with the plug-in manager last.
    // The message pool belongs to the base class and so outlives these three references.
    m_imagePathResolver = nullptr;
    m_accountManager = nullptr;
    m_pluginManager = nullptr;
}

Ptr<IAccountManager> CZylCore::accountManager()
{
    return m_accountManager;
}

Ptr<IPluginManager> CZylCore::pluginManager()
{
    return m_pluginManager;
}

Ptr<IMessagePool> CZylCore::messagePool()
{
    return m_messagePool;
}

Ptr<IImageRepository> CZylCore::imageRepository()
{
    // The application may be gone already; the answer is then null.
    Ptr<ISmartObject> const parentObject = parent();
    if (!parentObject)
        return {};
    return check_cast<IZylApplication>(parentObject)->imageRepository();
}

Ptr<IZylApplication> CZylCore::application()
{
    return check_cast<IZylApplication>(parent());
}

Ptr<IImagePathResolver const> CZylCore::imagePathResolver() const
{
    return m_imagePathResolver;
}

Ptr<CAccountManager> CZylCore::_accountManager() const
{
    return m_accountManager;
}

Ptr<CMessagePool> CZylCore::_messagePool() const
{
    return m_messagePool;
}

// Must run after a Ptr holds the core, since the objects made here are given one. It also calls
// newPluginManager() and newPathManager(), which are virtual: from the constructor an override in
// a derived class would not be reached.
void CZylCore::init()
{
    Ptr<CZylCore> const self = _this_ptr(this);
    m_accountManager = _new_ptr(new CAccountManager(self));
    // The plug-in manager, message pool and path resolver are not set yet at this point, so
    // nothing run from here may count on getting them from the core.
    m_accountManager->init();
    m_pluginManager = newPluginManager();
    m_messagePool = _new_ptr(new CMessagePool(self));
    m_messagePool->init();
    m_imagePathResolver = newPathManager();
}

void CZylCore::closeQuery(bool) { }

void CZylCore::close(bool)
{
    flags().insert(kClosing);
    if (Ptr<IZylAccount> const active = m_accountManager->activeZylAccount()) {
        // Connected before the disconnect is asked for, so that a signal sent from within that
        // call is not missed.
        ZYL_ASSERT(
            QObject::connect(active->getQObject(), SIGNAL(disconnected()), this, SLOT(onZylAccountDisconected())));
        active->disconnect();
    }
    Ptr<CPluginManager> const pluginManager = m_pluginManager;
    // The steps capture self to keep the core alive until the application has been told.
    Ptr<CZylCore> const self = _this_ptr(this);
    // The program must end even when a plug-in fails to close: the failure
    // is logged and the application told all the same.
    sequence::new_started()
        .dtry_([pluginManager] { return pluginManager->close(); })
        .catch_([this, self](sequence::exception const& a_failure) {
            LOG_ERROR << L"plugin manager failed to close: " << sequence::info(a_failure).toStdWString();
        })
        .try_([self] { self->pluginManagerClosed(); });
}

// Makes the folder on first use, despite being const. The path ends with a separator, so a file
// name can be appended directly: a home of /home/user gives /home/user/.ZYL/.
QString CZylCore::zylStoragePath() const
{
    QString const path = QDir::homePath() + QDir::separator() + QStringLiteral(".ZYL") + QDir::separator();
    if (!QDir(path).exists())
        paths::makePrivateFolder(path);
    return path;
}

void CZylCore::loadStaticPlugins()
{
    BuiltinPluginFactory const history = m_builtinPlugins.value(NPluginNames::history);
    // The history factory is required here: a core created with the default, empty set of
    // factories stops at this assertion.
    ZYL_ASSERT(history);
    QList<Ptr<IPlugin>> const plugins { history(_this_ptr<IZylCore>(this)) };
    for (Ptr<IPlugin> const& plugin : plugins) {
        // The call sits inside the assertion, so ZYL_ASSERT has to evaluate its argument in every
        // build. A plug-in is initialised before the manager gets it.
        ZYL_ASSERT(plugin->init());
        pluginManager()->addPlugin(plugin);
    }
}

Ptr<CPluginManager> CZylCore::newPluginManager()
{
    return _new_ptr(new CPluginManager(_this_ptr<IZylCore>(this), m_builtinPlugins));
}

Ptr<IImagePathResolver const> CZylCore::newPathManager()
{
    return _new_ptr<IImagePathResolver const>(new CImagePathResolver(application()));
}

void CZylCore::onZylAccountDisconected()
{
    // The account may also disconnect in ordinary use, which must not close the plug-ins. Removing
    // the flag below makes a further disconnect count as ordinary again.
    if (!flags().contains(kClosing))
        return;
    flags().remove(kClosing);
    m_pluginManager->close();
}

void CZylCore::pluginManagerClosed()
{
    application()->canDestroy();
}

} // namespace NKernel

Ptr<IZylCore> gCreateZylCore(Ptr<IZylApplication> const& a_application, BuiltinPluginFactories a_builtinPlugins)
{
    // The Ptr has to exist before init(), which passes references to the core on to its managers.
    Ptr<NKernel::CZylCore> const core = _new_ptr(new NKernel::CZylCore(a_application, std::move(a_builtinPlugins)));
    core->init();
    return core;
}
