#pragma once

#include "core/kernel/fakes/installed_kernel.h"
#include "messagepool/messagepool.h"
#include "support/fakes/null_services.h"
#include "support/test_application.h"
#include <weftline/application/time_seam.h>
#include <zyl/kernel/imessage.h>
#include <zyl/protocol/iaccountinternal.h>
#include <zyl/protocol/iconnection.h>

#include <QSignalSpy>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

// The staged anti-spam plug-in in an installed kernel, with the account
// "100" of the fake protocol online and its list holding "400" alone: every
// other uin is a stranger. What the account sends is what its fake
// connection records.
class AntiSpamWorldTest : public testing::Test
{
protected:
    static constexpr char const* kAccountUin = "100";
    static constexpr char const* kFriendUin = "400";

    // The clean-up timer is armed when the plug-in is made, so a test that
    // speeds it up does so before this.
    void install()
    {
        world = std::make_unique<InstalledKernel>(
            QStringList { QStringLiteral(ZYL_ANTISPAM_LIBRARY) }, _new_ptr<IGuiCore>(new CNullGuiCore));
        ASSERT_TRUE(world->control);
        account = world->makeAccount(QString::fromLatin1(kAccountUin));
        connection = &world->lastConnection();
        created
            = std::make_unique<QSignalSpy>(world->core->_messagePool().get(), &NKernel::CMessagePool::messageCreated);

        world->zylAccount->setStatus(ContactStatus(ContactStatus::Online));
        world->zylAccount->connect();
        processPostedEvents();
        ASSERT_TRUE(connection->completeNetwork());
        processPostedEvents();
        connection->account()->onGroupAdded(1, { { QStringLiteral("caption"), QStringLiteral("Друзья") } }, 0);
        connection->account()->onContactAdded(QString::fromLatin1(kFriendUin), 1, {}, 0);
        connection->account()->onContactListLoaded();
        processPostedEvents();
    }
    void TearDown() override
    {
        created.reset();
        account = nullptr;
        world.reset();
    }

    void receive(QString const& a_uin, QString const& a_text)
    {
        connection->account()->onMessageReceived(a_uin,
            { { QStringLiteral("msgText"), a_text.toUtf8() },
                { QStringLiteral("msgFomat"), QStringLiteral("text/plain") },
                { QStringLiteral("charset"), QStringLiteral("utf-8") } });
        processPostedEvents();
    }
    // The plain texts sent to the uin so far, oldest first.
    QStringList sentTo(QString const& a_uin) const
    {
        QStringList texts;
        for (FakeCall const& call : connection->calls()) {
            if (call.operation == QLatin1String("sendMessage") && call.arguments.value(0).toString() == a_uin)
                texts.append(QString::fromUtf8(
                    call.arguments.value(1).toHash().value(QStringLiteral("text/plain")).toByteArray()));
        }
        return texts;
    }
    // The texts of the messages announced since the last call.
    QStringList takeAnnounced()
    {
        QStringList texts;
        for (QList<QVariant> const& arguments : *created)
            texts.append(arguments.value(0).value<MessagePtr>()->text());
        created->clear();
        return texts;
    }
    void setSetting(QString const& a_key, QVariant const& a_value, QString const& a_group)
    {
        world->settings()->setSetting(a_key, a_value, a_group);
    }

    std::unique_ptr<InstalledKernel> world;
    Ptr<NKernel::CAccount> account;
    IFakeConnectionControl* connection = nullptr;
    std::unique_ptr<QSignalSpy> created;
};
