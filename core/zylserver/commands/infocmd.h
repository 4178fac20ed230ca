#pragma once

#include <zyl/protocol/protocolrecords.h>

#include <QSet>
#include <QString>
#include <QVariant>

// What the service tells about itself: a new client id, its bots.
namespace NZylServer::NInfo {

namespace NCliendId {
extern QString const method;
QVariant param();
// The required integer "client_id".
int parse(QVariant const& a_answer);
} // namespace NCliendId

namespace NBots {
extern QString const method;
QVariant param();
// The required array "bots" of addresses.
QSet<Buddy> parse(QVariant const& a_answer);
} // namespace NBots

} // namespace NZylServer::NInfo
