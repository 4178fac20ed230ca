/*
 * Supplies the startup tests with a fake world holding two protocols. CScreenWorld puts its own
 * plug-in manager, paths and GUI core into a CGuiWorld and makes the application the receiver of
 * notifications. Code under test reaches the protocols through the manager by index or through the
 * plug-in by login. The world must be made while a CTestApplication exists, and its destructor
 * undoes the links to the GUI core and the notification handler.
 */
#pragma once

#include "support/fakes/gui_world.h"
#include "support/fakes/null_protocol.h"
#include "support/test_application.h"

#include <QList>
#include <QRegularExpression>

// "fake" takes logins of digits and dashes, "fakemail" takes addresses.
class CScreenProtocol : public CNullProtocol
{
public:
    CScreenProtocol(QString a_signature, IProtocolPlugin* a_plugin)
        : m_signature(std::move(a_signature))
        , m_plugin(a_plugin)
    {
    }
    QString signature() const override { return m_signature; }
    QString name() const override { return m_signature; }
    IProtocolPlugin* plugin() const override { return m_plugin; }

private:
    QString m_signature;
    IProtocolPlugin* m_plugin;
};

class CScreenProtocolPlugin : public CNullProtocolPlugin
{
public:
    // A login belongs to "fake" when the matching characters number as many as the login is long:
    // "12-34" gives 5 of 5, "1@2" gives 2 of 3 and goes to "fakemail" alone. The empty login is
    // ruled out first, as 0 of 0 would match. The pointers lead to members of this plug-in, so
    // they are valid only as long as it lives.
    QList<IProtocol*> protocolsFor(QString const& a_uin) const override
    {
        QList<IProtocol*> result;
        if (!a_uin.isEmpty() && a_uin.count(QRegularExpression(QStringLiteral("[0-9-]"))) == a_uin.size())
            result.append(const_cast<CScreenProtocol*>(&fake));
        if (a_uin.contains(QLatin1Char('@')))
            result.append(const_cast<CScreenProtocol*>(&fakemail));
        return result;
    }
    CScreenProtocol fake { QStringLiteral("fake"), this };
    CScreenProtocol fakemail { QStringLiteral("fakemail"), this };
};

class CScreenPluginManager : public CNullPluginManager
{
public:
    using CNullPluginManager::CNullPluginManager;
    int protocolCount() override { return protocols.size(); }
    // value() yields null for an index out of range instead of asserting.
    IProtocol* protocolByIndex(int a_index) override { return protocols.value(a_index); }
    QList<IProtocol*> protocols;
};

class CScreenPaths : public CTestPaths
{
public:
    QString guiPixmapPath(QString const& a_name) const override { return QStringLiteral(ZYL_TEST_IMAGES "/") + a_name; }
};

class CScreenGuiCore : public CRecordingGuiCore
{
public:
    using CRecordingGuiCore::CRecordingGuiCore;
    // Notes whether quitting was forced and goes no further, so the test process keeps running.
    void quit(bool a_force) override { quits.append(a_force); }
    QList<bool> quits;
};

// The GUI world with the two protocols, the pictures of the program and a
// GUI core that shows posted warnings and records quitting.
struct CScreenWorld
{
    CScreenWorld()
    {
        manager->protocols = { &plugin.fake, &plugin.fakemail };
        world.core->manager = Ptr<IPluginManager>(manager);
        world.application->paths = _new_ptr(new CScreenPaths);
        world.application->gui = gui;
        CTestApplication::instance()->setNotificationHandler(world.application);
    }
    // The handler is set on the shared test application, which can outlive this world, so it is
    // cleared before the members are destroyed.
    ~CScreenWorld()
    {
        world.application->gui = nullptr;
        CTestApplication::instance()->setNotificationHandler({});
    }

    CGuiWorld world;
    Ptr<CScreenGuiCore> gui = _new_ptr(new CScreenGuiCore(world.application));
    CScreenProtocolPlugin plugin;
    Ptr<CScreenPluginManager> manager = _new_ptr(new CScreenPluginManager(world.core));
};
