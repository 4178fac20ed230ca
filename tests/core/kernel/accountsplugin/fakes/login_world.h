#pragma once

#include "accountsplugin.h"
#include "core/kernel/fakeprotocol/fakeprotocolcontrol.h"
#include "core/kernel/fakes/kernel_world.h"
#include "paths/fakes/temp_home.h"
#include "support/fakes/recording_gui_core.h"
#include <weftline/defer/defer_base.h>
#include <zyl/plugin/builtinpluginfactories.h>
#include <zyl/settings/secretcipher.h>

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class IProtocol;

// A real kernel under the HOME the test chose, with the fake protocol
// plug-in ("fake://", "fakemail://"), the real settings plug-in, secret
// store and accounts plug-in over one cipher, and a recording GUI core that
// also shows the posted notifications. Two worlds over one HOME are two
// runs of the program on one disk.
class LoginWorld
{
public:
    // The extra built-in plug-ins replace those of the same name; with any,
    // the plug-ins are also prepared, as the application does.
    explicit LoginWorld(
        std::shared_ptr<NSettings::CSecretCipher> const& a_cipher, BuiltinPluginFactories const& a_extra = {});
    ~LoginWorld();
    LoginWorld(LoginWorld const&) = delete;
    LoginWorld& operator=(LoginWorld const&) = delete;

    // Ends the run as a killed program, once: the controllers stop without
    // a save, and one event turn runs. The destructor does it when nobody
    // did.
    void endUnclosed();

    NKernel::CPluginManager& plugins() const;
    IProtocol* protocol(QString const& a_signature) const;
    // The connection the kernel made last; null when none.
    IFakeConnectionControl* lastConnection() const;
    Ptr<IZylAccount> activeZylAccount() const;
    QString storagePath() const;

    Ptr<CWorldApplication> application;
    Ptr<CRecordingGuiCore> gui;
    Ptr<CTestZylCore> core;
    Ptr<NAccountsPlugins::CAccountsPlugin> accounts;

private:
    bool m_ended = false;
};

// The cipher of a test's disk: one key in a memory store.
std::shared_ptr<NSettings::CSecretCipher> makeLoginCipher();

// A plain "cl.xml" text: the caption and the account elements.
QByteArray plainProfileList(QString const& a_caption, QStringList const& a_accounts);
// An account element on the network "fake"; the extra elements follow.
QString plainProfileAccount(QString const& a_uin, QString const& a_protocol, QString const& a_extra = QString());
// The group "Друзья" and a_count Zyl contacts in it, each with one
// contact of the account (uins from 5000 on).
QString plainProfileContacts(QString const& a_accountUin, int a_count);

// One HOME for the test, and the program run in it: world() starts it,
// restart() runs it anew over the same disk.
class LoginTest : public ::testing::Test
{
protected:
    LoginTest();
    ~LoginTest() override;

    LoginWorld& world();
    void restart();
    // Writes a file of a profile folder under the storage path.
    void writeProfileFile(QString const& a_profile, QString const& a_file, QByteArray const& a_text);
    QString profilePath(QString const& a_profile) const;
    // A login into a new profile whose first attempt the fake answers
    // with success; the Zyl account it made.
    Ptr<IZylAccount> loginNewProfile(
        QString const& a_uin, QString const& a_password = QStringLiteral("pw"), AccountSettings const& a_settings = {});
    // The fake answers the sign-on the kernel starts from the event loop:
    // with success, or with the network code; false when none came.
    bool signOn();
    bool refuseSignOn(int a_code = 3);
    // Waits, bounded, until the deferred has completed either way.
    static bool settles(Ptr<defer::defer_base> const& a_result);
    // Runs the event loop until no controller reads its profile's files.
    bool filesRead();
    // Runs the event loop until the condition holds; false at the ceiling.
    static bool waitFor(std::function<bool()> const& a_condition);
    // Whether a connection of the fake plug-in, which outlives the worlds,
    // is one of this world's.
    bool ofThisWorld(IFakeConnectionControl const& a_connection);

    CTempHome home;
    std::shared_ptr<NSettings::CSecretCipher> cipher = makeLoginCipher();
    // Built in beside the world's own plug-ins when it starts.
    BuiltinPluginFactories extraPlugins;

private:
    void endWorld();

    std::unique_ptr<LoginWorld> m_world;
};
