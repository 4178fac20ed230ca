#include "builtin_factories.h"

#include "fake_settings_plugin.h"
#include "support/fakes/null_zylserver.h"
#include <zyl/kernel/izylcore.h>
#include <zyl/plugin/pluginnames.h>
#include <zyl/plugins/iaccountsplugin.h>
#include <zyl/plugins/ihistoryplugin.h>
#include <zyl/plugins/isecretplugin.h>
#include <zyl/plugins/izylserverplugin.h>

namespace {

class CFakeZylServerPlugin : public TScriptedPlugin<CNullZylServerOperations>
{
public:
    using TScriptedPlugin<CNullZylServerOperations>::TScriptedPlugin;

    sequence::deferred_result<QPair<int, QString>> getSetting(Ptr<IZylAccount> const&, QString const&) override
    {
        return {};
    }
    sequence::deferred_result<int> setSetting(Ptr<IZylAccount> const&, QString const&, int, QString const&) override
    {
        return {};
    }
};

// Logs nobody in: the kernel tests need only its place in the life cycle.
class CFakeAccountsPlugin : public TScriptedPlugin<IAccountsPlugin>
{
public:
    using TScriptedPlugin<IAccountsPlugin>::TScriptedPlugin;

    Ptr<defer::defer_base> login(QString const&, IProtocol*, QString const&, AccountSettings const&) override
    {
        return defer::create_error();
    }
    void autoLogin(QString const&, QString const&) override { }
    void readProfileAhead(QString const&, IProtocol*) override { }
    Ptr<defer::defer_base> appendAccount(
        Ptr<IZylAccount> const&, QString const&, IProtocol*, QString const&, AccountSettings const&) override
    {
        return defer::create_error();
    }
    void showAccountsStatusSubMenu(QAction*) override { }
    QString lastCreatedAccountUin() const override { return QString(); }
    // No error counts as a refusal, not even the one login() itself returns.
    bool isLoginRefusal(notification::CError const&) const override { return false; }
    QList<Profile> profiles() override { return {}; }
};

} // namespace

BuiltinWorld& builtinWorld()
{
    // One object for the whole process, so calls and counters carry over between tests until
    // reset. Assigning a fresh value keeps its address, and plug-ins still alive then read the new
    // scripts.
    static BuiltinWorld world;
    return world;
}

BuiltinPluginFactories builtinFactories()
{
    return {
        { NPluginNames::settings,
            [](Ptr<IZylCore> const& a_core) -> Ptr<IPlugin> {
                // Recorded when the core runs the factory, not when the table is built, so calls
                // shows the order of running whatever the order of entries here.
                builtinWorld().calls.push_back("settings");
                return _new_ptr<ISettingsPlugin>(
                    new CFakeSettingsPlugin(a_core->pluginManager(), builtinWorld().settings));
            } },
        { NPluginNames::secret,
            [](Ptr<IZylCore> const& a_core) -> Ptr<IPlugin> {
                builtinWorld().calls.push_back("secret");
                // Picks the ISecretPlugin specialisation of makePlugin, whose plug-in reports no
                // secret for any key.
                return makePlugin<ISecretPlugin>(a_core->pluginManager(), builtinWorld().secret);
            } },
        { NPluginNames::accounts,
            [](Ptr<IZylCore> const& a_core) -> Ptr<IPlugin> {
                builtinWorld().calls.push_back("accounts");
                return _new_ptr<IAccountsPlugin>(
                    new CFakeAccountsPlugin(a_core->pluginManager(), builtinWorld().accounts));
            } },
        { NPluginNames::zylServer,
            [](Ptr<IZylCore> const& a_core) -> Ptr<IPlugin> {
                builtinWorld().calls.push_back("zylServer");
                return _new_ptr<IZylServerPlugin>(
                    new CFakeZylServerPlugin(a_core->pluginManager(), builtinWorld().zylServer));
            } },
        { NPluginNames::history,
            [](Ptr<IZylCore> const& a_core) -> Ptr<IPlugin> {
                builtinWorld().calls.push_back("history");
                // The specialised history plug-in returns a null query until the script's
                // createQuery is set, which may also happen after the plug-in is made.
                return makePlugin<IHistoryPlugin>(a_core->pluginManager(), builtinWorld().history);
            } },
    };
}
