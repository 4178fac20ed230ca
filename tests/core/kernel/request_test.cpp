/*
 * Checks how a kernel request answers the plug-in request object it wraps: at most one answer gets
 * through, letting go of an unanswered request ignores it, and a plug-in object that is already
 * deleted gets nothing. Each test wraps an object offered by the fake connection, a counting one
 * or null, then answers or releases the request. The fake control records the answers, and the
 * tests compare only those that came after the fixture was built.
 */
#include "contact.h"
#include "fakes/fake_protocol_fixture.h"
#include "messagepool/messagepool.h"
#include "request.h"
#include "support/fakes/null_kernel.h"

#include <QPointer>

namespace {

// A plug-in request that counts every answer it gets, and does nothing else.
class CCountingRequest : public QObject, public IConnectionRequest
{
public:
    QObject* getQObject() override { return this; }
    void accept(QString const&) override { ++answers; }
    void reject(QString const&) override { ++answers; }
    void ignore() override { ++answers; }
    RequestType type() const override { return Authorization; }
    QHash<QString, QVariant> params() const override { return {}; }
    void setParams(QHash<QString, QVariant> const&) override { }
    QVariant parameterValue(QString const&) const override { return {}; }
    void setParameterValue(QString const&, QVariant const&) override { }

    // Accept, reject and ignore share this one counter, so a second answer of whatever kind shows
    // as 2.
    int answers = 0;
};

// Kernel requests over the fake protocol plug-in's request objects.
class RequestTest : public FakeProtocolTest
{
protected:
    // The request may be null, which gives a kernel request with nobody to answer. The contact is
    // null as well, so to() has nothing to return.
    Ptr<NKernel::CRequest> wrap(IConnectionRequest* a_request, QString const& a_text = QStringLiteral("hi"))
    {
        QDateTime const now = QDateTime::currentDateTime();
        return _new_ptr<NKernel::CRequest>(
            new NKernel::CAuthorizeRequest(m_pool, a_text, Ptr<NKernel::CContact>(), true, a_request, false, now, now));
    }
    IConnectionRequest* offer()
    {
        return m_connection->offerRequest(IConnectionRequest::Authorization, { { "from", "77" } });
    }
    // Lets go of the last reference; the object goes with the posted
    // deletions.
    static void release(Ptr<NKernel::CRequest>& a_request)
    {
        a_request = nullptr;
        // The event type has to be named: no event loop runs here, and a plain processEvents()
        // outside a loop leaves deferred deletions waiting.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QStringList newAnswers() const { return m_control->requestAnswers().mid(m_answersBefore); }

    // Must stay above m_pool, whose initializer uses it; members are initialized in the order of
    // declaration.
    Ptr<IZylCore> m_nullCore = _new_ptr<IZylCore>(new CNullZylCore);
    Ptr<NKernel::CMessagePool> m_pool = _new_ptr(new NKernel::CMessagePool(m_nullCore));
    // Taken while the fixture is constructed, and 0 if there is no control by then.
    int m_answersBefore = m_control ? m_control->requestAnswers().size() : 0;
};

TEST_F(RequestTest, ReleasingAnUnansweredRequestIgnoresItOnce)
{
    Ptr<NKernel::CRequest> request = wrap(offer());
    ASSERT_TRUE(request->request());
    EXPECT_TRUE(request->isIncoming());
    release(request);
    EXPECT_EQ(QStringList { "ignore" }, newAnswers());
}

TEST_F(RequestTest, AnAnsweredRequestIsNotIgnoredOnRelease)
{
    // Lives on the stack and is declared before the request, so it outlasts the request that
    // points at it.
    CCountingRequest counting;
    Ptr<NKernel::CRequest> request = wrap(&counting);
    request->accept(QStringLiteral("yes"));
    request->reject(QStringLiteral("no"));
    request->ignore();
    release(request);
    // Accept, reject, ignore and the release were four chances to answer; only the accept counts.
    EXPECT_EQ(1, counting.answers);

    Ptr<NKernel::CRequest> offered = wrap(offer());
    offered->reject(QStringLiteral("no"));
    release(offered);
    EXPECT_EQ(QStringList { "reject:no" }, newAnswers());
}

TEST_F(RequestTest, AfterThePluginDeletedItsObjectAnswersAreDropped)
{
    IConnectionRequest* const offered = offer();
    // Turns null when the object is destroyed, while the raw pointer keeps its old value and must
    // not be used after that.
    QPointer<QObject> const alive(offered->getQObject());
    Ptr<NKernel::CRequest> request = wrap(offered);
    // Answered on the plug-in's side, which deletes the object later.
    offered->accept(QStringLiteral("elsewhere"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(alive);

    EXPECT_EQ(nullptr, request->request());
    request->accept(QStringLiteral("late"));
    release(request);
    // Neither the late accept nor an ignore from the release was added to the plug-in's own
    // answer.
    EXPECT_EQ(QStringList { "accept:elsewhere" }, newAnswers());

    Ptr<NKernel::CRequest> const none = wrap(nullptr);
    EXPECT_EQ(nullptr, none->request());
    // Nothing to compare here: the call only has to return without touching a null request object.
    none->accept(QStringLiteral("nobody"));
}

TEST_F(RequestTest, ThePeersTextIsReadAsPlainText)
{
    // The text contains the same mm tag that wraps the formatted text, so without escaping the two
    // could not be told apart.
    QString const text = QStringLiteral("<b>hi</b> & <mm>");
    Ptr<NKernel::CRequest> const request = wrap(nullptr, text);
    EXPECT_EQ(text, request->text());
    EXPECT_EQ(QStringLiteral("<mm><p>&lt;b&gt;hi&lt;/b&gt; &amp; &lt;mm&gt;</p></mm>"), request->formattedtext());
    EXPECT_FALSE(request->to());
}

} // namespace
