#pragma once

#include "recording_account.h"
#include "sample_protocol.h"
#include "scripted_connection.h"

#include <QCoreApplication>
#include <QPointer>

#include <gtest/gtest.h>

#include <memory>

// Queued self-destruction, then the deletions it asked for.
inline void runDeferredDeletes()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// One scripted connection of a registered sample protocol on a recording
// account that the test may free.
class ScriptedConnectionTest : public testing::Test
{
protected:
    ScriptedConnectionTest()
    {
        m_plugin.registerProtocol(m_protocol);
        m_account->connection = m_connection;
    }
    ~ScriptedConnectionTest() override
    {
        delete m_connection;
        runDeferredDeletes();
    }

    QStringList heard() const { return m_account->texts(); }

    CSampleProtocolPlugin m_plugin;
    CSampleProtocol* m_protocol = new CSampleProtocol(&m_plugin, QStringLiteral("test://"), QStringLiteral("\\d+"));
    std::unique_ptr<CAccountRecorder> m_account = std::make_unique<CAccountRecorder>();
    QPointer<CScriptedConnection> m_connection = new CScriptedConnection(m_account.get(), m_protocol);
};
