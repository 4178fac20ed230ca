#pragma once

#include <weftline/plugin/cplugin.h>
#include <weftline/sequence/deferred_result.h>
#include <zyl/plugins/ihistoryplugin.h>
#include <zyl/plugins/ihistoryquery.h>
#include <zyl/plugins/isecretplugin.h>

#include <QString>

#include <functional>
#include <vector>

// What a fake plug-in answers, and what was asked of it.
struct PluginScript
{
    explicit PluginScript(QString a_name = QString(), bool a_initAnswer = true, std::vector<int> a_stageAnswers = {})
        : name(std::move(a_name))
        , initAnswer(a_initAnswer)
        , stageAnswers(std::move(a_stageAnswers))
    {
    }

    QString name;
    bool initAnswer;
    // The answer of init(int) at each stage; 0 beyond the list.
    std::vector<int> stageAnswers;
    // Its close(); by default it closes at once.
    std::function<sequence::deferred_result<void>(IPluginManager&)> close;
    // Runs inside init(int), before the answer.
    std::function<void(int)> onStage;
    // The history plug-in's queries; none while unset.
    std::function<Ptr<IHistoryQuery>(Ptr<IZylAccount> const&)> createQuery;

    mutable std::vector<int> stagesCalled;
    mutable int closeCalls = 0;
};

// close() scripts.
namespace closing {
// Fails with PluginWaitCloseOther (thrown, as the real plug-ins do) while
// more than a_limit plug-ins are registered.
std::function<sequence::deferred_result<void>(IPluginManager&)> waitWhileMoreThan(int a_limit);
// Fails with an ordinary plug-in error.
std::function<sequence::deferred_result<void>(IPluginManager&)> fail(QString const& a_message);
} // namespace closing

// A plug-in of interface I driven by a script the test keeps.
template <class I> class TScriptedPlugin : public CPlugin, public virtual I
{
public:
    TScriptedPlugin(Ptr<IPluginManager> const& a_manager, PluginScript const& a_script)
        : CPlugin(a_manager)
        , m_script(a_script)
    {
        setPropertyValue(QStringLiteral("name"), a_script.name, QStringLiteral("info"));
    }

    bool init() override
    {
        CPlugin::init();
        return m_script.initAnswer;
    }
    int init(int a_stage) override
    {
        m_script.stagesCalled.push_back(a_stage);
        if (m_script.onStage)
            m_script.onStage(a_stage);
        return a_stage < int(m_script.stageAnswers.size()) ? m_script.stageAnswers[size_t(a_stage)] : 0;
    }
    sequence::deferred_result<void> close() override
    {
        ++m_script.closeCalls;
        if (m_script.close)
            return m_script.close(*pluginManager());
        return CPlugin::close();
    }

private:
    PluginScript const& m_script;
};

using CScriptedPlugin = TScriptedPlugin<IPlugin>;

template <class I = IPlugin> Ptr<I> makePlugin(Ptr<IPluginManager> const& a_manager, PluginScript const& a_script)
{
    return _new_ptr<I>(new TScriptedPlugin<I>(a_manager, a_script));
}

// A secret store that keeps nothing.
class CScriptedSecretPlugin : public TScriptedPlugin<ISecretPlugin>
{
public:
    using TScriptedPlugin<ISecretPlugin>::TScriptedPlugin;

    bool hasSecret(Ptr<IZylAccount const> const&, QString const&) const override { return false; }
    QString getSecret(Ptr<IZylAccount const> const&, QString const&) const override { return QString(); }
    void setSecret(Ptr<IZylAccount const> const&, QString const&, QString const&) override { }
};

template <>
inline Ptr<ISecretPlugin> makePlugin<ISecretPlugin>(Ptr<IPluginManager> const& a_manager, PluginScript const& a_script)
{
    return _new_ptr<ISecretPlugin>(new CScriptedSecretPlugin(a_manager, a_script));
}

// A history whose queries come from its script; by default it has no
// account's history to query.
class CScriptedHistoryPlugin : public TScriptedPlugin<IHistoryPlugin>
{
public:
    CScriptedHistoryPlugin(Ptr<IPluginManager> const& a_manager, PluginScript const& a_script)
        : TScriptedPlugin<IHistoryPlugin>(a_manager, a_script)
        , m_queries(a_script)
    {
    }

    Ptr<IHistoryQuery> createQuery(Ptr<IZylAccount> const& a_account) override
    {
        return m_queries.createQuery ? m_queries.createQuery(a_account) : Ptr<IHistoryQuery>();
    }

private:
    PluginScript const& m_queries;
};

template <>
inline Ptr<IHistoryPlugin> makePlugin<IHistoryPlugin>(
    Ptr<IPluginManager> const& a_manager, PluginScript const& a_script)
{
    return _new_ptr<IHistoryPlugin>(new CScriptedHistoryPlugin(a_manager, a_script));
}
