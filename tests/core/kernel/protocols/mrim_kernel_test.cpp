#include "fakes/protocol_kernel.h"

#include "mrimloginserver.h"
#include "mrimstandin.h"
#include "mrimworld.h"
#include "support/qt_printers.h"
#include "support/test_application.h"
#include "zylaccount.h"
#include "zylcontact.h"
#include "zylcontactgroup.h"
#include <weftline/defer/defer_callbacks.h>
#include <weftline/sequence/notification_interfaces.h>

#include <zyl/plugins/ihistoryplugin.h>
#include <zyl/plugins/kernelpluginfactories.h>

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTextCodec>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// The sender and text of every stored message, read over a connection of
// the test's own.
QStringList storedMessages(QString const& a_file)
{
    QStringList rows;
    if (!QFile::exists(a_file))
        return rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("mrimHistoryReader"));
        db.setDatabaseName(a_file);
        QSqlQuery query(db);
        if (db.open()
            && query.exec(QStringLiteral("SELECT t.Uin || '|' || m.PlainText FROM Messages m JOIN Talkers t ON t.Id = "
                                         "m.Sender ORDER BY m.Id"))) {
            while (query.next())
                rows.append(query.value(0).toString());
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("mrimHistoryReader"));
    return rows;
}

// ann of the default world as an MRIM account on the stand-in's login and
// MRIM servers, whose echo bot answers each text with the same text.
class MrimKernelTest : public ProtocolKernelTest
{
protected:
    MrimKernelTest()
    {
        m_standIn.setWorld(NSandbox::NMrim::MrimWorld::fromJson(defaultWorld()));
        EXPECT_TRUE(m_standIn.listen());
        EXPECT_TRUE(m_login.listen());
        m_login.setServerAddress(m_standIn.address());
    }

    // An offline text from bob as real servers write it, mail headers with
    // CRLF lines and a base64 UTF-16LE body, waiting for ann; the incoming
    // messages the pool had made when the server was first told to delete
    // one are counted into m_pooledAtDeletion.
    void injectOfflineMail(QString const& a_text)
    {
        m_standIn.injectOffline(QStringLiteral("ann@mail.ru"),
            "From: bob@mail.ru\r\nDate: Fri, 18 Dec 2026 00:44:33 GMT\r\nX-MRIM-Flags: 00100000\r\n"
            "Content-Type: text/plain; charset=UTF-16LE\r\nContent-Transfer-Encoding: base64\r\n\r\n"
                + QTextCodec::codecForName("UTF-16LE")->fromUnicode(a_text).toBase64() + "\r\n");
        QObject::connect(&m_standIn, &NSandbox::NMrim::CMrimStandIn::packetReceived, [this](int, quint32 a_msg) {
            if (a_msg == 0x101E && m_pooledAtDeletion < 0)
                m_pooledAtDeletion = int(std::count_if(m_created.cbegin(), m_created.cend(),
                    [](MessagePtr const& a_message) { return a_message->isIncoming(); }));
        });
    }

    // The groups ann's list holds on the server, without the removed ones.
    QStringList serverGroups()
    {
        NSandbox::NMrim::MrimUser const* const ann = m_standIn.world().user(QStringLiteral("ann@mail.ru"));
        QStringList groups;
        for (int i = 0; ann && i < ann->groups.size(); ++i) {
            if (!ann->removedGroups.contains(quint32(i)))
                groups << ann->groups.at(i);
        }
        groups.sort();
        return groups;
    }

    NSandbox::NMrim::CMrimStandIn m_standIn;
    NSandbox::NMrim::CMrimLoginServer m_login;
    int m_pooledAtDeletion = -1;
};

