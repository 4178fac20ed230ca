#pragma once

#include <weftline/plugin/cplugin.h>
#include <weftline/sequence/deferred_result.h>
#include <zyl/kernel/izylaccount.h>
#include <zyl/plugins/ihistoryplugin.h>

#include <QList>
#include <QMap>

namespace NHistory {

class CHistory;

// The built-in plug-in that opens a history for every Zyl account the
// account manager activates and closes it again on deactivation.
class CHistoryPlugin : public CPlugin, public virtual IHistoryPlugin
{
    Q_OBJECT
public:
    explicit CHistoryPlugin(Ptr<IPluginManager> const& a_manager);
    ~CHistoryPlugin() override;

    bool init() override;
    void setupInterconnections() override;
    void start() override;
    bool finish() override;
    // Completes when every open history has closed.
    sequence::deferred_result<void> close() override;
    Ptr<IHistoryQuery> createQuery(Ptr<IZylAccount> const& a_account) override;

    Ptr<CHistory> history(Ptr<IZylAccount> const& a_account) const;

public slots:
    void addHisotry(ZylAccountPtr a_zylAccount);
    void closeHistory(ZylAccountPtr a_zylAccount);

private:
    // Completes when every history made so far has closed its file: each
    // worker opens its database under one connection name.
    sequence::deferred_result<void> earlierHistoriesClosed();

    QMap<Ptr<IZylAccount>, Ptr<CHistory>> m_histories;
    // The histories taken out of the map, until their close ends.
    QList<Ptr<CHistory>> m_closing;
    bool m_close = false;
};

} // namespace NHistory
