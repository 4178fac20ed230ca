/*
 * Exercises a message pool built over a null core: the factories it makes, the filter lists it
 * keeps and the signals it emits for new talkers and imports. The fixture gives each test a fresh
 * core and pool, registers the signal argument types and calls init() before the test body runs.
 * Signals are caught with QSignalSpy. Deferred deletions are delivered by hand, because the tests
 * run no event loop that would do it.
 */
#include "factory/messagefactory.h"
#include "indexedobject.h"
#include "messagepool/messagepool.h"
#include "support/assertion.h"
#include "support/fakes/null_kernel.h"
#include <zyl/kernel/iconversationfactory.h>
#include <zyl/kernel/italker.h>

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// A filter that lets everything pass.
class CPassingFilter : public CSmartObjectEx<ISmartObject>, public virtual IZylMessageFilter
{
public:
    bool reject(Ptr<IMessage> const&) override { return false; }
    int priority() const override { return 0; }
};

// A conversation that keeps the ids the test gives it.
class CIndexedConversation : public CNullConversation
{
public:
    quint64 index(CacheIndexType a_type) const override { return m_ids.index(a_type); }
    void setIndex(CacheIndexType a_type, quint64 a_index) override { m_ids.setIndex(a_type, a_index); }
    // One nonzero id is enough to count as archived, so setting ServerIndex to 3 does it while
    // LocalIndex is left alone.
    bool isArchived() const override { return index(LocalIndex) != 0 || index(ServerIndex) != 0; }

private:
    NKernel::CIndexedObject m_ids;
};

class MessagePoolTest : public testing::Test
{
protected:
    MessagePoolTest()
    {
        // QSignalSpy keeps arguments as QVariants, so these types must be known to the meta-type
        // system before a test creates its spy.
        qRegisterMetaType<ConversationPtr>("ConversationPtr");
        qRegisterMetaType<zyl::Conversation>("zyl::Conversation");
        qRegisterMetaType<zyl::Message>("zyl::Message");
        m_pool->init();
    }
    ~MessagePoolTest() override
    {
        // The pool was built on the core, so it is released first; the call below then carries out
        // deletions queued with deleteLater() before the next test starts.
        m_pool = nullptr;
        m_core = nullptr;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Must stay declared before m_pool, whose initialiser uses it.
    Ptr<IZylCore> m_core = _new_ptr<IZylCore>(new CNullZylCore);
    Ptr<NKernel::CMessagePool> m_pool = _new_ptr(new NKernel::CMessagePool(m_core));
};

TEST_F(MessagePoolTest, InitMakesFactoriesThatReachTheCore)
{
    ASSERT_TRUE(m_pool->messageFactory());
    ASSERT_TRUE(m_pool->conversationFactory());
    EXPECT_EQ(Ptr<IMessageFactory>(m_pool->_messageFactory()), m_pool->messageFactory());
    EXPECT_EQ(m_core, m_pool->messageFactory()->core());
    EXPECT_EQ(m_core, m_pool->conversationFactory()->core());
}

TEST_F(MessagePoolTest, FiltersAreHeldWeaklyOncePerRegistration)
{
    m_pool->addIncomingFilter(nullptr);
    m_pool->addOutgoingFilter(nullptr);
    EXPECT_EQ(0, m_pool->incomingFilters().size());
    EXPECT_EQ(0, m_pool->outgoingFilters().size());

    Ptr<IZylMessageFilter> filter = _new_ptr<IZylMessageFilter>(new CPassingFilter);
    // Registrations are not merged: the same filter added twice is listed twice.
    m_pool->addIncomingFilter(filter);
    m_pool->addIncomingFilter(filter);
    m_pool->addOutgoingFilter(filter);
    m_pool->addArchiveFilter(filter);
    EXPECT_EQ(2, m_pool->incomingFilters().size());
    EXPECT_EQ(1, m_pool->outgoingFilters().size());

    // This was the test's own strong reference. Both lists dropping to 0 shows that the pool does
    // not keep a filter alive.
    filter = nullptr;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(0, m_pool->incomingFilters().size());
    EXPECT_EQ(0, m_pool->outgoingFilters().size());
}

TEST_F(MessagePoolTest, ANewTalkerIsAnnouncedOnce)
{
    QSignalSpy changed(m_pool.get(), &NKernel::CMessagePool::conversationTalkersChanged);
    Ptr<IConversation> const conversation = _new_ptr<IConversation>(new CNullConversation);
    m_pool->addTalkerToConversation(conversation, nullptr);
    ASSERT_EQ(1, changed.count());
    EXPECT_EQ(conversation, changed.at(0).at(0).value<ConversationPtr>());
}

TEST_F(MessagePoolTest, ImportsAreAnnouncedUnlessTheirObjectIsArchived)
{
    QSignalSpy conversations(m_pool.get(), &NKernel::CMessagePool::conversationImported);
    QSignalSpy messages(m_pool.get(), &NKernel::CMessagePool::messageImported);
    Ptr<IConversation> const archived = _new_ptr<IConversation>(new CIndexedConversation);
    archived->setIndex(ServerIndex, 3);

    zyl::Conversation record;
    record.object = archived;
    m_pool->onCreatedImport(record);
    EXPECT_EQ(0, conversations.count());

    // The record's serverId and the object's own ids are separate: 7 in the record does not make
    // this fresh object archived, so the import is announced.
    record.object = _new_ptr<IConversation>(new CIndexedConversation);
    record.serverId = 7;
    m_pool->onCreatedImport(record);
    ASSERT_EQ(1, conversations.count());
    EXPECT_EQ(quint64(7), conversations.at(0).at(0).value<zyl::Conversation>().serverId);

    // A message record with no object set is announced too.
    zyl::Message message;
    message.text = "imported";
    m_pool->onCreatedImport(message);
    ASSERT_EQ(1, messages.count());
    EXPECT_EQ("imported", messages.at(0).at(0).value<zyl::Message>().text);
}

} // namespace
