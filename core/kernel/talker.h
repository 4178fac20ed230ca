#pragma once

#include "person.h"
#include <weftline/sequence/deferred_result.h>
#include <zyl/kernel/italker.h>

#include <QHash>
#include <QVariant>

#include <memory>
#include <vector>

namespace NKernel {

// The person side of a protocol contact or account: its uin, its protocol
// card and the fetching of its avatar. The avatar key is the protocol's
// fingerprint of the picture; the picture is fetched only when the key is
// new, and the key is kept in the protocol card across runs.
class CTalker : public CMutablePerson, public virtual ITalker
{
public:
    CTalker();
    ~CTalker() override;

    // The stored caption, else the uin.
    QString caption() const override;
    // True when the node changed.
    bool savePCard(NSerialize::CNodePtr const& a_node) const override;
    // A key of this run wins over a stored one.
    void loadPCard(NSerialize::CNodePtr const& a_node) override;

    virtual QString _uin() const = 0;
    // Fetches this talker's picture from the network; it comes back in a
    // report holding "avatar".
    virtual sequence::deferred_result<void> _requestAvatar() = 0;

    // A report of the protocol: the avatar and its key first, then the card.
    void updateProtocolInfo(QHash<QString, QVariant> a_info);
    void receiveAvatarKey(QVariant const& a_key);
    // The key becomes the talker's and no request is pending any more.
    void setAvatarKey(QVariant const& a_key);

    // The talker whose queue sends this talker's picture requests: the
    // requests out at once are bounded per source, so that one source's
    // backlog or silent server holds back only its own talkers.
    virtual CTalker const* avatarSource() const;
    // The source has gone or lost its connection: its asks waiting are
    // dropped (a later key asks again) and its requests out give back
    // their room.
    static void dropAvatarRequests(CTalker const* a_source);

private:
    // The key changed tells the list's change: its file keeps the key.
    void keepAvatarKey(QVariant const& a_key);
    struct AvatarAsk
    {
        Ptr<CTalker> talker;
        QVariant key;
    };
    struct SourceRequests;
    struct AvatarRequests;
    class AvatarRequestSlot;
    // The talkers that received a new key since the last turn.
    static std::vector<AvatarAsk>& avatarAsks();
    static AvatarRequests& avatarRequests();
    static void askAvatars();
    // Hands the asks waiting to their sources a few at a time: a request
    // holds its account's queue entry and callbacks until answered.
    static void requestWaitingAvatars(std::shared_ptr<SourceRequests> const& a_source);
    // The source's requests out fail once it is silent for a while.
    static void watchSilence(std::shared_ptr<SourceRequests> const& a_source, std::weak_ptr<AvatarRequestSlot> a_slot);

    QVariant m_avatarKey;
    // The key whose picture is being fetched.
    QVariant m_requestedAvatarKey;
};

} // namespace NKernel
