/*
 * Checks what the Zyl account shows and keeps as the sum of its protocol accounts: its special
 * groups, its name, the avatar it takes over from an account, and its folder on disk. Accounts are
 * made by the kernel world and attached to it, and their changes reach it through signals, which
 * the tests count. The folder tests look at real directories below the home of the kernel world.
 */
#include "core/kernel/fakes/kernel_world.h"
#include "zylcontactgroup.h"
#include <weftline/sequence/logic_error.h>
#include <weftline/sequence/notify.h>

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>

#include <zyl/protocol/protocolproperties.h>

#include <gtest/gtest.h>

namespace {

// Reads from where the iterator stands, without a reset, and leaves it at the end, so it needs a
// fresh iterator.
QSet<QString> captions(Ptr<IIterator<IZylContactGroup>> const& a_groups)
{
    QSet<QString> result;
    for (; a_groups->isValid(); a_groups->next())
        result.insert(a_groups->value()->caption());
    return result;
}

class ZylAccountTest : public testing::Test
{
protected:
    // A protocol account attached to the Zyl account.
    Ptr<NKernel::CAccount> attached(QString const& a_uin) const
    {
        // The method can be const although it attaches an account, because the constness of the
        // pointer member does not extend to the object it points to.
        Ptr<NKernel::CAccount> const account = m_world.account(a_uin);
        account->init(nullptr);
        m_zylAccount->attachAccount(account);
        return account;
    }

