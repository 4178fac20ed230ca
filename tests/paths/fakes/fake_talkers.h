#pragma once

#include "support/fakes/null_contactlist.h"

// A protocol account with a fixed id and uin.
class CFakeAccount : public CNullAccount
{
public:
    CFakeAccount(QString a_id, QString a_uin)
        : m_id(std::move(a_id))
        , m_uin(std::move(a_uin))
    {
    }
    QString id() const override { return m_id; }
    QString uin() const override { return m_uin; }

private:
    QString m_id;
    QString m_uin;
};

// A protocol contact of an account, or of none.
class CFakeContact : public CNullContact
{
public:
    CFakeContact(QString a_uin, Ptr<IAccount> a_account)
        : m_uin(std::move(a_uin))
        , m_account(std::move(a_account))
    {
    }
    QString id() const override { return m_uin; }
    QString uin() const override { return m_uin; }
    Ptr<IAccount> account() override { return m_account; }
    Ptr<IAccount> account() const override { return m_account; }

private:
    QString m_uin;
    Ptr<IAccount> m_account;
};

// A talker that is neither an account nor a contact.
class CFakeTalker : public CNullTalker
{
public:
    QString id() const override { return QStringLiteral("talker"); }
    QString uin() const override { return QStringLiteral("1"); }
};
