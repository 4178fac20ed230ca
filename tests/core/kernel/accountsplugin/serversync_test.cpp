// The server controller over the real service client and the service's
// stand-in: the first connection with its identity search and merges, the
// joins and deletions of the identity sync, the contact-list sync, and the
// restarts after failures.
#include "accountcontroller.h"
#include "fakes/service_world.h"
#include "requestenvelope.h"
#include "secretfile.h"
#include "support/event_wait.h"
#include "support/qt_printers.h"
#include "support/recording_sink.h"
#include "zylserverconnection.h"
#include "zylservercontroller.h"
#include "zylserverplugin.h"
#include <weftline/logger/levels.h>
#include <weftline/sequence/event.h>
#include <weftline/sequence/logic_error.h>
#include <zyl/application/izylapplication.h>
#include <zyl/kernel/iaccountfactory.h>
#include <zyl/kernel/iaccountmanager.h>
#include <zyl/kernel/izylcontactgroup.h>
#include <zyl/plugin/ipluginmanager.h>
#include <zyl/protocol/iaccountinternal.h>
#include <zyl/settings/isettingsplugin.h>
#include <zyl/settings/secretcipher.h>
#include <zyl/settings/settingnames.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QMap>
#include <QSemaphore>
#include <QSet>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>

namespace {

using Warning = QPair<QString, QString>;

QString const kCreatedText = QStringLiteral("При синхронизации в серверном контакт листе не были найдены ранее "
                                            "добавленые аккаунты. Проверьте правильность их добавления:");
QString const kLoadedText = QStringLiteral("В результате синхронизации были добавлены аккаунты:");
QString const kIgnoredText
    = QStringLiteral("Полученный с сервера контакт лист проигнорирован в связи с локальными изменениями");
QString const kDamagedText = QStringLiteral("Формат полученного с сервера контакт листа не распознан. Возможно, он "
                                            "был поврежден. Серверный контакт лист проигнорирован");
QString const kNewerText = QStringLiteral("Формат полученного с сервера контакт листа не распознан. Возможно, он был "
                                          "сохранен в более новой версией ZYL. Попробуйте обновить программу, или "
                                          "обратитесь в служба поддержки");

Warning synced(QString const& a_text)
{
    return { QStringLiteral("Синхронизация"), a_text };
}

Warning failed(QString const& a_text)
{
    return { QStringLiteral("Ошибка"), a_text };
}

qint64 scaledMs(int a_ms)
{
    return timeSeam::scaled(std::chrono::milliseconds(a_ms)).count();
}

int count(std::vector<std::wstring> const& a_lines, std::wstring const& a_line)
{
    return int(std::count(a_lines.begin(), a_lines.end(), a_line));
}

class ServerSyncTest : public ServiceSyncTest
{
protected:
    // "100" (main) and "200" online; the service's identity {"100", "300"}
    // and no contact list.
    void connectFirstTime()
    {
        writeProfile({ "100", "200" });
        addIdentity({ "100", "300" });
        // The main account's cookie comes first.
        service.options.heldBots.insert(QStringLiteral("200"));
        ASSERT_TRUE(loginReady());
        service.releaseBot(QStringLiteral("200"));
        ASSERT_TRUE(waitFor([&] { return account("300") && account("300")->IsConnected(); }));
    }

    // "100" alone with a_contacts contacts, logged in and its list's first
    // upload sent.
    void loginWithListUploaded(int a_contacts)
    {
        writeProfile({ "100" }, plainProfileContacts("100", a_contacts));
        addIdentity({ "100" });
        ASSERT_TRUE(loginReady());
        ASSERT_TRUE(waitFor([&] { return listPosts() == 1; }));
        settleEvents();
    }

    // Waits until the warnings include a_count ones, then gives all so far.
    std::vector<Warning> warningsAfter(size_t a_count)
    {
        waitFor([&] {
            std::vector<Warning> const more = warnings();
            m_warnings.insert(m_warnings.end(), more.begin(), more.end());
            return m_warnings.size() >= a_count;
        });
        for (int round = 0; round < 16; ++round)
            QCoreApplication::processEvents();
        std::vector<Warning> const more = warnings();
        m_warnings.insert(m_warnings.end(), more.begin(), more.end());
        return m_warnings;
    }

    // Every record so far, kept across calls.
    std::vector<CRecordingSink::Record> const& records()
    {
        std::vector<CRecordingSink::Record> const more = logRecords().take();
        m_records.insert(m_records.end(), more.begin(), more.end());
        return m_records;
    }
    std::vector<std::wstring> lines(int a_level)
    {
        std::vector<std::wstring> found;
        for (CRecordingSink::Record const& record : records()) {
            if (record.level == a_level)
                found.push_back(record.message);
        }
        return found;
    }
    std::vector<std::wstring> infos() { return lines(mlog::LL_INFO); }
    // How long ago the last INFO record beginning with a_prefix was logged:
    // a wait that sees an event late still measures from the event itself.
    qint64 msSinceLogged(std::wstring const& a_prefix)
    {
        auto const& all = records();
        auto const found = std::find_if(all.rbegin(), all.rend(), [&](CRecordingSink::Record const& a_record) {
            return a_record.level == mlog::LL_INFO && a_record.message.rfind(a_prefix, 0) == 0;
        });
        EXPECT_NE(found, all.rend()) << QString::fromStdWString(a_prefix).toStdString();
        if (found == all.rend())
            return 0;
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - found->at)
            .count();
    }

    // The number of the stream that sent the first request of the method
    // (the last when a_last), -1 for none.
    int sessionOf(QString const& a_method, bool a_last = false) const
    {
        int found = -1;
        for (auto const& entry : service.allRequests()) {
            if (entry.second.method != a_method)
                continue;
            found = entry.first;
            if (!a_last)
                break;
        }
        return found;
    }

    std::vector<nlohmann::json> paramsOf(QString const& a_method, int a_session) const
    {
        std::vector<nlohmann::json> found;
        for (auto const& entry : service.allRequests()) {
            if (entry.first == a_session && entry.second.method == a_method)
                found.push_back(entry.second.params);
        }
        return found;
    }

    // The requests of a settings method for the service's contact list.
    std::vector<NSandbox::RecordedRequest> listRequests(QString const& a_method) const
    {
        std::vector<NSandbox::RecordedRequest> found = requestsOf(a_method);
        found.erase(std::remove_if(found.begin(), found.end(),
                        [](NSandbox::RecordedRequest const& a_request) {
                            return a_request.params.value("name", std::string()) != "contact-list";
                        }),
            found.end());
        return found;
    }
    int listGets() const { return int(listRequests("zyl.settings.get").size()); }
    int listPosts() const { return int(listRequests("zyl.settings.post").size()); }

    Ptr<IAccount> createAccount(QString const& a_uin)
    {
        Ptr<IAccountFactory> const factory = world().core->accountManager()->accountFactory();
        Ptr<IAccount> const made = factory->create(
            AccountUin(a_uin), Protocol(QStringLiteral("fake://")), Network(QStringLiteral("fake")), zylAccount());
        factory->attach(made);
        return made;
    }

    static void settleEvents()
    {
        for (int round = 0; round < 64; ++round)
            QCoreApplication::processEvents();
    }

private:
    std::vector<Warning> m_warnings;
    std::vector<CRecordingSink::Record> m_records;
};

TEST_F(ServerSyncTest, TheFirstConnectionMergesTheIdentityAndStoresTheList)
{
    connectFirstTime();
    QStringList const asked = methods();
    int const bots = asked.indexOf("zyl.info.bots.get");
    int const chatback = asked.indexOf("zyl.authorize.chatback", bots);
    int const cookie = asked.indexOf("zyl.authorize.cookie", chatback);
    int const identity = asked.indexOf("zyl.identity.contacts", cookie);
    int const setting = asked.indexOf("zyl.settings.get", identity);
    EXPECT_TRUE(bots >= 0 && bots < chatback && chatback < cookie && cookie < identity && identity < setting)
        << asked.join(", ").toStdString();
    EXPECT_EQ(listGets(), 1);
    EXPECT_EQ(server()->roasterVersion(), 0) << "the service keeps no list";

    EXPECT_EQ(warningsAfter(1), std::vector<Warning>({ synced(kCreatedText + "\n * 300 (fake)") }));
    ASSERT_TRUE(waitFor([&] { return syncIndicator().contains("contactListStopSync"); }));
    settleEvents();
    EXPECT_TRUE(syncIndicator().isEmpty()) << "started once and stopped once";

    ASSERT_TRUE(waitFor([&] { return listPosts() == 1; }));
    nlohmann::json const stored = listRequests("zyl.settings.post")[0].params;
    EXPECT_EQ(stored.value("name", std::string()), "contact-list");
    EXPECT_EQ(stored.value("version", -1), 0);
    EXPECT_EQ(service.options.settings.value("contact-list").second, 1);
    EXPECT_TRUE(waitFor([&] {
        QFile local(profilePath("profile1") + "cl.xml");
        return local.open(QIODevice::ReadOnly) && local.readAll().contains("<version>1</version>");
    })) << "the next local save writes the stored version";
    // A service without a list yet, as a newcomer's, and the chatback
    // commands are no fault.
    for (std::wstring const& line : lines(mlog::LL_ERROR))
        EXPECT_TRUE(line.find(L"контакт лист") == std::wstring::npos && line.find(L"запросов") == std::wstring::npos)
            << QString::fromStdWString(line).toStdString();
}

