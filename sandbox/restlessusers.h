#pragma once

#include <QObject>
#include <QTimer>

namespace sandbox::oscar {
class MessagingWorld;
class World;
} // namespace sandbox::oscar

namespace NSandbox {

// The world's restless users: now and then each types to whoever has it in
// the list, stops, and goes away or comes back.
class CRestlessUsers : public QObject
{
    Q_OBJECT
public:
    CRestlessUsers(sandbox::oscar::World& a_world, sandbox::oscar::MessagingWorld& a_messaging);

private:
    void onTick();
    void typeToWatchers(QString const& a_uin, quint16 a_kind);

    sandbox::oscar::World& m_world;
    sandbox::oscar::MessagingWorld& m_messaging;
    QTimer m_timer;
    int m_tick = 0;
};

} // namespace NSandbox
