/*
 * Loads the fake protocol plug-in through the real plug-in manager and gives each test one fresh
 * connection, together with the control that plays its network. The constructor loads, SetUp()
 * checks the outcome and connects, and the destructor destroys the connection if the test has not.
 */
#pragma once

#include "core/kernel/fakeprotocol/fakeprotocolcontrol.h"
#include "manager_fixture.h"
#include "recording_account.h"
#include "support/fakes/fake_application.h"
#include <zyl/paths/imagepathresolver.h>
#include <zyl/protocol/iconnection.h>
#include <zyl/protocol/iprotocol.h>
#include <zyl/protocol/iprotocolplugin.h>

// The fake protocol plug-in's installation, with a trailing separator.
inline QString fakeProtocolPrefix()
{
    // Joined at compile time, so the macro has to be a string literal.
    return QStringLiteral(ZYL_FAKE_PROTOCOL_PREFIX "/");
}

// The fake protocol plug-in loaded by the real manager from its own
// installation, with one connection of the protocol "fake://".
class FakeProtocolTest : public ManagerTest
{
protected:
    FakeProtocolTest()
    {
        QCoreApplication::setApplicationName(QStringLiteral("ZYL"));
        // The resolver has to be in place before the load, as the installation is found through
        // it, starting from its "bin" folder.
        m_core->resolver
            = _new_ptr<IImagePathResolver>(new CImagePathResolver(m_application, fakeProtocolPrefix() + "bin"));
        m_manager->loadExternalPlugins();
        m_protocol = m_manager->protocolBySign("fake://");
        if (m_protocol)
            m_control = qobject_cast<IFakeProtocolControl*>(dynamic_cast<QObject*>(m_protocol->plugin()));
    }
    ~FakeProtocolTest() override
    {
        // A test that destroys the connection itself has to set this pointer to null.
        if (m_account.connection)
            m_account.connection->destroy();
    }

    void SetUp() override
    {
        // The checks stand here because fatal assertions cannot be used in a constructor.
        ASSERT_TRUE(m_protocol);
        ASSERT_TRUE(m_control);
        m_account.connection = m_protocol->createNewConnection(&m_account);
        m_connection = m_control->controlOf(m_account.connection);
        ASSERT_TRUE(m_connection);
    }

    // Signs on with status 7 and forgets the callbacks.
    void signOn()
    {
        m_account.connection->setStatus(ContactStatus::Online, 1);
        m_connection->completeNetwork();
        m_account.events.clear();
    }

    IConnection& connection() { return *m_account.connection; }

    Ptr<IZylApplication> m_application = _new_ptr<IZylApplication>(new CFakeApplication);
    IProtocol* m_protocol = nullptr;
    IFakeProtocolControl* m_control = nullptr;
    IFakeConnectionControl* m_connection = nullptr;
    CRecordingAccount m_account;
};
