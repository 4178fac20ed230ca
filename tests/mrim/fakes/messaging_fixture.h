#pragma once

#include "mrimwire.h"
#include "signon_fixture.h"
#include "support/event_wait.h"

#include <QStringList>

// Accounts of the default world signed on to the stand-in, and what they and
// the stand-in heard.
class MrimMessagingTest : public MrimSignOnTest
{
public:
    // What the recorder shows for a text message record.
    static QString messageHeard(QString const& a_from, QString const& a_text)
    {
        return QStringLiteral("onMessageReceived(%1, {charset: 0x%2, msgFomat: text/plain, msgText: 0x%3})")
            .arg(
                a_from, QString::fromLatin1(QByteArray("UTF-8").toHex()), QString::fromLatin1(a_text.toUtf8().toHex()));
    }

protected:
    // The packets of one command that the stand-in's connection received.
    QList<NSandbox::NMrim::WirePacket> sent(int a_connection, quint32 a_msg) const
    {
        QList<NSandbox::NMrim::WirePacket> packets;
        for (NSandbox::NMrim::WirePacket const& packet : m_standIn.received(a_connection)) {
            if (packet.msg == a_msg)
                packets << packet;
        }
        return packets;
    }

    // Waits until the account has heard a_count calls of that name.
    static bool waitForCall(MrimSession const& a_session, QString const& a_name, int a_count = 1)
    {
        return eventWait::until([&] { return callsNamed(a_session, a_name).size() >= a_count; });
    }

    static QStringList callsNamed(MrimSession const& a_session, QString const& a_name)
    {
        QStringList texts;
        for (AccountCall const& call : a_session.account.calls) {
            if (call.name == a_name)
                texts << call.text();
        }
        return texts;
    }

    // The calls of the names given, in order.
    static QStringList callsAmong(MrimSession const& a_session, QStringList const& a_names)
    {
        QStringList texts;
        for (AccountCall const& call : a_session.account.calls) {
            if (a_names.contains(call.name))
                texts << call.text();
        }
        return texts;
    }

    static QByteArray utf16(QString const& a_text) { return NSandbox::NMrim::encoded(a_text, true); }

    MrimSession& ann() { return signedOn(QStringLiteral("ann@mail.ru"), QStringLiteral("annsecret")); }
    MrimSession& bob() { return signedOn(QStringLiteral("bob@mail.ru"), QStringLiteral("bobsecret")); }
};
