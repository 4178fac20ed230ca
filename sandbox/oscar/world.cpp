#include "world.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace sandbox::oscar {

World World::fromJson(QByteArray const& a_json)
{
    World world;
    QJsonArray const users = QJsonDocument::fromJson(a_json).object().value(QStringLiteral("users")).toArray();
    for (QJsonValue const& value : users) {
        QJsonObject const object = value.toObject();
        world.addUser({ object.value(QStringLiteral("uin")).toString(),
            object.value(QStringLiteral("password")).toString(), object.value(QStringLiteral("nickname")).toString(),
            object.value(QStringLiteral("blocked")).toBool() });
    }
    return world;
}

User const* World::user(QString const& a_uin) const
{
    for (User const& user : m_users) {
        if (user.uin == a_uin)
            return &user;
    }
    return nullptr;
}

} // namespace sandbox::oscar
