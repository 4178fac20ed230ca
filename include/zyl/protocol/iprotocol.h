#pragma once

#include <QString>

class IProtocolPlugin;

// One protocol a protocol plug-in offers (ICQ, AIM, MRIM). It belongs to
// its plug-in library and is never deleted by the kernel.
class IProtocol
{
public:
    // Ends in "://".
    virtual QString signature() const = 0;
    virtual IProtocolPlugin* plugin() const = 0;
    virtual QString normalizeUIN(QString const& a_uin) const = 0;
    // For display.
    virtual QString name() const = 0;

protected:
    ~IProtocol() = default;
};
