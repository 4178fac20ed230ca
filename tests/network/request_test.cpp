/*
 * Checks requests that a connection hands to its user: parameters kept by name, answers passed on
 * as signals, and an end that comes only with release(). The parameter test keeps its request on
 * the stack and never releases it, while the answer test makes one with new, because release()
 * leads to its deletion. The connection serves just as a parent and is never opened.
 */
#include "fakes/sample_protocol.h"
#include "fakes/scripted_connection.h"
#include "support/qt_printers.h"
#include <zyl/network/authorizerequest.h>

#include <QCoreApplication>
#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace NZylNetwork;

namespace {

class RequestTest : public testing::Test
{
protected:
    // Each member needs the one before it, from plug-in to protocol to connection, so this order
    // of declaration must stay.
    CSampleProtocolPlugin m_plugin;
    CSampleProtocol* m_protocol = new CSampleProtocol(&m_plugin, QStringLiteral("test://"), QStringLiteral("\\d+"));
    CScriptedConnection m_connection { nullptr, m_protocol };
};

TEST_F(RequestTest, ParametersAreStoredReplacedAndAbsentOnesInvalid)
{
    CBaseRequest request(&m_connection, IConnectionRequest::IncomingFiles);
    EXPECT_EQ(IConnectionRequest::IncomingFiles, request.type());
    EXPECT_EQ(&request, request.getQObject());
    EXPECT_EQ(&m_connection, request.parentConnection());
    EXPECT_FALSE(request.parameterValue(QStringLiteral("from")).isValid());

    request.setParameterValue(QStringLiteral("from"), QStringLiteral("1"));
    request.setParameterValue(QStringLiteral("from"), QStringLiteral("2"));
    EXPECT_EQ(QVariant(QStringLiteral("2")), request.parameterValue(QStringLiteral("from")));
    // Replaces the whole table: "from" is gone afterwards and only "size" is left.
    request.setParams({ { QStringLiteral("size"), 5 } });
    EXPECT_EQ((QHash<QString, QVariant> { { QStringLiteral("size"), 5 } }), request.params());

    QObject other;
    // The connection is found through the QObject parent, so a parent that is no connection gives
    // null.
    request.setParent(&other);
    EXPECT_EQ(nullptr, request.parentConnection());
    // Needed because other is destroyed before request, and a QObject deletes its children: it
    // would call delete on an object that lives on the stack.
    request.setParent(nullptr);
}

TEST_F(RequestTest, AnswersOnlySignalAndReleaseCompletesThenDeletesLater)
{
    QPointer<CBaseRequest> const request
        = new CAuthorizeRequest(QStringLiteral("42"), QStringLiteral("hi"), &m_connection);
    EXPECT_EQ(IConnectionRequest::Authorization, request->type());
    EXPECT_EQ((QHash<QString, QVariant> { { QStringLiteral("from"), QStringLiteral("42") },
                  { QStringLiteral("reason"), QStringLiteral("hi") } }),
        request->params());

    QSignalSpy accepted(request.data(), &CBaseRequest::accepted);
    QSignalSpy rejected(request.data(), &CBaseRequest::rejected);
    QSignalSpy ignored(request.data(), &CBaseRequest::ignored);
    QSignalSpy complete(request.data(), &CBaseRequest::complete);
    // All three answers go to the same request, since none of them ends it; complete stays at 0
    // until release().
    request->accept(QStringLiteral("yes"));
    request->reject(QStringLiteral("no"));
    request->ignore();
    EXPECT_EQ(QVariantList { QStringLiteral("yes") }, accepted.takeFirst());
    EXPECT_EQ(QVariantList { QStringLiteral("no") }, rejected.takeFirst());
    EXPECT_EQ(1, ignored.count());
    EXPECT_EQ(0, complete.count());

    request->release();
    EXPECT_EQ(1, complete.count());
    ASSERT_TRUE(request);
    // No event loop runs in the test, so the pending deletion is carried out by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(request);
}

} // namespace
