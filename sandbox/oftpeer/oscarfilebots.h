#pragma once

#include <QObject>

namespace sandbox::oscar {
class MessagingWorld;
class World;
struct RelayedRendezvous;
} // namespace sandbox::oscar

namespace NSandbox {

// The world's OSCAR file bots, so that a transfer can be tried both ways:
// a "receive" bot takes every file proposed to it straight from the
// sender, a "send" bot answers each text with the offer of a small file.
class COscarFileBots : public QObject
{
    Q_OBJECT
public:
    COscarFileBots(sandbox::oscar::World& a_world, sandbox::oscar::MessagingWorld& a_messaging);

    // What a "send" bot offers.
    static QString offeredName();
    static QByteArray offeredContent();

private:
    void onRendezvous(sandbox::oscar::RelayedRendezvous const& a_rendezvous);
    void onText(QString const& a_from, QString const& a_to);
    bool isBot(QString const& a_uin, QString const& a_kind) const;
    // Peers whose transfer has ended go.
    void dropClosedPeers();

    sandbox::oscar::World& m_world;
    sandbox::oscar::MessagingWorld& m_messaging;
    quint64 m_cookie = 0;
};

} // namespace NSandbox