TEST_F(ServerSyncTest, ANewAccountJoinsTheIdentityThroughAStreamOfItsOwn)
{
    connectFirstTime();
    ASSERT_TRUE(controller()->isNewAccount(account("200")));
    ASSERT_TRUE(waitFor([&] { return identity(0).contains("200"); }));
    int const main = sessionOf("zyl.authorize.cookie");
    int const join = sessionOf("zyl.authorize.chatback", true);
    ASSERT_NE(join, main);
    std::vector<nlohmann::json> const chatbacks = paramsOf("zyl.authorize.chatback", join);
    ASSERT_EQ(chatbacks.size(), 1u);
    EXPECT_EQ(chatbacks[0].value("contact", nlohmann::json()), fakeContact("200"));
    EXPECT_TRUE(methods(join).contains("zyl.info.bots.get"));
    EXPECT_FALSE(methods(join).contains("zyl.authorize.cookie")) << "the join's cookie is not used to log in";

    auto const last = std::find_if(delivered.rbegin(), delivered.rend(),
        [](QPair<QString, QString> const& a_message) { return a_message.first == "200"; });
    ASSERT_NE(last, delivered.rend());
    QString const issued = last->second.section('"', 1, 1);
    std::vector<nlohmann::json> const merges = paramsOf("zyl.identity.merge", main);
    ASSERT_EQ(merges.size(), 1u);
    EXPECT_EQ(QString::fromStdString(merges[0].value("cookie", std::string())), issued);
    EXPECT_EQ(identity(0), QSet<QString>({ "100", "300", "200" }));

    ASSERT_TRUE(waitFor([&] { return !controller()->isNewAccount(account("200")); }));
    settleEvents();
    EXPECT_FALSE(server()->isIdentitySyncPlanned()) << "nothing is left to sync";
    EXPECT_TRUE(server()->isReady());
}

TEST_F(ServerSyncTest, TheSearchDropsAStreamOfAnotherIdentityAndLogsInWithTheRest)
{
    writeProfile({ "100", "200", "400" });
    addIdentity({ "100", "300" });
    addIdentity({ "400" });
    // "400"'s cookie comes first, "100"'s once the second stream has asked
    // for the rest. The cookie wait of 15 s is scaled to 3 s, and the 5 s
    // retry after the refused connection to 1 s.
    timeSeam::CScopedScale slower(0.2);
    service.options.heldBots = { "100", "200" };
    quint16 const port = service.port();
    service.refuseConnections();
    login();
    ASSERT_TRUE(waitFor([&] {
        return account("100")->IsConnected() && account("200")->IsConnected() && account("400")->IsConnected();
    }));
    ASSERT_TRUE(service.start(port));
    auto const candidates = [&](int a_session) {
        QSet<QString> uins;
        for (nlohmann::json const& params : paramsOf("zyl.authorize.chatback", a_session))
            uins.insert(QString::fromStdString(params["contact"].value("login", std::string())));
        return uins;
    };
    auto const logins = [&] {
        QList<QPair<int, NSandbox::RecordedRequest>> found;
        for (auto const& entry : service.allRequests()) {
            if (entry.second.method == "zyl.authorize.cookie")
                found << entry;
        }
        return found;
    };
    ASSERT_TRUE(waitFor([&] {
        return logins().size() == 1 && candidates(service.sessionCount() - 1) == QSet<QString>({ "100", "200" });
    }));
    service.releaseBot(QStringLiteral("100"));
    ASSERT_TRUE(waitFor([&] { return server()->isReady(); }));

    QList<QPair<int, NSandbox::RecordedRequest>> const made = logins();
    ASSERT_EQ(made.size(), 2);
    EXPECT_EQ(made[0].second.params.value("contact", nlohmann::json()), fakeContact("400"));
    EXPECT_TRUE(candidates(made[0].first).contains("400"));
    EXPECT_EQ(candidates(made[1].first), QSet<QString>({ "100", "200" }));
    EXPECT_EQ(made[1].second.params.value("contact", nlohmann::json()), fakeContact("100"));
    EXPECT_EQ(identity(1), QSet<QString>({ "400" }));
    EXPECT_TRUE(account("400")) << "the other identity's account stays, new";
}

TEST_F(ServerSyncTest, WithoutTheMainAccountOnlineEveryAttemptFindsNoAccountAndIsRetried)
{
    offline = { "100" };
    writeProfile({ "100", "200" });
    addIdentity({ "100", "300" });
    login();
    account("200")->setStatus(ContactStatus(ContactStatus::Online));
    ASSERT_TRUE(waitFor([&] { return account("200")->IsConnected(); }));
    std::wstring const failure = L"Connect and load error: no accounts for authorize";
    size_t const before = records().size();
    // When each failure was logged: a busy machine may delay this loop past
    // several of them.
    auto const failures = [&] {
        std::vector<std::chrono::steady_clock::time_point> times;
        for (size_t index = before; index < records().size(); ++index) {
            if (records()[index].level == mlog::LL_INFO && records()[index].message == failure)
                times.push_back(records()[index].at);
        }
        return times;
    };
    ASSERT_TRUE(waitFor([&] { return failures().size() >= 3; }));
    std::vector<std::chrono::steady_clock::time_point> const times = failures();
    for (size_t index = 1; index < times.size(); ++index) {
        auto const gap = std::chrono::duration_cast<std::chrono::milliseconds>(times[index] - times[index - 1]);
        EXPECT_GE(gap.count(), scaledMs(5000) * 8 / 10) << index;
    }
    for (NSandbox::RecordedRequest const& request : requestsOf("zyl.authorize.cookie"))
        EXPECT_EQ(request.params.value("contact", nlohmann::json()), fakeContact("200")) << "a wrong identity";
    EXPECT_TRUE(server()->isStarting());
    EXPECT_EQ(syncIndicator(), QStringList({ "contactListStartSync" })) << "the indicator stays on";
}

TEST_F(ServerSyncTest, AStopBeforeTheStartEndsAtOnceAndTheStartFailsWithClosing)
{
    writeProfile({ "100" });
    login();
    auto const fresh = std::make_shared<NAccountsPlugins::CZylServerController>(controller());
    EXPECT_TRUE(fresh->stop().is_complited());
    QString failure;
    fresh->start().add_exception_callback([&](sequence::exception a_error) { failure = sequence::info(a_error); });
    ASSERT_TRUE(waitFor([&] { return !failure.isEmpty(); }));
    EXPECT_EQ(failure, "closing");
    settleEvents();
    EXPECT_FALSE(fresh->isAttemptPlanned());
}

struct ListCase
{
    char const* name;
    // "cl.xml"'s marks.
    char const* marks;
    int version;
    // The service's list; one of the three accounts when empty.
    QString text;
    int recorded;
    std::vector<Warning> shown;
};

QString serviceList(QStringList const& a_uins)
{
    QStringList accounts;
    for (QString const& uin : a_uins)
        accounts << plainProfileAccount(uin, QStringLiteral("fake://"));
    return QString::fromUtf8(plainProfileList(QStringLiteral("Я"), accounts));
}

// The whole list of the three accounts, its format marker included, then
// a_stop and nesting deep enough to overflow the stack of the DOM parser.
QString damagedServiceList(QString const& a_stop)
{
    QString text = serviceList({ "100", "200", "300" });
    text.insert(text.lastIndexOf(QStringLiteral("</zyl_account>")), a_stop + QStringLiteral("<a>").repeated(300000));
    return text;
}

class ContactListMergeTest : public ServerSyncTest, public ::testing::WithParamInterface<ListCase>
{
};

