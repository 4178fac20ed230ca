#pragma once

#include <QtGlobal>

namespace NZylNetwork::NValues {

// Names of the values a protocol packet carries. The numbers are shared by
// every reader, writer and query; a name may carry a different type in
// different packet kinds.
enum ValueName : quint32
{
    FlapHeader = 0,
    Uin = 1,
    NotifyType = 2,
    Cookie = 3,
    AuthKey = 4,
    ServerAddress = 5,
    ErrorCode = 6,
    ServiceMode = 7,
    Data = 8,
    Status = 9,
    Items = 10,
    ResultCode = 11,
    Params = 12,
    Type = 13,
    SearchKey = 14,
    SearchOption = 15,
    MessageText = 16,
    StatusText = 17,
    StatusIcon = 19,
    UinList = 20,
    Timestamp = 21,
    OnlineTime = 22,
    SignonTime = 23,
    Charset = 24,
    IpAddress = 25,
    ClientIp = 26,
    Port = 27,
    MessageFormat = 28,
    TransferSize = 29,
    Count = 30,
    IdleTime = 31,
    SnacHeader = 32,
    ProtocolVersion = 33,
    RequestCode = 34,
    UseProxy = 35,
    Channel = 36,
    RendezvousType = 37,
    OftVersion = 38,
    FilesLeft = 39,
    PartsTotal = 40,
    PartsLeft = 41,
    FileSize = 42,
    IdBlock = 43,
    DummyBlock = 44,
};

} // namespace NZylNetwork::NValues