TEST_F(MrimKernelTest, TheEchoBotAnswersWithTheSameText)
{
    QString const echo = QStringLiteral("echo@mail.ru");
    Ptr<NKernel::CAccount> const ann = addAccount(QStringLiteral("ann@mail.ru"), QStringLiteral("annsecret"),
        Protocol(QStringLiteral("mailru://")), Network(QStringLiteral("mailru")), m_login.port());
    ASSERT_TRUE(signOn());

    QString const text = QStringLiteral("<mm><p>Привет,<br>эхо</p></mm>");
    Ptr<IMessage> const sent = send(contactOf(ann, echo), text);
    EXPECT_TRUE(waitForDelivery(sent));
    Ptr<IMessage> const answer = incomingFrom(ann, echo);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->formattedtext(), text);
    EXPECT_EQ(answer->text(), sent->text());
}

// An offline text as real servers write it, mail headers with CRLF lines,
// is made a message of the pool (whose creation the history stores) before
// the server is told to delete it.
TEST_F(MrimKernelTest, AnOfflineTextInMailFormReachesThePoolBeforeTheServerDeletesIt)
{
    QString const bob = QStringLiteral("bob@mail.ru");
    QString const text = QStringLiteral("Пока тебя не было");
    injectOfflineMail(text);
    Ptr<NKernel::CAccount> const ann = addAccount(QStringLiteral("ann@mail.ru"), QStringLiteral("annsecret"),
        Protocol(QStringLiteral("mailru://")), Network(QStringLiteral("mailru")), m_login.port());
    ASSERT_TRUE(signOn());

    Ptr<IMessage> const offline = incomingFrom(ann, bob);
    ASSERT_TRUE(offline);
    EXPECT_EQ(text, offline->text());
    ASSERT_TRUE(waitFor([&] { return m_standIn.offlineTexts(QStringLiteral("ann@mail.ru")).isEmpty(); }));
    EXPECT_EQ(1, m_pooledAtDeletion);
}

// The same text over the real history plug-in: read back from the
// account's database, and deleted on the server only once the pool, whose
// creation the history and the GUI core hear, has made it.
TEST_F(MrimKernelTest, AnOfflineTextInMailFormIsStoredInTheHistory)
{
    Ptr<IHistoryPlugin> const store = createStaticHistoryPlugin(m_world.kernel.core->pluginManager());
    ASSERT_TRUE(store->init());
    // The kernel has no settings plug-in for the history's own wiring: the
    // store opens as the activation would have opened it.
    ASSERT_TRUE(QMetaObject::invokeMethod(dynamic_cast<QObject*>(store.get()), "addHisotry", Qt::DirectConnection,
        Q_ARG(ZylAccountPtr, Ptr<IZylAccount>(m_world.kernel.zylAccount))));
    ASSERT_TRUE(waitFor([&] { return bool(store->createQuery(m_world.kernel.zylAccount)); }));
    // The home, and so the database, is the process's.
    QString const file = m_world.kernel.zylAccount->storagePath() + QStringLiteral("history.sqlite");
    QStringList const before = storedMessages(file);

    QString const text = QStringLiteral("Пока тебя не было");
    injectOfflineMail(text);
    addAccount(QStringLiteral("ann@mail.ru"), QStringLiteral("annsecret"), Protocol(QStringLiteral("mailru://")),
        Network(QStringLiteral("mailru")), m_login.port());
    ASSERT_TRUE(signOn());

    EXPECT_TRUE(waitFor([&] { return storedMessages(file).size() > before.size(); }));
    EXPECT_EQ(storedMessages(file), before + QStringList { QStringLiteral("bob@mail.ru|") + text });
    EXPECT_TRUE(waitFor([&] { return m_standIn.offlineTexts(QStringLiteral("ann@mail.ru")).isEmpty(); }));
    EXPECT_EQ(1, m_pooledAtDeletion);

    bool closed = false;
    store->close().add_callback([&closed] { closed = true; });
    EXPECT_TRUE(waitFor([&closed] { return closed; }));
}