TEST_P(ContactListMergeTest, TheServiceListIsAppliedOnlyWhenNewerAndNotEditedLocally)
{
    ListCase const& c = GetParam();
    writeProfile({ "100", "200" }, QString::fromLatin1(c.marks));
    addIdentity({ "100", "200", "300" });
    service.options.settings.insert("contact-list",
        { (c.text.isEmpty() ? serviceList({ "100", "200", "300" }) : c.text).toStdString(), c.version });
    // The store that follows the merge 10 s later would record the version
    // it makes: left unanswered, the version read stays, however late the
    // checks below run.
    service.options.answers.insert("zyl.settings.post", NSandbox::ServiceAnswer::silence());
    ASSERT_TRUE(loginReady());
    std::vector<Warning> const shown = warningsAfter(c.shown.size());
    EXPECT_EQ(QSet<Warning>(shown.begin(), shown.end()), QSet<Warning>(c.shown.begin(), c.shown.end()));
    EXPECT_EQ(shown.size(), c.shown.size());
    EXPECT_EQ(controller()->lastServerVersion(), c.recorded);
    ASSERT_TRUE(account("300"));
    EXPECT_TRUE(waitFor([&] { return account("300")->IsConnected(); })) << "the Zyl account connects it";
}

INSTANTIATE_TEST_SUITE_P(Versions, ContactListMergeTest,
    ::testing::Values(ListCase { "no version known", "", 0, {}, 0, { synced(kLoadedText + "\n * 300 (fake)") } },
        ListCase { "equal", "<version>4</version>", 4, {}, 4, { synced(kCreatedText + "\n * 300 (fake)") } },
        ListCase { "lower", "<version>5</version>", 3, {}, 3, { synced(kCreatedText + "\n * 300 (fake)") } },
        ListCase { "edited locally", "<version>2</version><not_sync/>", 5, {}, 5,
            { synced(kIgnoredText), synced(kCreatedText + "\n * 300 (fake)") } },
        ListCase { "not xml", "", 7, QStringLiteral("это <<< не xml"), 7,
            { failed(kDamagedText), synced(kCreatedText + "\n * 300 (fake)") } },
        ListCase { "nested too deep after its end", "", 7, damagedServiceList(QString()), 7,
            { failed(kDamagedText), synced(kCreatedText + "\n * 300 (fake)") } },
        ListCase { "a NUL before deep nesting after its end", "", 7, damagedServiceList(QChar(0)), 7,
            { failed(kDamagedText), synced(kCreatedText + "\n * 300 (fake)") } }),
    [](::testing::TestParamInfo<ListCase> const& a_info) {
        std::string name = a_info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

// A service that kept the list read last hands it out again after a
// restart: nothing to read, and no error to log.
TEST_F(ServerSyncTest, AServiceListNoNewerThanTheOneReadIsSkippedWithoutAnError)
{
    writeProfile({ "100", "200" }, QStringLiteral("<version>4</version>"));
    addIdentity({ "100", "200", "300" });
    service.options.settings.insert("contact-list", { serviceList({ "100", "200", "300" }).toStdString(), 4 });
    service.options.answers.insert("zyl.settings.post", NSandbox::ServiceAnswer::silence());
    logRecords().take();
    ASSERT_TRUE(loginReady());
    warningsAfter(1);
    std::vector<CRecordingSink::Record> const records = logRecords().take();
    auto const says = [&](int a_level, std::wstring const& a_text) {
        return std::any_of(records.begin(), records.end(), [&](CRecordingSink::Record const& a_record) {
            return a_record.level == a_level && a_record.message.find(a_text) != std::wstring::npos;
        });
    };
    EXPECT_TRUE(says(mlog::LL_INFO, L"не новее прочитанного (версия 4)"));
    EXPECT_FALSE(says(mlog::LL_ERROR, L"Версия контакт листа на сервере"));
}

// The list of "100" with its contact Echo under the caption given, as the
// program writes it: its Zyl contact's id is not the null one, which a load
// makes anew.
QString echoList(QString const& a_caption)
{
    return plainProfileContacts(QStringLiteral("100"), 1)
        .replace("<uin>5000</uin>", "<uin>5000</uin><caption>" + a_caption + "</caption>")
        .replace("-000000000000}", "-000000000001}");
}

// A kill took the saves that would have recorded the client's own uploads:
// the file's version lags the service's, whose copy lacks the rename made
// since. The rename is the file's own, and the service's older list does
// not replace it: it goes up instead.
TEST_F(ServerSyncTest, AChangeSavedLocallyOutlivesAServiceListOfALaterVersionWithoutIt)
{
    QString const echo = QStringLiteral("fake://5000#100");
    writeProfile({ "100" }, echoList(QStringLiteral("Эхо")) + "<version>3</version>");
    addIdentity({ "100" });
    QString const before
        = QString::fromUtf8(plainProfileList(QStringLiteral("Я"), { plainProfileAccount("100", "fake://") }))
              .replace("<cl_format>", echoList(QStringLiteral("Эхо")) + "<cl_format>");
    // Nothing of this run reaches the service: its only account stays
    // offline.
    offline = { "100" };
    login();
    ASSERT_TRUE(waitFor([&] { return bool(zylAccount() && zylAccount()->contactById(echo)); }));
    settleEvents();
    ASSERT_TRUE(zylAccount()->contactById(echo));
    ASSERT_EQ(zylAccount()->contactById(echo)->pureCaption(), QStringLiteral("Эхо"));
    // As the rename stands once its server has answered.
    zylAccount()->contactById(echo)->setPureCaption(QStringLiteral("Эхо-2"));
    ASSERT_TRUE(waitFor([&] {
        QFile local(profilePath("profile1") + "cl.xml");
        return local.open(QIODevice::ReadOnly) && local.readAll().contains("Эхо-2");
    })) << "the rename is saved";

    restartUnsaved();
    // The client's own uploads of earlier runs, as the service keeps them.
    service.options.settings.insert("contact-list", { before.toStdString(), 5 });
    offline.clear();
    ASSERT_TRUE(loginReady());
    ASSERT_TRUE(waitFor([&] { return service.options.settings.value("contact-list").second > 5; }))
        << "the local list goes up";
    EXPECT_NE(service.options.settings.value("contact-list").first.find("Эхо-2"), std::string::npos);
    ASSERT_TRUE(zylAccount()->contactById(echo));
    EXPECT_EQ(zylAccount()->contactById(echo)->pureCaption(), QStringLiteral("Эхо-2"));
    EXPECT_EQ(warningsAfter(1), std::vector<Warning>({ synced(kIgnoredText) }));
}

// Two machines share the synced list; the other renames Echo, and its
// copy goes up. A session here without the service then chooses only a
// status: the status is the file's own, and the next start takes the
// other machine's list.
TEST_F(ServerSyncTest, AnotherMachinesRenameOutlivesASessionHereThatOnlyChoseAStatus)
{
    QString const echo = QStringLiteral("fake://5000#100");
    QString const path = profilePath("profile1") + "cl.xml";
    auto const savedList = [&] {
        QFile local(path);
        return local.open(QIODevice::ReadOnly) ? local.readAll() : QByteArray();
    };
    auto const stored = [&] { return service.options.settings.value("contact-list"); };
    writeProfile({ "100" }, echoList(QStringLiteral("Эхо")));
    addIdentity({ "100" });
    ASSERT_TRUE(loginReady());
    QByteArray here;
    ASSERT_TRUE(waitFor([&] {
        here = savedList();
        return stored().second > 0 && here.contains(QStringLiteral("<version>%1<").arg(stored().second).toUtf8());
    })) << "both machines hold the list the service stored";
    ASSERT_FALSE(here.contains("not_sync"));

    int const shared = stored().second;
    ASSERT_TRUE(zylAccount()->contactById(echo));
    // As the rename stands once its server has answered, and is reported.
    zylAccount()->contactById(echo)->setPureCaption(QStringLiteral("Эхо-2"));
    QMetaObject::invokeMethod(zylAccount()->getQObject(), "contactListDataChanged");
    ASSERT_TRUE(waitFor([&] { return stored().second > shared && stored().first.find("Эхо-2") != std::string::npos; }))
        << "the other machine's rename goes up";

    restartUnsaved();
    writeProfileFile("profile1", "cl.xml", here);
    offline = { "100" };
    login();
    ASSERT_TRUE(waitFor([&] { return bool(zylAccount() && zylAccount()->contactById(echo)); }));
    settleEvents();
    zylAccount()->setStatus(ContactStatus(ContactStatus::Away));
    QByteArray saved;
    ASSERT_TRUE(waitFor([&] {
        saved = savedList();
        return saved.contains("<status>away");
    })) << "the status is saved";
    EXPECT_FALSE(saved.contains("not_sync"));

    restartUnsaved();
    offline.clear();
    ASSERT_TRUE(loginReady());
    settleEvents();
    ASSERT_TRUE(zylAccount()->contactById(echo));
    EXPECT_EQ(zylAccount()->contactById(echo)->pureCaption(), QStringLiteral("Эхо-2"));
    std::vector<Warning> const shown = warnings();
    EXPECT_EQ(std::count(shown.begin(), shown.end(), synced(kIgnoredText)), 0);
    EXPECT_NE(stored().first.find("Эхо-2"), std::string::npos);
}

// The account signs on and its server lists Echo as the file holds it, but
// the service is down: the list the server placed is no change of the
// user's, and a status chosen then leaves the list synced.
TEST_F(ServerSyncTest, AServerListLikeTheFileAndAStatusWithTheServiceDownLeaveTheListSynced)
{
    QString const echo = QStringLiteral("fake://5000#100");
    writeProfile({ "100" }, echoList(QStringLiteral("Эхо")) + "<version>3</version>");
    addIdentity({ "100" });
    service.refuseConnections();
    QString const path = profilePath("profile1") + "cl.xml";
    login();
    ASSERT_TRUE(waitFor([&] {
        return zylAccount() && zylAccount()->contactById(echo) && account("100")
            && account("100")->status().value() > ContactStatus::Offline;
    }));
    IAccountInternal* const network = world().lastConnection()->account();
    network->onGroupAdded(1, { { QStringLiteral("caption"), QStringLiteral("Друзья") } }, 0);
    network->onContactAdded(QStringLiteral("5000"), 1, { { QStringLiteral("caption"), QStringLiteral("Эхо") } }, 0);
    network->onContactListLoaded();
    settleEvents();
    zylAccount()->setStatus(ContactStatus(ContactStatus::Away));
    QByteArray saved;
    ASSERT_TRUE(waitFor([&] {
        QFile local(path);
        saved = local.open(QIODevice::ReadOnly) ? local.readAll() : QByteArray();
        return saved.contains("<status>away");
    })) << "the status is saved";
    EXPECT_FALSE(saved.contains("not_sync")) << saved.toStdString();
}

// The copy sent to the service is walked a section a turn; a large group's
// rename that the account's server reports while the walk goes on moves its
// contacts a slice a turn. The copy stored holds the rename whole or not at
// all.
TEST_F(ServerSyncTest, ACopyWalkedWhileALargeGroupIsRenamedHoldsTheRenameWholeOrNotAtAll)
{
    int const contacts = 6000;
    writeProfile({ "100" }, plainProfileContacts(QStringLiteral("100"), contacts) + "<version>3</version><not_sync/>");
    addIdentity({ "100" });
    login();
    ASSERT_TRUE(waitFor(
        [&] { return zylAccount() && account("100") && account("100")->status().value() > ContactStatus::Offline; }));
    IAccountInternal* const network = world().lastConnection()->account();
    network->onGroupAdded(7, { { QStringLiteral("caption"), QStringLiteral("Друзья") } }, 0);
    for (int i = 0; i < contacts; ++i)
        network->onContactAdded(QString::number(5000 + i), 7, {}, 0);
    network->onContactListLoaded();
    // Turn by turn until the walk of the copy to upload has begun: its first
    // section logs once the sliced work before it is finished.
    logRecords().take();
    bool uploading = false;
    bool walking = false;
    for (int turn = 0; !walking && turn < 1000000; ++turn) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        for (CRecordingSink::Record const& record : logRecords().take()) {
            if (record.message.find(L"Сохранить контакт листа на сервер") != std::wstring::npos)
                uploading = true;
            else if (uploading && record.message.find(L"Serialize zyl account") != std::wstring::npos)
                walking = true;
        }
    }
    ASSERT_TRUE(walking);
    network->onGroupUpdated(7, { { QStringLiteral("caption"), QStringLiteral("Подруги") } }, 0);
    std::string stored;
    ASSERT_TRUE(waitFor([&] {
        stored = service.options.settings.value("contact-list").first;
        return stored.find("5000") != std::string::npos;
    }));
    auto const count = [&](std::string const& a_text) {
        size_t found = 0;
        for (size_t at = stored.find(a_text); at != std::string::npos; at = stored.find(a_text, at + 1))
            ++found;
        return found;
    };
    size_t const before = count("Друзья");
    size_t const after = count("Подруги");
    EXPECT_TRUE(before < 5 || after < 5) << "old caption " << before << ", new caption " << after;
}

TEST_F(ServerSyncTest, AListOfANewerFormatFailsTheAttemptWhichIsTriedAgainLater)
{
    writeProfile({ "100" });
    addIdentity({ "100" });
    service.options.settings.insert("contact-list", { "<zyl_account><cl_format>x_xml</cl_format></zyl_account>", 3 });
    login();
    EXPECT_EQ(warningsAfter(1), std::vector<Warning>({ failed(kNewerText) }));
    ASSERT_EQ(listGets(), 1);
    EXPECT_FALSE(server()->isReady());
    std::wstring const failure = L"Connect and load error: unknow contact list version";
    EXPECT_EQ(count(infos(), failure), 1);
    service.options.settings.insert("contact-list", { serviceList({ "100" }).toStdString(), 4 });
    ASSERT_TRUE(waitFor([&] { return listGets() == 2; }));
    EXPECT_GE(msSinceLogged(failure), scaledMs(5000) * 8 / 10);
    ASSERT_TRUE(waitFor([&] { return server()->isReady(); }));
    EXPECT_EQ(warningsAfter(1).size(), 1u);
    EXPECT_EQ(controller()->lastServerVersion(), 4);
}

// A list cut in half is fetched anew from the service; the groups' order,
// kept locally only, comes back from its file to the groups the service
// copy brought, and the next save keeps it.
TEST_F(ServerSyncTest, TheLocalPropertiesBehindADamagedListFollowTheServiceCopy)
{
    QByteArray list = plainProfileList(QStringLiteral("Я"), { plainProfileAccount("100", "fake://") });
    list.replace("<cl_format>", plainProfileContacts("100", 1).toUtf8() + "<cl_format>");
    writeProfileFile("profile1", "cl.xml", list.left(list.size() / 2));
    writeProfileFile("profile1", "groups.xml",
        "<groups>\n <group>\n  <id>Друзья</id>\n  <properties>\n   <PC>\n    <P>\n     <I>7</I>\n"
        "     <N>order</N>\n    </P>\n    <name>cl</name>\n   </PC>\n  </properties>\n  <flags/>\n </group>\n"
        "</groups>\n");
    addIdentity({ "100" });
    service.options.settings.insert("contact-list", { QString::fromUtf8(list).toStdString(), 3 });
    ASSERT_TRUE(loginReady());
    ASSERT_TRUE(controller()->isLocalListKeptAside());
    Ptr<IZylContactGroup> const friends = zylAccount()->groupById(QStringLiteral("Друзья"));
    ASSERT_TRUE(friends) << "the service copy brought the group";
    EXPECT_EQ(friends->propertyValue(QStringLiteral("order"), QStringLiteral("cl")), QVariant(7));
    controller()->setServerStateChanged();
    controller()->stop(true);
    QFile saved(profilePath("profile1") + "groups.xml");
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().contains("<I>7</I>\n     <N>order</N>"));
}

