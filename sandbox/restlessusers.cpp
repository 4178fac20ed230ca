/*
 * Animates the restless users from one timer that the constructor starts. Each tick picks one
 * phase for the whole world; users who are restless and online then type, stop typing or change
 * status, all in step. The effects go out through the MessagingWorld, which is held by reference
 * like the World, so both must outlive this object.
 */
#include "restlessusers.h"

#include "messagingworld.h"
#include "world.h"

#include <chrono>

namespace NSandbox {

using namespace sandbox::oscar;

namespace {

constexpr std::chrono::milliseconds kTick { 6000 };
constexpr quint16 kTypingStopped = 0x0000;
constexpr quint16 kTypingBegun = 0x0002;
constexpr quint32 kOnline = 0x0000;
constexpr quint32 kAway = 0x0001;
constexpr quint16 kBuddyItem = 0;

// Four ticks a round: types, stops, goes away, comes back.
enum Phase
{
    Types,
    Stops,
    GoesAway,
    ComesBack,
    PhaseCount,
};

} // namespace

CRestlessUsers::CRestlessUsers(World& a_world, MessagingWorld& a_messaging)
    : m_world(a_world)
    , m_messaging(a_messaging)
{
    connect(&m_timer, &QTimer::timeout, this, &CRestlessUsers::onTick);
    m_timer.start(kTick);
}

void CRestlessUsers::onTick()
{
    // m_tick counts 0, 1, 2, 3, 4 and gives Types, Stops, GoesAway, ComesBack, Types: a round
    // takes 4 * 6 = 24 seconds.
    Phase const phase = Phase(m_tick++ % PhaseCount);
    for (User& user : m_world.users()) {
        if (!user.restless || !user.online)
            continue;
        switch (phase) {
        case Types:
            typeToWatchers(user.uin, kTypingBegun);
            break;
        case Stops:
            typeToWatchers(user.uin, kTypingStopped);
            break;
        case GoesAway:
        case ComesBack:
            // Stored before the announcement, which passes only the uin.
            user.status = phase == GoesAway ? kAway : kOnline;
            m_messaging.onStatusChanged(user.uin);
            break;
        case PhaseCount:
            break;
        }
    }
}

void CRestlessUsers::typeToWatchers(QString const& a_uin, quint16 a_kind)
{
    for (User const& watcher : m_world.users()) {
        for (ListItem const& item : watcher.list) {
            if (item.type == kBuddyItem && item.name == a_uin) {
                m_messaging.injectTyping(a_uin, watcher.uin, a_kind);
                // One notice per watcher, even if its list holds the uin in several groups.
                break;
            }
        }
    }
}

} // namespace NSandbox
