#pragma once

#include "wire.h"

#include <QByteArray>
#include <QDir>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace sandbox::oscar {

// One item of a server-side list, as the server keeps it.
struct ListItem
{
    QString name;
    quint16 groupId = 0;
    quint16 itemId = 0;
    quint16 type = 0;
    Tlvs tlvs;
    // The name's bytes when a client wrote them in an encoding other than
    // UTF-8 (an old client's Windows-1251): sent instead of name's UTF-8.
    QByteArray nameBytes = {};
};

struct User
{
    QString uin;
    QString password;
    QString nickname;
    // The login server refuses the user as temporarily blocked.
    bool blocked = false;
    // In the order the server sends it: SSI sets none, and servers exist
    // that list a contact ahead of its group.
    QList<ListItem> list;
    // What the BOS server learnt of the user's session.
    quint32 status = 0;
    bool online = false;
    // The IPv4 address its BOS connection came from, which the user info
    // others get carries; 0 before it signed on.
    quint32 address = 0;
    // What others see of the user besides its status; an empty hash is
    // not known.
    QByteArray iconHash {};
    QString statusText {};
    QString mood {};
    // A bot, always online, that answers each message with its text.
    bool echo = false;
    // Always reachable, answers a message that asks for a sum of numbers
    // ("3 + 1 + 2 + 2") with the sum: a stranger who passes a question.
    bool answersSums = false;
    // The directory's entry: what a search finds, and the texts the user's
    // own-information updates wrote.
    QString firstName {};
    QString lastName {};
    QString email {};
    QString homeCity {};
    QStringList infoEntries {};
    // The buddy icon the icon server serves.
    QByteArray picture {};
    // Types to whoever is online and goes away now and then.
    bool restless = false;
    // A bot of file transfers: "receive" takes every file offered to it,
    // "send" offers a file in answer to each text.
    QString files {};
    // The list's time of last change, as the last 13/06 part ends.
    quint32 listStamp = 0;
};

// A text or an authorisation request that waits on the server until its
// recipient signs on.
struct WaitingText
{
    QString from;
    QString to;
    QString text;
};

// The users the stand-in knows.
class World
{
public:
    // {"users": [{"uin", "password", "nickname", "blocked", "echo", "firstName",
    // "lastName", "email", "list": [{"name",
    // "group", "item", "type", "tlvs": {"0131": "<hex>"}}]}]}; an unreadable
    // text gives an empty world. A user may also have "status" ("online",
    // "away", "dnd", "na", "occupied", "free": online without a session),
    // "statusText", "avatar" (a picture file in a_pictures), "restless",
    // "files" ("receive" or "send"), "answersSums", and
    // "groups": [{"name", "contacts": [uin]}], list items made with the
    // contacts' nicknames; "orphans": [uin] are listed under a group id that
    // no group of the list holds. "offline" and "authorisationRequests" hold
    // [{"from", "to", "text"}] waiting for their recipients.
    static World fromJson(QByteArray const& a_json, QDir const& a_pictures = QDir());

    void addUser(User const& a_user);
    // Found through an index of the uins, however many users there are.
    User const* user(QString const& a_uin) const;
    User* user(QString const& a_uin);
    // Users added here are indexed at the next look-up.
    QList<User>& users() { return m_users; }
    QList<User> const& users() const { return m_users; }
    QList<WaitingText>& offlineTexts() { return m_offlineTexts; }
    QList<WaitingText>& authorisationRequests() { return m_authorisationRequests; }

private:
    void reindex();

    QList<User> m_users;
    // Each uin's place in m_users; the first user of a uin counts.
    QHash<QString, int> m_places;
    // How many of m_users the index covers.
    int m_indexed = 0;
    QList<WaitingText> m_offlineTexts;
    QList<WaitingText> m_authorisationRequests;
};

} // namespace sandbox::oscar