    KernelWorld m_world;
    Ptr<NKernel::CZylAccount> m_zylAccount = m_world.zylAccount;
};

TEST_F(ZylAccountTest, AFreshAccountHasOnlyItsSpecialGroupsAndNoName)
{
    // The argument true includes the special groups; with false, below, a fresh account has none
    // to show.
    EXPECT_EQ(captions(m_zylAccount->groupsIterator(true)),
        (QSet<QString> {
            QStringLiteral("Входящие"), QStringLiteral("Контакты без группы"), QStringLiteral("INVISIBLE") }));
    EXPECT_TRUE(captions(m_zylAccount->groupsIterator(false)).isEmpty());
    EXPECT_FALSE(m_zylAccount->defaultGroup());
    // A special group is not found by its caption, although it has one; incomGroup() is the way to
    // it.
    EXPECT_FALSE(m_zylAccount->group(QStringLiteral("Входящие")));
    EXPECT_EQ(m_zylAccount->incomGroup()->caption(), QStringLiteral("Входящие"));
    EXPECT_EQ(m_zylAccount->caption(), QStringLiteral("Я"));
    EXPECT_FALSE(m_zylAccount->IsConnected());
    EXPECT_FALSE(m_zylAccount->hasNewMessages());
    EXPECT_EQ(m_zylAccount->expectedStatus(), ContactStatus(ContactStatus::Offline));
}

TEST_F(ZylAccountTest, AnEmptyCaptionIsRefusedAtOnce)
{
    try {
        m_zylAccount->setCaption(QString());
        // Unlike FAIL(), this does not leave the test, so the caption is still compared at the
        // end.
        ADD_FAILURE() << "no error";
    } catch (notify<undefineError>* error) {
        EXPECT_EQ(error->message(), QStringLiteral("Ваше имя не может быть пустым."));
        EXPECT_EQ(error->caption(), QStringLiteral("@error@"));
        EXPECT_STREQ(error->what(), "undefine error");
        // Thrown as a pointer, so the catcher has to free it.
        delete error;
    }
    // The refused caption has left the name as it was.
    EXPECT_EQ(m_zylAccount->caption(), QStringLiteral("Я"));
}

TEST_F(ZylAccountTest, TheCaptionFallsBackToAnAccountsNickName)
{
    Ptr<NKernel::CAccount> const account = attached(QStringLiteral("1"));
    // The Zyl account has no name of its own here, so the nick name takes the place of the default
    // one seen in a fresh account.
    account->updateProtocolInfo({ { PROPERTIES::NickName, QStringLiteral("Bob") } });
    EXPECT_EQ(m_zylAccount->caption(), QStringLiteral("Bob"));
}

TEST_F(ZylAccountTest, AWaitedAvatarIsAdoptedOnce)
{
    Ptr<NKernel::CAccount> const account = attached(QStringLiteral("1"));
    QSignalSpy updates(m_zylAccount.get(), &NKernel::CZylAccount::updateProperties);
    QSignalSpy data(m_zylAccount.get(), &NKernel::CZylAccount::contactListDataChanged);
    // What the account's change brings by itself: the aggregate's own
    // announcement.
    emit account->updateProperties();
    // Counts what one change of the account sets off without any adoption. The checks below
    // compare with these numbers and so do not depend on how many signals are merely forwarded.
    int const forwardedUpdates = updates.count();
    int const forwardedData = data.count();
    updates.clear();
    data.clear();

    // Waiting changes nothing while the account has no avatar to give: the count stays at the
    // forwarded number.
    m_zylAccount->setWaitAvatar(true);
    emit account->updateProperties();
    EXPECT_EQ(updates.count(), forwardedUpdates) << "no avatar yet";
    updates.clear();
    data.clear();

    account->_setAvatar(QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
    emit account->updateProperties();
    // The qualified call reads the picture held by the person part itself and bypasses an avatar()
    // of CZylAccount.
    EXPECT_EQ(m_zylAccount->NKernel::CPerson::avatar(), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
    // Beyond the forwarded signals the adoption brings one updateProperties and two
    // contactListDataChanged.
    EXPECT_EQ(updates.count() - forwardedUpdates, 1);
    EXPECT_EQ(data.count() - forwardedData, 2);
    updates.clear();
    emit account->updateProperties();
    // Back at the forwarded number, so the adoption has ended the waiting.
    EXPECT_EQ(updates.count(), forwardedUpdates) << "adopted once";
}

TEST_F(ZylAccountTest, TheStorageFolderFollowsTheProfileAndStaysInTheZylFolder)
{
    QString const zyl = m_world.home.zylPath();
    EXPECT_EQ(m_zylAccount->storagePath(), zyl + QStringLiteral("main/"));
    EXPECT_TRUE(QDir(zyl + QStringLiteral("main")).exists());

    QSignalSpy data(m_zylAccount.get(), &NKernel::CZylAccount::contactListDataChanged);
    m_zylAccount->setProfile(QStringLiteral("other"));
    EXPECT_EQ(m_zylAccount->id(), QStringLiteral("other"));
    EXPECT_EQ(data.count(), 1);
    EXPECT_EQ(m_zylAccount->storagePath(), zyl + QStringLiteral("other/"));

    // Names that, simply appended, would lead out of the zyl folder, to its parent or one level
    // deeper.
    for (QString const& hostile : { QStringLiteral("../x"), QStringLiteral(".."), QStringLiteral("a/b") }) {
        m_zylAccount->setProfile(hostile);
        QString const path = m_zylAccount->storagePath();
        // Not enough alone: zyl followed by ../x/ would pass this too, so the parent folder is
        // compared below.
        EXPECT_TRUE(path.startsWith(zyl)) << path.toStdString();
        // The canonical path is empty for a folder that does not exist and has links resolved, so
        // equality shows an existing folder reached without links.
        EXPECT_EQ(QDir(path).canonicalPath(), QDir(path).absolutePath()) << path.toStdString();
        // The parent must be the zyl folder itself, so a/b may not end up as a folder within a
        // folder.
        EXPECT_EQ(QFileInfo(QDir(path).absolutePath()).dir().absolutePath() + "/", zyl) << path.toStdString();
    }
}

// The folders of the profile hold every conversation: owner-only.
TEST_F(ZylAccountTest, TheProfileFoldersAreTheOwnersAlone)
{
    QString const zyl = m_world.home.zylPath();
    QString const account = m_zylAccount->storagePath();
    // Qt reports the rights of the owner and of the current user separately; for a folder owned by
    // the running user both sets are present. The exact comparison rules out rights for group and
    // others.
    QFileDevice::Permissions const ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
        | QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
    for (QString const& folder : { zyl, account })
        EXPECT_EQ(QFileInfo(folder).permissions(), ownerOnly) << folder.toStdString();
}

} // namespace
