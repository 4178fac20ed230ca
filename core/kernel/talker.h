#pragma once

#include "person.h"
#include <weftline/sequence/deferred_result.h>
#include <zyl/kernel/italker.h>

#include <QHash>
#include <QVariant>

namespace NKernel {

// The person side of a protocol contact or account: its uin, its protocol
// card and the fetching of its avatar.
class CTalker : public CMutablePerson, public virtual ITalker
{
public:
    CTalker();
    ~CTalker() override;

    // The stored caption, else the uin.
    QString caption() const override;
    bool savePCard(NSerialize::CNodePtr const& a_node) const override;
    void loadPCard(NSerialize::CNodePtr const& a_node) override;

    virtual QString _uin() const = 0;
    // Fetches this talker's picture from the network.
    virtual sequence::deferred_result<void> _requestAvatar() = 0;

    // A presence report of the protocol: the avatar and its key first, then
    // the card.
    void updateProtocolInfo(QHash<QString, QVariant> a_info);
    void receiveAvatarKey(QVariant const& a_key);
    void setAvatarKey(QVariant const& a_key);
};

} // namespace NKernel
