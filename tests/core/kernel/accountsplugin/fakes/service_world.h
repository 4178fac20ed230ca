#pragma once

#include "fakes/login_world.h"

#include "zylservice.h"
#include <functional>
#include <weftline/application/time_seam.h>

#include <nlohmann/json.hpp>

#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>
#include <vector>

namespace NAccountsPlugins {
class CZylAccountController;
class CZylServerController;
} // namespace NAccountsPlugins

// The login world with the real service client, pointed at the stand-in
// of the service over TLS on 127.0.0.1, whose bot "fakebot" of the network
// "fake" writes its cookies to the fake accounts. Time runs at kScale: the
// 5 s retry takes 100 ms. The fake network signs every account on as soon
// as it asks, except those held offline.
class ServiceSyncTest : public LoginTest
{
protected:
    static constexpr double kScale = 0.02;

    ServiceSyncTest();
    ~ServiceSyncTest() override;

    // The profile "profile1" with the accounts on "fake"; the marks go into
    // "cl.xml" after the list ("<version>3</version>", "<not_sync/>").
    void writeProfile(QStringList const& a_uins, QString const& a_marks = QString());
    // The stand-in's identity: the accounts on "fake".
    void addIdentity(QStringList const& a_uins);
    QSet<QString> identity(int a_index) const;
    // Logs in with "100" of "profile1"; its result.
    Ptr<defer::defer_base> login();
    // Logs in and waits until the server controller is ready.
    bool loginReady();
    // The program killed: its controllers stop without a save, and the
    // program runs anew over the same disk and the same stand-in.
    void restartUnsaved();

    Ptr<IZylAccount> zylAccount() const;
    Ptr<IAccount> account(QString const& a_uin) const;
    std::shared_ptr<NAccountsPlugins::CZylAccountController> controller() const;
    std::shared_ptr<NAccountsPlugins::CZylServerController> server() const;

    // The methods the stand-in was asked, in order, each with the number of
    // its stream; only those of a_session when it is 0 or more.
    QStringList methods(int a_session = -1) const;
    std::vector<NSandbox::RecordedRequest> requestsOf(QString const& a_method) const;
    // The warnings (header, text) posted since the last call.
    std::vector<QPair<QString, QString>> warnings();
    // The sync indicator's starts and stops since the last call.
    QStringList syncIndicator();

    timeSeam::CScopedScale scale { kScale };
    NSandbox::CZylService service { NSandbox::CZylService::Transport::Tls };
    // Accounts whose sign-on the fake network never completes.
    QSet<QString> offline;
    // The bots' IMs handed to the accounts: the account's uin, the text.
    QList<QPair<QString, QString>> delivered;

private:
    // The world's service client aimed at the stand-in.
    void prepareWorld();
    void closeWorld();
    void signOnWaiting();
    void deliver(nlohmann::json const& a_bot, nlohmann::json const& a_contact, QString const& a_text);

    QTimer m_network;
    std::vector<CRecordingGuiCore::Request> m_requests;
};

// The identity member of an account on "fake".
nlohmann::json fakeContact(QString const& a_uin);
