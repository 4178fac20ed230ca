#include "fakes/messaging_fixture.h"
#include "requests/avatarrequest.h"
#include "support/event_wait.h"
#include "support/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using NSandbox::NHttp::CHttpStandIn;
using NSandbox::NHttp::HttpRequest;
using NZylNetwork::NMailRu::CAvatarRequest;

namespace {

QString const kAvatarAnn = QStringLiteral("ann@mail.ru");
QString const kAvatarBob = QStringLiteral("bob@mail.ru");
constexpr quint64 kAvatarCookie = 41;

class MrimAvatarTest : public MrimMessagingTest
{
protected:
    // Renders each recorded request as method and path, such as "HEAD /mail/bob/_mrimavatar", so
    // one list comparison covers number, order and address.
    QStringList targets() const
    {
        QStringList seen;
        for (HttpRequest const& request : m_pictures.requests())
            seen << QString::fromLatin1(request.method + ' ' + request.target);
        return seen;
    }

    static QStringList outcomes(MrimSession const& a_session)
    {
        return callsAmong(
            a_session, { QStringLiteral("onContactUpdated"), QStringLiteral("onSuccess"), QStringLiteral("onError") });
    }

    // Asks for bob's picture and waits for the cookie's answer.
    QStringList requestBob(MrimSession& a_session)
    {
        // Drops the calls heard during sign-on, which would otherwise count as this request's
        // answer.
        a_session.account.calls.clear();
        a_session.connection->requestAvatar(kAvatarBob, kAvatarCookie);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function that returns one.
        EXPECT_TRUE(eventWait::until([&] {
            return callsAmong(a_session, { QStringLiteral("onSuccess"), QStringLiteral("onError") }).size() > 0;
        }));
        // A second answer would follow from the same turn of the loop.
        QCoreApplication::processEvents();
        return outcomes(a_session);
    }

    // With the cookie 41 this gives "onError(41, 16)".
    static QString errorHeard() { return QStringLiteral("onError(%1, 16)").arg(kAvatarCookie); }
};

TEST_F(MrimAvatarTest, APictureIsFetchedIntoTheCacheAndThenRevalidatedOnly)
{
    // The hex escape ends before the P, which is no hex digit. What follows is no real image, so
    // the test relies on the bytes being passed on undecoded.
    QByteArray const picture = QByteArrayLiteral("\x89PNG picture");
    m_pictures.setPicture(kAvatarBob, picture);
    // A temporary folder of this test's own: other tests running beside it
    // make entries in the shared one.
    QTemporaryDir const avatarTemporary;
    // A null result means the variable was unset, an empty one that it was set to nothing; the
    // restoring code below depends on that difference.
    QByteArray const avatarTemporaryBefore = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(avatarTemporary.path()));
    MrimSession& session = ann();
    // Ann has no picture on the server, so her sign-on causes a HEAD alone. Clearing before it has
    // arrived would let it slip into the lists compared below.
    ASSERT_TRUE(eventWait::until([this] { return !m_pictures.requests().isEmpty(); }));
    m_pictures.clearRequests();

    // The picture is reported before the success, as hex after 0x.
    EXPECT_EQ((QStringList { QStringLiteral("onContactUpdated(bob@mail.ru, {avatar: 0x%1}, 0)")
                                 .arg(QString::fromLatin1(picture.toHex())),
                  QStringLiteral("onSuccess(%1)").arg(kAvatarCookie) }),
        requestBob(session));
    EXPECT_EQ((QStringList { "HEAD /mail/bob/_mrimavatar", "GET /mail/bob/_mrimavatar" }), targets());
    for (HttpRequest const& request : m_pictures.requests())
        EXPECT_EQ("identity", request.header("Accept-Encoding"));

