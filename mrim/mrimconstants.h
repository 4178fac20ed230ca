#pragma once

#include <zyl/network/valuename.h>

#include <QtGlobal>

namespace NZylNetwork::NMailRu {

constexpr quint32 kMrimMagic = 0xDEADBEEF;
constexpr quint32 kMrimProtocolVersion = 0x00010010;
constexpr int kMrimHeaderSize = 44;
constexpr int kMrimReservedSize = 16;
// A header announcing a longer body ends the connection: the reader would
// otherwise buffer whatever a peer announces. The contact list comes in one
// packet, about 100 bytes a contact: the bound takes lists of 300,000.
constexpr quint32 kMaxMrimBody = 32 * 1024 * 1024;

// The packet's header is stored under value name 0.
constexpr NValues::ValueName kMrimHeaderValue = NValues::ValueName(0);

// What the other value names hold in MRIM packets; a name may mean one thing
// in a packet sent and another in a packet received.
constexpr NValues::ValueName kMrimUinValue = NValues::Uin;
constexpr NValues::ValueName kMrimPasswordValue = NValues::Params;
constexpr NValues::ValueName kMrimPingPeriodValue = NValues::Params;
constexpr NValues::ValueName kMrimClientTextValue = NValues::Params;
constexpr NValues::ValueName kMrimStatusValue = NValues::Status;
constexpr NValues::ValueName kMrimRejectReasonValue = NValues::ErrorCode;
constexpr NValues::ValueName kMrimListResultValue = NValues::ErrorCode;
constexpr NValues::ValueName kMrimLogoutReasonValue = NValues::ServiceMode;
constexpr NValues::ValueName kMrimListBodyValue = NValues::Items;
constexpr NValues::ValueName kMrimXStatusIdValue = NValues::StatusIcon;
constexpr NValues::ValueName kMrimXStatusTitleValue = NValues::ValueName(18);
constexpr NValues::ValueName kMrimXStatusDescriptionValue = NValues::StatusText;

// Messages: the other side's address is kMrimUinValue.
constexpr NValues::ValueName kMrimMessageFlagsValue = NValues::ServiceMode;
constexpr NValues::ValueName kMrimMessageIdValue = NValues::RequestCode;
constexpr NValues::ValueName kMrimMessageTextValue = NValues::MessageText;
constexpr NValues::ValueName kMrimMessageCharsetValue = NValues::Charset;
constexpr NValues::ValueName kMrimMessageFormatValue = NValues::MessageFormat;
constexpr NValues::ValueName kMrimMessageRtfValue = NValues::ValueName(45);
// The status word of a message status and of an edit's acknowledgement.
constexpr NValues::ValueName kMrimAckStatusValue = NValues::ErrorCode;
// Edits: the entry as it should be, and the number the server gives it.
constexpr NValues::ValueName kMrimEditEntryValue = NValues::Items;
constexpr NValues::ValueName kMrimNewNumberValue = NValues::Params;
// Offline messages: the server's 8-byte id.
constexpr NValues::ValueName kMrimOfflineIdValue = NValues::Cookie;
// An authorisation request sent: the contact asked (the own uin is
// kMrimUinValue, the text kMrimMessageTextValue).
constexpr NValues::ValueName kMrimAuthContactValue = NValues::Params;

// An avatar: the picture's bytes, from the download to the request.
constexpr NValues::ValueName kMrimAvatarValue = NValues::Data;
// Search: the parameters sent; the status of an answer without records,
// and the records (QList<QHash<QString, QVariant>>) of one with them.
constexpr NValues::ValueName kMrimSearchParamsValue = NValues::Params;
constexpr NValues::ValueName kMrimSearchStatusValue = NValues::ErrorCode;
constexpr NValues::ValueName kMrimSearchRecordsValue = NValues::Items;
// The own information (QHash<QString, QString>).
constexpr NValues::ValueName kMrimUserInfoValue = NValues::Items;
// Mail: the unread count of a mailbox status or a new-mail notice, with the
// notice's sender and subject; the status and the key of a mail key.
constexpr NValues::ValueName kMrimUnreadCountValue = NValues::Params;
constexpr NValues::ValueName kMrimMailSenderValue = NValues::Uin;
constexpr NValues::ValueName kMrimMailSubjectValue = NValues::MessageText;
constexpr NValues::ValueName kMrimMailKeyStatusValue = NValues::ErrorCode;
constexpr NValues::ValueName kMrimMailKeyValue = NValues::Params;

// File transfers (0x1026 offers, 0x1027 acknowledgements): the other
// side's address, the transfer cookie, the offer's total size or the
// acknowledgement's status, the offer's entries "name;size" and addresses
// "ip:port" as sent, and the file-list and address texts as read.
constexpr NValues::ValueName kMrimTransferPeerValue = NValues::Uin;
constexpr NValues::ValueName kMrimTransferCookieValue = NValues::Cookie;
constexpr NValues::ValueName kMrimTransferSizeValue = NValues::Params;
constexpr NValues::ValueName kMrimTransferStatusValue = NValues::Params;
constexpr NValues::ValueName kMrimTransferFilesValue = NValues::Items;
constexpr NValues::ValueName kMrimTransferAddressesValue = NValues::ServerAddress;
constexpr NValues::ValueName kMrimTransferFileListValue = NValues::ValueName(45);
// The acknowledgement's statuses.
constexpr quint32 kMrimTransferConnected = 1;
constexpr quint32 kMrimTransferFailed = 2;

// The peer file transfer's lines: the uin of a hello, the file name of a
// request, and the bytes of one read.
constexpr NValues::ValueName kTransferHelloUinValue = NValues::Uin;
constexpr NValues::ValueName kTransferFileNameValue = NValues::MessageText;
constexpr NValues::ValueName kTransferDataValue = NValues::Data;

// Bits of a message's flags word.
constexpr quint32 kMrimFlagNoRecv = 0x04;
constexpr quint32 kMrimFlagAuthorize = 0x08;
constexpr quint32 kMrimFlagRtf = 0x80;
constexpr quint32 kMrimFlagNotify = 0x400;
// A message with any of these bits carries no text.
constexpr quint32 kMrimFlagsWithoutText = 0xC040;

} // namespace NZylNetwork::NMailRu
