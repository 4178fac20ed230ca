/*
 * Runs the contact list plug-in against real kernel accounts that talk to in-process login and BOS
 * servers, and checks where the model puts contacts. The fixture starts the servers and swaps its
 * own settings and GUI core into the application; a test then adds accounts, signs on, and only
 * after that opens the window. Server data reaches the model through the event loop, so the tests
 * poll with waitFor before they check the result. Teardown closes the plug-in before it takes away
 * the kernel state, GUI core and settings.
 */
#include "core/kernel/protocols/fakes/protocol_kernel.h"
#include "ui/contactlist/fakes/window_world.h"

#include "accountmanager.h"
#include "bosserver.h"
#include "contactlistplugin.h"
#include "contactlistwidget.h"
#include "grouppass.h"
#include "items/item.h"
#include "items/separatoritem.h"
#include "loginserver.h"
#include "model.h"
#include "world.h"
#include "zylcontact.h"
#include <zyl/kernel/izylcontactgroup.h>
#include <zyl/settings/defaultsettings.h>
#include <zyl/settings/settingnames.h>

#include <QCoreApplication>
#include <QTest>
#include <QTimeLine>

namespace {

// The window over the real kernel, the ICQ accounts 100001 and 100002 of
// the default world signed on to the stand-in's servers on loopback; the
// list shows 100002 in 100001's server-side group.
class ContactListEndToEndTest : public ProtocolKernelTest
{
protected:
    ContactListEndToEndTest()
    {
        // Both servers listen before any test body runs, because icqAccount() reads the login port
        // and the login server has to be given the BOS address.
        EXPECT_TRUE(m_login.listen());
        EXPECT_TRUE(m_bos.listen());
        m_login.setBosAddress(m_bos.address());
        Ptr<IPluginManager> const plugins = m_world.kernel.core->pluginManager();
        m_settings = _new_ptr(new CMemorySettingsPlugin(plugins));
        // The defaults are registered before the application gets the settings plug-in, so nothing
        // reads it through the application while it is empty.
        NSettings::registerDefaultSettings(m_settings);
        m_world.kernel.application->settingsPlugin = m_settings;
        m_gui = _new_ptr(new CGeometryGuiCore(m_world.kernel.application));
        m_world.kernel.application->gui = m_gui;
    }

    void TearDown() override
    {
        // Null when an assertion ended the test before startWindow().
        if (m_plugin)
            m_plugin->close();
        m_plugin = nullptr;
        m_world.kernel.core->_accountManager()->unsetActiveZylAccount();
        ProtocolKernelTest::TearDown();
        // The application outlives the fixture's GUI core here, so it gets the world's own core
        // back before m_gui is dropped.
        m_world.kernel.application->gui = m_world.gui;
        m_gui = nullptr;
        m_world.kernel.application->settingsPlugin = nullptr;
        m_settings = nullptr;
    }

    Ptr<NKernel::CAccount> icqAccount(QString const& a_uin, QString const& a_password)
    {
        return addAccount(
            a_uin, a_password, Protocol(QStringLiteral("icq://")), Network(QStringLiteral("icq")), m_login.port());
    }

    CContactListWidget& startWindow()
    {
        // Call this once per test: a second call would replace m_plugin without closing the first.
        // The returned reference is good until TearDown() closes the plug-in.
        m_plugin = _new_ptr(new CContactListPlugin(m_world.kernel.core->pluginManager()));
        m_plugin->init();
        m_plugin->setupInterconnections();
        m_plugin->start();
        return *m_plugin->widget();
    }

    // The item's parent once the model has settled on it.
    bool waitForParent(Ptr<ISmartObject> const& a_object, NContactList::CItem const* a_parent)
    {
        NContactList::CModel& model = *m_plugin->widget()->model();
        // The item is looked up afresh on each poll, since it may not exist yet, whereas a_parent
        // is fixed at the call. A null a_parent would match an item without a parent, so callers
        // first wait until the parent exists.
        return waitFor([&] {
            NContactList::CItem const* const item = model.item(a_object);
            return item && item->parent() == a_parent && !model.isDeferredPassPending();
        });
    }

