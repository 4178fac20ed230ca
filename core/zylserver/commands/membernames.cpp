/*
 * Holds the spelling of member names shared between commands, so that writing and reading a value
 * use the same key. A change to a string here alters what is written and what is looked up alike.
 * The header's extern gives the constants external linkage.
 */
#include "commands/membernames.h"

namespace NZylServer::NMembers {

QString const buddies = QStringLiteral("buddies");
QString const login = QStringLiteral("login");
QString const network = QStringLiteral("network");
QString const contact = QStringLiteral("contact");
QString const resource = QStringLiteral("resource");
QString const cookie = QStringLiteral("cookie");
QString const from = QStringLiteral("from");
QString const to = QStringLiteral("to");
QString const date = QStringLiteral("date");
QString const dateStart = QStringLiteral("date_start");
QString const dateStop = QStringLiteral("date_stop");
QString const formattedText = QStringLiteral("formatted_text");
QString const text = QStringLiteral("text");
QString const clientMessageId = QStringLiteral("client_message_id");
QString const message = QStringLiteral("message");
QString const conversation = QStringLiteral("conversation");

} // namespace NZylServer::NMembers
