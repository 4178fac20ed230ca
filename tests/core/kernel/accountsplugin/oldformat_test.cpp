// Reading the old contact-list layout and converting it to the plain tree.
#include "core/kernel/accountsplugin/tree.h"
#include "oldformat.h"
#include "oldformatconverter.h"

#include "support/recording_sink.h"

#include <weftline/logger/levels.h>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

using namespace NAccountsPlugins;

namespace {

// The root of a parsed document; the documents live as long as the test
// program, so that their elements stay valid.
QDomElement element(QString const& a_text)
{
    static std::vector<QDomDocument> documents;
    // A QDomDocument is a handle to a shared tree, so the vector may move its entries as it grows
    // without harming elements returned earlier.
    documents.emplace_back();
    EXPECT_TRUE(documents.back().setContent(a_text)) << a_text.toStdString();
    return documents.back().documentElement();
}

QString account(char const* a_uin, char const* a_protocol, char const* a_id)
{
    // The values go into the XML unescaped, so they must not hold markup characters.
    return QString("<account><uin>%1</uin><protocol>%2</protocol><id>%3</id></account>").arg(a_uin, a_protocol, a_id);
}

TEST(OldFormat, ElementIndexVisitsByTagThenNewestFirst)
{
    // The text and the comment are not elements and get no entry, which leaves three. Keys come in
    // ascending order and equal keys newest first, hence a, b2, b1.
    QDomElement const parent = element("<p><b n='1'/>text<a/><!-- c --><b n='2'/></p>");
    QMultiMap<QString, QDomElement> const index = domElementList(parent);
    ASSERT_EQ(index.size(), 3);
    QStringList order;
    for (auto it = index.begin(); it != index.end(); ++it)
        order << it.key() + it.value().attribute("n");
    EXPECT_EQ(order, QStringList({ "a", "b2", "b1" }));
    // value() on a repeated tag gives the element that stands last in the document, not the first.
    EXPECT_EQ(index.value("b").attribute("n"), "2");
}

TEST(OldFormat, AccountsByScheme)
{
    struct Case
    {
        char const* protocol;
        char const* network; // null: rejected
        char const* written;
    };
    Case const cases[] = {
        { "icq://", "icq", "icq://" },
        { "aim://", "icq", "aim://" },
        { "mailru://", "mailru", "mailru://" },
        { "jabber://", "jabber", "xmpp://" },
        { "xmpp://", "jabber", "xmpp://" },
        { "ya://", "jabber", "ya://" },
        { "gtalk://", "jabber", "gtalk://" },
        { "ICQ://", nullptr, nullptr },
        { " icq://", nullptr, nullptr },
        { "icq://100", nullptr, nullptr },
        { "", nullptr, nullptr },
    };
    for (Case const& c : cases) {
        // Empties the recorder, so that the count below covers this case's records alone.
        logRecords().take();
        OldAccount const read = accountFromOldFormat(element(account("100", c.protocol, "7")));
        EXPECT_EQ(read.isNull, !c.network) << c.protocol;
        if (!c.network) {
            EXPECT_EQ(logRecords().take(mlog::LL_ERROR).size(), 1u) << c.protocol;
            continue;
        }
        EXPECT_EQ(read.network, c.network);
        EXPECT_EQ(read.protocol, c.written);
        EXPECT_EQ(read.uin, "100");
        EXPECT_EQ(read.id, "7");
    }
    EXPECT_FALSE(accountFromOldFormat(element(account("1", "icq://", ""))).isNull) << "an empty id is an id";
    // A missing id element rejects the account, unlike the empty one above.
    EXPECT_TRUE(accountFromOldFormat(element("<account><uin>1</uin><protocol>icq://</protocol></account>")).isNull);
    EXPECT_TRUE(accountFromOldFormat(element("<contact><uin>1</uin></contact>")).isNull);
}

TEST(OldFormat, GroupsZylContactsAndContacts)
{
    // A caption that is present but empty still makes a group; without the element there is none.
    OldGroup const empty = groupFromOldFormat(element("<zyl_group><caption/></zyl_group>"));
    EXPECT_FALSE(empty.isNull);
    EXPECT_TRUE(empty.caption.isEmpty());
    EXPECT_TRUE(groupFromOldFormat(element("<zyl_group/>")).isNull);

    QUuid const id("{0f8fad5b-d9cb-469f-a165-70867728950e}");
    // The id is read with or without braces and in either case, and both spellings give the same
    // QUuid.
    for (char const* text : { "{0f8fad5b-d9cb-469f-a165-70867728950e}", "0F8FAD5B-D9CB-469F-A165-70867728950E" }) {
        OldZylContact const read = zylContactFromOldFormat(element(QString("<zyl_contact id='%1'/>").arg(text)));
        EXPECT_FALSE(read.isNull) << text;
        EXPECT_EQ(read.id, id) << text;
        // Null, not merely empty: the conversion gives a Zyl contact with an empty caption a card
        // and one without a caption none.
        EXPECT_TRUE(read.caption.isNull()) << "no caption element";
    }
    EXPECT_TRUE(zylContactFromOldFormat(element("<zyl_contact id='{00000000-0000-0000-0000-000000000000}'/>")).isNull);
    EXPECT_TRUE(zylContactFromOldFormat(element("<zyl_contact id='nope'/>")).isNull);

    // Of two uin elements the first in the document counts. The account attribute is required, as
    // the last check shows.
    OldContact const contact = contactFromOldFormat(element("<contact account='7'><uin>1</uin><uin>2</uin></contact>"));
    EXPECT_FALSE(contact.isNull);
    EXPECT_EQ(contact.uin, "1");
    EXPECT_EQ(contact.accountId, "7");
    EXPECT_TRUE(contactFromOldFormat(element("<contact><uin>1</uin></contact>")).isNull);
}

QDomDocument document(QString const& a_text)
{
    // Returned by value, and the copy keeps the tree alive, so unlike element() this needs no
    // lasting store.
    QDomDocument parsed;
    EXPECT_TRUE(parsed.setContent(a_text)) << a_text.toStdString();
    return parsed;
}

QString oldList(QString const& a_accounts, QString const& a_groups)
{
    return QString("<xml><zyl_account><accounts>%1</accounts><zyl_groups>%2</zyl_groups></zyl_account></xml>")
        .arg(a_accounts, a_groups);
}

QString group(char const* a_caption, QString const& a_zylContacts)
{
    return QString("<zyl_group><caption>%1</caption><zyl_contacts>%2</zyl_contacts></zyl_group>")
        .arg(a_caption, a_zylContacts);
}

QString zylContact(char const* a_uuid, QString const& a_contacts, char const* a_caption = nullptr)
{
    // A null pointer leaves the element out, while "" writes an empty one; the conversion tells
    // the two apart.
    QString const caption = a_caption ? QString("<caption>%1</caption>").arg(a_caption) : QString();
    return QString("<zyl_contact id='%1'>%2<contacts>%3</contacts></zyl_contact>").arg(a_uuid, caption, a_contacts);
}

char const kUuid1[] = "{11111111-1111-1111-1111-111111111111}";
char const kUuid2[] = "{22222222-2222-2222-2222-222222222222}";

TEST(OldFormatConversion, IdentifiersOfTheCurrentFormat)
{
    // The old ids a1 to a3 serve just to link contacts to accounts. The scheme of a3 is rejected,
    // so its contact with the uin 5 has no account and is dropped as well.
    QString const text = oldList(
        account("100", "icq://", "a1") + account("300", "jabber://", "a2") + account("400", "bogus://", "a3"),
        group("Друзья",
            zylContact(kUuid1,
                "<contact account='a1'><uin>200</uin></contact><contact account='a3'><uin>5</uin></contact>", "Петя")));
    NSerialize::CNodePtr const root = convertFromOldToPlaintNodes(document(text));
    EXPECT_EQ(shape(root),
        QString("zyl_account("
                "accounts(account(uin=100 protocol=icq:// id=icq://100 network=icq) "
                "account(uin=300 protocol=xmpp:// id=jabber://300 network=jabber)) "
                "groups(group(caption=Друзья id=Друзья)) "
                "zyl_contacts(zyl_contact(id=%1 vCard(FN=Петя))) "
                "contacts(contact(uin=200 account_id=icq://100 zyl_contact_id=%1 id=icq://200#100 groups(id=Друзья))))")
            .arg(kUuid1));
}

TEST(OldFormatConversion, TheFirstOccurrenceInTheDocumentWins)
{
    QString const contact = "<contact account='a1'><uin>200</uin></contact>";
    QString const text = oldList(account("100", "aim://", "a1") + account("999", "icq://", "a1"),
        group("G", zylContact(kUuid1, contact)) + group("G", zylContact(kUuid2, contact, "")));
    NSerialize::CNodePtr const root = convertFromOldToPlaintNodes(document(text));
    EXPECT_EQ(shape(root->value("accounts")), "accounts(account(uin=100 protocol=aim:// id=icq://100 network=icq))");
    EXPECT_EQ(shape(root->value("groups")), "groups(group(caption=G id=G))");
    EXPECT_EQ(shape(root->value("zyl_contacts")),
        QString("zyl_contacts(zyl_contact(id=%1) zyl_contact(id=%2 vCard(FN)))").arg(kUuid1, kUuid2))
        << "both Zyl contacts stay; an empty caption still gives a card";
    EXPECT_EQ(root->value("contacts")->size(), 1);
    EXPECT_EQ(root->value("contacts")->at(0)->value("zyl_contact_id")->text(), kUuid1);
}

TEST(OldFormatConversion, EmptySectionsInOrder)
{
    EXPECT_EQ(shape(convertFromOldToPlaintNodes(document(oldList("", "")))),
        "zyl_account(accounts groups zyl_contacts contacts)");
    // The container may also be called zyl_accounts. An extra element beside it does no harm when
    // its tag sorts later, as zzz does; the refused case with "a" in the next test is the
    // opposite.
    EXPECT_EQ(shape(convertFromOldToPlaintNodes(
                  document("<xml><zyl_accounts><accounts/><zyl_groups/></zyl_accounts><zzz/></xml>"))),
        "zyl_account(accounts groups zyl_contacts contacts)")
        << "a second child sorting after the container";
}

TEST(OldFormatConversion, StructuralFaultsAreRefused)
{
    struct Case
    {
        char const* text;
        char const* error;
    };
    // The errors go from the outside in: the root, the container, then its two lists. The texts
    // are compared exactly, spelling included.
    Case const cases[] = {
        { "<contacts/>", "Invalide root xml tag" },
        { "<xml> </xml>", "Invalide zyl_accounts tag under xml tag" },
        { "<xml><zyl_accounts/><a/></xml>", "Invalide zyl_accounts tag under xml tag" },
        { "<xml><zyl_account><zyl_groups/></zyl_account></xml>", "accounts list not found" },
        { "<xml><zyl_account><accounts/></zyl_account></xml>", "groups list not found" },
    };
    for (Case const& c : cases) {
        try {
            convertFromOldToPlaintNodes(document(c.text));
            // Reached when the conversion threw nothing.
            ADD_FAILURE() << c.text;
        } catch (std::logic_error const* a_error) {
            // The exception is thrown as a pointer, so whoever catches it must delete it. The
            // owner lives to the end of the block, which keeps what() valid for the check below.
            std::unique_ptr<std::logic_error const> const owned(a_error);
            EXPECT_STREQ(a_error->what(), c.error) << c.text;
        }
    }
}

} // namespace
