#pragma once

#include "fakekernel.h"
#include "fakezylserver.h"
#include "settingsplugin.h"

#include <QStringList>
#include <QTemporaryDir>

// A settings plug-in on a fake kernel, with its files in a temporary folder
// and its secrets under a key kept in memory.
struct CPluginWorld
{
    explicit CPluginWorld(QStringList const& a_translationFolders = QStringList());
    ~CPluginWorld();

    // An account known to the account manager, created and made active.
    Ptr<CFakeZylAccount> login(QString const& a_id = QStringLiteral("zyl://me"));
    QByteArray sharedFile() const;

    QTemporaryDir folder;
    Ptr<CFakeZylCore> core;
    Ptr<CFakeAccountManager> accounts;
    Ptr<CFakePluginManager> manager;
    Ptr<CFakeZylServer> server;
    CMemoryKeyStore* keyStore = nullptr; // owned by the cipher
    Ptr<NSettings::CSettingsPlugin> plugin;
};