// Behind a damaged list the accounts come back with the service copy, and
// with the passwords the profile's secret file kept for them: none asks for
// its own again, and the next save does not take them out of the file.
TEST_F(ServerSyncTest, TheAccountsBehindADamagedListKeepTheirStoredPasswords)
{
    QByteArray const list = plainProfileList(
        QStringLiteral("Я"), { plainProfileAccount("100", "fake://"), plainProfileAccount("200", "fake://") });
    writeProfileFile("profile1", "cl.xml", list.left(list.size() / 2));
    NSecretPlugin::StoredSecrets sealed;
    sealed.insert("fake://100", cipher->protect("pw").value_or(QString()));
    sealed.insert("fake://200", cipher->protect("второй").value_or(QString()));
    writeProfileFile("profile1", "ss.scs", NSecretPlugin::code(NSecretPlugin::writeXml(sealed)));
    world().core->pluginManager()->settings()->setSharedSetting(
        NSettings::NStartUp::doSavePassword, true, NSettings::NStartUp::groupName);
    addIdentity({ "100", "200" });
    service.options.settings.insert("contact-list", { QString::fromUtf8(list).toStdString(), 3 });
    ASSERT_TRUE(loginReady());
    ASSERT_TRUE(controller()->isLocalListKeptAside());
    ASSERT_TRUE(waitFor([&] { return bool(account("200")); }));
    EXPECT_EQ(account("200")->password(), QStringLiteral("второй"));
    controller()->stop(true);
    QFile file(profilePath("profile1") + "ss.scs");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    NSecretPlugin::StoredSecrets const kept = NSecretPlugin::readXml(NSecretPlugin::decode(file.readAll()));
    EXPECT_EQ(cipher->reveal(kept.value("fake://200")), QStringLiteral("второй"));
}

