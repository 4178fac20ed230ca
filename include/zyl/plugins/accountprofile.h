#pragma once

#include <zyl/protocol/iaccountsettings.h>
#include <zyl/protocol/protocolrecords.h>

#include <QList>
#include <QString>

// One account of a profile as the start-up screen lists it.
struct AccountInfo
{
    QString id;
    QString caption;
    AccountBuddy buddy;
    Protocol protocol;
    AccountSettings settings;
};

// A profile folder with its Zyl account's caption and accounts, in file
// order.
struct Profile
{
    QString name;
    QString caption;
    QList<AccountInfo> accounts;
    bool flag = false;
};
