#pragma once

#include <weftline/reference/ptr.h>
#include <zyl/plugin/iplugin.h>

#include <QString>

class IZylAccount;

// The store of named secrets (the protocol accounts' passwords) of each Zyl
// account. Every change is on disk before setSecret returns.
class ISecretPlugin : public virtual IPlugin
{
public:
    virtual bool hasSecret(Ptr<IZylAccount const> const& a_zylAccount, QString const& a_name) const = 0;
    // Null when the account has no secret of that name.
    virtual QString getSecret(Ptr<IZylAccount const> const& a_zylAccount, QString const& a_name) const = 0;
    // An empty value removes the name.
    virtual void setSecret(Ptr<IZylAccount const> const& a_zylAccount, QString const& a_name, QString const& a_value)
        = 0;
};
