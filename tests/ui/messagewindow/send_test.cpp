/*
 * Sends messages from a chat page in the ways a user can and checks what reaches the kernel's
 * message pool. The fixture joins two protocol contacts into one Zyl contact, so a send has a
 * receiver to choose, and listens to the pool before the page opens. Each test fills the editor
 * first, sends, lets the events settle, and then compares the records.
 */
#include "fakes/messagewindow_world.h"
#include "messagepool/messagepool.h"
#include "messagewidget.h"
#include "sendbutton.h"
#include "smilebutton.h"
#include "textedit.h"
#include <zyl/kernel/icontact.h>
#include <zyl/kernel/imessagefactory.h>
#include <zyl/kernel/izylcontactgroup.h>

#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The chat page of a Zyl contact over the protocol contacts 300 and 301 of
// the connected account 100, with every message the pool makes recorded as
// "<receiver> <creation flags>".
class MessageWindowSendTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        world.signOn({ QStringLiteral("300"), QStringLiteral("301") });
        zylContact = world.zylContact("300");
        Ptr<IIterator<IZylContactGroup>> const groups = zylContact->groups();
        ASSERT_TRUE(groups->isValid());
        zylContact->merge(world.zylContact("301"), groups->value());
        settleEvents();
        // After the merge both numbers lead to one Zyl contact, which is why the page found under
        // 300 also serves 301.
        ASSERT_EQ(world.zylContact("301"), zylContact);
        ASSERT_EQ(zylContact->contactsIterator()->count(), 2);

        QObject::connect(world.kernel.core->_messagePool().get(), &NKernel::CMessagePool::messageCreated,
            [this](MessagePtr a_message) {
                // The flags of the finished message are turned back into creation flags, so one
                // number tells how it was sent; 0 means neither immediately nor directly.
                IMessageFactory::CreateMessageFlags flags;
                flags.setFlag(IMessageFactory::SendImmediately, a_message->messageFlags() & IMessage::Immediately);
                flags.setFlag(IMessageFactory::SendDirect, a_message->messageFlags() & IMessage::Direct);
                created.append(a_message->to()->uin() + QLatin1Char(' ') + QString::number(int(flags)));
                texts.append(a_message->text());
            });
        world.window().openMessageWindow(zylContact);
        page = world.page("300");
        ASSERT_NE(page, nullptr);
    }

    // Which of the two contacts is the default is left to the kernel, so the tests ask for it
    // instead of assuming 300.
    QString defaultUin() const { return zylContact->defaultChild(false)->uin(); }

    MessageWindowWorld world;
    Ptr<IZylContact> zylContact;
    CMessageWidget* page = nullptr;
    QStringList created;
    QStringList texts;
};

TEST_F(MessageWindowSendTest, WithNoContactChosenTheFactoryPicksOneOfSeveral)
{
    QString const expected = defaultUin() + QStringLiteral(" 0");
    page->editor()->insertText(QStringLiteral("привет"));
    // The empty contact leaves the choice of receiver open. The editor was filled beforehand so
    // that its clearing after the send can be seen.
    emit page->sendMessage(QStringLiteral("<mm><p>привет</p></mm>"), zylContact, ContactPtr());
    settleEvents();
    EXPECT_EQ(created, QStringList { expected });
    EXPECT_TRUE(page->editor()->isEmpty());
}

TEST_F(MessageWindowSendTest, ASendViaEntrySendsDirectAndStaysTheDefault)
{
    QString const other = defaultUin() == QStringLiteral("300") ? QStringLiteral("301") : QStringLiteral("300");
    QMenu* const sendVia = page->sendButton()->menu();
    ASSERT_NE(sendVia, nullptr);
    // The menu is never opened here, so the signal is emitted by hand for entries that are filled
    // in just before showing.
    emit sendVia->aboutToShow();
    QAction* chosen = nullptr;
    for (QAction* const action : sendVia->actions())
        if (action->text().endsWith(QLatin1Char('(') + other + QLatin1Char(')')))
            chosen = action;
    ASSERT_NE(chosen, nullptr);

    page->editor()->insertText(QStringLiteral("раз"));
    chosen->trigger();
    settleEvents();
    EXPECT_EQ(created, QStringList { other + QStringLiteral(" 2") });
    EXPECT_EQ(page->sendButton()->defaultContact(), world.contact(other));
    EXPECT_TRUE(page->editor()->isEmpty());

    // No entry is chosen this time, yet the second record must equal the first, with the same
    // receiver and the same flags.
    page->editor()->insertText(QStringLiteral("два"));
    QTest::keyClick(page->editor(), Qt::Key_Return, Qt::ControlModifier);
    settleEvents();
    EXPECT_EQ(created, (QStringList { other + QStringLiteral(" 2"), other + QStringLiteral(" 2") }));
    EXPECT_TRUE(world.gui->warnings.isEmpty());
}

// A smile picked from the smile button leaves as its code, as a typed one does.
TEST_F(MessageWindowSendTest, ASmileFromTheButtonIsSentAsItsCode)
{
    page->editor()->insertText(QStringLiteral("a "));
    emit page->smileButton()->clicked(QStringLiteral(":)"));
    page->sendButton()->click();
    settleEvents();
    ASSERT_EQ(texts.size(), 1);
    Ptr<ISmileTable const> const table = world.smiles->table(Ptr<ITalker>());
    ASSERT_TRUE(table);
    // The pool holds the text in its internal form, so the table turns it back: "a " typed and
    // ":)" picked give "a :)".
    EXPECT_EQ(table->allFromInternalToPlaint(texts.first()), QStringLiteral("a :)"));
}

} // namespace
