#pragma once

#include "placeholderplugin.h"
#include <zyl/kernel/izylaccount.h>
#include <zyl/plugins/izylserverplugin.h>

// The service client's place: it never connects, so it never announces a
// connection, and it keeps no settings.
class CZylServerPlaceholder : public TPlaceholderPlugin<IZylServerPlugin>
{
    Q_OBJECT
public:
    explicit CZylServerPlaceholder(Ptr<IPluginManager> const& a_manager);

    sequence::deferred_result<QPair<int, QString>> getSetting(
        Ptr<IZylAccount> const& a_account, QString const& a_name) override;
    sequence::deferred_result<int> setSetting(
        Ptr<IZylAccount> const& a_account, QString const& a_name, int a_version, QString const& a_text) override;

signals:
    void connectionReady(ZylAccountPtr a_account);
    void ready();
};
