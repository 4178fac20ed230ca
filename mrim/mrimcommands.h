/*
 * Gives the MRIM packet types as 32-bit numbers, the width of the header field they are written to
 * and compared with.
 */
#pragma once

#include <QtGlobal>

namespace NZylNetwork::NMailRu {

// The command codes of the MRIM header's msg field.
constexpr quint32 kMrimHello = 0x1001;
constexpr quint32 kMrimHelloAck = 0x1002;
constexpr quint32 kMrimLoginAck = 0x1004;
constexpr quint32 kMrimLoginReject = 0x1005;
// Has no body, so CMrimSimpleCoder writes it as a bare header.
constexpr quint32 kMrimPing = 0x1006;
constexpr quint32 kMrimMessage = 0x1008;
constexpr quint32 kMrimMessageAck = 0x1009;
constexpr quint32 kMrimUserStatus = 0x100F;
// Despite its name, this is the code of the acknowledgement that CMessageAskCoder writes, with the
// sender's address and the message id.
constexpr quint32 kMrimMessageRecv = 0x1011;
constexpr quint32 kMrimMessageStatus = 0x1012;
constexpr quint32 kMrimLogout = 0x1013;
constexpr quint32 kMrimConnectionParams = 0x1014;
constexpr quint32 kMrimUserInfo = 0x1015;
constexpr quint32 kMrimAddContact = 0x1019;
constexpr quint32 kMrimAddContactAck = 0x101A;
constexpr quint32 kMrimModifyContact = 0x101B;
constexpr quint32 kMrimModifyContactAck = 0x101C;
constexpr quint32 kMrimOfflineMessageAck = 0x101D;
constexpr quint32 kMrimDeleteOfflineMessage = 0x101E;
constexpr quint32 kMrimAuthorize = 0x1020;
constexpr quint32 kMrimChangeStatus = 0x1022;
constexpr quint32 kMrimGetMailKey = 0x1024;
constexpr quint32 kMrimMailKey = 0x1025;
// An offer of files; onFileTransferRequest treats any other code that reaches it as an
// acknowledgement.
constexpr quint32 kMrimFileTransfer = 0x1026;
constexpr quint32 kMrimFileTransferAck = 0x1027;
constexpr quint32 kMrimAnketaInfo = 0x1028;
constexpr quint32 kMrimWpRequest = 0x1029;
constexpr quint32 kMrimMailboxStatus = 0x1033;
constexpr quint32 kMrimContactList = 0x1037;
constexpr quint32 kMrimLogin = 0x1038;
constexpr quint32 kMrimNewMail = 0x1048;

} // namespace NZylNetwork::NMailRu
