/*
 * Loads real test libraries from a prepared installation and checks what the plug-in manager makes
 * of them: load order, log records, protocols, registered plug-ins and kept errors. A test first
 * calls useInstallation, which points the core's path resolver at a prefix, and then
 * loadExternalPlugins, which searches lib/zyl under it. The last test works without a manager and
 * maps the same folder through CMappedPluginLibraries.
 */
#include "fakes/manager_fixture.h"
#include "support/fakes/fake_application.h"
#include <zyl/kernel/pluginlibraries.h>
#include <zyl/paths/imagepathresolver.h>
#include <zyl/protocol/iprotocol.h>
#include <zyl/protocol/iprotocolplugin.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <dlfcn.h>

namespace {

QString const kTestPrefix = QStringLiteral(ZYL_TEST_PREFIX "/");
QString const kTestPluginFolder = kTestPrefix + "lib/zyl/";

// Tells whether the library is in the process now. RTLD_NOLOAD makes dlopen return a handle only
// for a library already resident, so asking never loads it.
bool mapped(QString const& a_library)
{
    void* const handle = dlopen(QFile::encodeName(kTestPluginFolder + a_library).constData(), RTLD_LAZY | RTLD_NOLOAD);
    // A successful dlopen adds a reference even with RTLD_NOLOAD; without this dlclose the
    // question itself would keep the library mapped.
    if (handle)
        dlclose(handle);
    // Only compared with null; the handle is no longer used as one after dlclose.
    return handle;
}

// The manager on a core whose resolver sees the executable in a_prefix/bin.
class LoadingTest : public ManagerTest
{
protected:
    // Must run before loadExternalPlugins, and a_prefix must end with a slash, because "bin" is
    // appended to it directly.
    void useInstallation(QString const& a_prefix)
    {
        QCoreApplication::setApplicationName(QStringLiteral("ZYL"));
        QDir().mkpath(a_prefix + "bin");
        m_core->resolver = _new_ptr<IImagePathResolver>(new CImagePathResolver(m_application, a_prefix + "bin"));
        // Discards what has been logged so far, so that a test's own takeLogs() returns the
        // records of the load alone.
        takeLogs();
    }

