/*
 * Logs in at the authorisation server in two exchanges. The hello and a key request go out first;
 * the key that comes back is hashed with the password for the login request, and the final reply
 * brings the server address and cookie for the next connection, or an error. Replies drive the
 * steps, sorted by channel in onResponse and by subtype in checkSnac. Name and password are read
 * from the session when needed and not kept here.
 */
#include "requests/bosrequest.h"

#include "coders/oscarauthcoder.h"
#include "coders/snacauthcoder.h"
#include "coders/snacauthlogoncoder.h"
#include "loginhash.h"
#include "oscarconnection.h"
#include "snacfamilies.h"
#include <zyl/network/check.h>

namespace NZylNetwork::NOscar {

using namespace NErrors;

namespace {

constexpr unsigned short kLoginError = 0x0001;
constexpr unsigned short kLoginRequest = 0x0002;
constexpr unsigned short kLoginReply = 0x0003;
constexpr unsigned short kKeyRequest = 0x0006;
constexpr unsigned short kKeyReply = 0x0007;
constexpr unsigned char kHelloChannel = 1;
constexpr unsigned char kSnacChannel = 2;

struct LoginError
{
    long long code;
    ProtocolErrors error;
};

LoginError const kLoginErrors[] = {
    { 0x0001, InvalidLogin },
    { 0x0005, InvalidPassword },
    { 0x0018, OperationRejected },
};

} // namespace

CBOSRequest::CBOSRequest(COscarConnection* a_session, OscarSocket* a_socket)
    : COscarQuery(a_session)
{
    setSocket(a_socket);
}

void CBOSRequest::start()
{
    // A protocol exception raised while the two packets are built or written becomes a failure of
    // the query and does not reach the caller.
    try {
        OscarPacket hello;
        addFlapHeader(&hello, kHelloChannel);
        writePacket<COscarAuthCoder>(hello);
        OscarPacket keyRequest;
        addFlapHeader(&keyRequest, kSnacChannel);
        addSnacHeader(&keyRequest, kAuthFamily, kKeyRequest, false, 0);
        COscarConnection const* const owner = session();
        keyRequest.appendValue(owner ? owner->uin() : QString(), NValues::Uin);
        writePacket<CSnacAuthCoder>(keyRequest);
    } catch (CProtocolException const&) {
        failWith(UnknownError);
    }
}

void CBOSRequest::onResponse(OscarPacket* a_packet)
{
    if (hasEnded())
        return;
    unsigned char const channel = a_packet->value<_FLAP_HEADER>(NValues::FlapHeader).channel;
    if (channel == kHelloChannel) {
        start();
    } else if (channel == kSnacChannel) {
        // A foreign family here, or an unknown subtype in checkSnac, is thrown to the caller of
        // onResponse without ending the query. Frames on other channels are ignored.
        if (a_packet->value<_SNAC_HEADER>(NValues::SnacHeader).family != kAuthFamily)
            throw CInvalidPacketException(QStringLiteral("Unknown packet. ") + ZYL_NETWORK_HERE);
        checkSnac(a_packet);
    }
}

void CBOSRequest::checkSnac(OscarPacket* a_packet)
{
    switch (a_packet->value<_SNAC_HEADER>(NValues::SnacHeader).subtype) {
    case kLoginReply:
        onFinalStagePacket(a_packet);
        break;
    case kKeyReply:
        onSignOnReply(a_packet);
        break;
    case kLoginError:
        emit failed();
        break;
    default:
        throw CInvalidPacketException(QStringLiteral("Unknown packet. ") + ZYL_NETWORK_HERE);
    }
}

void CBOSRequest::onSignOnReply(OscarPacket* a_packet)
{
    QByteArray const key = a_packet->value<QByteArray>(NValues::AuthKey);
    COscarConnection const* const owner = session();
    OscarPacket request;
    addFlapHeader(&request, kSnacChannel);
    addSnacHeader(&request, kAuthFamily, kLoginRequest, false, 0);
    // The password enters the packet only as a hash made with the server's key, so this request
    // cannot be built before the key reply is in.
    request.appendValue(loginHash(key, owner ? owner->password() : QString()), NValues::AuthKey);
    request.appendValue(owner ? owner->uin() : QString(), NValues::Uin);
    writePacket<CSnacAuthLogonCoder>(request);
}

void CBOSRequest::onFinalStagePacket(OscarPacket* a_packet)
{
    QString const server = a_packet->value<QString>(NValues::ServerAddress);
    QByteArray const cookie = a_packet->value<QByteArray>(NValues::Cookie);
    // Recorded before failed() is emitted, so that receivers find the reason in place. A reply
    // with code 0x0005 and no cookie adds InvalidPassword and then fails.
    if (a_packet->contains(NValues::ErrorCode))
        addLoginError(a_packet->value<long long>(NValues::ErrorCode));
    // Both values are needed to go on, so one without the other counts as a failure.
    if (server.isEmpty() || cookie.isEmpty()) {
        emit failed();
        return;
    }
    // Stored before complete(), whose receivers may read them at once.
    m_server = server;
    m_cookie = cookie;
    emit complete();
}

void CBOSRequest::addLoginError(long long a_code)
{
    for (LoginError const& known : kLoginErrors) {
        if (known.code == a_code) {
            addError(known.error);
            return;
        }
    }
    // Reached only by codes missing from the table: 0x0018 gives OperationRejected above, while
    // 0x0019 ends here.
    addError(UnknownError);
}

} // namespace NZylNetwork::NOscar
