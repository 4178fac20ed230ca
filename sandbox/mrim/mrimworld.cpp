/*
 * Builds a world of MRIM users from a JSON text and finds one of them by address. Parsing is
 * lenient: a missing or mistyped value falls back to a default instead of failing the load.
 * Lookups then run over the list that the parsing filled.
 */
#include "mrimworld.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace NSandbox::NMrim {

MrimWorld MrimWorld::fromJson(QByteArray const& a_json)
{
    MrimWorld world;
    QJsonObject const mrim = QJsonDocument::fromJson(a_json).object().value(QStringLiteral("mrim")).toObject();
    // The member's initial value is the fallback, so an absent or non-numeric period stays at 30;
    // the two masks below keep their defaults the same way.
    world.pingPeriod = quint32(mrim.value(QStringLiteral("pingPeriod")).toInt(int(world.pingPeriod)));
    world.groupMask = mrim.value(QStringLiteral("groupMask")).toString(world.groupMask);
    world.contactMask = mrim.value(QStringLiteral("contactMask")).toString(world.contactMask);
    for (QJsonValue const& value : mrim.value(QStringLiteral("users")).toArray()) {
        QJsonObject const object = value.toObject();
        MrimUser user;
        user.address = object.value(QStringLiteral("address")).toString();
        user.password = object.value(QStringLiteral("password")).toString();
        user.echo = object.value(QStringLiteral("echo")).toBool();
        user.nickname = object.value(QStringLiteral("nickname")).toString();
        user.firstName = object.value(QStringLiteral("firstName")).toString();
        user.lastName = object.value(QStringLiteral("lastName")).toString();
        user.unreadMail = quint32(object.value(QStringLiteral("unreadMail")).toInt());
        user.avatar = QByteArray::fromBase64(object.value(QStringLiteral("avatar")).toString().toLatin1());
        user.files = object.value(QStringLiteral("files")).toString();
        // Order is kept, since groups are numbered by position and contacts refer to those
        // numbers.
        for (QJsonValue const& group : object.value(QStringLiteral("groups")).toArray())
            user.groups << group.toString();
        for (QJsonValue const& entry : object.value(QStringLiteral("contacts")).toArray()) {
            QJsonObject const contact = entry.toObject();
            user.contacts << MrimContact { contact.value(QStringLiteral("address")).toString(),
                quint32(contact.value(QStringLiteral("group")).toInt()),
                contact.value(QStringLiteral("nickname")).toString(),
                contact.value(QStringLiteral("removed")).toBool() };
        }
        world.users << user;
    }
    return world;
}

// Compares exactly, case included; the first of several equal addresses wins. The pointer leads
// into users, so it holds only while that list is unchanged and the world lives.
MrimUser const* MrimWorld::user(QString const& a_address) const
{
    for (MrimUser const& candidate : users) {
        if (candidate.address == a_address)
            return &candidate;
    }
    return nullptr;
}

} // namespace NSandbox::NMrim