    Ptr<IZylApplication> m_application = _new_ptr<IZylApplication>(new CFakeApplication);
};

TEST_F(LoadingTest, LibrariesLoadByNameIgnoringCaseAndOthersAreSkippedOrRefused)
{
    useInstallation(kTestPrefix);
    m_manager->loadExternalPlugins();
    std::vector<CRecordingSink::Record> const records = takeLogs();
    QString const folder = kTestPrefix + "lib/zyl/";

    std::vector<std::wstring> loading;
    for (std::wstring const& record : atLevel(records, mlog::LL_DEBUG)) {
        // Position 0 means that the record starts with this text; of the path that follows, only
        // the part after the last slash is kept, such as "bfactory.so".
        if (record.find(L"Загружаем библиотеку ") == 0)
            loading.push_back(record.substr(record.rfind(L'/') + 1));
    }
    // An order that minds case would put "Cempty.so" before "bfactory.so", as capitals sort first.
    EXPECT_EQ((std::vector<std::wstring> { L"Aprotocol.so", L"bfactory.so", L"Cempty.so", L"dplain.so" }), loading);
    for (CRecordingSink::Record const& record : records)
        EXPECT_EQ(std::wstring::npos, record.message.find(L"readme.txt"));

    std::vector<std::wstring> const warnings = atLevel(records, mlog::LL_WARN);
    // Asserted, not just expected, because the next check reads element 0.
    ASSERT_EQ(1u, warnings.size());
    // Only the beginning is compared, since the text after the colon is the loader's own.
    EXPECT_EQ(0u, warnings[0].find(L"Не удалось загрузить библиотеку " + (folder + "dplain.so:").toStdWString()));

    std::vector<std::wstring> const info = atLevel(records, mlog::LL_INFO);
    // bfactory.so counts as loaded although one of its plug-ins fails init(): that error belongs
    // to the plug-in, not to the library.
    for (char const* library : { "Aprotocol.so", "bfactory.so", "Cempty.so" })
        EXPECT_EQ(1, countOf(info, L"Plugins from library " + (folder + library + " loaded").toStdWString()));
    // Named only once init() has filled the plug-in's information set.
    EXPECT_EQ(1, countOf(info, L"Try load and init plugin external good"));
    EXPECT_EQ(std::vector<std::wstring> { L"Init dynamic plugin external broken from library "
                  + (folder + "bfactory.so failed").toStdWString() },
        atLevel(records, mlog::LL_ERROR));
}

TEST_F(LoadingTest, ProtocolsRegisterAtOnceAndServeTheirNetwork)
{
    useInstallation(kTestPrefix);
    m_manager->loadExternalPlugins();

    ASSERT_EQ(2, m_manager->protocolCount());
    IProtocol* const icq = m_manager->protocolBySign("icq://");
    ASSERT_TRUE(icq);
    // Cast from the plug-in interface to QObject, so that the path handed to the plug-in can be
    // read as a property.
    auto* root = dynamic_cast<QObject*>(icq->plugin());
    ASSERT_TRUE(root);
    EXPECT_EQ(kTestPrefix + "share/zyl/images/", root->property("imagesPath").toString());

    IPluginManager const& manager = *m_manager;
    // Both protocols serve the network "icq", and the form of the uin decides: "123-456" goes to
    // icq and "nick" to aim.
    EXPECT_EQ(Protocol("icq://"), manager.defaultProtocol("123-456", Network("icq")));
    EXPECT_EQ(Protocol("aim://"), manager.defaultProtocol("nick", Network("icq")));
    EXPECT_EQ(Network("icq"), manager.networkForProtocol(Protocol("aim://")));
    // Normalising drops the dash, so "123-456" and "123456" name the same account.
    EXPECT_EQ("123456", manager.normalizeAccountUin("123-456", Network("icq")));
    EXPECT_FALSE(m_manager->_plugin("icq")) << "protocol plug-ins are no registered plug-ins";
}

TEST_F(LoadingTest, FactoryPluginsAreRegisteredUnlessTheirInitFails)
{
    useInstallation(kTestPrefix);
    m_manager->loadExternalPlugins();

    EXPECT_TRUE(m_manager->_plugin("external good"));
    EXPECT_FALSE(m_manager->_plugin("external broken"));
    QListIterator<Ptr<IPlugin>> external = m_manager->externalPluginsIterator();
    // next() must not be called at the end of the list, so an empty list stops the test here.
    ASSERT_TRUE(external.hasNext());
    EXPECT_EQ(m_manager->_plugin("external good"), external.next());
    EXPECT_FALSE(external.hasNext());
    // The plug-in that failed its init is not registered and does not make the preparation of the
    // others fail.
    EXPECT_TRUE(m_manager->preparePlugins());
}

TEST_F(LoadingTest, FailuresAreKeptWithTheirLibraryAndReason)
{
    useInstallation(kTestPrefix);
    m_manager->loadExternalPlugins();
    QString const folder = kTestPrefix + "lib/zyl/";

    QList<PluginLoadError> const errors = m_manager->loadErrors();
    // Errors stand in load order: bfactory.so comes before dplain.so.
    ASSERT_EQ(2, errors.size());
    EXPECT_EQ((PluginLoadError { folder + "bfactory.so", "init of plugin \"external broken\" failed" }), errors[0]);
    EXPECT_EQ(folder + "dplain.so", errors[1].source);
    EXPECT_FALSE(errors[1].text.isEmpty()) << "the loader's reason";
    IPluginManager const& manager = *m_manager;
    EXPECT_EQ(errors, manager.loadErrors()) << "readable through the interface";
}

TEST_F(LoadingTest, PluginWhoseNameIsTakenIsRefusedAndNotKept)
{
    useInstallation(kTestPrefix);
    // Takes the name before the load, so the library's plug-in of the same name comes second.
    Ptr<IPlugin> const first = add(PluginScript { "external good" });
    m_manager->loadExternalPlugins();

    EXPECT_EQ(first, m_manager->_plugin("external good"));
    EXPECT_FALSE(m_manager->externalPluginsIterator().hasNext());
    QList<PluginLoadError> const errors = m_manager->loadErrors();
    // The refused name adds one error to the two of an ordinary load, and comes before the failed
    // init from the same library.
    ASSERT_EQ(3, errors.size());
    EXPECT_EQ(
        (PluginLoadError { kTestPrefix + "lib/zyl/bfactory.so", "plugin name \"external good\" is empty or taken" }),
        errors[0]);
}

TEST_F(LoadingTest, MissingFolderLoadsNothing)
{
    QTemporaryDir empty;
    // Only "bin" is created in the temporary folder, so "lib/zyl" does not exist there.
    useInstallation(empty.path() + "/");
    m_manager->loadExternalPlugins();
    std::vector<CRecordingSink::Record> const records = takeLogs();
    ASSERT_EQ(2u, records.size());
    EXPECT_EQ(L"Загружаем внешнии плагины", records[0].message);
    EXPECT_EQ(L"Считываем библиотеки из директории " + (empty.path() + "/lib/zyl").toStdWString(), records[1].message);
    EXPECT_EQ(0, m_manager->protocolCount());
    EXPECT_TRUE(m_manager->loadErrors().isEmpty());
}

// Mapped ahead of the manager's load, on any thread: the files it loads, in
// its order, held until the handles go. The plain library is one the
// manager's own load refuses and lets go.
TEST(PluginLibraries, AreTheManagersInItsOrderAndStayMappedWhileHeld)
{
    QStringList names;
    for (QString const& library : NKernel::pluginLibraries(kTestPluginFolder))
        names << QFileInfo(library).fileName();
    EXPECT_EQ((QStringList { "Aprotocol.so", "bfactory.so", "Cempty.so", "dplain.so" }), names);

    // Were the library resident already, the checks inside and after the block would prove nothing
    // about the holder.
    ASSERT_FALSE(mapped("dplain.so"));
    {
        // The block bounds the holder's lifetime: its destructor has run before the library is
        // looked for again.
        NKernel::CMappedPluginLibraries const libraries(kTestPluginFolder);
        EXPECT_EQ(4, libraries.count());
        for (QString const& name : names)
            EXPECT_TRUE(mapped(name)) << name.toStdString();
    }
    EXPECT_FALSE(mapped("dplain.so"));
    EXPECT_EQ(0, NKernel::CMappedPluginLibraries(kTestPrefix + "no-such-folder").count());
}

} // namespace
