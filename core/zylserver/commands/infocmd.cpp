/*
 * Asks the service for a new client id and for its list of bots. Both calls send an empty map, and
 * each parse step takes one required member from the answer.
 */
#include "commands/infocmd.h"

#include "variantparser.h"

#include <QVariantMap>

namespace NZylServer::NInfo {

namespace NCliendId {

QString const method = QStringLiteral("zyl.info.client_id.generate");

QVariant param()
{
    return QVariantMap();
}

int parse(QVariant const& a_answer)
{
    return NParser::member<int, true>(QStringLiteral("client_id"), 0).from(a_answer);
}

} // namespace NCliendId

namespace NBots {

QString const method = QStringLiteral("zyl.info.bots.get");

QVariant param()
{
    return QVariantMap();
}

QSet<Buddy> parse(QVariant const& a_answer)
{
    QList<Buddy> const bots = NParser::list<Buddy>(NParser::requiredMember(a_answer, QStringLiteral("bots")), Buddy());
    // The set drops any address listed twice.
    return QSet<Buddy>(bots.begin(), bots.end());
}

} // namespace NBots

} // namespace NZylServer::NInfo
