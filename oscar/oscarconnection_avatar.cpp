// The session's buddy icons: the avatar connection it opens through the
// service request, and the download and upload factories.
#include "oscarconnection.h"

#include "coders/iconcoders.h"
#include "entryproperties.h"
#include "oscaravatarconnection.h"
#include "oscarcontactlist.h"
#include "requests/avatarrequest.h"
#include "requests/contactlisteditquery.h"
#include "requests/newservicerequest.h"
#include "requests/openconnectionrequest.h"
#include "requests/setstatusrequest.h"
#include "statuscodec.h"
#include <zyl/network/baseprotocol.h>
#include <zyl/network/check.h>
#include <zyl/protocol/iaccountinternal.h>

namespace NZylNetwork::NOscar {

using namespace NErrors;

namespace {

constexpr unsigned short kIconHashTlv = 0x00D5;
constexpr unsigned short kIconNameTlv = 0x0131;
constexpr char kIconHashFlags = 0x01;
// The flags and length bytes ahead of the hash in kIconHashTlv.
constexpr int kIconHashHeader = 2;
char const kIconItemName[] = "1";

} // namespace

// Reuses the live avatar connection or builds one, wiring everything before the launch: the
// service request passes its answer to the open request, which in turn calls the new connection's
// ready(). The connection is returned without waiting for that sign-on, so callers may hand it
// work before it is ready.
COscarAvatarConnection* COscarConnection::avatarConnection()
{
    // A closing connection still exists, so the null test alone would hand new work to one that is
    // on its way out.
    if (m_avatar && !m_avatar->isClosing())
        return m_avatar;
    auto* const avatar = new COscarAvatarConnection(parentAccount(), parentProtocol());
    m_avatar = avatar;
    auto* const service = new CNewServiceRequest(this);
    auto* const open = new COpenConnectionRequest(avatar);
    ZYL_NETWORK_CHECK(service->addCallback(open, SLOT(onBosReceived())));
    // Without this link the open request would go on waiting for an answer that a failed service
    // request never delivers.
    QObject::connect(service, &CQuery::failed, open, &COpenConnectionRequest::cancel);
    ZYL_NETWORK_CHECK(open->addCallback(avatar, SLOT(ready())));
    ZYL_NETWORK_CHECK(open->addErrback(avatar, SLOT(onRequestServiceFailed())));
    avatar->setDefaultHandler(open);
    service->launch();
    return avatar;
}

void COscarConnection::closeAvatarConnection()
{
    // m_avatar is not cleared here: avatarConnection() tests isClosing(), and the QPointer turns
    // null by itself once the object is deleted.
    if (COscarAvatarConnection* const avatar = m_avatar)
        avatar->close();
}

CQuery* COscarConnection::createAvatarRequest(QString const& a_uin)
{
    if (!m_socket)
        return failing(NotConnected);
    CAvatarRequest* const request = avatarConnection()->requestAvatar(a_uin);
    QByteArray hash;
    if (a_uin == uin()) {
        _LIST_ENTRY const* const icon = m_contactList ? m_contactList->iconInfoEntry() : nullptr;
        // Skips the flags and length bytes, so a stored value of 18 bytes yields a 16-byte hash.
        // An item without the TLV yields an empty hash.
        if (icon)
            hash = icon->tlvs.value(kIconHashTlv).mid(kIconHashHeader);
    } else if (IAccountInternal* const account = parentAccount()) {
        // The account keeps the time a contact arrived until presence brings its hash.
        QVariant const known = account->contactInfo(a_uin).value(PROPERTIES::IconHash);
        // onNewEntry stores a QDateTime under the same key; the type test keeps that time from
        // being taken for a hash, which then stays empty.
        if (known.type() == QVariant::ByteArray)
            hash = known.toByteArray();
    }
    request->setHash(hash);
    return request;
}

// Every refusal comes before avatarConnection() is called, so a rejected picture opens no
// connection. A picture of exactly kMaxPictureBytes still passes.
CQuery* COscarConnection::createUploadAvatarRequest(QByteArray const& a_image)
{
    if (!m_socket)
        return failing(NotConnected);
    if (!m_contactList)
        return failing(NotReady);
    // The upload's length word and its frame could not carry it.
    if (a_image.size() > CUploadAvatarCoder::kMaxPictureBytes)
        return failing(UnknownError);
    _LIST_ENTRY const* const existing = m_contactList->iconInfoEntry();
    CUploadAvatarRequest* const upload = avatarConnection()->uploadAvatar(a_image);
    CBaseProtocol const* const owner = parentProtocol();
    QByteArray const hash = owner ? owner->avatarHash(a_image).toByteArray() : QByteArray();
    _LIST_ENTRY item;
    if (existing) {
        // Working on a copy keeps the item's ids and other TLVs, and leaves the store's own entry
        // untouched here.
        item = *existing;
    } else {
        item.name = QString::fromLatin1(kIconItemName);
        item.groupId = 0;
        item.itemId = quint16(nextContactListItemId());
        item.itemType = kIconItemType;
    }
    // Mirrors what createAvatarRequest reads back: a 16-byte hash is stored as 01, 10 (hex) and
    // the hash, 18 bytes in all.
    item.tlvs.insert(kIconHashTlv, QByteArray(1, kIconHashFlags) + char(hash.size()) + hash);
    item.tlvs.insert(kIconNameTlv, QByteArray());
    auto* const edit = new CContactListEditQuery(this);
    if (existing)
        edit->modifyEntry(&item);
    else
        edit->addEntry(&item);
    // Contacts learn of the new icon from the status sent after it.
    auto* const announce = new CSetStatusRequest(this, m_socket);
    announce->setTargetStatus(encodeStatus(status()));
    // The list item goes first, then the picture, then the status. Only the edit is launched here,
    // while the caller is given the upload to follow.
    ZYL_NETWORK_CHECK(edit->addNextQuery(upload));
    ZYL_NETWORK_CHECK(upload->addNextQuery(announce));
    edit->launch();
    return upload;
}

} // namespace NZylNetwork::NOscar
