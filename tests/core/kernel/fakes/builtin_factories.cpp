#include "builtin_factories.h"

#include "builtinplugins.h"
#include "fake_settings_plugin.h"
#include <zyl/kernel/izylcore.h>
#include <zyl/plugins/iaccountsplugin.h>
#include <zyl/plugins/isecretplugin.h>
#include <zyl/plugins/izylserverplugin.h>

namespace {

class CFakeZylServerPlugin : public TScriptedPlugin<IZylServerPlugin>
{
public:
    using TScriptedPlugin<IZylServerPlugin>::TScriptedPlugin;

    sequence::deferred_result<QPair<int, QString>> getSetting(Ptr<IZylAccount> const&, QString const&) override
    {
        return {};
    }
    sequence::deferred_result<int> setSetting(Ptr<IZylAccount> const&, QString const&, int, QString const&) override
    {
        return {};
    }
};

} // namespace

BuiltinWorld& builtinWorld()
{
    static BuiltinWorld world;
    return world;
}

Ptr<ISettingsPlugin> gCreateSettingsPlugin(Ptr<IZylCore> const& a_core)
{
    builtinWorld().calls.push_back("settings");
    return _new_ptr<ISettingsPlugin>(new CFakeSettingsPlugin(a_core->pluginManager(), builtinWorld().settings));
}

Ptr<ISecretPlugin> gCreateSecretPlugin(Ptr<IZylCore> const& a_core)
{
    builtinWorld().calls.push_back("secret");
    return makePlugin<ISecretPlugin>(a_core->pluginManager(), builtinWorld().secret);
}

Ptr<IAccountsPlugin> gCreateAccountsPlugin(Ptr<IZylCore> const& a_core)
{
    builtinWorld().calls.push_back("accounts");
    return makePlugin<IAccountsPlugin>(a_core->pluginManager(), builtinWorld().accounts);
}

Ptr<IZylServerPlugin> gCreateZylServerPlugin(Ptr<IZylCore> const& a_core)
{
    builtinWorld().calls.push_back("zylServer");
    return _new_ptr<IZylServerPlugin>(new CFakeZylServerPlugin(a_core->pluginManager(), builtinWorld().zylServer));
}
