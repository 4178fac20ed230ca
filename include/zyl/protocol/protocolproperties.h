#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

// The shared vocabulary of the records that cross the plug-in boundary as
// QHash<QString, QVariant>. Every translation unit has its own copies: the
// plug-ins link nothing of the program.

namespace PROPERTIES {

static QString const containerName = QStringLiteral("connection_props");
static QString const Uin = QStringLiteral("uin");
static QString const Caption = QStringLiteral("caption");
static QString const Email = QStringLiteral("email");
static QString const Comment = QStringLiteral("comment");
static QString const Name = QStringLiteral("name");
static QString const Family = QStringLiteral("family");
static QString const StatusIcon = QStringLiteral("statusIcon");
static QString const StatusTextHeader = QStringLiteral("statusTextHeader");
static QString const StatusText = QStringLiteral("statusText");
static QString const NickName = QStringLiteral("nickname");
// The avatar image as bytes.
static QString const Icon = QStringLiteral("avatar");
static QString const IconHash = QStringLiteral("iconHash");
static QString const MsgText = QStringLiteral("msgText");
static QString const MsgFlags = QStringLiteral("msgFlags");
// The spelling is the one every plug-in sends.
static QString const MsgFormat = QStringLiteral("msgFomat");
static QString const MsgFrom = QStringLiteral("from");
static QString const MsgCharset = QStringLiteral("charset");
static QString const MsgTextColor = QStringLiteral("textColor");
static QString const MsgBkgrColor = QStringLiteral("bkgrColor");
static QString const MsgType = QStringLiteral("msgType");
static QString const WaitAutorize = QStringLiteral("waitAutorize");
static QString const MsgCookie = QStringLiteral("cookie");
static QString const surname = QStringLiteral("surname");
static QString const GroupName = QStringLiteral("groupName");
static QString const cashedAvatar = QStringLiteral("cashedAvatar");
static QString const PhoneNumber = QStringLiteral("phoneNumber");
static QString const OnlineFlag = QStringLiteral("onlineFlag");
static QString const Gender = QStringLiteral("gender");
static QString const Resource = QStringLiteral("resource");
static QString const SendTime = QStringLiteral("sendTime");

} // namespace PROPERTIES

namespace NZylNetwork {

// An account's connection settings.
static QString const accountProxyType = QStringLiteral("proxyType");
static QString const accountProxyHost = QStringLiteral("proxyHost");
static QString const accountProxyPort = QStringLiteral("proxyPort");
static QString const accountProxyUser = QStringLiteral("proxyUser");
static QString const accountProxyPass = QStringLiteral("proxyPassword");
static QString const accountServer = QStringLiteral("server");
static QString const accountServerPort = QStringLiteral("port");
static QString const accountResource = QStringLiteral("resource");
static QString const servers = QStringLiteral("servers");
static QString const protocolSignature = QStringLiteral("protocolSignature");
static QString const protocolCaption = QStringLiteral("protocolCaption");

// The eight connection settings every account starts with, in this order,
// with their defaults.
inline QList<QPair<QString, QVariant>> defaultAccountSettings()
{
    return {
        { accountProxyHost, QString() },
        { accountProxyPass, QString() },
        { accountProxyPort, 0 },
        { accountProxyType, 0 },
        { accountProxyUser, QString() },
        { accountResource, QStringLiteral("zyl") },
        { accountServer, QString() },
        { accountServerPort, 0 },
    };
}

namespace NErrors {

// The code of IAccountInternal::onError. Any int may arrive, a negative one
// included, so the type holds every int.
enum ProtocolErrors : int
{
    NoError = 0,
    InvalidArguments = 1,
    InvalidImplementation = 2,
    InvalidLogin = 3,
    InvalidPassword = 4,
    AlreadyInProgress = 5,
    NotReady = 6,
    AlreadyExists = 7,
    NotFound = 8,
    NotConnected = 9,
    NotSupported = 10,
    NoImplement = 11,
    NetworkError = 12,
    ConflictError = 13,
    OperationRejected = 14,
    ProxyAuthentication = 15,
    // The generic failure of a started query.
    UnknownError = 16,
    // A ready session's connection ended without being asked to: the
    // server went away or the network failed.
    ConnectionLost = 17,
};

} // namespace NErrors

} // namespace NZylNetwork

namespace NProtocolFeatures {

static QString const protocolName = QStringLiteral("name");

} // namespace NProtocolFeatures

// The parameters of IConnectionRequest.
namespace NRequests {

static QString const requestFrom = QStringLiteral("from");
static QString const requestReason = QStringLiteral("reason");
static QString const requestRecipientNick = QStringLiteral("nickname");
// A QStringList.
static QString const filesList = QStringLiteral("files");
// Total bytes, 64-bit.
static QString const filesSize = QStringLiteral("size");
static QString const mailCount = QStringLiteral("mailCount");
// Why a file transfer failed, set before its failed() where it is known.
static QString const transferFailure = QStringLiteral("failure");
// Someone other than the recipient asked for the files too, and nobody was
// served.
static QString const failureContested = QStringLiteral("contested");

} // namespace NRequests
