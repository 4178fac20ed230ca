/*
 * Builds a world in memory and returns it as compact JSON, the same bytes for the same number of
 * contacts. One loop fills two things side by side: the list of users, and the groups that name
 * those users by uin. The demo user who owns the groups can only be made once they are full, so it
 * is put in front afterwards, and the service's bot goes to the back. The users therefore stand as
 * demo, echo bot, contacts, service bot.
 */
#include "generatedworld.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <iterator>

namespace NSandbox {

namespace {

constexpr int kGroups = 3;
// Contact uins count up from here, above the fixed 100003, 100100 and 100900, so no contact shares
// a uin with them.
constexpr int kFirstUin = 200000;
QString const kBotUin = QStringLiteral("100900");
// An empty status is offline.
char const* const kStatusCycle[] = { "online", "away", "", "dnd", "na", "occupied", "free", "" };

QJsonObject user(QString const& a_uin, QString const& a_password, QString const& a_nickname)
{
    return { { QStringLiteral("uin"), a_uin }, { QStringLiteral("password"), a_password },
        { QStringLiteral("nickname"), a_nickname } };
}

} // namespace

QByteArray generatedWorld(int a_contacts)
{
    QJsonArray users;
    QJsonArray groups[kGroups];
    QJsonObject echo = user(QStringLiteral("100003"), QStringLiteral("echo3"), QStringLiteral("Echo"));
    echo.insert(QStringLiteral("echo"), true);
    users.append(echo);
    groups[0].append(QStringLiteral("100003"));
    for (int index = 0; index < a_contacts; ++index) {
        QString const uin = QString::number(kFirstUin + index);
        QJsonObject contact = user(uin, QStringLiteral("pw") + uin, QStringLiteral("Contact %1").arg(index + 1));
        // Statuses repeat every 8 contacts and groups every 3, so 24 contacts give each group
        // every status. Index 9 is uin 200009, away, in the first group.
        QString const status = QLatin1String(kStatusCycle[index % std::size(kStatusCycle)]);
        // An offline contact has no status key at all.
        if (!status.isEmpty())
            contact.insert(QStringLiteral("status"), status);
        users.append(contact);
        groups[index % kGroups].append(uin);
    }
    QJsonArray lists;
    // With fewer than three contacts some groups are empty, and they are listed all the same.
    for (int group = 0; group < kGroups; ++group)
        lists.append(QJsonObject { { QStringLiteral("name"), QStringLiteral("Group %1").arg(group + 1) },
            { QStringLiteral("contacts"), groups[group] } });
    QJsonObject demo = user(QStringLiteral("100100"), QStringLiteral("demo100"), QStringLiteral("Demo"));
    demo.insert(QStringLiteral("groups"), lists);
    users.prepend(demo);
    QJsonObject const icq { { QStringLiteral("login"), QStringLiteral("100100") },
        { QStringLiteral("network"), QStringLiteral("icq") } };
    // The service's bot answers the login's chatback, so that the profile's
    // synchronisation ends as it does in a user's session.
    users.append(user(kBotUin, QStringLiteral("zylbot9"), QStringLiteral("Zyl")));
    QJsonObject const bot { { QStringLiteral("login"), kBotUin },
        { QStringLiteral("network"), QStringLiteral("icq") } };
    QJsonObject const service { { QStringLiteral("bots"), QJsonArray { bot } },
        { QStringLiteral("identities"), QJsonArray { QJsonArray { icq } } } };
    return QJsonDocument(QJsonObject { { QStringLiteral("users"), users }, { QStringLiteral("zylService"), service } })
        .toJson(QJsonDocument::Compact);
}

} // namespace NSandbox
