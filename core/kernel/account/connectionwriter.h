#pragma once

#include "account/connectionreader.h"
#include "talker.h"
#include <weftline/defer/defer_base.h>
#include <weftline/sequence/deferred_result.h>
#include <zyl/protocol/protocolrecords.h>

class IProtocol;

namespace NKernel {

// The sending half of a protocol account: its plug-in connection, the
// queues of its operations and its planned status.
class CConnectionWriter : public CConnectionReader, public CTalker
{
public:
    CConnectionWriter(Ptr<CZylCore> const& a_core, Ptr<CZylAccount> const& a_zylAccount, AccountUin const& a_uin,
        Protocol const& a_protocol, Network const& a_network);
    ~CConnectionWriter() override;

    // Keeps the protocol; the account has no connection yet.
    void init(IProtocol* a_protocol);

    QString _uin() const override;
    int state() const override;
    void onLoading() override;
    void onConnected() override;

    // An account without a uin.
    bool isTemplate() const;
    // The connection is ready.
    bool isConnected() const;
    Uin normalizeUin(QString const& a_uin) const;
    sequence::deferred_result<void> requestAvatar(Ptr<CTalker> const& a_talker);
    Ptr<defer::defer_base> changeXStatus();
    Ptr<defer::defer_base> _beginSearch(QHash<QString, QVariant> const& a_fields, bool a_oneUin);

protected:
    void createConnection();

    IProtocol* m_iprotocol;
    AccountUin m_uin;
    Protocol m_protocol;
    Network m_network;
    QString m_password;
};

} // namespace NKernel
