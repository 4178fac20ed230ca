#pragma once

#include "guiplaceholderplugin.h"
#include <zyl/gui/iloginplugin.h>

// The login window's place; it registers no uin, so newUinRegistered()
// never comes.
class CLoginPlaceholder : public TGuiPlaceholderPlugin<ILoginPlugin>
{
    Q_OBJECT
public:
    explicit CLoginPlaceholder(Ptr<IPluginManager> const& a_manager);

    void login(bool a_storedLogin) override;

signals:
    void newUinRegistered();
};
