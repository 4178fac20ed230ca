#pragma once

#include "network/fakes/recording_account.h"
#include "network/fakes/sample_protocol.h"

#include "bosserver.h"
#include "filetransferrequest.h"
#include "loginserver.h"
#include "oftproxy.h"
#include "oscarconnection.h"
#include "world.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

// What a transfer request told its listeners.
struct TransferWatch
{
    QPointer<NZylNetwork::NOscar::CFileTransferRequest> request;
    bool completed = false;
    bool failed = false;
    quint64 lastTotalDone = 0;
    quint64 lastTotalSize = 0;
};

// One account of the transfer world with its connection.
struct TransferParty
{
    CAccountRecorder account;
    NZylNetwork::NOscar::COscarConnection* connection = nullptr;
    // One for each request offered, watched from the moment it is offered.
    std::vector<std::unique_ptr<TransferWatch>> watches;
};

// Ann (100001) and Bob (100002) on the OSCAR stand-in's login and BOS
// servers, with the rendezvous proxy stand-in on a loopback address of its
// own, which both accounts use, and a folder for the files of each test.
class TransferSessionTest : public testing::Test
{
public:
    static QString const kAnn;
    static QString const kBob;

protected:
    TransferSessionTest();
    ~TransferSessionTest() override;

    bool goOnline(TransferParty* a_party);
    static bool waitFor(std::function<bool()> const& a_condition);

    // A file of a_content at a_relative in the test's folder; its path.
    QString writeFile(QString const& a_relative, QByteArray const& a_content);
    QByteArray readFile(QString const& a_path) const;
    QString folder(QString const& a_relative);

    // The transfer a_party was offered as its a_index-th request.
    TransferWatch* offered(TransferParty* a_party, int a_index = 0);
    // Ann's outgoing transfer of a_paths to Bob, watched.
    TransferWatch* sendFromAnn(QStringList const& a_paths);
    // The rendezvous blocks the BOS stand-in received from a_from.
    QList<QByteArray> rendezvousFrom(QString const& a_from);

    sandbox::oscar::World m_world;
    sandbox::oscar::LoginServer m_login;
    sandbox::oscar::BosServer m_bos;
    sandbox::oftproxy::OftProxy m_proxy;
    CSampleProtocolPlugin m_plugin;
    NZylNetwork::CBaseProtocol* m_icq;
    std::vector<std::unique_ptr<TransferParty>> m_parties;
    TransferParty* m_ann;
    TransferParty* m_bob;
    QTemporaryDir m_dir;
};
