// A save after a change brings only the changed Zyl contacts and contacts in
// line, and leaves the same text as the walk over every object.
#include "fakes/storage_world.h"
#include "nodefunctions.h"
#include "tags.h"
#include "zylaccount.h"
#include <weftline/application/process_end.h>
#include <zyl/kernel/iaccount.h>
#include <zyl/kernel/icontact.h>
#include <zyl/kernel/imutableperson.h>
#include <zyl/kernel/izylcontact.h>
#include <zyl/kernel/izylcontactgroup.h>
#include <zyl/protocol/iaccountinternal.h>
#include <zyl/protocol/protocolproperties.h>

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <functional>

namespace {

using NAccountsPlugins::CZylAccountSerailizator;

constexpr auto kMarkedKind = CZylAccountSerailizator::ZylContactsObject;
QString const kMarkedPropertySet = QStringLiteral("cl");

// Two accounts, two groups, Zyl contacts of one and of two contacts, and a
// stored property on one of them.
struct MarkedProfile
{
    explicit MarkedProfile(StorageWorld& a_world)
        : world(a_world)
        , fake(a_world.addAccount(QStringLiteral("fake://"), QStringLiteral("1001")))
        , mail(a_world.addAccount(QStringLiteral("fakemail://"), QStringLiteral("ivan@fake.mail")))
        , friends(a_world.addGroup(QStringLiteral("Друзья")))
        , work(a_world.addGroup(QStringLiteral("Работа")))
        , petr(a_world.addContact(fake, QStringLiteral("2001"), { friends }))
        , petrMail(a_world.addContact(mail, QStringLiteral("petr@fake.mail"), { friends }, petr->zylContact()))
        , olga(a_world.addContact(fake, QStringLiteral("2002"), { friends, work }))
        , boss(a_world.addContact(mail, QStringLiteral("boss@fake.mail"), { work }))
    {
        olga->setPureCaption(QStringLiteral("Ольга"));
        boss->zylContact()->setPureCaption(QStringLiteral("Начальник"));
        // The server's list of the first account: its groups 1 and 2.
        a_world.reportContactList(fake,
            { { QStringLiteral("2001"), QStringLiteral("Друзья") },
                { QStringLiteral("2002"), QStringLiteral("Друзья") },
                { QStringLiteral("2002"), QStringLiteral("Работа") } });
        Ptr<IZylContact> const stored = olga->zylContact();
        stored->setPropertyValue(QStringLiteral("expanded"), true, kMarkedPropertySet);
        stored->properties(kMarkedPropertySet).setSerializable(true, true);
    }

