#pragma once

#include <QString>

// The member names of the JSON values that the commands share.
namespace NZylServer::NMembers {

extern QString const buddies;
extern QString const login;
extern QString const network;
extern QString const contact;
extern QString const resource;
extern QString const cookie;
extern QString const from;
extern QString const to;
extern QString const date;
extern QString const dateStart;
extern QString const dateStop;
extern QString const formattedText;
extern QString const text;
extern QString const clientMessageId;
extern QString const message;
extern QString const conversation;

} // namespace NZylServer::NMembers
