#pragma once

#include "support/fakes/null_contactlist.h"

#include <QString>

// An object that names a smile table in "smile table" of the set "smiles",
// unless the name is null.
template <class Base> class CNamesTable : public Base
{
public:
    explicit CNamesTable(QString const& a_table)
    {
        // An empty but non-null name is still written, unlike a null one. The call needs this->
        // because Base is a template parameter, whose members are not found by a bare name.
        if (!a_table.isNull())
            this->setPropertyValue(QStringLiteral("smile table"), a_table, QStringLiteral("smiles"));
    }
    QString id() const override { return QStringLiteral("talker"); }
};

using CTableTalker = CNamesTable<CNullTalker>;
using CTableZylContact = CNamesTable<CNullZylContact>;

class CTableAccount : public CNamesTable<CNullAccount>
{
public:
    CTableAccount(QString const& a_table, QString const& a_network)
        : CNamesTable<CNullAccount>(a_table)
        , m_network(a_network)
    {
    }
    Network network() const override { return m_network; }

private:
    Network m_network;
};

class CTableContact : public CNamesTable<CNullContact>
{
public:
    CTableContact(QString const& a_table, Ptr<IZylContact> a_zylContact, Ptr<IAccount> a_account)
        : CNamesTable<CNullContact>(a_table)
        , m_zylContact(std::move(a_zylContact))
        , m_account(std::move(a_account))
    {
    }
    Ptr<IAccount> account() override { return m_account; }
    Ptr<IAccount> account() const override { return m_account; }
    Ptr<IZylContact> zylContact() override { return m_zylContact; }
    Ptr<IZylContact> zylContact() const override { return m_zylContact; }

private:
    Ptr<IZylContact> m_zylContact;
    Ptr<IAccount> m_account;
};
