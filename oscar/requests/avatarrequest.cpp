/*
 * Fetches and uploads buddy icons in two stages: start marks a query as ready and announces it,
 * and _start writes the packet later. The reply is then unregistered by its request id and judged,
 * which ends the query in success or failure.
 */
#include "requests/avatarrequest.h"

#include "coders/iconcoders.h"
#include "oscarconnection.h"
#include "samecontact.h"
#include "snacfamilies.h"

namespace NZylNetwork::NOscar {

namespace {

constexpr unsigned short kAvatarUpload = 0x0002;
constexpr unsigned short kAvatarUploadReply = 0x0003;
constexpr unsigned short kAvatarRequest = 0x0006;

} // namespace

CAvatarRequest::CAvatarRequest(COscarConnection* a_session)
    : COscarQuery(a_session)
{
}

void CAvatarRequest::start()
{
    // Set before the signal, so a slot that asks isReady gets true.
    m_started = true;
    emit ready();
}

void CAvatarRequest::_start()
{
    // Without a hash there is no picture to name, so the query fails before anything is written.
    if (m_hash.isEmpty()) {
        failWith(NErrors::InvalidArguments);
        return;
    }
    OscarPacket packet;
    addFlapHeader(&packet, 2);
    addSnacHeader(&packet, kIconFamily, kAvatarRequest, true, 0);
    packet.appendValue(m_uin, NValues::Uin);
    packet.appendValue(m_hash, NValues::Data);
    writePacket<CAvatarRequestCoder>(packet);
    failUnlessAnswered();
}

void CAvatarRequest::onResponse(OscarPacket* a_packet)
{
    if (hasEnded())
        return;
    _SNAC_HEADER const header = a_packet->value<_SNAC_HEADER>(NValues::SnacHeader);
    // Done ahead of the checks, so that the id is released on the failing paths too.
    if (COscarConnection* const owner = session())
        owner->unregisterRequest(header.requestId);
    if (!a_packet->contains(NValues::Data)) {
        failWith(NErrors::UnknownError);
        return;
    }
    QString const named = a_packet->value<QString>(NValues::Uin);
    // A picture of someone else must not become this person's.
    if (!isSameContact(named, m_uin)) {
        failWith(NErrors::UnknownError);
        return;
    }
    // From here uin() gives the server's spelling: asked for "some name", it may return
    // "SomeName".
    m_uin = named;
    m_imageData = a_packet->value<QByteArray>(NValues::Data);
    emit complete();
}

CUploadAvatarRequest::CUploadAvatarRequest(COscarConnection* a_session)
    : CAvatarRequest(a_session)
{
}

// sender() is null on a direct call, which therefore does nothing; the upload becomes ready only
// through a connected query's signal.
void CUploadAvatarRequest::start()
{
    if (qobject_cast<CQuery*>(sender()))
        CAvatarRequest::start();
}

void CUploadAvatarRequest::_start()
{
    OscarPacket packet;
    addFlapHeader(&packet, 2);
    addSnacHeader(&packet, kIconFamily, kAvatarUpload, true, 0);
    packet.appendValue(imageData(), NValues::Data);
    writePacket<CUploadAvatarCoder>(packet);
    failUnlessAnswered();
}

void CUploadAvatarRequest::onResponse(OscarPacket* a_packet)
{
    if (hasEnded())
        return;
    _SNAC_HEADER const header = a_packet->value<_SNAC_HEADER>(NValues::SnacHeader);
    if (COscarConnection* const owner = session())
        owner->unregisterRequest(header.requestId);
    if (header.subtype == kAvatarUploadReply)
        emit complete();
    else
        failWith(NErrors::UnknownError);
}

} // namespace NZylNetwork::NOscar
