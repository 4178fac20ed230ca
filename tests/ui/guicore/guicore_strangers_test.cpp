#include "account.h"
#include "contact.h"
#include "factory/accountfactory.h"
#include "fakes/guicore_world.h"
#include "requestdesk.h"
#include <zyl/popup/requestpopup.h>

#include <gtest/gtest.h>

#include <QMessageBox>
#include <QPushButton>

namespace {

// Requests of strangers over the account "100": a request the rate limit or
// the desk drops leaves nothing of its sender behind, however many senders
// come.
class GuiCoreStrangersTest : public testing::Test
{
protected:
    GuiCoreStrangersTest()
        : connection(world.connectWithContact300())
        , account(world.kernel.manager()._accountFactory()->_create(AccountUin(QStringLiteral("100")),
              Protocol(QStringLiteral("fake://")), Network(QStringLiteral("fake")), world.kernel.zylAccount))
    {
    }

    void offer(QString const& a_from, IConnectionRequest::RequestType a_type = IConnectionRequest::Authorization)
    {
        connection.offerRequest(a_type, { { QStringLiteral("from"), a_from } });
        settle();
    }
    QStringList openSenders() const
    {
        QStringList senders;
        for (CPopupWindow* const popup : world.gui->popups()) {
            if (auto* const request = qobject_cast<CRequestPopup*>(popup))
                senders.append(request->requestPtr()->from()->uin());
        }
        return senders;
    }
    // A request lets go of its sender when it is deleted, after its last
    // holder.
    static void settle()
    {
        settleGuiCoreEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    bool cached(QString const& a_uin) const { return bool(account->_cache().contact(NKernel::CContactId(a_uin))); }
    QStringList newAnswers() const { return world.control->requestAnswers().mid(answersBefore); }

    GuiCoreWorld world;
    IFakeConnectionControl& connection;
    Ptr<NKernel::CAccount> const account;
    int answersBefore = world.control->requestAnswers().size();
};

} // namespace

TEST_F(GuiCoreStrangersTest, aStrangerWhoseRequestTheDeskDropsIsLetGo)
{
    int const placed = CRequestDesk::kOpenRequests + CRequestDesk::kWaitingRequests;
    for (int i = 0; i < placed; ++i)
        offer(QString::number(5000 + i));
    ASSERT_TRUE(newAnswers().isEmpty());
    offer(QStringLiteral("9999"));
    EXPECT_EQ(newAnswers(), QStringList { QStringLiteral("ignore") });
    EXPECT_FALSE(cached(QStringLiteral("9999")));
    EXPECT_TRUE(cached(QStringLiteral("5000")));
    EXPECT_TRUE(cached(QString::number(5000 + placed - 1))) << "a waiting request keeps its sender";
}

// Strangers' file offers fill the open pop-ups and the waiting list; a
// contact's offer then takes the last stranger's place, who is refused, and
// opens before the strangers' that wait.
TEST_F(GuiCoreStrangersTest, aContactsFileOfferOutranksAFullDeskOfStrangersAndTheDroppedAreRefused)
{
    int const placed = CRequestDesk::kOpenRequests + CRequestDesk::kWaitingRequests;
    for (int i = 0; i < placed; ++i)
        offer(QString::number(5000 + i), IConnectionRequest::IncomingFiles);
    ASSERT_TRUE(newAnswers().isEmpty());

    offer(QStringLiteral("9999"), IConnectionRequest::IncomingFiles);
    ASSERT_EQ(newAnswers().size(), 1);
    EXPECT_TRUE(newAnswers().first().startsWith(QStringLiteral("reject"))) << "the stranger past the bound is told";

    offer(QStringLiteral("300"), IConnectionRequest::IncomingFiles);
    ASSERT_EQ(newAnswers().size(), 2) << "the contact's offer is kept";
    EXPECT_TRUE(newAnswers().last().startsWith(QStringLiteral("reject")));
    EXPECT_FALSE(cached(QString::number(5000 + placed - 1))) << "the last stranger gave the place";

    auto* const first = qobject_cast<CRequestPopup*>(world.gui->popups().first());
    ASSERT_TRUE(first);
    first->getButton(QMessageBox::No)->click();
    settle();
    EXPECT_TRUE(openSenders().contains(QStringLiteral("300"))) << openSenders().join(' ').toStdString();
}

TEST_F(GuiCoreStrangersTest, aStrangerWhoseRequestTheRateLimitDropsIsLetGo)
{
    QString const stranger = QStringLiteral("8000");
    for (int i = 0; i < 5; ++i) {
        offer(stranger);
        for (CPopupWindow* const popup : world.gui->popups()) {
            if (auto* const request = qobject_cast<CRequestPopup*>(popup))
                request->getButton(QMessageBox::No)->click();
        }
        settle();
    }
    ASSERT_EQ(newAnswers().size(), 5);
    offer(stranger);
    EXPECT_EQ(newAnswers().size(), 6);
    EXPECT_EQ(newAnswers().last(), QStringLiteral("ignore"));
    EXPECT_FALSE(cached(stranger));
}

// A file offer past the count one sender may make in a window is dropped
// before the desk: its sender, contact or stranger, is still told, or he
// waits for an answer that never comes.
TEST_F(GuiCoreStrangersTest, aFileOfferTheRateLimitDropsIsRefusedToItsSender)
{
    for (QString const& sender : { QStringLiteral("300"), QStringLiteral("8000") }) {
        SCOPED_TRACE(sender.toStdString());
        for (int i = 0; i < 5; ++i) {
            offer(sender, IConnectionRequest::IncomingFiles);
            for (CPopupWindow* const popup : world.gui->popups()) {
                if (auto* const request = qobject_cast<CRequestPopup*>(popup))
                    request->getButton(QMessageBox::No)->click();
            }
            settle();
        }
        int const answered = newAnswers().size();
        offer(sender, IConnectionRequest::IncomingFiles);
        ASSERT_EQ(newAnswers().size(), answered + 1) << newAnswers().join(' ').toStdString();
        EXPECT_TRUE(newAnswers().last().startsWith(QStringLiteral("reject"))) << newAnswers().last().toStdString();
    }
}
