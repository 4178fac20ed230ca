#pragma once

#include "oscaricqprotocol.h"

namespace NZylNetwork::NOscar {

// The AIM protocol: screen names of any form, in lower case; everything
// else as ICQ.
class CAOLProtocol : public COscarIcqProtocol
{
    Q_OBJECT
public:
    explicit CAOLProtocol(CBaseProtocolPlugin* a_plugin);

    bool isSupportedAccountUin(QString const& a_uin) const override;
    // Messages in HTML as UTF-16BE, as ICQ sends them too.
    void setUp() override;
    QString signature() const override;
    QString normalizeUIN(QString const& a_uin) const override;
    QString name() const override;
    QString description() const override;
    void rememberPassword(QString const& a_uin) override;
    void registerNewUser(QWidget* a_parent) override;
    bool checksWholePassword() const override { return true; }
};

} // namespace NZylNetwork::NOscar