TEST_F(ServerSyncTest, ChangesWithinTheDelayGiveOneIdentitySync)
{
    offline = { "501", "502", "503" };
    writeProfile({ "100" });
    addIdentity({ "100" });
    ASSERT_TRUE(loginReady());
    std::wstring const sync = L"Синхронизация серверного identity";
    int const before = count(infos(), sync);
    QElapsedTimer clock;
    QElapsedTimer gap;
    bool gapsShorter = true;
    for (char const* uin : { "501", "502", "503" }) {
        // A busy machine may stretch a pause past the delay, and the sync
        // in it is then due.
        gapsShorter = gapsShorter && (!gap.isValid() || gap.elapsed() < scaledMs(30000));
        createAccount(uin);
        clock.start();
        gap.start();
        QTest::qWait(int(scaledMs(5000)));
    }
    if (!gapsShorter)
        GTEST_SKIP() << "a pause outlasted the delay: the sync in it is due";
    ASSERT_TRUE(waitFor([&] { return count(infos(), sync) > before; }));
    EXPECT_GE(clock.elapsed(), scaledMs(30000) * 9 / 10) << "30 s after the last change";
    EXPECT_EQ(count(infos(), sync), before + 1);
    EXPECT_TRUE(server()->isReady()) << "offline accounts are put off";
}

class IdentityDeleteTest : public ServerSyncTest
{
protected:
    // The first connection over the identity {"100", "300"}, then "300"
    // removed locally.
    void removeThree()
    {
        writeProfile({ "100" });
        addIdentity({ "100", "300" });
        ASSERT_TRUE(loginReady());
        ASSERT_TRUE(waitFor([&] { return account("300") && account("300")->IsConnected(); }));
        account("300")->remove();
        ASSERT_TRUE(waitFor([&] { return !account("300"); }));
    }
};

TEST_F(IdentityDeleteTest, ALocalRemovalDeletesTheAddressOnce)
{
    removeThree();
    ASSERT_TRUE(waitFor([&] { return !identity(0).contains("300"); }));
    std::vector<NSandbox::RecordedRequest> const deletes = requestsOf("zyl.identity.contact.delete");
    ASSERT_EQ(deletes.size(), 1u);
    EXPECT_EQ(deletes[0].params.value("contact", nlohmann::json()), fakeContact("300"));
    EXPECT_TRUE(controller()->removedAccounts().isEmpty());
}

TEST_F(IdentityDeleteTest, AnAddressTheServiceLacksIsSkipped)
{
    service.options.answers.insert("zyl.identity.contact.delete", NSandbox::ServiceAnswer::fault(7001, "no contact"));
    removeThree();
    ASSERT_TRUE(waitFor([&] { return requestsOf("zyl.identity.contact.delete").size() == 1; }));
    ASSERT_TRUE(waitFor([&] { return controller()->removedAccounts().isEmpty(); }));
    settleEvents();
    EXPECT_TRUE(server()->isReady()) << "no restart";
    EXPECT_EQ(count(infos(), L"Подключение заверешно"), 1);
}

TEST_F(IdentityDeleteTest, AnotherDeleteFaultPutsTheBatchBackAndRestarts)
{
    service.options.answers.insert("zyl.identity.contact.delete", NSandbox::ServiceAnswer::fault(1, "refused"));
    removeThree();
    int const sessions = service.sessionCount();
    ASSERT_TRUE(waitFor([&] { return requestsOf("zyl.identity.contact.delete").size() == 1; }));
    ASSERT_TRUE(waitFor([&] { return server()->isStarting(); }));
    EXPECT_TRUE(controller()->removedAccounts().contains(AccountBuddy { AccountUin("300"), "fake" }));
    ASSERT_TRUE(waitFor([&] { return service.sessionCount() > sessions; }));
    EXPECT_GE(msSinceLogged(L"При удалении аккаунтов "), scaledMs(5000) * 8 / 10) << "the restart waits 5 s";
}

TEST_F(ServerSyncTest, AnUnchangedListIsNotSentAgain)
{
    writeProfile({ "100" });
    addIdentity({ "100" });
    ASSERT_TRUE(loginReady());
    ASSERT_TRUE(waitFor([&] { return listPosts() == 1; }));
    std::wstring const unchanged = L"Отправки на сервер контакт лсита не требуется";
    ASSERT_TRUE(waitFor([&] { return count(infos(), unchanged) > 0; }));
    settleEvents();
    EXPECT_EQ(listPosts(), 1);
    EXPECT_FALSE(server()->isRoasterSyncPlanned()) << "no further check";
}

// Calls back before each deferred step the application runs.
class CStepWatch : public QObject
{
public:
    explicit CStepWatch(std::function<void()> a_before)
        : m_before(std::move(a_before))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~CStepWatch() override { QCoreApplication::instance()->removeEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* a_event) override
    {
        if (a_event->type() == sequence::CEvent::getType())
            m_before();
        return false;
    }

private:
    std::function<void()> m_before;
};

// At a large list each section of the walk fills a good share of a turn of the
// GUI thread: the service copy is brought in line one section a turn, and a
// long list's walk a slice a turn.
TEST_F(ServerSyncTest, TheListIsBroughtInLineOneSectionOrSliceATurn)
{
    int const contacts = int(NAccountsPlugins::CZylAccountSerailizator::kSaveSlice) * 2 + 1;
    writeProfile({ "100" }, plainProfileContacts("100", contacts));
    addIdentity({ "100" });
    size_t seen = records().size();
    std::map<std::wstring, int> turnsOf;
    int mostInATurn = 0;
    // On a busy machine a change late in the login plans another walk
    // before the first one's post is seen: each walk takes the turns below.
    int walks = 0;
    CStepWatch const watch([&] {
        std::vector<CRecordingSink::Record> const& all = records();
        int inTurn = 0;
        for (; seen < all.size(); ++seen) {
            if (all[seen].message.rfind(L"Сверить часть ростера: ", 0) == 0) {
                ++inTurn;
                ++turnsOf[all[seen].message];
            } else if (all[seen].message == L"Сохранить контакт листа на сервер") {
                ++walks;
            }
        }
        mostInATurn = std::max(mostInATurn, inTurn);
    });
    ASSERT_TRUE(loginReady());
    ASSERT_TRUE(waitFor([&] { return listPosts() == 1; }));
    EXPECT_EQ(mostInATurn, 1);
    ASSERT_GE(walks, 1);
    EXPECT_EQ(turnsOf[L"Сверить часть ростера: 0"], walks);
    EXPECT_GE(turnsOf[L"Сверить часть ростера: 2"], 3 * walks);
    EXPECT_GE(turnsOf[L"Сверить часть ростера: 3"], 3 * walks);
    EXPECT_EQ(turnsOf[L"Сверить часть ростера: 4"], walks);
    std::string const posted = listRequests("zyl.settings.post")[0].params.dump();
    size_t found = 0;
    for (size_t at = posted.find("<contact>"); at != std::string::npos; at = posted.find("<contact>", at + 1))
        ++found;
    EXPECT_EQ(found, size_t(contacts));
    EXPECT_NE(posted.find("<caption>Друзья</caption>"), std::string::npos) << "the list goes out as UTF-8";

    // Made as it is sent, the stanza is the one of its text given whole.
    NSandbox::RecordedRequest const post = listRequests("zyl.settings.post")[0];
    QVariantMap const whole { { "name", QString::fromStdString(post.params["name"].get<std::string>()) },
        { "value", QByteArray::fromStdString(post.params["value"].get<std::string>()) },
        { "version", post.params["version"].get<int>() } };
    // The stand-in's record starts after the stanza's first "<".
    EXPECT_TRUE(NZylServer::encodeRequest(post.id, post.method, whole) == '<' + post.raw + '\n');
}

// The copy's text asked for, as its upload does, and the quit begun in the
// same turn, before the text's snapshot is taken: the upload goes on past
// the stop, so the text must hold the copy as it was asked for.
TEST_F(ServerSyncTest, ACopysTextAskedJustBeforeTheQuitHoldsEveryContact)
{
    int const contacts = 300;
    ASSERT_NO_FATAL_FAILURE(loginWithListUploaded(contacts));
    // The number of contacts in the text the copy's snapshot gives.
    auto const contactsIn = [](sequence::deferred_result<json::CTextSource> const& a_text) {
        auto const found = std::make_shared<int>(-1);
        a_text.add_callback(
            [found](json::CTextSource const& a_source) { *found = a_source.whole().count("<contact>"); });
        return found;
    };
    std::shared_ptr<int> const before = contactsIn(controller()->roster());
    ASSERT_TRUE(waitFor([&] { return *before >= 0; }));
    ASSERT_EQ(*before, contacts);

    std::shared_ptr<int> const atTheQuit = contactsIn(controller()->roster());
    quitting::mark(*world().application);
    controller()->stopSaving();
    ASSERT_TRUE(waitFor([&] { return *atTheQuit >= 0; }));
    EXPECT_EQ(*atTheQuit, contacts);
}

