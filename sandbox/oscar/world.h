#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace sandbox::oscar {

struct User
{
    QString uin;
    QString password;
    QString nickname;
    // The login server refuses the user as temporarily blocked.
    bool blocked = false;
};

// The users the stand-in knows.
class World
{
public:
    // {"users": [{"uin", "password", "nickname", "blocked"}]}; an unreadable
    // text gives an empty world.
    static World fromJson(QByteArray const& a_json);

    void addUser(User const& a_user) { m_users << a_user; }
    User const* user(QString const& a_uin) const;

private:
    QList<User> m_users;
};

} // namespace sandbox::oscar
