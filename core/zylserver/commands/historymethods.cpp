/*
 * Defines the remote method names that the history calls go out under, one for each command
 * namespace. The header has to be included first: a qualified definition needs its earlier
 * declaration, and the extern there gives these constants external linkage, which a plain
 * namespace const lacks.
 */
#include "commands/historymethods.h"

namespace NZylServer::NHistory {

QString const NMessage::NPost::method = QStringLiteral("zyl.history.post");
QString const NMessage::NGet::method = QStringLiteral("zyl.history.get");
QString const NMessage::NSearch::method = QStringLiteral("zyl.history.search");
QString const NConversation::NNew::method = QStringLiteral("zyl.history.conversation.new");
QString const NConversation::NUpdate::method = QStringLiteral("zyl.history.conversation.update");
QString const NConversation::NGet::method = QStringLiteral("zyl.history.conversation.get");
QString const NConversation::NDelete::method = QStringLiteral("zyl.history.conversation.delete");
// The service's names: "history" twice, and a fetch without "conversation".
QString const NConversation::NBrowse::method = QStringLiteral("zyl.history.history.browse");
QString const NConversation::NFetch::method = QStringLiteral("zyl.history.fetch");

} // namespace NZylServer::NHistory