// A change's upload under way as the quit begins, its copy walked and its
// text not yet made: what goes up is the whole list.
TEST_F(ServerSyncTest, AnUploadUnderWayAtTheQuitSendsEveryContact)
{
    int const contacts = 300;
    ASSERT_NO_FATAL_FAILURE(loginWithListUploaded(contacts));
    size_t seen = records().size();
    bool walked = false;
    bool quit = false;
    CStepWatch const watch([&] {
        std::vector<CRecordingSink::Record> const& all = records();
        for (; seen < all.size(); ++seen)
            walked = walked || all[seen].message == L"Сверить часть ростера: 4";
        if (walked && !quit) {
            quit = true;
            quitting::mark(*world().application);
            controller()->stopSaving();
        }
    });
    Ptr<IContact> const renamed = zylAccount()->contactById(QStringLiteral("fake://5000#100"));
    ASSERT_TRUE(renamed);
    renamed->setPureCaption(QStringLiteral("Пётр"));
    ASSERT_TRUE(waitFor([&] { return quit && listPosts() == 2; })) << "quit: " << quit;
    std::string const posted = listRequests("zyl.settings.post")[1].params.dump();
    size_t found = 0;
    for (size_t at = posted.find("<contact>"); at != std::string::npos; at = posted.find("<contact>", at + 1))
        ++found;
    EXPECT_EQ(found, size_t(contacts));
}

// The list's stanza takes long to check at a large list: it is checked on
// a worker, so that no post leaves while every worker is busy.
TEST_F(ServerSyncTest, TheListsTextIsMadeOnAWorker)
{
    QThreadPool* const pool = QThreadPool::globalInstance();
    int const threads = pool->maxThreadCount();
    QSemaphore release;
    pool->setMaxThreadCount(1);
    pool->start([&release] { release.tryAcquire(1, 60000); });
    writeProfile({ "100" });
    addIdentity({ "100" });
    ASSERT_TRUE(loginReady());
    std::wstring const saving = L"Сохранить контакт листа на сервер";
    bool const asked = waitFor([&] { return count(infos(), saving) > 0; });
    settleEvents();
    int const postsWhileBusy = listPosts();
    release.release();
    pool->waitForDone();
    pool->setMaxThreadCount(threads);
    ASSERT_TRUE(asked);
    EXPECT_EQ(postsWhileBusy, 0);
    EXPECT_TRUE(waitFor([&] { return listPosts() == 1; }));
}

TEST_F(ServerSyncTest, AnEmptyIdentityAfterAJoinRemovesNothingAndRestarts)
{
    writeProfile({ "100", "200" });
    addIdentity({ "100" });
    service.options.heldBots.insert(QStringLiteral("200"));
    ASSERT_TRUE(loginReady());
    service.releaseBot(QStringLiteral("200"));
    service.options.answers.insert(
        "zyl.identity.contacts", NSandbox::ServiceAnswer::result({ { "contacts", nlohmann::json::array() } }));
    ASSERT_TRUE(waitFor([&] { return requestsOf("zyl.identity.merge").size() == 1; }));
    ASSERT_TRUE(waitFor([&] { return server()->isStarting(); }));
    EXPECT_GE(count(infos(), L"При синхронизации identity произошла ошибкаidentity is empty"), 1);
    settleEvents();
    EXPECT_TRUE(account("100") && account("200"));
    EXPECT_TRUE(warnings().empty()) << "no removal to tell";
}

// A service restarted under a signed-on client knows no login, while the
// client's reconnected stream still counts on the old one. The first
// request it refuses as not logged in fails quietly and brings one new
// login through the start cycle; the history then answers.
TEST_F(ServerSyncTest, AServiceThatLostTheLoginIsLoggedInAgainOnceAndItsHistoryThenAnswers)
{
    writeProfile({ "100" });
    addIdentity({ "100" });
    ASSERT_TRUE(loginReady());
    // The list's first store is done: no pass of the sync meets the outage.
    ASSERT_TRUE(waitFor([&] { return listPosts() == 1 && !server()->isRoasterSyncPlanned(); }));
    settleEvents();
    warnings();
    Ptr<NZylServer::CZylServerPlugin> const client
        = check_cast<NZylServer::CZylServerPlugin>(world().plugins().zylServer());
    QDateTime const now = QDateTime::currentDateTimeUtc();
    auto const browse = [&] {
        return client->queryConversation(
            zylAccount(), { Buddy { QStringLiteral("500"), QStringLiteral("fake") } }, { now.addDays(-1), now }, 10);
    };
    auto const logins = [&] { return int(requestsOf("zyl.authorize.cookie").size()); };

    quint16 const port = service.port();
    service.refuseConnections();
    service.session()->drop();
    Ptr<NZylServer::CZylServerConnection> const lost = client->connection(zylAccount());
    ASSERT_TRUE(waitFor([&] { return lost->isReconnecting(); }));
    ASSERT_TRUE(service.start(port));
    ASSERT_TRUE(waitFor([&] { return lost->isStreaming(); })) << "the connection's own reconnection";
    EXPECT_TRUE(lost->isAuthorized());
    int const loginsBefore = logins();
    QString refusal;
    browse().add_exception_callback([&](sequence::exception a_error) {
        EXPECT_TRUE(NZylServer::droppedByStreamEnd(a_error)) << "quiet, like a stream's end";
        refusal = sequence::info(a_error);
    });
    ASSERT_TRUE(waitFor([&] { return !refusal.isEmpty(); })) << "the service refused it";
    EXPECT_FALSE(lost->isAuthorized());

    ASSERT_TRUE(waitFor([&] { return logins() > loginsBefore && server()->isReady(); })) << "logged in again";
    EXPECT_EQ(logins(), loginsBefore + 1) << "once";
    bool listed = false;
    browse().add_callback([&](QList<zyl::Conversation> const&) { listed = true; });
    EXPECT_TRUE(waitFor([&] { return listed; }));
    settleEvents();
    EXPECT_EQ(logins(), loginsBefore + 1);
    EXPECT_EQ(warnings(), std::vector<Warning>());
}

TEST_F(ServerSyncTest, NoRecordHoldsACookie)
{
    connectFirstTime();
    ASSERT_TRUE(waitFor([&] { return identity(0).contains("200"); }));
    auto const refusals = [&] {
        std::vector<std::wstring> const lines = infos();
        return std::count_if(lines.begin(), lines.end(), [](std::wstring const& a_line) {
            return a_line.rfind(L"При добавлении аккаунта получили ошибку ", 0) == 0;
        });
    };
    // Counted before the join: its refusal may be read in the same round as
    // the merge it answers.
    auto const before = refusals();
    service.options.bot = NSandbox::ServiceOptions::Bot::WrongCookie;
    createAccount("500")->setStatus(ContactStatus(ContactStatus::Online));
    ASSERT_TRUE(waitFor([&] { return requestsOf("zyl.identity.merge").size() == 2; }));
    EXPECT_EQ(
        requestsOf("zyl.identity.merge").back().params.value("cookie", std::string()).rfind("never-issued-", 0), 0u);
    ASSERT_TRUE(waitFor([&] { return refusals() > before; })) << "the join's cookie is refused";
    settleEvents();
    ASSERT_FALSE(delivered.isEmpty());
    std::vector<std::wstring> cookies;
    for (QPair<QString, QString> const& message : delivered) {
        QString const cookie = message.second.section('"', 1, 1);
        ASSERT_FALSE(cookie.isEmpty());
        cookies.push_back(cookie.toStdWString());
    }
    for (CRecordingSink::Record const& record : records()) {
        for (std::wstring const& cookie : cookies) {
            EXPECT_EQ(record.message.find(cookie), std::wstring::npos)
                << QString::fromStdWString(record.message).toStdString();
            EXPECT_EQ(record.written.find(cookie), std::wstring::npos);
        }
    }
}