    QDir const cache(m_home.filePath(QStringLiteral(".ZYL/cache/mrim-avatars")));
    // Qt reports the owner's rights a second time as those of the current user, so these six flags
    // amount to mode 0700: nothing for group or others.
    EXPECT_EQ(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadUser
            | QFileDevice::WriteUser | QFileDevice::ExeUser,
        QFileInfo(cache.path()).permissions());
    EXPECT_EQ(QStringList { CAvatarRequest::cacheFileName(kAvatarBob) }, cache.entryList(QDir::Files))
        << "ann's own picture is not there: the server has none";
    EXPECT_EQ(40, CAvatarRequest::cacheFileName(kAvatarBob).size());
    // Hidden entries are listed too, so a leftover temporary file of either kind would show up.
    EXPECT_EQ(
        QStringList(), QDir(avatarTemporary.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    if (avatarTemporaryBefore.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", avatarTemporaryBefore);

    m_pictures.clearRequests();
    // Both the update and the success are heard again although no GET follows: the picture comes
    // from the cache.
    EXPECT_EQ(2, requestBob(session).size());
    EXPECT_EQ((QStringList { "HEAD /mail/bob/_mrimavatar" }), targets()) << "the cached picture is current";
}

TEST_F(MrimAvatarTest, EverySignOnFetchesTheOwnPictureOnce)
{
    QByteArray const picture = QByteArrayLiteral("ann's face");
    // Has to be set before the status change below, since signing on starts the fetch.
    m_pictures.setPicture(kAvatarAnn, picture);
    MrimSession& made = session(kAvatarAnn, QStringLiteral("annsecret"));
    made.connection->setStatus(ContactStatus::Online, 1);
    QString const heard
        = QStringLiteral("onContactUpdated(ann@mail.ru, {avatar: 0x%1}, 0)").arg(QString::fromLatin1(picture.toHex()));
    ASSERT_TRUE(eventWait::until([&] { return made.heard().contains(heard); }))
        << made.heard().join(QLatin1Char(' ')).toStdString();
    // Gives a second report the chance to arrive before the count is checked to be one.
    QCoreApplication::processEvents();
    EXPECT_EQ((QStringList { "HEAD /mail/ann/_mrimavatar", "GET /mail/ann/_mrimavatar" }), targets());
    EXPECT_EQ(1, made.heard().count(heard));
}

struct AvatarFailure
{
    char const* name;
    CHttpStandIn::Fault fault;
    // The traffic expected up to the point where the fault ends the request.
    QStringList requests;
};

class MrimAvatarFailureTest : public MrimAvatarTest, public testing::WithParamInterface<AvatarFailure>
{
};

TEST_P(MrimAvatarFailureTest, TheCookieFailsOnceAndNoPictureIsReported)
{
    m_pictures.setPicture(kAvatarBob, "bob");
    MrimSession& session = ann();
    ASSERT_TRUE(eventWait::until([this] { return !m_pictures.requests().isEmpty(); }));
    m_pictures.clearRequests();
    // Set after the sign-on request was seen, so the fault is in place for bob's picture.
    m_pictures.setFault(GetParam().fault);
    // A list of one entry also rules out onContactUpdated and a second error.
    EXPECT_EQ(QStringList { errorHeard() }, requestBob(session));
    EXPECT_EQ(GetParam().requests, targets());
}

// NotFound and ServerError already end at the HEAD. An empty picture gets past it and is refused
// after the GET.
INSTANTIATE_TEST_SUITE_P(Faults, MrimAvatarFailureTest,
    testing::Values(AvatarFailure { "NotFound", CHttpStandIn::Fault::NotFound, { "HEAD /mail/bob/_mrimavatar" } },
        AvatarFailure { "ServerError", CHttpStandIn::Fault::ServerError, { "HEAD /mail/bob/_mrimavatar" } },
        AvatarFailure { "EmptyPicture", CHttpStandIn::Fault::EmptyPicture,
            { "HEAD /mail/bob/_mrimavatar", "GET /mail/bob/_mrimavatar" } }),
    [](testing::TestParamInfo<AvatarFailure> const& a_info) { return a_info.param.name; });

TEST_F(MrimAvatarTest, RequestsThatCannotBeServedFailWithoutTraffic)
{
    MrimSession& session = ann();
    ASSERT_TRUE(eventWait::until([this] { return !m_pictures.requests().isEmpty(); }));
    m_pictures.clearRequests();
    session.account.calls.clear();
    session.connection->requestAvatar(QStringLiteral("a@b@mail.ru"), kAvatarCookie);
    // The cookie 42 tells this failure from the one before, which has 41.
    session.connection->saveMyAvatar("picture", kAvatarCookie + 1);
    ASSERT_TRUE(eventWait::until([&] { return callsNamed(session, QStringLiteral("onError")).size() == 2; }));
    EXPECT_EQ((QStringList { errorHeard(), QStringLiteral("onError(%1, 11)").arg(kAvatarCookie + 1) }),
        callsNamed(session, QStringLiteral("onError")));
    // A request that went out would be seen before the next one's.
    requestBob(session);
    // Bob has no picture here, so his own request stops after one HEAD; anything more would come
    // from the two refused calls.
    EXPECT_EQ((QStringList { "HEAD /mail/bob/_mrimavatar" }), targets());
}

TEST(MrimAvatarLinkTest, EachPartOfTheAddressStaysOneSegmentOfThePath)
{
    // A final ".ru" is dropped from the domain, while "gmail.com" stays whole. Separators are
    // percent-encoded, so "a/../b" cannot climb the path, and "%41" becomes "%2541" instead of
    // turning into "A". Dots survive encoding, so a part that is just dots gives no link: "..ru"
    // without ".ru" leaves ".".
    struct
    {
        char const* address;
        char const* link;
    } const cases[] = {
        { "L@D.ru", "http://pics:81/D/L/_mrimavatar" },
        { "L@C.D.ru", "http://pics:81/C.D/L/_mrimavatar" },
        { "L@gmail.com", "http://pics:81/gmail.com/L/_mrimavatar" },
        { "a/../b?c#d@evil.com:1", "http://pics:81/evil.com%3A1/a%2F..%2Fb%3Fc%23d/_mrimavatar" },
        { "..@mail.ru", "" },
        { "a@..ru", "" },
        { "%41@mail.ru", "http://pics:81/mail/%2541/_mrimavatar" },
        { "a@b@mail.ru", "" },
        { "nobody", "" },
    };
    for (auto const& each : cases) {
        EXPECT_EQ(QString::fromUtf8(each.link),
            CAvatarRequest::avatarLink(QString::fromUtf8(each.address), QStringLiteral("pics:81")))
            << each.address;
    }
    // Addresses differing only in case share one cache file.
    EXPECT_EQ(CAvatarRequest::cacheFileName(QStringLiteral("Ann@Mail.RU")), CAvatarRequest::cacheFileName(kAvatarAnn));
}

} // namespace