    StorageWorld& world;
    Ptr<IAccount> fake;
    Ptr<IAccount> mail;
    Ptr<IZylContactGroup> friends;
    Ptr<IZylContactGroup> work;
    Ptr<IContact> petr;
    Ptr<IContact> petrMail;
    Ptr<IContact> olga;
    Ptr<IContact> boss;
};

IAccountInternal& server(MarkedProfile& a_profile)
{
    return dynamic_cast<IAccountInternal&>(*a_profile.fake);
}

// The texts of the list and of the Zyl contacts' properties.
struct MarkedTexts
{
    QByteArray list;
    QByteArray properties;
};

// A serializer told the Zyl account's changes, as the accounts plug-in tells
// its controller's.
std::unique_ptr<CZylAccountSerailizator> markedSerializer(StorageWorld& a_world)
{
    std::unique_ptr<CZylAccountSerailizator> serializer = a_world.serializer(NSerialize::LocalSerialize);
    auto* const kernel = dynamic_cast<NKernel::CZylAccount*>(a_world.zylAccount.get());
    CZylAccountSerailizator* const told = serializer.get();
    auto const tell = [kernel, told] { told->noteListChange(kernel->listChange()); };
    QObject::connect(kernel, &NKernel::CZylAccount::contactListDataChanged, tell);
    QObject::connect(kernel, &NKernel::CZylAccount::contactListLinkChanged, tell);
    return serializer;
}

MarkedTexts textsOf(CZylAccountSerailizator const& a_serializer)
{
    return { contactListText(a_serializer.m_root), contactListText(a_serializer.m_propertyRoots.value(kMarkedKind)) };
}

MarkedTexts saveTexts(CZylAccountSerailizator& a_serializer)
{
    a_serializer.save();
    a_serializer.saveProperties(kMarkedKind);
    return textsOf(a_serializer);
}

// The steps of one section until it is done; answers how many it took.
int saveSection(CZylAccountSerailizator& a_serializer, int a_section)
{
    int steps = 1;
    while (!a_serializer.saveSectionStep(a_section).done)
        ++steps;
    return steps;
}

// The sections a step at a time, as a timed save does; answers the steps.
int saveSteps(CZylAccountSerailizator& a_serializer)
{
    int steps = 0;
    for (int section = 0; section < CZylAccountSerailizator::kSaveSections; ++section)
        steps += saveSection(a_serializer, section);
    return steps;
}

MarkedTexts saveTextsInSteps(CZylAccountSerailizator& a_serializer)
{
    saveSteps(a_serializer);
    a_serializer.saveProperties(kMarkedKind);
    return textsOf(a_serializer);
}

// More contacts than a slice, each with a Zyl contact of its own, added by
// the server: as many marks.
void addManyContacts(MarkedProfile& a_profile)
{
    for (size_t uin = 3000; uin < 3000 + CZylAccountSerailizator::kSaveSlice; ++uin)
        server(a_profile).onContactAdded(QString::number(uin), 2, {}, 0);
}

void expectSameTexts(MarkedTexts const& a_marked, MarkedTexts const& a_whole)
{
    EXPECT_EQ(QString::fromUtf8(a_marked.list).toStdString(), QString::fromUtf8(a_whole.list).toStdString());
    EXPECT_EQ(
        QString::fromUtf8(a_marked.properties).toStdString(), QString::fromUtf8(a_whole.properties).toStdString());
}

// The first save of a new profile, whole, after which the marks count.
MarkedTexts saveFirst(CZylAccountSerailizator& a_serializer)
{
    a_serializer.skipLoad();
    a_serializer.skipLoadProperties(kMarkedKind);
    MarkedTexts const first = saveTexts(a_serializer);
    a_serializer.forgetListChanges();
    return first;
}

// A serializer that walks every object, over a copy of the trees.
std::unique_ptr<CZylAccountSerailizator> wholeCopyOf(StorageWorld& a_world, CZylAccountSerailizator const& a_serializer)
{
    std::unique_ptr<CZylAccountSerailizator> copy = a_world.serializer(NSerialize::LocalSerialize);
    copy->skipLoad();
    copy->m_root = contactListTree(contactListText(a_serializer.m_root));
    copy->skipLoadProperties(kMarkedKind);
    copy->m_propertyRoots.insert(
        kMarkedKind, contactListTree(contactListText(a_serializer.m_propertyRoots.value(kMarkedKind))));
    return copy;
}

// The lists of the serializer's trees packed again, as a timed save leaves
// them: reading them as text (a whole copy) left them as nodes.
void packListsAgain(CZylAccountSerailizator& a_serializer)
{
    for (QString const& tag : { NAccountsPlugins::NTags::contactsTag, NAccountsPlugins::NTags::zylContactsTag })
        if (NSerialize::CNodePtr const list = a_serializer.m_root->value(tag))
            list->pack();
    if (NSerialize::CNodePtr const root = a_serializer.m_propertyRoots.value(kMarkedKind))
        for (NSerialize::CNodePtr const& list : *root)
            list->pack();
}

// A new profile saved once by a marked serializer, and a serializer that
// walks every object over a copy of what that save left.
struct MarkedAndWhole
{
    StorageDisk disk;
    StorageWorld world { disk };
    MarkedProfile profile { world };
    std::unique_ptr<CZylAccountSerailizator> const marked = markedSerializer(world);
    MarkedTexts const before = saveFirst(*marked);
    std::unique_ptr<CZylAccountSerailizator> const whole = wholeCopyOf(world, *marked);
    bool const packed = (packListsAgain(*marked), true);
};

// The marked saves alone, without the tests' check that mends what they
// miss.
struct MarksUnchecked
{
    MarksUnchecked() { CZylAccountSerailizator::setCheckingMarks(false); }
    ~MarksUnchecked() { CZylAccountSerailizator::setCheckingMarks(true); }
};

// The node of the Zyl contact in the list.
NSerialize::CNodePtr zylContactNode(NSerialize::CNodePtr const& a_root, Ptr<IZylContact> const& a_zylContact)
{
    for (NSerialize::CNodePtr const& child : *a_root->value(NAccountsPlugins::NTags::zylContactsTag))
        if (child->childText(NAccountsPlugins::NTags::idTag) == a_zylContact->id())
            return child;
    return nullptr;
}

TEST(MarkedSaveTest, EachKindOfChangeSavesTheTextOfTheWholeWalk)
{
    struct Case
    {
        char const* name;
        std::function<void(MarkedProfile& a_profile)> change;
    };
    std::vector<Case> const cases {
        { "Zyl contact's caption",
            [](MarkedProfile& a_profile) { a_profile.boss->zylContact()->setCaption(QStringLiteral("Шеф")); } },
        { "contact's card from the server",
            [](MarkedProfile& a_profile) {
                server(a_profile).onContactUpdated(
                    QStringLiteral("2001"), { { PROPERTIES::Caption, QStringLiteral("Пётр") } }, 0);
            } },
        { "Zyl contact's property",
            [](MarkedProfile& a_profile) {
                a_profile.olga->zylContact()->setPropertyValue(QStringLiteral("expanded"), false, kMarkedPropertySet);
            } },
        { "contact added",
            [](MarkedProfile& a_profile) {
                a_profile.world.addContact(a_profile.fake, QStringLiteral("2003"), { a_profile.work });
            } },
        { "contact added to a Zyl contact",
            [](MarkedProfile& a_profile) {
                a_profile.world.addContact(a_profile.mail, QStringLiteral("olga@fake.mail"), { a_profile.friends },
                    a_profile.olga->zylContact());
            } },
        { "contact moved by the server",
            [](MarkedProfile& a_profile) { server(a_profile).onContactMoved(QStringLiteral("2001"), 1, 2, 0); } },
        { "contact removed by the server",
            [](MarkedProfile& a_profile) { server(a_profile).onContactRemoved(QStringLiteral("2001"), 1, 0); } },
        { "contact added by the server",
            [](MarkedProfile& a_profile) { server(a_profile).onContactAdded(QStringLiteral("2009"), 2, {}, 0); } },
        { "more contacts than a slice added by the server", addManyContacts },
        { "Zyl contacts merged",
            [](MarkedProfile& a_profile) {
                a_profile.petr->zylContact()->merge(a_profile.olga->zylContact(), a_profile.friends);
            } },
        { "group added", [](MarkedProfile& a_profile) { a_profile.world.addGroup(QStringLiteral("Семья")); } },
        { "group renamed by the server",
            [](MarkedProfile& a_profile) {
                server(a_profile).onGroupUpdated(2, { { PROPERTIES::Caption, QStringLiteral("Офис") } }, 0);
            } },
        { "group removed by the server", [](MarkedProfile& a_profile) { server(a_profile).onGroupRemoved(2, 0); } },
        { "account's setting",
            [](MarkedProfile& a_profile) {
                a_profile.fake->setSetting(QStringLiteral("server"), QStringLiteral("login.other"), true);
            } },
        { "profile's status",
            [](MarkedProfile& a_profile) { a_profile.world.zylAccount->setStatus(ContactStatus::Away); } },
    };
    MarksUnchecked const unchecked;
    for (bool const stepped : { false, true })
        for (Case const& each : cases) {
            SCOPED_TRACE(std::string(each.name) + (stepped ? ", saved in steps" : ", saved at once"));
            MarkedAndWhole run;
            each.change(run.profile);
            QCoreApplication::processEvents();
            MarkedTexts const markedText = stepped ? saveTextsInSteps(*run.marked) : saveTexts(*run.marked);
            expectSameTexts(markedText, saveTexts(*run.whole));
            EXPECT_TRUE(markedText.list != run.before.list || markedText.properties != run.before.properties)
                << "the change is one the files hold";
        }
}

// A node the marks do not name is left as it is: the save reads the changed
// objects alone, however many they are.
TEST(MarkedSaveTest, ASaveAfterChangesLeavesTheNodesOfTheOthers)
{
    for (bool const many : { false, true }) {
        SCOPED_TRACE(many ? "more changes than a slice, saved in steps" : "one change, saved at once");
        StorageDisk disk;
        StorageWorld world(disk);
        MarkedProfile profile(world);
        MarksUnchecked const unchecked;
        std::unique_ptr<CZylAccountSerailizator> const serializer = markedSerializer(world);
        saveFirst(*serializer);
        NSerialize::CNodePtr const olga = zylContactNode(serializer->m_root, profile.olga->zylContact());
        ASSERT_TRUE(olga);
        NAccountsPlugins::setTextToChild(olga, NAccountsPlugins::NTags::captionTag, QStringLiteral("Оля"), false);
        profile.boss->zylContact()->setCaption(QStringLiteral("Шеф"));
        if (many) {
            addManyContacts(profile);
            EXPECT_GT(saveSection(*serializer, 2), 1) << "the marked Zyl contacts are saved a slice a step";
            EXPECT_GT(saveSection(*serializer, 3), 1) << "the marked contacts are saved a slice a step";
        } else {
            serializer->save();
        }
        QByteArray const text = contactListText(serializer->m_root);
        EXPECT_TRUE(text.contains(QStringLiteral("Шеф").toUtf8()));
        EXPECT_TRUE(text.contains(QStringLiteral("Оля").toUtf8()));
        serializer->noteListChange({});
        serializer->save();
        EXPECT_FALSE(contactListText(serializer->m_root).contains(QStringLiteral("Оля").toUtf8()))
            << "a change of anything walks every object";
    }
}

// Amid the slices of a marked walk a whole save, or a change that starts the
// steps again as the account controller does, leaves the text of the whole
// walk, the change in it.
TEST(MarkedSaveTest, ASaveOrAChangeAmidTheSlicedWalkLosesNothing)
{
    struct Case
    {
        char const* name;
        std::function<void(MarkedProfile& a_profile, CZylAccountSerailizator& a_serializer)> amid;
    };
    std::vector<Case> const cases {
        { "a whole save", [](MarkedProfile&, CZylAccountSerailizator& a_serializer) { a_serializer.save(); } },
        { "a change, the steps again",
            [](MarkedProfile& a_profile, CZylAccountSerailizator& a_serializer) {
                a_profile.boss->zylContact()->setCaption(QStringLiteral("Шеф"));
                server(a_profile).onContactRemoved(QStringLiteral("3001"), 2, 0);
                QCoreApplication::processEvents();
                a_serializer.dropSectionStep();
                saveSteps(a_serializer);
            } },
    };
    for (int const section : { 2, 3 })
        for (Case const& each : cases) {
            SCOPED_TRACE(std::string(each.name) + (section == 2 ? " amid the Zyl contacts" : " amid the contacts"));
            StorageDisk disk;
            StorageWorld world(disk);
            MarkedProfile profile(world);
            std::unique_ptr<CZylAccountSerailizator> const marked = markedSerializer(world);
            saveFirst(*marked);
            std::unique_ptr<CZylAccountSerailizator> const whole = wholeCopyOf(world, *marked);
            addManyContacts(profile);
            QCoreApplication::processEvents();
            for (int before = 0; before < section; ++before)
                saveSection(*marked, before);
            ASSERT_FALSE(marked->saveSectionStep(section).done);
            each.amid(profile, *marked);
            marked->saveProperties(kMarkedKind);
            MarkedTexts const markedText = textsOf(*marked);
            expectSameTexts(markedText, saveTexts(*whole));
            EXPECT_TRUE(markedText.list.contains(QByteArrayLiteral("3999")));
        }
}

// Links changed both ways, an object gone before the save, two changes in
// one turn and a picture's key from the server: each marked save leaves the
// whole walk's text.
TEST(MarkedSaveTest, LinksBothWaysAndPictureKeysSaveTheTextOfTheWholeWalk)
{
    struct Case
    {
        char const* name;
        std::function<void(MarkedProfile& a_profile)> change;
    };
    std::vector<Case> const cases {
        { "contact detached from its Zyl contact", [](MarkedProfile& a_profile) { a_profile.petrMail->detach(); } },
        { "contact's picture with its key from the server",
            [](MarkedProfile& a_profile) {
                server(a_profile).onContactUpdated(QStringLiteral("2001"),
                    { { PROPERTIES::IconHash, QByteArray("key-1") }, { PROPERTIES::Icon, QByteArray("picture") } }, 0);
            } },
        { "Zyl contact's picture set by the user",
            [](MarkedProfile& a_profile) {
                a_profile.boss->zylContact()->setAvatar(QStringLiteral("0123456789abcdef"));
            } },
        { "Zyl contact's card edited by the user",
            [](MarkedProfile& a_profile) {
                auto& card = dynamic_cast<IMutablePerson&>(*a_profile.boss->zylContact());
                card.beginSetInfo();
                card.setFirstName(QStringLiteral("Иван"));
                card.setNickName(QStringLiteral("Шеф"));
                card.endSetInfo();
            } },
        { "contact added and its removal asked in one turn",
            [](MarkedProfile& a_profile) {
                a_profile.world.addContact(a_profile.fake, QStringLiteral("2003"), { a_profile.work })->remove();
            } },
        { "contact removed and added again by the server in one turn",
            [](MarkedProfile& a_profile) {
                server(a_profile).onContactRemoved(QStringLiteral("2002"), 1, 0);
                server(a_profile).onContactRemoved(QStringLiteral("2002"), 2, 0);
                server(a_profile).onContactAdded(QStringLiteral("2002"), 2, {}, 0);
            } },
        { "Zyl contacts merged and one detached again",
            [](MarkedProfile& a_profile) {
                a_profile.petr->zylContact()->merge(a_profile.olga->zylContact(), a_profile.friends);
                QCoreApplication::processEvents();
                a_profile.olga->detach();
            } },
        { "the server's list again with a contact in another group",
            [](MarkedProfile& a_profile) {
                a_profile.world.reportContactList(a_profile.fake,
                    { { QStringLiteral("2001"), QStringLiteral("Работа") },
                        { QStringLiteral("2002"), QStringLiteral("Друзья") },
                        { QStringLiteral("2002"), QStringLiteral("Работа") } });
            } },
        { "contact's card from the server and its Zyl contact's caption in one turn",
            [](MarkedProfile& a_profile) {
                server(a_profile).onContactUpdated(
                    QStringLiteral("2002"), { { PROPERTIES::Caption, QStringLiteral("Оля") } }, 0);
                a_profile.olga->zylContact()->setCaption(QStringLiteral("Ольга Петровна"));
            } },
    };
    MarksUnchecked const unchecked;
    for (Case const& each : cases) {
        SCOPED_TRACE(each.name);
        MarkedAndWhole run;
        each.change(run.profile);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        MarkedTexts const markedText = saveTexts(*run.marked);
        expectSameTexts(markedText, saveTexts(*run.whole));
        EXPECT_TRUE(markedText.list != run.before.list || markedText.properties != run.before.properties)
            << "the change is one the files hold";
    }
}

// Contacts moved between groups, as at a group's rename on the server,
// change their own items alone: the Zyl contacts' list and property file
// are walked over the Zyl contacts marked themselves, none here, and the
// texts stay the whole walk's.
TEST(MarkedSaveTest, RegroupedContactsWalkTheirOwnItemsAlone)
{
    MarkedAndWhole run;
    addManyContacts(run.profile);
    QCoreApplication::processEvents();
    run.marked->noteListChange({});
    saveTexts(*run.marked);
    MarksUnchecked const unchecked;
    // The steps of the sections with nothing marked, once the first such
    // save packed the lists.
    run.marked->forgetListChanges();
    saveSteps(*run.marked);
    std::vector<int> unmarked;
    for (int section = 0; section < CZylAccountSerailizator::kSaveSections; ++section)
        unmarked.push_back(saveSection(*run.marked, section));
    for (size_t uin = 3000; uin < 3000 + CZylAccountSerailizator::kSaveSlice; ++uin)
        server(run.profile).onContactMoved(QString::number(uin), 2, 1, 0);
    QCoreApplication::processEvents();
    for (int section = 0; section < 2; ++section)
        saveSection(*run.marked, section);
    EXPECT_EQ(saveSection(*run.marked, 2), unmarked[2]) << "no Zyl contact to walk";
    saveSection(*run.marked, 3);
    saveSection(*run.marked, 4);
    quint64 const before = CZylAccountSerailizator::propertyObjectsWritten();
    while (!run.marked->savePropertiesStep(kMarkedKind).done) { }
    EXPECT_EQ(CZylAccountSerailizator::propertyObjectsWritten() - before, 0U);
    std::unique_ptr<CZylAccountSerailizator> const whole = wholeCopyOf(run.world, *run.marked);
    MarkedTexts const marked = textsOf(*run.marked);
    expectSameTexts(marked, saveTexts(*whole));
    EXPECT_TRUE(marked.list.contains(QByteArrayLiteral("3999")));
}

// A move between groups, whose mark names the contact's own item alone,
// beside another change of the same contact, its Zyl contact or its
// groups in the same save: the texts stay the whole walk's, the marks
// unchecked, saved at once, in steps, and as the quit saves.
TEST(MarkedSaveTest, AMoveBesideAnotherChangeSavesTheTextOfTheWholeWalk)
{
    struct Case
    {
        char const* name;
        std::function<void(MarkedProfile& a_profile)> change;
    };
    auto const moveOlga = [](MarkedProfile& a_profile) {
        server(a_profile).onContactMoved(QStringLiteral("2002"), 1, 2, 0);
        QCoreApplication::processEvents();
    };
    auto const movePetr = [](MarkedProfile& a_profile) {
        server(a_profile).onContactMoved(QStringLiteral("2001"), 1, 2, 0);
        QCoreApplication::processEvents();
    };
    std::vector<Case> const cases {
        { "moved and its card from the server",
            [=](MarkedProfile& a_profile) {
                movePetr(a_profile);
                server(a_profile).onContactUpdated(
                    QStringLiteral("2001"), { { PROPERTIES::Caption, QStringLiteral("Пётр") } }, 0);
            } },
        { "moved twice",
            [=](MarkedProfile& a_profile) {
                movePetr(a_profile);
                server(a_profile).onContactMoved(QStringLiteral("2001"), 2, 1, 0);
            } },
        { "moved and removed",
            [=](MarkedProfile& a_profile) {
                movePetr(a_profile);
                server(a_profile).onContactRemoved(QStringLiteral("2001"), 2, 0);
            } },
        { "moved and its Zyl contact's property set",
            [=](MarkedProfile& a_profile) {
                moveOlga(a_profile);
                a_profile.olga->zylContact()->setPropertyValue(QStringLiteral("expanded"), false, kMarkedPropertySet);
            } },
        { "moved and removed, its Zyl contact holding a property",
            [=](MarkedProfile& a_profile) {
                moveOlga(a_profile);
                server(a_profile).onContactRemoved(QStringLiteral("2002"), 2, 0);
                server(a_profile).onContactRemoved(QStringLiteral("2002"), 1, 0);
            } },
        { "moved and its Zyl contact merged into one holding a property",
            [=](MarkedProfile& a_profile) {
                movePetr(a_profile);
                a_profile.olga->zylContact()->merge(a_profile.petr->zylContact(), a_profile.friends);
            } },
        { "moved and its Zyl contact holding a property merged into another",
            [=](MarkedProfile& a_profile) {
                moveOlga(a_profile);
                a_profile.petr->zylContact()->merge(a_profile.olga->zylContact(), a_profile.friends);
            } },
        { "moved and detached from its Zyl contact",
            [=](MarkedProfile& a_profile) {
                movePetr(a_profile);
                a_profile.petr->detach();
            } },
        { "a contact of two groups, one of them removed",
            [](MarkedProfile& a_profile) { server(a_profile).onGroupRemoved(2, 0); } },
        { "moved and its Zyl contact's caption",
            [=](MarkedProfile& a_profile) {
                moveOlga(a_profile);
                a_profile.olga->zylContact()->setCaption(QStringLiteral("Ольга Петровна"));
            } },
    };
    MarksUnchecked const unchecked;
    for (int const how : { 0, 1, 2 })
        for (Case const& each : cases) {
            SCOPED_TRACE(std::string(each.name)
                + (how == 0        ? ", saved at once"
                        : how == 1 ? ", in steps"
                                   : ", as the quit"));
            MarkedAndWhole run;
            if (how == 2)
                run.marked->leaveWalksToProcessEnd();
            each.change(run.profile);
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            MarkedTexts markedText;
            if (how == 0) {
                markedText = saveTexts(*run.marked);
            } else {
                saveSteps(*run.marked);
                while (!run.marked->savePropertiesStep(kMarkedKind).done) { }
                markedText = textsOf(*run.marked);
            }
            expectSameTexts(markedText, saveTexts(*run.whole));
            if (std::string(each.name) != "moved twice") {
                EXPECT_TRUE(markedText.list != run.before.list || markedText.properties != run.before.properties)
                    << "the change is one the files hold";
            }
        }
}

// A whole save in steps of the packed lists, which writes each list's
// block item by item, stopped amid a list by a change, by a whole save, or
// by a change of an item already written in it: the steps again leave the
// whole walk's text, the change in it.
TEST(MarkedSaveTest, AWholeSaveInStepsStoppedAmidAListLosesNothing)
{
    struct Case
    {
        char const* name;
        std::function<void(MarkedProfile& a_profile, CZylAccountSerailizator& a_serializer)> amid;
    };
    auto const again = [](CZylAccountSerailizator& a_serializer) {
        a_serializer.dropSectionStep();
        a_serializer.noteListChange({});
        saveSteps(a_serializer);
    };
    std::vector<Case> const cases {
        { "a whole save",
            [](MarkedProfile&, CZylAccountSerailizator& a_serializer) {
                a_serializer.save();
                saveSteps(a_serializer);
            } },
        { "a change of an item written already, the steps again",
            [=](MarkedProfile& a_profile, CZylAccountSerailizator& a_serializer) {
                server(a_profile).onContactUpdated(
                    QStringLiteral("3000"), { { PROPERTIES::Caption, QStringLiteral("Первый") } }, 0);
                a_profile.world.zylAccount->contactById(QStringLiteral("fake://3000#1001"))
                    ->zylContact()
                    ->setPureCaption(QStringLiteral("Первый Зыл"));
                QCoreApplication::processEvents();
                again(a_serializer);
            } },
        { "an item removed and one added, the steps again",
            [=](MarkedProfile& a_profile, CZylAccountSerailizator& a_serializer) {
                server(a_profile).onContactRemoved(QStringLiteral("3001"), 2, 0);
                server(a_profile).onContactAdded(QStringLiteral("2999"), 1, {}, 0);
                QCoreApplication::processEvents();
                again(a_serializer);
            } },
    };
    MarksUnchecked const unchecked;
    // Amid the list's walk: its objects gathered, its items not yet kept.
    int const steps = 2;
    for (int const section : { 2, 3 })
        for (Case const& each : cases) {
            SCOPED_TRACE(std::string(each.name) + (section == 2 ? " amid the Zyl contacts" : " amid the contacts"));
            MarkedAndWhole run;
            addManyContacts(run.profile);
            QCoreApplication::processEvents();
            // A timed save packs the lists whole.
            run.marked->noteListChange({});
            saveSteps(*run.marked);
            ASSERT_TRUE(run.marked->m_root
                            ->value(section == 2 ? NAccountsPlugins::NTags::zylContactsTag
                                                 : NAccountsPlugins::NTags::contactsTag)
                            ->isPacked());
            // A whole walk of the packed lists, stopped amid one.
            run.marked->noteListChange({});
            server(run.profile)
                .onContactUpdated(QStringLiteral("3999"), { { PROPERTIES::Caption, QStringLiteral("Последний") } }, 0);
            QCoreApplication::processEvents();
            for (int before = 0; before < section; ++before)
                saveSection(*run.marked, before);
            for (int step = 0; step < steps; ++step)
                ASSERT_FALSE(run.marked->saveSectionStep(section).done) << "a step's budget is a slice";
            each.amid(run.profile, *run.marked);
            run.marked->saveProperties(kMarkedKind);
            std::unique_ptr<CZylAccountSerailizator> const whole = wholeCopyOf(run.world, *run.marked);
            MarkedTexts const markedText = textsOf(*run.marked);
            expectSameTexts(markedText, saveTexts(*whole));
            EXPECT_TRUE(markedText.list.contains(QStringLiteral("Последний").toUtf8()));
        }
}

// The quit's save leaves each walk it ends to the process's end, the Zyl
// contacts', the contacts' and the properties', instead of freeing its
// marks and items an object at a time; its texts are the whole walk's.
TEST(MarkedSaveTest, TheQuitsWalksGoUnfreedToTheProcessEnd)
{
    for (bool const quitting : { false, true }) {
        SCOPED_TRACE(quitting ? "the quit's save" : "a timed save");
        MarkedAndWhole run;
        addManyContacts(run.profile);
        QCoreApplication::processEvents();
        if (quitting)
            run.marked->leaveWalksToProcessEnd();
        size_t const before = processEnd::keptCount();
        saveSteps(*run.marked);
        while (!run.marked->savePropertiesStep(kMarkedKind).done) { }
        EXPECT_EQ(processEnd::keptCount() - before, quitting ? 3U : 0U);
        expectSameTexts(textsOf(*run.marked), saveTexts(*run.whole));
    }
}

// A change that a marked save missed, made in the tree behind the kernel's
// back, is one the tests' check finds by the whole walk and counts, in a
// contact's card as in its caption. The counts raised here on purpose
// are taken off the count that ends the program's own check.
TEST(MarkedSaveTest, TheCheckCountsEveryChangeItsWholeWalkMakes)
{
    struct Case
    {
        char const* name;
        QString tag;
    };
    std::vector<Case> const cases {
        { "contact's caption", NAccountsPlugins::NTags::captionTag },
        { "contact's card", NAccountsPlugins::NTags::vCardTag },
    };
    for (Case const& each : cases) {
        SCOPED_TRACE(each.name);
        StorageDisk disk;
        StorageWorld world(disk);
        MarkedProfile profile(world);
        server(profile).onContactUpdated(
            QStringLiteral("2002"), { { PROPERTIES::NickName, QStringLiteral("Оля") } }, 0);
        QCoreApplication::processEvents();
        std::unique_ptr<CZylAccountSerailizator> const serializer = markedSerializer(world);
        saveFirst(*serializer);
        NSerialize::CNodePtr olga;
        for (NSerialize::CNodePtr const& child : *serializer->m_root->value(NAccountsPlugins::NTags::contactsTag))
            if (child->childText(NAccountsPlugins::NTags::idTag) == profile.olga->id())
                olga = child;
        ASSERT_TRUE(olga && olga->value(each.tag));
        QByteArray const before = contactListText(serializer->m_root);
        // The stale node: the caption's text, or the card's nickname.
        if (each.tag == NAccountsPlugins::NTags::captionTag) {
            olga->value(each.tag)->setText(QStringLiteral("Другая"));
        } else {
            for (NSerialize::CNodePtr const& field : *olga->value(each.tag))
                if (field->text() == QStringLiteral("Оля"))
                    field->setText(QStringLiteral("Другая"));
        }
        ASSERT_NE(contactListText(serializer->m_root), before);
        profile.boss->zylContact()->setCaption(QStringLiteral("Шеф"));
        QCoreApplication::processEvents();
        int const missed = CZylAccountSerailizator::missedMarks();
        serializer->save();
        EXPECT_FALSE(contactListText(serializer->m_root).contains(QStringLiteral("Другая").toUtf8()))
            << "the check's whole walk mends the tree";
        int const counted = CZylAccountSerailizator::missedMarks() - missed;
        CZylAccountSerailizator::forgetMissedMarks(counted);
        EXPECT_EQ(counted, 1) << "and counts what it set right";
    }
}

// Over lists packed by a timed save, two marked saves in steps, each after
// a run of changes to the same objects (gone and back, renamed twice, added
// and gone, merged then gone, every item of a list gone), leave the whole
// walk's text each time.
TEST(MarkedSaveTest, ChangesToOneObjectBetweenTwoSavesOfPackedListsSaveTheWholeWalksText)
{
    using Change = std::function<void(MarkedProfile & a_profile)>;
    struct Case
    {
        char const* name;
        Change first;
        Change second;
    };
    Change const removeAndReAdd = [](MarkedProfile& a_profile) {
        server(a_profile).onContactRemoved(QStringLiteral("2001"), 1, 0);
        QCoreApplication::processEvents();
        server(a_profile).onContactAdded(QStringLiteral("2001"), 2, {}, 0);
    };
    Change const renameTwice = [](MarkedProfile& a_profile) {
        a_profile.boss->zylContact()->setCaption(QStringLiteral("Шеф"));
        QCoreApplication::processEvents();
        a_profile.boss->zylContact()->setCaption(QStringLiteral("Начальник"));
    };
    Change const addAndRemove = [](MarkedProfile& a_profile) {
        server(a_profile).onContactAdded(QStringLiteral("2009"), 2, {}, 0);
        QCoreApplication::processEvents();
        server(a_profile).onContactRemoved(QStringLiteral("2009"), 2, 0);
    };
    Change const addOneRemoveAnother = [](MarkedProfile& a_profile) {
        server(a_profile).onContactAdded(QStringLiteral("2009"), 2, {}, 0);
        server(a_profile).onContactRemoved(QStringLiteral("3000"), 2, 0);
        server(a_profile).onContactRemoved(QStringLiteral("3999"), 2, 0);
    };
    Change const mergeThenRemove = [](MarkedProfile& a_profile) {
        a_profile.petr->zylContact()->merge(a_profile.olga->zylContact(), a_profile.friends);
        QCoreApplication::processEvents();
        server(a_profile).onContactRemoved(QStringLiteral("2002"), 1, 0);
    };
    Change const removeAll = [](MarkedProfile& a_profile) {
        for (size_t uin = 3000; uin < 3000 + CZylAccountSerailizator::kSaveSlice; ++uin)
            server(a_profile).onContactRemoved(QString::number(uin), 2, 0);
        for (char const* uin : { "2001", "2002" })
            server(a_profile).onContactRemoved(QString::fromLatin1(uin), 1, 0);
    };
    Change const none = [](MarkedProfile&) {};
    std::vector<Case> const cases {
        { "gone and back, then renamed twice", removeAndReAdd, renameTwice },
        { "added and gone, then gone and back", addAndRemove, removeAndReAdd },
        { "one added and the first and last gone, then nothing", addOneRemoveAnother, none },
        { "merged then gone, then renamed twice", mergeThenRemove, renameTwice },
        { "every contact of an account gone, then one back", removeAll, removeAndReAdd },
    };
    MarksUnchecked const unchecked;
    for (Case const& each : cases) {
        SCOPED_TRACE(each.name);
        MarkedAndWhole run;
        addManyContacts(run.profile);
        QCoreApplication::processEvents();
        run.marked->noteListChange({});
        saveSteps(*run.marked);
        run.marked->saveProperties(kMarkedKind);
        ASSERT_TRUE(run.marked->m_root->value(NAccountsPlugins::NTags::contactsTag)->isPacked());
        for (Change const& change : { each.first, each.second }) {
            std::unique_ptr<CZylAccountSerailizator> const whole = wholeCopyOf(run.world, *run.marked);
            packListsAgain(*run.marked);
            change(run.profile);
            QCoreApplication::processEvents();
            saveSteps(*run.marked);
            run.marked->saveProperties(kMarkedKind);
            NSerialize::CNodePtr const contacts = run.marked->m_root->value(NAccountsPlugins::NTags::contactsTag);
            EXPECT_TRUE(!contacts || contacts->isPacked() || contacts->isEmpty())
                << "the marked save rewrote its block";
            expectSameTexts(textsOf(*run.marked), saveTexts(*whole));
        }
    }
}

} // namespace