// Edits made while an earlier one is still on its way to the server, a move
// to the group the contact is in and new groups after a removed one, as the
// contact list's commands make them (their results' errors shown to the
// user). A group removed before the server has added it goes from both
// lists and tells nothing; a second group is refused in words once, as for
// a contact the server lists; a contact moved to its own group stays there;
// a removed group's place on the server goes to one new group, not to each
// that follows. Nothing but a notification reaches the event loop's guard.
TEST_F(MrimKernelTest, AnEditOverlappingAnotherIsToldOnceInWordsAndLeavesTheListsAlike)
{
    Ptr<NKernel::CAccount> const ann = addAccount(QStringLiteral("ann@mail.ru"), QStringLiteral("annsecret"),
        Protocol(QStringLiteral("mailru://")), Network(QStringLiteral("mailru")), m_login.port());
    ASSERT_TRUE(signOn());
    Ptr<NKernel::CZylAccount> const zylAccount = m_world.kernel.zylAccount;
    auto const group = [&](QString const& a_caption) {
        for (Ptr<NKernel::CZylContactGroup> const& each : zylAccount->allZylGroups()) {
            if (each->caption() == a_caption && each->hasAnyProtocolInfo(ann))
                return each;
        }
        return Ptr<NKernel::CZylContactGroup>();
    };
    Ptr<NKernel::CZylContactGroup> const general = group(QStringLiteral("General"));
    Ptr<NKernel::CZylContactGroup> const work = group(QStringLiteral("Work"));
    ASSERT_TRUE(general && work);
    Ptr<NKernel::CContact> const bob = contactOf(ann, QStringLiteral("bob@mail.ru"));
    Ptr<NKernel::CContact> const carol = contactOf(ann, QStringLiteral("carol@mail.ru"));
    auto const groupsOf = [](Ptr<NKernel::CContact> const& a_contact) {
        QStringList captions;
        for (Ptr<NKernel::CZylContactGroup> const& each : a_contact->allGroups())
            captions << each->caption();
        return captions;
    };
    m_world.takePopups();
    CTestApplication::instance()->takeReports();

    // Each edit's result, its failure shown to the user as the commands show it.
    std::vector<std::shared_ptr<ResultOutcome>> parts;
    auto const made = [&](Ptr<defer::defer_base> const& a_result) {
        a_result->addErrback(defer::callback::_callback<notification::CError>(&defer::callback::_post_error));
        parts.push_back(watchResult(a_result));
    };
    struct Case
    {
        char const* name;
        std::function<void()> edits;
        // What the user is told of the last edit; empty when it succeeds.
        QString told;
        // ann's groups on the server and the contacts' groups after it.
        QStringList serverGroups;
        QStringList bobGroups;
        QStringList carolGroups;
    };
    std::vector<Case> const cases = {
        { "an empty group removed before the server has added it",
            [&] {
                made(check_cast<NKernel::CZylContactGroup>(zylAccount->createNewGroup(QStringLiteral("Family")))
                         ->remove());
            },
            QString(), { "General", "Work" }, { "General" }, {} },
        { "a second group before the server has added the first",
            [&] {
                made(carol->addToGroup(work));
                made(carol->addToGroup(general));
            },
            QStringLiteral("Аккаунт ann@mail.ru не поддерживает множественные группы."), { "General", "Work" },
            { "General" }, { "Work" } },
        { "a move to the group the contact is in", [&] { made(bob->_zylContact()->move(general, general)); }, QString(),
            { "General", "Work" }, { "General" }, { "Work" } },
        { "two new groups, the first in the removed group's place",
            [&] {
                for (QString const& caption : { QStringLiteral("Family"), QStringLiteral("Friends") }) {
                    Ptr<IZylContactGroup> const added = zylAccount->createNewGroup(caption);
                    EXPECT_TRUE(waitFor([&] { return Ptr<IZylContactGroup>(group(caption)) == added; }));
                }
            },
            QString(), { "Family", "Friends", "General", "Work" }, { "General" }, { "Work" } },
    };
    for (Case const& item : cases) {
        SCOPED_TRACE(item.name);
        parts.clear();
        item.edits();
        ASSERT_TRUE(waitFor([&] {
            return std::all_of(parts.cbegin(), parts.cend(),
                [](std::shared_ptr<ResultOutcome> const& a_part) { return a_part->done || a_part->failed; });
        }));
        settleEvents();
        EXPECT_EQ(!parts.empty() && parts.back()->failed, !item.told.isEmpty());
        QStringList const shown = m_world.takePopups();
        EXPECT_EQ(shown, item.told.isEmpty() ? QStringList() : QStringList { item.told });
        for (CTestApplication::Report const& report : CTestApplication::instance()->takeReports())
            EXPECT_TRUE(dynamic_cast<INotification const*>(report.exception.get())) << report.text;
        EXPECT_EQ(serverGroups(), item.serverGroups);
        QStringList local;
        for (Ptr<NKernel::CZylContactGroup> const& each : zylAccount->allZylGroups()) {
            if (each->hasAnyProtocolInfo(ann))
                local << each->caption();
        }
        local.sort();
        EXPECT_EQ(local, item.serverGroups);
        EXPECT_EQ(groupsOf(bob), item.bobGroups);
        EXPECT_EQ(groupsOf(carol), item.carolGroups);
    }
}

