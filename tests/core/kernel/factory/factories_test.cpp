/*
 * Checks the factories for accounts, contacts, Zyl contacts, groups and conversations: when a
 * request gives back an existing object, when it makes a new one, and which arguments are refused.
 * Account tests mostly go through the fixture's create(), and refusal() turns a failed check into
 * its message; broken preconditions are caught with failsAssertion(). Several tests let go of a
 * Ptr and ask again, so how long a test holds its objects is part of what it checks.
 */
#include "contact.h"
#include "conversation.h"
#include "core/kernel/fakes/kernel_world.h"
#include "factory/accountfactory.h"
#include "factory/contactfactory.h"
#include "factory/conversationfactory.h"
#include "factory/zylcontacfactory.h"
#include "factory/zylcontactgroupfactory.h"
#include "messagepool/messagepool.h"
#include "support/assertion.h"
#include "support/recording_sink.h"
#include "zylcontact.h"
#include "zylcontactgroup.h"
#include <weftline/sequence/check_exception.h>
#include <zyl/kernel/exchangerecords.h>

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace {

QString const kFake = QStringLiteral("fake://");

class FactoriesTest : public testing::Test
{
protected:
    // The Zyl account is a parameter so that a test can pass null; the shorter overload fills in
    // the one of the world.
    Ptr<IAccount> create(QString const& a_uin, QString const& a_protocol, QString const& a_network,
        Ptr<IZylAccount> const& a_zylAccount) const
    {
        return m_world.manager()._accountFactory()->create(
            AccountUin(a_uin), Protocol(a_protocol), Network(a_network), a_zylAccount);
    }
    Ptr<IAccount> create(QString const& a_uin, QString const& a_protocol, QString const& a_network) const
    {
        return create(a_uin, a_protocol, a_network, m_world.zylAccount);
    }
    // The message of the check the creation fails, thrown by pointer or by
    // value; empty when it does not fail one.
    QString refusal(QString const& a_uin, QString const& a_protocol, QString const& a_network) const
    {
        try {
            create(a_uin, a_protocol, a_network);
        } catch (CCheckException* error) {
            // The message is copied before Delete(), since the exception object is gone after that
            // call. An exception thrown by pointer is the catcher's to release, which the branch
            // for values has no need to do.
            QString const message = error->message();
            error->Delete();
            return message;
        } catch (CCheckException const& error) {
            return error.message();
        }
        return QString();
    }

    KernelWorld m_world;
};

TEST_F(FactoriesTest, AnAccountIsMadeOncePerAddressWhileItLives)
{
    Ptr<IAccount> account = create(QStringLiteral("12-34"), kFake, QStringLiteral("fake"));
    ASSERT_TRUE(account);
    EXPECT_EQ(account, create(QStringLiteral("12-34"), kFake, QStringLiteral("fake")));
    EXPECT_EQ(account->protocol(), m_world.plugins().protocolBySign(kFake));
    // Creating an account does not put it into the contact list; that takes attach().
    EXPECT_FALSE(account->isInContactList());
    // A plain pointer, kept only to compare addresses: it does not keep the account alive and must
    // not be followed once the Ptr below is cleared.
    IAccount* const first = account.get();
    account = nullptr;
    Ptr<IAccount> const again = create(QStringLiteral("12-34"), kFake, QStringLiteral("fake"));
    EXPECT_NE(again.get(), first);
    EXPECT_EQ(again, m_world.zylAccount->_accountById(QStringLiteral("fake://12-34")));
}

TEST_F(FactoriesTest, RefusedAccountsNameTheirFault)
{
    struct Case
    {
        QString uin, protocol, network, message;
    };
    // The order of the checks matters in the second row: uin and protocol are both missing, and
    // the uin is the one reported. The other rows break a single rule each: no uin, no protocol, a
    // network that is not the protocol's, and a uin with "@" for the protocol that takes digits
    // and dashes.
    Case const cases[] = {
        { "", kFake, "fake", "Не указан uin при создании учетной записи" },
        { "", "", "fake", "Не указан uin при создании учетной записи" },
        { "1", "", "fake", "Не указан протокол при создании учетной записи" },
        { "1", kFake, "other", "При создании указан network, которые не соответсвует network'у протокола" },
        { "a@b", kFake, "fake", "Указаный uin не может использоваться с данным протоколом" },
    };
    for (Case const& c : cases) {
        EXPECT_EQ(refusal(c.uin, c.protocol, c.network), c.message) << c.uin.toStdString() << c.protocol.toStdString();
        // A refused request must leave no account in the cache, where a later request for the same
        // address could find it.
        EXPECT_FALSE(m_world.zylAccount->_cache()->getAccount(AccountBuddy { AccountUin(c.uin), c.network }));
    }
}

TEST_F(FactoriesTest, TheRequestAndARefusedUinAreLoggedWithTheirTextsAsTheyStand)
{
    logRecords().take();
    refusal(QStringLiteral("a@b"), kFake, QStringLiteral("fake"));
    std::vector<std::wstring> const debug = logRecords().take(mlog::LL_DEBUG);
    // Stops the test here if nothing was logged, because front() on an empty vector is undefined.
    ASSERT_FALSE(debug.empty());
    // The request is logged before the uin is judged, so it is the first debug record although the
    // creation is then refused.
    EXPECT_EQ(L"Запрос аккаунта uin[a]{ a@b} prot{ fake://} net{ fake} " + m_world.zylAccount->id().toStdWString(),
        debug.front());
    // The refusal is repeated because taking the debug records emptied the sink of the warnings
    // too. Had the first warning stayed, the list below would hold two.
    refusal(QStringLiteral("a@b"), kFake, QStringLiteral("fake"));
    EXPECT_EQ(
        std::vector<std::wstring> {
            L"Протокол с сигнатурой prot{ fake://} не поддерживает аккаунты с uin uin[a]{ a@b}" },
        logRecords().take(mlog::LL_WARN));
}

TEST_F(FactoriesTest, AProtocolNoPluginOffersGivesAnAccountWithoutConnection)
{
    // An unknown signature is no reason to refuse, unlike a known one with the wrong network. Code
    // that uses protocol() therefore has to expect null, while the protocol's name can still be
    // read.
    Ptr<IAccount> const account = create(QStringLiteral("7"), QStringLiteral("nobody://"), QStringLiteral("nobody"));
    ASSERT_TRUE(account);
    EXPECT_EQ(account->protocol(), nullptr);
    EXPECT_EQ(account->protocolName(), QStringLiteral("nobody"));
}

TEST_F(FactoriesTest, AccountsNeedAZylAccount)
{
    // The second argument is the text of the expression that has to fail, so renaming the
    // parameter in the factory means changing it here as well.
    EXPECT_TRUE(
        failsAssertion([&] { create(QStringLiteral("1"), kFake, QStringLiteral("fake"), nullptr); }, "a_zylAccount"));
    // Built by hand, since the factory would refuse it: this is how attach() gets to meet an
    // account that belongs to no Zyl account.
    Ptr<NKernel::CAccount> const loose = _new_ptr(new NKernel::CAccount(
        m_world.core, nullptr, AccountUin(QStringLiteral("1")), Protocol(kFake), Network(QStringLiteral("fake"))));
    EXPECT_TRUE(failsAssertion([&] { m_world.manager()._accountFactory()->attach(loose); }, "a_zylAccount"));
}

TEST_F(FactoriesTest, AttachingTwiceAttachesOnceAndTemplatesNever)
{
    Ptr<IAccount> const account = create(QStringLiteral("1"), kFake, QStringLiteral("fake"));
    NKernel::CAccountFactory& factory = *m_world.manager()._accountFactory();
    // Made after the account, so the spy counts only what the two attach() calls emit. The second
    // call uses the other overload and must add neither a signal nor an entry.
    QSignalSpy children(m_world.zylAccount.get(), &NKernel::CZylAccount::updateChildren);
    factory.attach(account);
    factory.attach(account, m_world.zylAccount);
    EXPECT_EQ(children.count(), 1);
    EXPECT_TRUE(account->isInContactList());
    EXPECT_EQ(m_world.zylAccount->allAccounts().size(), 1);

    // A template account is asked for without a uin. The second request names the network "other"
    // and still gets the same object, so the signature alone picks the template within a Zyl
    // account.
    Ptr<NKernel::CAccount> const templateAccount
        = factory._create(Protocol(kFake), Network(QStringLiteral("fake")), m_world.zylAccount);
    EXPECT_EQ(templateAccount, factory._create(Protocol(kFake), Network(QStringLiteral("other")), m_world.zylAccount));
    EXPECT_TRUE(failsAssertion([&] { factory.attach(templateAccount); }, "!a_account->isTemplate()"));
}

TEST_F(FactoriesTest, ContactsAreOnePerNormalUinAndStrangersLiveInTheTemplateAccount)
{
    Ptr<IAccount> const account = create(QStringLiteral("1"), kFake, QStringLiteral("fake"));
    NKernel::CContactFactory& contacts = *m_world.manager()._contactFactory();
    Ptr<IContact> const contact = contacts.create(QStringLiteral("5-6"), account);
    // Uins are compared in their normal form: "5-6" loses its dash and " 56" its space, both
    // become "56", and so both requests give one contact.
    EXPECT_EQ(contact, contacts.create(QStringLiteral(" 56"), account));
    EXPECT_EQ(contact->uin(), QStringLiteral("56"));

    Ptr<NKernel::CContact> const stranger
        = contacts._create(Uin(QStringLiteral("5")), Network(QStringLiteral("x")), m_world.zylAccount);
    Ptr<NKernel::CAccount> const holder = stranger->_account();
    ASSERT_TRUE(holder);
    EXPECT_TRUE(holder->isTemplate());
    EXPECT_EQ(holder->protoId(), Protocol(QStringLiteral("x://")));
    EXPECT_EQ(stranger, contacts._create(Uin(QStringLiteral("5")), Network(QStringLiteral("x")), m_world.zylAccount));
}

TEST_F(FactoriesTest, AZylContactIsFoundByTheUuidOfALiveOneOnly)
{
    NKernel::CZylContactFactory& factory = *m_world.manager()._zylContactFactory();
    QUuid const uuid = QUuid::createUuid();
    Ptr<NKernel::CZylContact> zylContact = factory._create(m_world.zylAccount, uuid);
    // The id is the text form of the uuid with its braces, as QUuid::toString() writes it by
    // default.
    EXPECT_EQ(zylContact->id(), uuid.toString());
    EXPECT_EQ(zylContact, factory._create(m_world.zylAccount, uuid));
    // A null uuid asks for a new contact with an id of its own, so it never finds the existing
    // one.
    EXPECT_NE(zylContact, factory._create(m_world.zylAccount, QUuid()));
    // The contact was found again above although it is in no list, so the lookup by uuid does not
    // depend on the contact having been listed.
    EXPECT_TRUE(m_world.zylAccount->allZylContacts().isEmpty());
    NKernel::CZylContact* const first = zylContact.get();
    // Lets go of the contact; the next request with the same uuid has to build a new object that
    // carries the old id.
    zylContact = nullptr;
    Ptr<NKernel::CZylContact> const reborn = factory._create(m_world.zylAccount, uuid);
    EXPECT_NE(reborn.get(), first);
    EXPECT_EQ(reborn->id(), uuid.toString());
}

// Ids a new Zyl contact gets are random uuids as any reader of the list's
// file or the service takes them, none twice.
TEST_F(FactoriesTest, NewZylContactsGetDistinctRandomUuids)
{
    NKernel::CZylContactFactory& factory = *m_world.manager()._zylContactFactory();
    std::vector<Ptr<NKernel::CZylContact>> made;
    QSet<QString> ids;
    for (int each = 0; each < 1000; ++each) {
        made.push_back(factory._create(m_world.zylAccount, QUuid()));
        QUuid const uuid(made.back()->id());
        // A text that cannot be read as a uuid parses to the null uuid, whose version is unknown,
        // so this also catches a malformed id. ASSERT ends the test at the first bad id instead of
        // reporting up to 1000.
        ASSERT_EQ(uuid.version(), QUuid::Random) << qPrintable(made.back()->id());
        ASSERT_EQ(uuid.variant(), QUuid::DCE) << qPrintable(made.back()->id());
        ids.insert(made.back()->id());
    }
    // The set drops repeats, so a single id given out twice would leave 999.
    EXPECT_EQ(ids.size(), 1000);
}

TEST_F(FactoriesTest, GroupsAreOnePerExactCaptionWhoseIdIsTheCaption)
{
    NKernel::CZylContactGroupFactory& factory = *m_world.manager()._groupFactory();
    // An empty id stands for the caption itself, so this request and the one with the id "Work"
    // mean the same group. Captions are compared exactly: "work" is another group.
    Ptr<NKernel::CZylContactGroup> const work = factory._create(QStringLiteral("Work"), m_world.zylAccount, QString());
    factory._attache(work);
    EXPECT_EQ(work, factory._create(QStringLiteral("Work"), m_world.zylAccount, QStringLiteral("Work")));
    EXPECT_NE(work, factory._create(QStringLiteral("work"), m_world.zylAccount, QString()));
    // An id that differs from the caption breaks a precondition and is not quietly replaced by the
    // caption.
    EXPECT_TRUE(failsAssertion([&] { factory._create(QStringLiteral("b"), m_world.zylAccount, QStringLiteral("a")); },
        "a_id.isEmpty() || a_id == a_caption"));
}

TEST_F(FactoriesTest, AnImportedConversationKeepsItsTimesAndIsAnnouncedFromTheNewObject)
{
    Ptr<IConversationFactory> const factory = m_world.core->messagePool()->conversationFactory();
    // The spy has to be in place before createImport(), because the signal has already been
    // emitted when that call returns.
    QSignalSpy imported(m_world.core->_messagePool().get(), &NKernel::CMessagePool::conversationImported);
    zyl::Conversation record;
    record.dateStart = QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5));
    record.dateFinish = QDateTime(QDate(2020, 1, 2), QTime(6, 7, 8));
    record.serverId = 77;
    // The record has no talkers, which is why this import works without an active Zyl account.
    Ptr<IConversation> const conversation = factory->createImport(record);
    ASSERT_TRUE(conversation);
    EXPECT_EQ(conversation->begin(), record.dateStart);
    EXPECT_EQ(conversation->end(), record.dateFinish);
    // ASSERT, because at(0) below needs an entry in the spy.
    ASSERT_EQ(imported.count(), 1);
    zyl::Conversation const announced = imported.at(0).at(0).value<zyl::Conversation>();
    EXPECT_EQ(announced.object, conversation);
    EXPECT_EQ(announced.dateStart, record.dateStart);
    // The announced record is not the one handed in: it carries the new conversation and its
    // times, but not the server id, so 77 arrives as 0.
    EXPECT_EQ(announced.serverId, 0u);
}

TEST_F(FactoriesTest, ImportingTalkersNeedsAnActiveZylAccount)
{
    zyl::Conversation record;
    // A single talker is enough to make the import depend on the active Zyl account; the import
    // without talkers in the test before succeeds in the same world.
    record.talkers.insert(Buddy { QStringLiteral("5"), QStringLiteral("fake") });
    EXPECT_TRUE(failsAssertion(
        [&] { m_world.core->messagePool()->conversationFactory()->createImport(record); }, "activeZylAccount"));
}

} // namespace
