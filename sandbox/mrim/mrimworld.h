#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace NSandbox::NMrim {

// A contact of a user's server list.
struct MrimContact
{
    QString address;
    // The number of one of the user's groups.
    quint32 group = 0;
    QString nickname;
    // Sent with the removed bit set.
    bool removed = false;
};

struct MrimUser
{
    QString address;
    QString password;
    // Numbered by their position.
    QStringList groups;
    // Numbers of groups sent with the removed bit set.
    QList<quint32> removedGroups;
    QList<MrimContact> contacts;
    // Answers each text message with the same text; needs no sign-on.
    bool echo = false;
    // What a search finds.
    QString nickname;
    QString firstName;
    QString lastName;
    // Told after each sign-on.
    quint32 unreadMail = 0;
    // The picture the HTTP stand-in serves; none when empty.
    QByteArray avatar;
    // A bot of file transfers that needs no sign-on: "receive" fetches
    // every file offered to it, "send" offers a file in answer to each text.
    QString files;
};

// The MRIM users the stand-in knows, and how it lays out their lists.
struct MrimWorld
{
    // {"mrim": {"pingPeriod", "groupMask", "contactMask", "users":
    // [{"address", "password", "echo", "nickname", "firstName", "lastName",
    // "unreadMail", "avatar" (Base64), "files", "groups": [name], "contacts":
    // [{"address", "group", "nickname", "removed"}]}]}}; what is absent keeps its
    // default, an unreadable text gives a world without users.
    static MrimWorld fromJson(QByteArray const& a_json);

    MrimUser const* user(QString const& a_address) const;

    quint32 pingPeriod = 30;
    QString groupMask = QStringLiteral("us");
    QString contactMask = QStringLiteral("uussuussssus");
    QList<MrimUser> users;
};

} // namespace NSandbox::NMrim
