#include "world.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace sandbox::oscar {

namespace {

ListItem listItemOf(QJsonObject const& a_object)
{
    ListItem item;
    item.name = a_object.value(QStringLiteral("name")).toString();
    item.groupId = quint16(a_object.value(QStringLiteral("group")).toInt());
    item.itemId = quint16(a_object.value(QStringLiteral("item")).toInt());
    item.type = quint16(a_object.value(QStringLiteral("type")).toInt());
    QJsonObject const tlvs = a_object.value(QStringLiteral("tlvs")).toObject();
    for (auto tlv = tlvs.begin(); tlv != tlvs.end(); ++tlv)
        item.tlvs.insert(
            quint16(tlv.key().toUInt(nullptr, 16)), QByteArray::fromHex(tlv.value().toString().toLatin1()));
    return item;
}

} // namespace

World World::fromJson(QByteArray const& a_json)
{
    World world;
    QJsonArray const users = QJsonDocument::fromJson(a_json).object().value(QStringLiteral("users")).toArray();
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
        for (QJsonValue const& item : object.value(QStringLiteral("list")).toArray())
            user.list << listItemOf(item.toObject());
        world.addUser(user);
    }
    return world;
}

User const* World::user(QString const& a_uin) const
{
    return const_cast<World*>(this)->user(a_uin);
}

User* World::user(QString const& a_uin)
{
    for (User& user : m_users) {
        if (user.uin == a_uin)
            return &user;
    }
    return nullptr;
}

} // namespace sandbox::oscar
