#pragma once

#include "ui/contactlist/fakes/contactlist_world.h"

#include "support/fakes/null_protocol.h"

#include <QIcon>
#include <QList>
#include <QStringList>

#include <tuple>
#include <vector>

class CStatusZylAccount;

// A protocol whose small icon is a red square.
class CRedProtocol : public CNullProtocol
{
public:
    CRedProtocol();
    QIcon* icon() const override { return &m_icon; }

private:
    mutable QIcon m_icon;
};

// A protocol account with the uin, status and switch the test sets; it
// records the statuses asked of it.
class CStatusAccount : public CNullAccount
{
public:
    QString uin() const override { return m_uin; }
    ContactStatus status() const override { return m_status; }
    bool isEnabled() const override { return m_enabled; }
    IProtocol* protocol() override { return m_protocol; }
    Ptr<IZylAccount> zylAccount() override;
    Ptr<defer::defer_base> setStatus(ContactStatus const& a_status) override;

    QString m_uin;
    ContactStatus m_status = ContactStatus::Offline;
    bool m_enabled = true;
    IProtocol* m_protocol = nullptr;
    CStatusZylAccount* m_zylAccount = nullptr;
    QList<int> statusRequests;
};

// The active Zyl account: it records its status, extended status, connect
// and disconnect calls; the two connection calls answer `answer`.
class CStatusZylAccount : public CNullZylAccount
{
public:
    Ptr<IZylCore> core() override { return m_core; }
    Ptr<IZylCore const> core() const override { return m_core; }
    ContactStatus status() const override { return m_status; }
    int statusIcon() const override { return m_statusIcon; }
    QString statusTextHeader() const override { return m_header; }
    QString statusText() const override { return m_text; }
    Ptr<IIterator<IAccount>> accountsIterator() override;
    void setStatus(ContactStatus const& a_status) override;
    void setXStatus(int a_icon, QString const& a_header, QString const& a_text) override;
    Ptr<defer::defer_base> connect() override;
    Ptr<defer::defer_base> disconnect() override;

    Ptr<IZylCore> m_core;
    ContactStatus m_status = ContactStatus::Offline;
    int m_statusIcon = -1;
    QString m_header;
    QString m_text;
    QList<CStatusAccount*> m_accounts;
    Ptr<defer::defer_base> answer;
    // "status N", "connect" and "disconnect", in call order.
    QStringList calls;
    std::vector<std::tuple<int, QString, QString>> xStatuses;
};

// The contact-list world with an account manager whose active Zyl account
// is `zylAccount`, and protocol accounts the test adds to it.
class CStatusWorld : public CContactListWorld
{
public:
    CStatusWorld();
    ~CStatusWorld();

    CStatusAccount* addAccount(QString const& a_uin, ContactStatus a_status, bool a_enabled = true);

    Ptr<CFakeAccountManager> accounts;
    Ptr<CStatusZylAccount> zylAccount;
    CRedProtocol protocol;

private:
    QList<Ptr<ISmartObject>> m_accounts;
};
