#include "fakes/messaging_fixture.h"
#include "mrimstandin.h"
#include <zyl/protocol/iconnectionrequest.h>

#include <QDesktopServices>
#include <QPointer>
#include <QUrlQuery>

#include <functional>

using NSandbox::NMrim::CMrimStandIn;
using NSandbox::NMrim::ul;

namespace {

QString const kMailAnn = QStringLiteral("ann@mail.ru");

// Catches the links the plug-in gives the desktop's browser.
class MailLinkCatcher : public QObject
{
    Q_OBJECT
public:
    // QDesktopServices finds the slot by its name at run time, so renaming open without changing
    // this string still compiles but catches nothing.
    MailLinkCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open"); }
    // The handler table belongs to the whole process; taking the entry out gives https links back
    // to the desktop for later tests.
    ~MailLinkCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }

    QList<QUrl> opened;

public slots:
    void open(QUrl const& a_url) { opened << a_url; }
};

class MrimMailTest : public MrimMessagingTest
{
protected:
    // A new-mail notice of three letters, and the request it leads to.
    IConnectionRequest* noticeOfThree(MrimSession& a_session)
    {
        m_standIn.pushNewMail(kMailAnn, 3, QStringLiteral("boss@mail.ru"), QStringLiteral("Отчёт"));
        EXPECT_TRUE(waitForCall(a_session, QStringLiteral("onRequest")));
        // Yields null when no request arrived, so callers assert on the result before using it.
        return a_session.account.requests.value(0);
    }

    MailLinkCatcher m_browser;
};

TEST_F(MrimMailTest, ANoticeOffersARequestWhoseLinkCarriesTheKeyIntact)
{
    MrimSession& session = ann();
    EXPECT_TRUE(sent(0, 0x1024).isEmpty()) << "a mailbox without unread letters asks for nothing";
    IConnectionRequest* const request = noticeOfThree(session);
    ASSERT_TRUE(request);
    // The same count was zero before the notice, so this single packet is due to the notice and
    // not to the sign-on.
    EXPECT_EQ(1, sent(0, 0x1024).size());
    EXPECT_EQ(QStringList { QStringLiteral("onRequest(5)") }, session.heard());
    EXPECT_EQ(kMailAnn, request->parameterValue(QStringLiteral("from")).toString());
    EXPECT_EQ(3u, request->parameterValue(QStringLiteral("mailCount")).toUInt());

    request->accept(QString());
    ASSERT_EQ(1, m_browser.opened.size());
    QUrl const link = m_browser.opened.first();
    EXPECT_EQ(QStringLiteral("/cgi-bin/auth"), link.path());
    QUrlQuery const query(link);
    EXPECT_EQ(kMailAnn, query.queryItemValue(QStringLiteral("Login"), QUrl::FullyDecoded));
    EXPECT_EQ(CMrimStandIn::mailKey(), query.queryItemValue(QStringLiteral("agent"), QUrl::FullyDecoded));
    // QUrlQuery leaves a bare plus as it is, so the comparison above would pass without the
    // escape. A web server commonly reads that plus as a blank, hence the look at the encoded
    // form.
    EXPECT_TRUE(link.toString(QUrl::FullyEncoded).contains(QLatin1String("%2B"))) << "a \"+\" is no blank";
}

TEST_F(MrimMailTest, WithoutAKeyTheRequestIsOfferedAndOpensNothing)
{
    m_standIn.setMailKeyRefused(true);
    MrimSession& session = ann();
    IConnectionRequest* const request = noticeOfThree(session);
    ASSERT_TRUE(request);
    EXPECT_EQ(3u, request->parameterValue(QStringLiteral("mailCount")).toUInt());
    request->accept(QString());
    EXPECT_TRUE(m_browser.opened.isEmpty());
}

TEST_F(MrimMailTest, EveryAnswerReleasesTheRequestFromTheEventLoop)
{
    std::function<void(IConnectionRequest*)> const answers[] = {
        [](IConnectionRequest* a_request) { a_request->accept(QString()); },
        [](IConnectionRequest* a_request) { a_request->reject(QString()); },
        [](IConnectionRequest* a_request) { a_request->ignore(); },
    };
    MrimSession& session = ann();
    for (auto const& answer : answers) {
        // Leftovers of the previous round would satisfy the wait in noticeOfThree at once, and
        // value(0) would hand back the request already answered.
        session.account.requests.clear();
        session.account.calls.clear();
        IConnectionRequest* const request = noticeOfThree(session);
        ASSERT_TRUE(request);
        // A QPointer turns null when its object is destroyed, so the deletion can be observed
        // without touching the freed request.
        QPointer<QObject> const alive = request->getQObject();
        answer(request);
        EXPECT_TRUE(alive) << "still there while its answer is on the stack";
        // A deferred deletion waits as a posted event; this delivers such events now instead of
        // waiting for an event loop to get to them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(alive);
    }
}

} // namespace

#include "mail_test.moc"