    // Declared ahead of the servers built on it, so it is constructed before them and destroyed
    // after them.
    sandbox::oscar::World m_oscarWorld = sandbox::oscar::World::fromJson(defaultWorld());
    sandbox::oscar::LoginServer m_login { m_oscarWorld };
    sandbox::oscar::BosServer m_bos { m_oscarWorld, m_login };
    Ptr<CMemorySettingsPlugin> m_settings;
    Ptr<CGeometryGuiCore> m_gui;
    Ptr<CContactListPlugin> m_plugin;
};

TEST_F(ContactListEndToEndTest, TheServersGroupShowsTheContactAndItsSignOffMovesItAmongTheOfflines)
{
    Ptr<NKernel::CAccount> const alice = icqAccount(QStringLiteral("100001"), QStringLiteral("secret1"));
    Ptr<NKernel::CAccount> const bob = icqAccount(QStringLiteral("100002"), QStringLiteral("secret2"));
    ASSERT_TRUE(m_world.kernel.core->_accountManager()->setActiveZylAccount(m_world.kernel.zylAccount));
    ASSERT_TRUE(signOn());
    Ptr<NKernel::CContact> const contact = alice->contact(QStringLiteral("100002"));
    ASSERT_TRUE(contact);
    Ptr<IZylContact> const zylContact(contact->_zylContact());
    ASSERT_TRUE(zylContact);
    Ptr<IIterator<IZylContactGroup>> const groups = zylContact->groups();
    ASSERT_TRUE(groups && groups->isValid());
    Ptr<IZylContactGroup> const general = groups->value();
    EXPECT_EQ(general->caption(), QStringLiteral("General"));
    // The contact must be online before the window opens, so that the later sign-off is a real
    // change of status.
    ASSERT_TRUE(waitFor([&] { return zylContact->status().value() == ContactStatus::Online; }));

    CContactListWidget& window = startWindow();
    window.resize(260, 420);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    NContactList::CModel& model = *window.model();
    ASSERT_TRUE(waitFor([&] { return bool(model.item(general)); }));
    ASSERT_TRUE(waitForParent(zylContact, model.item(general)));

    // Without groups the same contact hangs under a separator chosen by its status.
    m_settings->setSetting(NSettings::NContactList::showGroups, false, NSettings::NContactList::groupName);
    ASSERT_TRUE(waitFor([&] { return model.onlineSeparator() && model.offlineSeparator(); }));
    ASSERT_TRUE(waitForParent(zylContact, model.onlineSeparator()));

    model.setExpanded(model.onlineSeparator(), true);
    model.setExpanded(model.offlineSeparator(), true);

    // The change is made on the contact's own account and has to come back through the server to
    // the first account's contact, hence the separate waits for the status and for the list.
    bob->setStatus(ContactStatus(ContactStatus::Offline));
    ASSERT_TRUE(waitFor([&] { return zylContact->status().value() == ContactStatus::Offline; }));
    EXPECT_TRUE(waitForParent(zylContact, model.offlineSeparator()));
    model.arrange();
    // Lets the arrangement's animation end, so the visibility check and the picture see the final
    // layout.
    EXPECT_TRUE(waitFor([&] { return model.timeLine()->state() == QTimeLine::NotRunning; }));
    EXPECT_TRUE(model.item(zylContact)->isVisible());

    QString const picture = QCoreApplication::applicationDirPath() + QStringLiteral("/contactlist-endtoend.png");
    EXPECT_TRUE(window.grab().save(picture));
}

// A window opened on thousands of contacts that the server keeps adding
// to, one a turn as a busy account's other sessions may, is laid out once
// each group's entries are in, and shows the additions after.
TEST_F(ContactListEndToEndTest, AdditionsFromTheServerEveryTurnDoNotHoldBackTheFirstLayout)
{
    using sandbox::oscar::ListItem;
    // Four slices' worth of members, so that the group's pass cannot finish in one slice.
    int const listed = 4 * NContactList::kGroupPassSliceMembers;
    sandbox::oscar::User* const owner = m_oscarWorld.user(QStringLiteral("100001"));
    ASSERT_TRUE(owner);
    // Added before sign-on, so these entries are part of the list the account loads. Their numbers
    // from 100 stay clear of the later additions' numbers from 5000 while listed is at most 4900.
    for (int i = 0; i < listed; ++i)
        owner->list << ListItem { QString::number(300000 + i), 1, quint16(100 + i), 0, {} };
    Ptr<NKernel::CAccount> const alice = icqAccount(QStringLiteral("100001"), QStringLiteral("secret1"));
    ASSERT_TRUE(m_world.kernel.core->_accountManager()->setActiveZylAccount(m_world.kernel.zylAccount));
    ASSERT_TRUE(signOn());
    Ptr<NKernel::CContact> const first = alice->contact(QStringLiteral("300000"));
    ASSERT_TRUE(first);
    Ptr<IZylContactGroup> const general = first->_zylContact()->groups()->value();
    // The extra one is 100002, which the default world already lists in this group.
    ASSERT_TRUE(waitFor([&] { return general->zylContactsCount() == listed + 1; }));

    NContactList::CModel& model = *startWindow().model();
    ASSERT_TRUE(model.isGroupPassPending());
    int turn = 0;
    // Stops as soon as a layout pass is pending or has run a slice. On exit turn equals the number
    // of additions pushed: if the layout shows up after 10 pushes, turn is 10 and the group should
    // end with listed + 11 contacts.
    for (; turn < 64 && !model.isDeferredPassPending() && model.frameCalls().deferredSlices == 0; ++turn) {
        m_bos.push(QStringLiteral("100001"), 0x0008,
            ListItem { QString::number(400000 + turn), 1, quint16(5000 + turn), 0, {} }, quint32(0x80000100 + turn));
        QCoreApplication::processEvents();
    }
    EXPECT_LT(turn, 64) << "64 turns of additions and the list is still not laid out";
    // The last additions may still be on their way when the loop ends, so the exact count is
    // waited for along with both passes.
    EXPECT_TRUE(waitFor([&] {
        return general->zylContactsCount() == listed + 1 + turn && !model.isGroupPassPending()
            && !model.isDeferredPassPending();
    }));
    ASSERT_TRUE(model.item(general));
    EXPECT_EQ(model.item(general)->children().size(), listed + 1 + turn);
}

} // namespace
