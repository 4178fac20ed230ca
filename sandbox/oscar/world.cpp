/*
 * Builds the world of users from a JSON text and finds users by uin. Loading takes two passes: the
 * first adds the users, the second builds their contact lists, which need the nicknames of users
 * that may stand later in the file. Lookup goes through an index from uin to place in the user
 * list, which addUser extends and user rebuilds when it no longer fits the list. Where a uin
 * occurs twice, both ways of filling the index keep the first user.
 */
#include "world.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace sandbox::oscar {

namespace {

// Keys that are absent read as empty or 0, so a partial object still makes an item.
ListItem listItemOf(QJsonObject const& a_object)
{
    ListItem item;
    item.name = a_object.value(QStringLiteral("name")).toString();
    item.groupId = quint16(a_object.value(QStringLiteral("group")).toInt());
    item.itemId = quint16(a_object.value(QStringLiteral("item")).toInt());
    item.type = quint16(a_object.value(QStringLiteral("type")).toInt());
    QJsonObject const tlvs = a_object.value(QStringLiteral("tlvs")).toObject();
    // Both sides are hexadecimal text: the key "0131" becomes type 0x0131, and the value "4142"
    // becomes the two bytes 41 42.
    for (auto tlv = tlvs.begin(); tlv != tlvs.end(); ++tlv)
        item.tlvs.insert(
            quint16(tlv.key().toUInt(nullptr, 16)), QByteArray::fromHex(tlv.value().toString().toLatin1()));
    return item;
}

constexpr quint16 kGroupItem = 1;
constexpr quint16 kLastItemId = 0xFFFF;
constexpr quint16 kNicknameTlv = 0x0131;

struct NamedStatus
{
    char const* name;
    quint32 status;
};

// The ICQ status values of the names a world file uses.
NamedStatus const kStatuses[] = { { "online", 0x0000 }, { "away", 0x0001 }, { "dnd", 0x0013 }, { "na", 0x0005 },
    { "occupied", 0x0011 }, { "free", 0x0020 } };

// A known name sets the status and also puts the user online. An absent or unknown name changes
// neither, so a user can be offline simply by having no status.
void readStatus(QJsonObject const& a_object, User& a_user)
{
    QString const name = a_object.value(QStringLiteral("status")).toString();
    for (NamedStatus const& known : kStatuses) {
        if (name == QLatin1String(known.name)) {
            a_user.status = known.status;
            a_user.online = true;
        }
    }
    a_user.statusText = a_object.value(QStringLiteral("statusText")).toString();
}

void readPicture(QJsonObject const& a_object, QDir const& a_pictures, User& a_user)
{
    QString const name = a_object.value(QStringLiteral("avatar")).toString();
    if (name.isEmpty())
        return;
    // A picture that cannot be opened is passed over without an error, leaving the user's picture
    // and hash as they were.
    QFile file(a_pictures.filePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return;
    a_user.picture = file.readAll();
    a_user.iconHash = QCryptographicHash::hash(a_user.picture, QCryptographicHash::Md5);
}

// The list items of "groups", once every user's nickname is known. Item ids
// count within each group, as a list of more contacts than 16 bits number
// has them; a group takes no more contacts than its ids reach.
void addGroups(QJsonArray const& a_groups, World const& a_world, User& a_user)
{
    quint16 groupId = 0;
    for (QJsonValue const& value : a_groups) {
        QJsonObject const group = value.toObject();
        // Counted up before use, so the first group gets id 1. The group's own entry has item id
        // 0, and its contacts start at 1.
        ++groupId;
        a_user.list << ListItem { group.value(QStringLiteral("name")).toString(), groupId, 0, kGroupItem, {} };
        quint16 itemId = 0;
        for (QJsonValue const& contact : group.value(QStringLiteral("contacts")).toArray()) {
            // Tested before the increment, which would otherwise wrap from 0xFFFF to 0, the item
            // id of the group itself. A group thus holds up to 65535 contacts.
            if (itemId == kLastItemId)
                break;
            ListItem item { contact.toString(), groupId, ++itemId, 0, {} };
            // The nickname is attached just for contacts who are themselves users of this world
            // and have one; others go in without the TLV.
            if (User const* const known = a_world.user(item.name); known && !known->nickname.isEmpty())
                item.tlvs.insert(kNicknameTlv, known->nickname.toUtf8());
            a_user.list << item;
        }
    }
}

// The items of "orphans", under a group id that no group of the list
// holds: real servers keep contacts whose group is gone.
void addOrphans(QJsonArray const& a_orphans, User& a_user)
{
    quint16 groupId = 0;
    // The search covers items read from "list" as well as those from "groups", so this has to run
    // after both are in. With 3 as the highest group id, the orphans get 4.
    for (ListItem const& item : qAsConst(a_user.list))
        groupId = std::max(groupId, item.groupId);
    ++groupId;
    quint16 itemId = 0;
    for (QJsonValue const& orphan : a_orphans) {
        if (itemId == kLastItemId)
            break;
        a_user.list << ListItem { orphan.toString(), groupId, ++itemId, 0, {} };
    }
}

QList<WaitingText> waitingTextsOf(QJsonArray const& a_texts)
{
    QList<WaitingText> texts;
    for (QJsonValue const& value : a_texts) {
        QJsonObject const text = value.toObject();
        texts << WaitingText { text.value(QStringLiteral("from")).toString(),
            text.value(QStringLiteral("to")).toString(), text.value(QStringLiteral("text")).toString() };
    }
    return texts;
}

} // namespace

// JSON that cannot be parsed gives an empty root object, and so a world without users or texts
// rather than an error.
World World::fromJson(QByteArray const& a_json, QDir const& a_pictures)
{
    World world;
    QJsonObject const root = QJsonDocument::fromJson(a_json).object();
    QJsonArray const users = root.value(QStringLiteral("users")).toArray();
    for (QJsonValue const& value : users) {
        QJsonObject const object = value.toObject();
        User user;
        user.uin = object.value(QStringLiteral("uin")).toString();
        user.password = object.value(QStringLiteral("password")).toString();
        user.nickname = object.value(QStringLiteral("nickname")).toString();
        user.blocked = object.value(QStringLiteral("blocked")).toBool();
        user.echo = object.value(QStringLiteral("echo")).toBool();
        user.firstName = object.value(QStringLiteral("firstName")).toString();
        user.lastName = object.value(QStringLiteral("lastName")).toString();
        user.email = object.value(QStringLiteral("email")).toString();
        user.restless = object.value(QStringLiteral("restless")).toBool();
        user.files = object.value(QStringLiteral("files")).toString();
        user.answersSums = object.value(QStringLiteral("answersSums")).toBool();
        readStatus(object, user);
        readPicture(object, a_pictures, user);
        for (QJsonValue const& item : object.value(QStringLiteral("list")).toArray())
            user.list << listItemOf(item.toObject());
        world.addUser(user);
    }
    for (int index = 0; index < users.size(); ++index) {
        QJsonObject const object = users.at(index).toObject();
        // The index fits both lists because the first pass adds one user for every array entry,
        // even for an entry that is not an object.
        addGroups(object.value(QStringLiteral("groups")).toArray(), world, world.m_users[index]);
        addOrphans(object.value(QStringLiteral("orphans")).toArray(), world.m_users[index]);
    }
    world.m_offlineTexts = waitingTextsOf(root.value(QStringLiteral("offline")).toArray());
    world.m_authorisationRequests = waitingTextsOf(root.value(QStringLiteral("authorisationRequests")).toArray());
    return world;
}

void World::addUser(User const& a_user)
{
    m_users << a_user;
    // The index grows only if it covered every user before this one. Otherwise it is left behind,
    // and the differing count makes the next lookup rebuild it.
    if (m_indexed == m_users.size() - 1) {
        // A uin already indexed keeps its old place: if it stands at 0 and is added again at 3,
        // the index still says 0.
        m_places.insert(a_user.uin, m_places.value(a_user.uin, m_users.size() - 1));
        m_indexed = m_users.size();
    }
}

User const* World::user(QString const& a_uin) const
{
    // Shares the lookup below, so even a call on a const world may rebuild the index.
    return const_cast<World*>(this)->user(a_uin);
}

User* World::user(QString const& a_uin)
{
    int place = m_places.value(a_uin, -1);
    // The index is out of date when the counts differ or the place it gives holds another uin. The
    // count is compared first, which keeps the place within the list when it is read.
    bool const stale = m_indexed != m_users.size() || (place >= 0 && m_users.at(place).uin != a_uin);
    if (stale) {
        reindex();
        place = m_places.value(a_uin, -1);
    }
    return place < 0 ? nullptr : &m_users[place];
}

void World::reindex()
{
    m_places.clear();
    // Runs from the end because each insert replaces the one before it: for a uin at 3 and 0,
    // place 0 is written last and stays, as it does in addUser.
    for (int place = m_users.size() - 1; place >= 0; --place)
        m_places.insert(m_users.at(place).uin, place);
    m_indexed = m_users.size();
}

} // namespace sandbox::oscar
