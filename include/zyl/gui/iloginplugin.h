#pragma once

#include <zyl/plugin/iplugin.h>

// The start-up (login) window. Its QObject emits newUinRegistered() once a
// new uin has been registered.
class ILoginPlugin : public virtual IPlugin
{
public:
    // Shows and raises the window: with the stored login, or with empty
    // login and password for adding an account.
    virtual void login(bool a_storedLogin) = 0;
};