TEST_F(ServerSyncTest, ARefusedStoreEndsItsIdentityPassBeforeAnyJoinAndRestartsOnce)
{
    writeProfile({ "100" });
    addIdentity({ "100" });
    ASSERT_TRUE(loginReady());
    ASSERT_TRUE(waitFor([&] { return listPosts() == 1; }));
    service.options.answers.insert("zyl.settings.post", NSandbox::ServiceAnswer::fault(2001, "wrong version"));
    // Refused once: the next stream is served in full again.
    QMetaObject::Connection const serveAgain = QObject::connect(
        &service, &NSandbox::CZylService::sessionStarted, [&] { service.options.answers.remove("zyl.settings.post"); });
    {
        // The new account's own syncs are planned far away, so that the
        // identity sync planned next stores the list first.
        timeSeam::CScopedScale slow(1.0);
        createAccount("500")->setStatus(ContactStatus(ContactStatus::Online));
        ASSERT_TRUE(waitFor([&] { return account("500")->IsConnected(); }));
        settleEvents();
    }
    int const attempts = count(infos(), L"Recconnect timer");
    server()->identityChange();
    ASSERT_TRUE(waitFor([&] { return listPosts() >= 2; }));
    ASSERT_TRUE(waitFor([&] { return identity(0).contains("500"); })) << "a later pass joins it";
    QObject::disconnect(serveAgain);
    settleEvents();

    // A join runs on a stream of its own, which asks a chatback for the new
    // account alone and logs in with no cookie. A chatback that outlasts
    // its wait on a busy machine is asked again on a later stream, so the
    // joins are told apart by where they run: all after the login that
    // follows the refused store.
    int refusedStream = -1;
    int relogin = -1;
    int posts = 0;
    QMap<int, std::vector<nlohmann::json>> chatbacks;
    QSet<int> loggedIn;
    for (auto const& entry : service.allRequests()) {
        NSandbox::RecordedRequest const& request = entry.second;
        if (request.method == "zyl.settings.post" && request.params.value("name", std::string()) == "contact-list"
            && ++posts == 2)
            refusedStream = entry.first;
        if (request.method == "zyl.authorize.chatback")
            chatbacks[entry.first].push_back(request.params.value("contact", nlohmann::json()));
        if (request.method == "zyl.authorize.cookie") {
            loggedIn.insert(entry.first);
            if (refusedStream >= 0 && entry.first > refusedStream && relogin < 0)
                relogin = entry.first;
        }
    }
    ASSERT_GE(relogin, 0) << "the refused store restarts the session";
    std::vector<nlohmann::json> const joinAlone { fakeContact("500") };
    QList<int> joins;
    for (auto stream = chatbacks.begin(); stream != chatbacks.end(); ++stream) {
        if (!loggedIn.contains(stream.key()) && stream.value() == joinAlone)
            joins.append(stream.key());
    }
    ASSERT_FALSE(joins.isEmpty());
    EXPECT_GT(joins.first(), relogin) << "no join before the restarted login";
    EXPECT_EQ(requestsOf("zyl.identity.merge").size(), 1u);
    EXPECT_EQ(count(infos(), L"Recconnect timer"), attempts + 1);
    EXPECT_TRUE(std::none_of(records().begin(), records().end(),
        [](CRecordingSink::Record const& a_record) { return a_record.message.find(L"assert") != std::wstring::npos; }));
}

} // namespace

