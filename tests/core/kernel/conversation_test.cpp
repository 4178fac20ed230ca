/*
 * Checks a conversation by itself, on a real message pool over a null core: who may join it, and
 * what makes it finished or archived. Joining is announced through the pool's signal, so the tests
 * watch the pool and not the conversation.
 */
#include "conversation.h"
#include "messagepool/messagepool.h"
#include "support/fakes/null_contactlist.h"
#include "support/fakes/null_kernel.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace {

class ConversationTest : public ::testing::Test
{
protected:
    // The signal spy can record an argument only if its type is registered under the name the
    // signal uses.
    ConversationTest() { qRegisterMetaType<ConversationPtr>("ConversationPtr"); }

    // The members an iterator shows.
    static QSet<ITalker*> shown(Ptr<IIterator<ITalker>> const& a_talkers)
    {
        // A set hides repeats, so the test checks the iterator's count as well.
        QSet<ITalker*> talkers;
        for (a_talkers->reset(); a_talkers->isValid(); a_talkers->next())
            talkers.insert(a_talkers->value().get());
        return talkers;
    }

    Ptr<IZylCore> core = _new_ptr<IZylCore>(new CNullZylCore);
    Ptr<NKernel::CMessagePool> pool = _new_ptr(new NKernel::CMessagePool(core));
    QDateTime const begin = QDateTime::fromSecsSinceEpoch(100, Qt::UTC);
};

TEST_F(ConversationTest, OnlyNewProtocolContactsJoinAndEachIsAnnouncedOnce)
{
    Ptr<ITalker> const contact = _new_ptr<ITalker>(new CNullContact);
    Ptr<ITalker> const account = _new_ptr<ITalker>(new CNullAccount);
    Ptr<NKernel::CConversation> const conversation = _new_ptr(new NKernel::CConversation(pool, begin, {}));
    QSignalSpy announced(pool.get(), SIGNAL(conversationTalkersChanged(ConversationPtr)));

    // Taken before anyone joins, this iterator stays empty: it shows the members of its moment.
    // The account, the null pointer and the repeated contact are passed over without a signal.
    Ptr<IIterator<ITalker>> const before = conversation->talkersIterator();
    conversation->addTalker(account);
    conversation->addTalker(Ptr<ITalker>());
    conversation->addTalker(contact);
    conversation->addTalker(contact);
    ASSERT_EQ(1, announced.count());
    EXPECT_EQ(Ptr<IConversation>(conversation), announced.at(0).at(0).value<ConversationPtr>());
    EXPECT_TRUE(shown(before).isEmpty());
    EXPECT_EQ(QSet<ITalker*> { contact.get() }, shown(conversation->talkersIterator()));
    EXPECT_EQ(1, conversation->talkersIterator()->count());
    EXPECT_FALSE(conversation->messagesIterator());
}

TEST_F(ConversationTest, TimesDecideFinishedAndIdsDecideArchived)
{
    Ptr<NKernel::CConversation> const open = _new_ptr(new NKernel::CConversation(pool, begin, {}));
    EXPECT_EQ(begin, open->begin());
    EXPECT_TRUE(open->end().isNull());
    // Calling finish here sets no finished state.
    open->finish();
    EXPECT_FALSE(open->isFinished());

    // An end equal to the beginning is enough to count as finished.
    Ptr<NKernel::CConversation> const imported = _new_ptr(new NKernel::CConversation(pool, begin, begin, {}));
    EXPECT_TRUE(imported->isFinished());

    EXPECT_FALSE(open->isArchived());
    open->setIndex(ServerIndex, 9);
    EXPECT_TRUE(open->isArchived());
    EXPECT_EQ(Ptr<IMessagePool>(pool), open->pool());
}

} // namespace