// MRIM numbers a list's groups by their place, and a group deleted keeps
// its number with the removed bit. The empty group "Work", renamed or
// deleted on a second client between two runs of the program, is gone here
// at the next run's sign-on; a renamed one keeps its state.
TEST_F(MrimKernelTest, AnEmptyGroupRenamedOrDeletedElsewhereBeforeARestartLeavesNoGroupOfItsOldCaption)
{
    QString const viewSet = QStringLiteral("cl");
    QString const annAddress = QStringLiteral("ann@mail.ru");
    struct Case
    {
        char const* name;
        // An empty caption: the second client deleted the group.
        QString caption;
    };
    Case const cases[] = { { "renamed", QStringLiteral("Office") }, { "deleted", QString() } };
    addAccount(annAddress, QStringLiteral("annsecret"), Protocol(QStringLiteral("mailru://")),
        Network(QStringLiteral("mailru")), m_login.port());
    for (Case const& item : cases) {
        SCOPED_TRACE(item.name);
        m_standIn.setWorld(NSandbox::NMrim::MrimWorld::fromJson(defaultWorld()));
        ASSERT_TRUE(signOn());
        Ptr<NKernel::CZylContactGroup> const work = m_accounts.first()->group(1);
        ASSERT_TRUE(work);
        ASSERT_EQ(work->caption(), QStringLiteral("Work"));
        work->properties(viewSet).setSerializable(true, true);
        work->setPropertyValue(QStringLiteral("order"), 3.5, viewSet);
        m_world.kernel.zylAccount->disconnect();
        ASSERT_TRUE(waitFor([this] { return m_accounts.first()->state() == int(csDisconnected); }));
        SavedProfile const saved = saveProfile();

        NSandbox::NMrim::MrimUser& ann = *std::find_if(m_standIn.world().users.begin(), m_standIn.world().users.end(),
            [&](NSandbox::NMrim::MrimUser const& a_user) { return a_user.address == annAddress; });
        if (item.caption.isEmpty())
            ann.removedGroups << 1;
        else
            ann.groups[1] = item.caption;
        ASSERT_NO_FATAL_FAILURE(startAgainFrom(saved, { { annAddress, QStringLiteral("annsecret") } }));
        ASSERT_TRUE(groupCaptions().contains(QStringLiteral("Work"))) << "the profile holds the group";
        ASSERT_TRUE(signOn());
        settleEvents();

        QStringList const captions = groupCaptions();
        EXPECT_FALSE(captions.contains(QStringLiteral("Work"))) << captions.join(", ").toStdString();
        if (!item.caption.isEmpty()) {
            EXPECT_EQ(captions.count(item.caption), 1) << captions.join(", ").toStdString();
            Ptr<NKernel::CZylContactGroup> const renamed = m_accounts.first()->group(1);
            ASSERT_TRUE(renamed);
            EXPECT_EQ(renamed->propertyValue(QStringLiteral("order"), viewSet), QVariant(3.5));
        }
        m_world.kernel.zylAccount->disconnect();
        ASSERT_TRUE(waitFor([this] { return m_accounts.first()->state() == int(csDisconnected); }));
    }
}

} // namespace