namespace {

// Ten slices: enough to show the load spread over turns, and small enough
// for a sanitised build on a busy machine (raise it in a release build to
// measure the turns of the largest lists).
int const kLargestList = 10 * int(NAccountsPlugins::CZylAccountSerailizator::kSaveSlice);
// Enough slices for a stop, an edit or a newer copy to land amid the load.
int const kSlicedList = 5 * int(NAccountsPlugins::CZylAccountSerailizator::kSaveSlice);

QByteArray fileText(QString const& a_path)
{
    QFile file(a_path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The longest turn of the GUI thread's event loop: the longest gap between
// two runs of a timer due at every turn, less the time the test's own checks
// took meanwhile. A figure a release run prints, never a result.
class CLongestTurn
{
public:
    CLongestTurn()
    {
        m_tick.setInterval(0);
        QObject::connect(&m_tick, &QTimer::timeout, [this] {
            if (m_turn.isValid())
                m_longest = std::max(m_longest, m_turn.nsecsElapsed() - m_excluded);
            m_excluded = 0;
            m_turn.start();
        });
        m_tick.start();
    }
    void exclude(qint64 a_nanoseconds) { m_excluded += a_nanoseconds; }
    double ms() const { return double(m_longest) / 1e6; }

private:
    QTimer m_tick;
    QElapsedTimer m_turn;
    qint64 m_excluded = 0;
    qint64 m_longest = 0;
};

int zylContactCount(Ptr<IZylAccount> const& a_account)
{
    int found = 0;
    for (Ptr<IIterator<IZylContact>> it = a_account->zylContacts(); it->isValid(); it->next())
        ++found;
    return found;
}

} // namespace

// The service holds a copy of the largest list, of version 5, with the
// account "300"; the pool's one worker is held behind the service client's
// read of its JSON, so that the list's own read waits until release.
class LargeServiceCopyTest : public ServerSyncTest
{
protected:
    LargeServiceCopyTest()
    {
        m_pool->setMaxThreadCount(1);
        m_pool->start([this] { m_json.tryAcquire(1, 600000); });
    }
    ~LargeServiceCopyTest() override
    {
        m_json.release();
        m_list.release();
        m_pool->waitForDone();
        m_pool->setMaxThreadCount(m_threads);
    }

    // Logs in and waits until the copy's answer has come: its list is
    // being read, or applied already.
    bool loginWithTheListReadHeld()
    {
        writeProfile({ "100" });
        addIdentity({ "100", "300" });
        QString const copy
            = serviceList({ "100", "300" })
                  .replace("<cl_format>", plainProfileContacts(QStringLiteral("100"), listSize) + "<cl_format>");
        service.options.settings.insert("contact-list", { copy.toStdString(), 5 });
        service.options.answers.insert("zyl.settings.post", NSandbox::ServiceAnswer::silence());
        login();
        // The JSON's read is queued behind the held worker; the list's,
        // queued once it is done, waits behind this one.
        bool const queued = waitFor([&] { return hasLine(mlog::LL_DEBUG, L"is read on a worker"); });
        m_pool->start([this] { m_list.tryAcquire(1, 600000); });
        // The stand-in's own turns, in this thread, that sent the copy are over.
        turns.emplace();
        m_json.release();
        return queued
            && waitFor([&] { return hasLine(mlog::LL_INFO, L"Контакт лист получен с сервера. Номер версии 5"); });
    }
    // The list's read, and every read queued behind it, done; the GUI thread
    // turns meanwhile.
    bool releaseListRead()
    {
        m_list.release();
        return waitFor([&] { return m_pool->waitForDone(0); });
    }
    bool isApplied() const { return zylContactCount(zylAccount()) == listSize; }
    // The client's turns from the copy's answer on.
    std::optional<CLongestTurn> turns;
    // The copy's contacts: the largest list where its turns are measured.
    int listSize = kSlicedList;
    // The copy's tree is going into the list, a part of it in already.
    bool amidTheLoad()
    {
        return waitFor([&] {
            int const loaded = zylContactCount(zylAccount());
            return controller()->isLoadingServerCopy() && loaded > 0 && loaded < listSize;
        });
    }
    bool hasLine(int a_level, std::wstring const& a_text)
    {
        std::vector<std::wstring> const all = lines(a_level);
        return std::any_of(all.begin(), all.end(),
            [&](std::wstring const& a_line) { return a_line.find(a_text) != std::wstring::npos; });
    }

private:
    QThreadPool* const m_pool = QThreadPool::globalInstance();
    int const m_threads = m_pool->maxThreadCount();
    QSemaphore m_json;
    QSemaphore m_list;
};

// The copy is read on a worker, then loaded into the list a slice a turn:
// the GUI thread turns on throughout, and the list, the version and the
// sync that follows come only once the whole copy is in.
TEST_F(LargeServiceCopyTest, TheLargestCopyIsReadOnAWorkerAndLoadedASliceATurnBeforeTheSync)
{
    listSize = kLargestList;
    ASSERT_TRUE(loginWithTheListReadHeld());
    settleEvents();
    EXPECT_FALSE(isApplied()) << "applied while its read was held";
    EXPECT_FALSE(account("300"));
    EXPECT_EQ(controller()->lastServerVersion(), -1);
    EXPECT_FALSE(server()->isReady());
    std::vector<int> counts;
    bool syncedAmidTheLoad = false;
    QTimer turn;
    turn.setInterval(0);
    QObject::connect(&turn, &QTimer::timeout, [&] {
        QElapsedTimer counting;
        counting.start();
        counts.push_back(zylContactCount(zylAccount()));
        // The test's own sink of the load's log lines grows by a copy of all
        // of them now and then: not a turn of the program's.
        logRecords().take();
        syncedAmidTheLoad = syncedAmidTheLoad || (counts.back() < listSize && server()->isReady());
        turns->exclude(counting.nsecsElapsed());
    });
    turn.start();
    ASSERT_TRUE(releaseListRead());
    ASSERT_TRUE(waitFor([&] { return server()->isReady(); }));
    turn.stop();
    EXPECT_TRUE(isApplied());
    EXPECT_TRUE(account("300"));
    EXPECT_EQ(controller()->lastServerVersion(), 5);
    EXPECT_FALSE(controller()->isNotSynced());
    EXPECT_FALSE(syncedAmidTheLoad);
    int largest = 0;
    for (size_t at = 1; at < counts.size(); ++at)
        largest = std::max(largest, counts[at] - counts[at - 1]);
    EXPECT_LE(largest, int(NAccountsPlugins::CZylAccountSerailizator::kSaveSlice)) << "contacts loaded in one turn";
    std::printf("the sync of a %d-contact service copy: longest turn %.1f ms\n", listSize, turns->ms());
}

struct HeldReadCase
{
    char const* name;
    // What happens while the read is held; its end is awaited after the
    // release, as a save may want a worker too.
    std::function<sequence::deferred_result<void>(NAccountsPlugins::CZylAccountController&)> meanwhile;
};

class HeldServiceCopyTest : public LargeServiceCopyTest, public ::testing::WithParamInterface<HeldReadCase>
{
};

// A read that a stop overtook is dropped, never applied;
// a change by the user meanwhile keeps the list as the user left it. A save
// meanwhile writes the list as it was, whole.
TEST_P(HeldServiceCopyTest, WhatCameWhileTheCopyWasReadKeepsTheListFromIt)
{
    ASSERT_TRUE(loginWithTheListReadHeld());
    sequence::deferred_result<void> const done = GetParam().meanwhile(*controller());
    settleEvents();
    ASSERT_TRUE(releaseListRead());
    ASSERT_TRUE(waitFor([&] { return done.is_complited(); }));
    settleEvents();
    EXPECT_FALSE(isApplied());
    QFile file(controller()->localContactListPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray const saved = file.readAll();
    EXPECT_TRUE(saved.endsWith("</zyl_account>") || saved.endsWith("</zyl_account>\n")) << saved.right(64).constData();
    EXPECT_FALSE(saved.contains("<uin>5000</uin>"));
}

INSTANTIATE_TEST_SUITE_P(Meanwhile, HeldServiceCopyTest,
    ::testing::Values(HeldReadCase { "the_quit",
                          [](NAccountsPlugins::CZylAccountController& a_controller) {
                              a_controller.contactListModify(false);
                              return a_controller.stopSaving();
                          } },
        HeldReadCase { "the_Zyl_account_logged_out",
            [](NAccountsPlugins::CZylAccountController& a_controller) {
                a_controller.stop(true);
                return sequence::makeResult();
            } },
        HeldReadCase { "a_change_by_the_user",
            [](NAccountsPlugins::CZylAccountController& a_controller) {
                a_controller.contactListModify(true);
                return sequence::makeResult();
            } }),
    [](::testing::TestParamInfo<HeldReadCase> const& a_info) { return std::string(a_info.param.name); });

namespace {

// The copy of version 6 holds the group "Новая" besides the accounts.
QString const kNewerGroup = QStringLiteral("Новая");

QString newerServiceList()
{
    return serviceList({ "100", "300" })
        .replace("<cl_format>",
            QStringLiteral("<groups><group><id>%1</id><caption>%1</caption></group></groups><cl_format>")
                .arg(kNewerGroup));
}

} // namespace

class NewerServiceCopyTest : public LargeServiceCopyTest, public ::testing::WithParamInterface<bool>
{
};

// A newer answer while the older copy is read on a worker drops it; one
// while the older is loaded waits for its end, as a part of it is in the
// list already. Either way the newer one is applied, the older's caller gets
// the newer's version as well, and the sync ends once, on it.
TEST_P(NewerServiceCopyTest, ANewerCopyWinsAndTheSyncEndsOnceOnIt)
{
    bool const amidTheLoadOfTheOlder = GetParam();
    ASSERT_TRUE(loginWithTheListReadHeld());
    syncIndicator();
    if (amidTheLoadOfTheOlder) {
        ASSERT_TRUE(releaseListRead());
        ASSERT_TRUE(amidTheLoad());
    }
    int const attempts = count(infos(), L"Recconnect timer");
    auto const synced = std::make_shared<int>(-1);
    controller()->syncLocalContactList(6, newerServiceList()).add_callback([synced](int a_version) {
        *synced = a_version;
    });
    ASSERT_TRUE(releaseListRead());
    ASSERT_TRUE(waitFor([&] { return server()->isReady(); }));
    settleEvents();
    EXPECT_EQ(*synced, 6);
    EXPECT_EQ(server()->roasterVersion(), 6);
    EXPECT_EQ(controller()->lastServerVersion(), 6);
    EXPECT_TRUE(zylAccount()->group(kNewerGroup));
    EXPECT_EQ(zylContactCount(zylAccount()), amidTheLoadOfTheOlder ? listSize : 0);
    EXPECT_EQ(count(lines(mlog::LL_TRACE), L"Выставим статусы новых аккаунтов"), 1);
    EXPECT_EQ(count(infos(), L"Recconnect timer"), attempts) << "the older answer's attempt is not retried";
    EXPECT_EQ(syncIndicator(), QStringList({ "contactListStopSync" }));
}

// An answer that comes after the stop, as one the service client had read
// already, is dropped too.
TEST_F(LargeServiceCopyTest, AnAnswerAfterTheStopIsDropped)
{
    ASSERT_TRUE(loginWithTheListReadHeld());
    controller()->stop(true);
    sequence::deferred_result<int> const late = controller()->syncLocalContactList(6, newerServiceList());
    ASSERT_TRUE(releaseListRead());
    ASSERT_TRUE(waitFor([&] { return late.is_complited(); }));
    settleEvents();
    EXPECT_TRUE(late.is_execute_exception_callback());
    EXPECT_FALSE(zylAccount()->group(kNewerGroup));
    EXPECT_FALSE(isApplied());
    EXPECT_EQ(controller()->lastServerVersion(), -1);
}

INSTANTIATE_TEST_SUITE_P(
    Meanwhile, NewerServiceCopyTest, ::testing::Values(false, true), [](::testing::TestParamInfo<bool> const& a_info) {
        return std::string(a_info.param ? "amid_the_older_load" : "amid_the_older_read");
    });

class StoppedServiceCopyLoadTest;

struct AmidTheLoadCase
{
    char const* name;
    // The stop; its end is awaited.
    std::function<sequence::deferred_result<void>(
        StoppedServiceCopyLoadTest&, NAccountsPlugins::CZylAccountController&)>
        stop;
};

class StoppedServiceCopyLoadTest : public LargeServiceCopyTest, public ::testing::WithParamInterface<AmidTheLoadCase>
{
public:
    void endProgram() { restartUnsaved(); }
};

// A part of the copy is in the list: a stop amid its load drops the rest,
// and writes nothing of a list that is not whole. A controller gone amid it
// takes its load with it.
TEST_P(StoppedServiceCopyLoadTest, AStopAmidTheLoadLeavesTheFileAsItWas)
{
    ASSERT_TRUE(loginWithTheListReadHeld());
    ASSERT_TRUE(releaseListRead());
    ASSERT_TRUE(amidTheLoad());
    QString const path = controller()->localContactListPath();
    QByteArray const before = fileText(path);
    std::weak_ptr<NAccountsPlugins::CZylAccountController> const stopped = controller();
    sequence::deferred_result<void> const done = GetParam().stop(*this, *controller());
    ASSERT_TRUE(waitFor([&] { return done.is_complited(); }));
    settleEvents();
    EXPECT_FALSE(stopped.lock() && stopped.lock()->isLoadingServerCopy());
    QByteArray const saved = fileText(path);
    EXPECT_EQ(saved, before);
    EXPECT_FALSE(saved.contains("<uin>5000</uin>"));
}

INSTANTIATE_TEST_SUITE_P(Meanwhile, StoppedServiceCopyLoadTest,
    ::testing::Values(AmidTheLoadCase { "the_quit",
                          [](StoppedServiceCopyLoadTest&, NAccountsPlugins::CZylAccountController& a_controller) {
                              return a_controller.stopSaving();
                          } },
        AmidTheLoadCase { "the_Zyl_account_logged_out",
            [](StoppedServiceCopyLoadTest&, NAccountsPlugins::CZylAccountController& a_controller) {
                a_controller.stop(true);
                return sequence::makeResult();
            } },
        AmidTheLoadCase { "the_program_ended",
            [](StoppedServiceCopyLoadTest& a_test, NAccountsPlugins::CZylAccountController&) {
                a_test.endProgram();
                return sequence::makeResult();
            } }),
    [](::testing::TestParamInfo<AmidTheLoadCase> const& a_info) { return std::string(a_info.param.name); });

// The user's edit amid the load lands on the list, which the copy fills to
// its end: the list stays marked as holding changes the service lacks.
TEST_F(LargeServiceCopyTest, AnEditByTheUserAmidTheLoadKeepsTheWholeListNotSynced)
{
    ASSERT_TRUE(loginWithTheListReadHeld());
    ASSERT_TRUE(releaseListRead());
    ASSERT_TRUE(amidTheLoad());
    controller()->contactListModify(true);
    ASSERT_TRUE(waitFor([&] { return server()->isReady(); }));
    EXPECT_TRUE(isApplied());
    EXPECT_EQ(controller()->lastServerVersion(), 5);
    EXPECT_TRUE(controller()->isNotSynced());
    EXPECT_TRUE(controller()->hasChangesToUpload());
}
