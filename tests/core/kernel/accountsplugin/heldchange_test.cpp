// Which changes of the local list the service's copy holds too: only those
// are changes to upload, while the others are the local file's alone.
#include "fakes/storage_world.h"
#include "support/qt_printers.h"
#include <zyl/kernel/iaccount.h>
#include <zyl/kernel/icontact.h>
#include <zyl/kernel/izylcontactgroup.h>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <tuple>

namespace {

using NAccountsPlugins::CZylAccountSerailizator;

// One change to a world already saved, and whether it counts for the service's copy. The name
// becomes part of the test's name, so it may hold only letters, digits and underscores.
struct HeldCase
{
    char const* name;
    std::function<void(StorageWorld& a_world, Ptr<IAccount> const& a_account, Ptr<IContact> const& a_contact)> change;
    bool held;
};

// GoogleTest finds this by argument type and prints the name in messages, where it would otherwise
// dump the bytes of the struct.
void PrintTo(HeldCase const& a_case, std::ostream* a_out)
{
    *a_out << a_case.name;
}

class HeldChangeTest : public ::testing::TestWithParam<std::tuple<HeldCase, bool>>
{
protected:
    // The contact is made in the body, after the serializer, and shown in one group; the
    // server_group_id case relies on its uin and that group's caption.
    HeldChangeTest()
        : world(disk)
        , account(world.addAccount(QStringLiteral("fake://"), QStringLiteral("1001")))
        , serializer(world.serializer(NSerialize::LocalSerialize))
    {
        contact = world.addContact(account, QStringLiteral("2001"), { world.addGroup(QStringLiteral("Друзья")) });
    }

    // The local save, whole or a section a step, and whether it changed
    // the tree.
    bool save(bool a_stepped)
    {
        if (!a_stepped)
            return serializer->save();
        bool changed = false;
        // Each section is stepped until it says done, at least once. The flag only gathers: steps
        // that report true and then false still give true, as a whole save would.
        for (int section = 0; section < CZylAccountSerailizator::kSaveSections; ++section) {
            CZylAccountSerailizator::SectionStep step;
            do {
                step = serializer->saveSectionStep(section);
                changed = step.changed || changed;
            } while (!step.done);
        }
        return changed;
    }

    // The order matters. The world refers to the disk and the serializer to the world's
    // controller, so they are built in this order and destroyed in reverse.
    StorageDisk disk;
    StorageWorld world;
    Ptr<IAccount> account;
    Ptr<IContact> contact;
    std::unique_ptr<CZylAccountSerailizator> serializer;
};

TEST_P(HeldChangeTest, OnlyWhatTheServiceCopyHoldsIsAHeldChange)
{
    HeldCase const& c = std::get<0>(GetParam());
    bool const stepped = std::get<1>(GetParam());
    // Checked here because a fatal assertion cannot be used in the fixture's constructor.
    ASSERT_TRUE(contact);
    // There is no stored list to read, so the load is skipped and the first save fills the tree
    // from the kernel.
    serializer->skipLoad();
    save(stepped);
    // The first save may itself count as a held change; taking it here clears the mark before the
    // change under test.
    serializer->takeHeldChange();
    // A second save that finds nothing to do proves the baseline, so what the next save reports
    // can come only from c.change().
    ASSERT_FALSE(save(stepped)) << "the tree is in line";
    c.change(world, account, contact);
    // Expected for every case, held or not: a change of the local file alone still has to be
    // saved. Only the mark taken next tells the two kinds apart.
    EXPECT_TRUE(save(stepped)) << "the local file is written";
    EXPECT_EQ(serializer->takeHeldChange(), c.held);
    EXPECT_FALSE(serializer->takeHeldChange()) << "told once";
}

// Eight changes, each saved whole and in steps, make 16 tests, so both ways of saving have to
// agree on what is held.
INSTANTIATE_TEST_SUITE_P(Changes, HeldChangeTest,
    ::testing::Combine(::testing::Values(HeldCase { "status",
                                             [](StorageWorld& a_world, Ptr<IAccount> const&, Ptr<IContact> const&) {
                                                 a_world.zylAccount->setStatus(ContactStatus(ContactStatus::Away));
                                             },
                                             false },
                           HeldCase { "extended_status",
                               [](StorageWorld& a_world, Ptr<IAccount> const&, Ptr<IContact> const&) {
                                   a_world.zylAccount->setXStatus(3, QStringLiteral("Обед"), QStringLiteral("до двух"));
                               },
                               false },
                           HeldCase { "account_disabled",
                               [](StorageWorld&, Ptr<IAccount> const& a_account, Ptr<IContact> const&) {
                                   a_account->enable(false);
                               },
                               false },
                           HeldCase { "local_setting",
                               [](StorageWorld&, Ptr<IAccount> const& a_account, Ptr<IContact> const&) {
                                   // The last argument is true here and false in the
                                   // shared_setting case; that flag decides whether a setting
                                   // stays in the local file or counts for the service's copy.
                                   a_account->setSetting(QStringLiteral("server"), QStringLiteral("login.fake"), true);
                               },
                               false },
                           HeldCase { "shared_setting",
                               [](StorageWorld&, Ptr<IAccount> const& a_account, Ptr<IContact> const&) {
                                   a_account->setSetting(QStringLiteral("key2"), 42, false);
                               },
                               true },
                           HeldCase { "server_group_id",
                               [](StorageWorld& a_world, Ptr<IAccount> const& a_account, Ptr<IContact> const&) {
                                   // The server reports the contact under the caption it already
                                   // has, so no name or membership differs. What is new is the
                                   // group's number from the protocol, 1 here, which stays local.
                                   a_world.reportContactList(
                                       a_account, { { QStringLiteral("2001"), QStringLiteral("Друзья") } });
                               },
                               false },
                           HeldCase { "contact_caption",
                               [](StorageWorld&, Ptr<IAccount> const&, Ptr<IContact> const& a_contact) {
                                   a_contact->setPureCaption(QStringLiteral("Эхо"));
                               },
                               true },
                           HeldCase { "new_group",
                               [](StorageWorld& a_world, Ptr<IAccount> const&,
                                   Ptr<IContact> const&) { a_world.addGroup(QStringLiteral("Коллеги")); },
                               true }),
        ::testing::Bool()),
    [](::testing::TestParamInfo<std::tuple<HeldCase, bool>> const& a_info) {
        // Adds the way of saving to the name, as in status_whole and status_stepped, since test
        // names within a suite have to be unique.
        return std::string(std::get<0>(a_info.param).name) + (std::get<1>(a_info.param) ? "_stepped" : "_whole");
    });

} // namespace
