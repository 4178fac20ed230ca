/*
 * Exercises the plug-in manager as a registry of protocols and plug-ins, using the manager, core
 * and log capture that the fixture provides. Protocols are registered by pointer and found by
 * index or signature; plug-ins are built from scripts, added, and found by name or through typed
 * accessors. Running staged init on a plug-in whose script answers 1 removes it, which is how the
 * tests tell registry membership from object lifetime. Failed lookups are checked by their kind: a
 * null result, an assertion or a thrown error.
 */
#include "fakes/manager_fixture.h"
#include "support/fakes/null_protocol.h"
#include <weftline/reference/iterator.h>
#include <weftline/sequence/logic_error.h>
#include <zyl/plugin/pluginmanagererrors.h>
#include <zyl/plugins/ihistoryplugin.h>
#include <zyl/plugins/isecretplugin.h>
#include <zyl/settings/isettingsplugin.h>

#include <QSignalSpy>

namespace {

using RegistryTest = ManagerTest;

// A protocol of no plug-in, normalising uins to lower case.
class CLowerProtocol : public CNullProtocol
{
public:
    explicit CLowerProtocol(QString a_signature)
        : m_signature(std::move(a_signature))
    {
    }
    QString signature() const override { return m_signature; }
    QString normalizeUIN(QString const& a_uin) const override { return a_uin.toLower(); }
    QString name() const override { return m_signature; }

private:
    QString m_signature;
};

// The error a sequence::exception holds, as type E; null for another type.
template <class E> E const* errorOf(sequence::exception const& a_exception)
{
    // The pointer form of dynamic_cast yields null on a mismatch instead of throwing, so callers
    // assert the result before reading from it.
    return dynamic_cast<E const*>(a_exception.get());
}

TEST_F(RegistryTest, ProtocolsAreKeptOncePerSignatureInRegistrationOrder)
{
    CLowerProtocol first("mrim://"), second("icq://"), again("icq://");
    // QSignalSpy can record an argument only if its type is known to the meta-object system, so
    // this comes before the spy is created.
    qRegisterMetaType<IProtocol*>("IProtocol*");
    QSignalSpy registered(m_manager.get(), &NKernel::CPluginManager::protocolRegistered);

    EXPECT_TRUE(m_manager->registerProtocol(&first));
    EXPECT_TRUE(m_manager->registerProtocol(&second));
    // Discards the log lines of the two accepted registrations, leaving only those of the refused
    // one to compare below.
    takeLogs();
    EXPECT_FALSE(m_manager->registerProtocol(&again));

    // The attempt is logged at debug level even though it is then refused with an error. The
    // signature follows the message text without a space.
    std::vector<CRecordingSink::Record> const records = takeLogs();
    EXPECT_EQ(
        std::vector<std::wstring> { L"Регистрируем протокол с сигнатуройicq://" }, atLevel(records, mlog::LL_DEBUG));
    EXPECT_EQ(std::vector<std::wstring> { L"Такой протокол уже существует" }, atLevel(records, mlog::LL_ERROR));
    // The refused registration emits no signal and takes no index, so both counts stay at 2.
    EXPECT_EQ(2, registered.count());
    EXPECT_EQ(2, m_manager->protocolCount());
    EXPECT_EQ(&first, m_manager->protocolByIndex(0));
    EXPECT_EQ(&second, m_manager->protocolByIndex(1));
    EXPECT_EQ(nullptr, m_manager->protocolByIndex(-1));
    EXPECT_EQ(nullptr, m_manager->protocolByIndex(2));
    EXPECT_EQ(&second, m_manager->protocolBySign("icq://"));
    EXPECT_EQ(nullptr, m_manager->protocolBySign("ICQ://"));
}

TEST_F(RegistryTest, NamesAndUinsFallBackToTextRulesWithoutAProtocol)
{
    CLowerProtocol mrim("mrim://");
    m_manager->registerProtocol(&mrim);
    IPluginManager const& manager = *m_manager;

    // With no protocol registered for "icq", names are just lowered, and "://" is added or removed
    // to go between network and protocol.
    EXPECT_EQ(Network("icq"), manager.normalizeNetwork("ICQ"));
    EXPECT_EQ(Protocol("icq://"), manager.normalizeProtocol("ICQ://"));
    EXPECT_EQ(Protocol("icq://"), manager.defaultProtocol("123", Network("icq")));
    EXPECT_EQ(Network("icq"), manager.networkForProtocol(Protocol("icq://")));
    EXPECT_EQ("AbC", manager.normalizeAccountUin("AbC", Protocol("icq://")));
    EXPECT_EQ("abc", manager.normalizeAccountUin("AbC", Protocol("mrim://")));
    EXPECT_EQ("abc", manager.normalizeAccountUin("AbC", &mrim));
    EXPECT_EQ("abc", manager.normalizeAccountUin("AbC", Network("mrim")));
    EXPECT_EQ("AbC", manager.normalizeAccountUin("AbC", Network("icq")));
}

TEST_F(RegistryTest, LookUpByNameIsExactAndTyped)
{
    PluginScript script { "secretPlugin" };
    Ptr<IPlugin> const plugin = add<ISecretPlugin>(script);
    ASSERT_TRUE(plugin);
    EXPECT_FALSE(m_manager->_plugin("SecretPlugin"));
    EXPECT_EQ(plugin, m_manager->plugin<ISecretPlugin>("secretPlugin"));
    // A plug-in that exists but has another type raises an assertion, not a not-found error. The
    // first 40 characters cover exactly the quoted message; the rest of the text is ignored.
    EXPECT_EQ(std::string("assert \"can't cast object in check cast\""),
        assertionText([&] { m_manager->plugin<IHistoryPlugin>("secretPlugin"); }).substr(0, 40));

    try {
        m_manager->plugin<ISecretPlugin>("nothing");
        // Reached only if the lookup returns normally, so a missing exception cannot pass
        // unnoticed.
        FAIL() << "no error";
    } catch (sequence::exception const& a_error) {
        auto const* notFound = errorOf<PluginNotFoundError>(a_error);
        ASSERT_TRUE(notFound);
        EXPECT_STREQ("error in plugin manager", notFound->what());
        EXPECT_EQ("nothing", notFound->property("name").toString());
        EXPECT_TRUE(sequence::info(a_error).startsWith("plugin not found"));
    }
}

TEST_F(RegistryTest, HistoryIsCachedWeaklyAndMissedOnceReleased)
{
    PluginScript script { "historyPlugin" };
    Ptr<IPlugin> const history = add<IHistoryPlugin>(script);
    // This call fills the cache, while the local pointers keep the plug-in alive after the
    // registry lets go of it.
    Ptr<IHistoryPlugin> const first = m_manager->history();
    EXPECT_EQ(history, first);
    EXPECT_EQ(first, m_manager->history());

    // Staged init with answer 1 drops the plug-in from the registry.
    script.stageAnswers = { 1 };
    m_manager->preparePlugins();
    EXPECT_FALSE(m_manager->_plugin("historyPlugin"));
    EXPECT_EQ(first, m_manager->history()) << "still alive: found through the cache";
}

TEST_F(RegistryTest, HistoryAfterItsReleaseIsNotFound)
{
    PluginScript script { "historyPlugin", true, { 1 } };
    // The returned pointer is dropped on purpose: no local owner remains, so the plug-in is
    // released once staged init removes it.
    add<IHistoryPlugin>(script);
    m_manager->history();
    m_manager->preparePlugins();
    try {
        // The cached reference has expired by now, so the search goes back to the registry by name
        // and fails there.
        m_manager->history();
        FAIL() << "no error";
    } catch (sequence::exception const& a_error) {
        auto const* notFound = errorOf<PluginNotFoundError>(a_error);
        ASSERT_TRUE(notFound);
        EXPECT_EQ("historyPlugin", notFound->property("name").toString());
    }
}

TEST_F(RegistryTest, IteratorIsASnapshotAndRegistrationGoesOnlyThroughAddPlugin)
{
    PluginScript a { "a" }, b { "b", true, { 1 } }, nameless { "" };
    add(a);
    Ptr<IPlugin> const second = add(b);
    // An empty name is refused, and so is a second plug-in under a name already in use.
    EXPECT_FALSE(m_manager->addPlugin(makePlugin(m_manager, nameless)));
    EXPECT_FALSE(m_manager->addPlugin(makePlugin(m_manager, a))) << "name taken";

    // Taken while both plug-ins are registered, it still counts 2 after staged init drops "b",
    // whereas a new iterator counts 1.
    Ptr<IIterator<IPlugin>> const snapshot = m_manager->pluginsIterator();
    m_manager->preparePlugins();
    EXPECT_EQ(2, snapshot->count());
    EXPECT_EQ(1, m_manager->pluginsIterator()->count());

    // A true result does not mean removal: "a" can still be found afterwards.
    EXPECT_TRUE(m_manager->unregisterPlugin(m_manager->_plugin("a")));
    EXPECT_TRUE(m_manager->_plugin("a"));
    EXPECT_EQ(std::string("assert \"registerPlugin"),
        assertionText([&] { m_manager->registerPlugin(second); }).substr(0, 22));
    EXPECT_TRUE(m_manager->canClose());
    // Without a matching plug-in these accessors return null, unlike history(), which throws.
    EXPECT_FALSE(m_manager->secret());
    EXPECT_FALSE(m_manager->settings());
}

TEST_F(RegistryTest, ManagerAnswersItsInterfaceAndItsCore)
{
    // The string must match the interface or class name in full, including the namespace; an
    // unknown name would give null.
    EXPECT_TRUE(m_manager->qt_metacast("IPluginManager"));
    EXPECT_TRUE(m_manager->qt_metacast("NKernel::CPluginManager"));
    // Converting to Ptr<IZylCore> gives both sides the same type, so the check is that they refer
    // to the same core.
    EXPECT_EQ(Ptr<IZylCore>(m_core), m_manager->core());
}

} // namespace
