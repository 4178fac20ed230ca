/*
 * Checks what the ICQ and AIM protocol descriptors say about themselves, which account names they
 * take, how status icons are numbered, and how passwords and connections are handled. Both
 * descriptors sit on one test plug-in, with ICQ registered first, and that order shows when the
 * plug-in is asked for the protocols of a name. Calls with an effect outside the descriptor are
 * watched through a signal spy or a URL handler put in place of the browser.
 */
#include "aolprotocol.h"
#include "network/fakes/sample_protocol.h"
#include "oscaricqprotocol.h"
#include "support/qt_printers.h"

#include <QCryptographicHash>
#include <QDesktopServices>
#include <QSignalSpy>
#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace NZylNetwork;
using namespace NZylNetwork::NOscar;

namespace {

// The two descriptors, registered in the plug-in's order on a test plug-in.
class DescriptorsTest : public testing::Test
{
protected:
    DescriptorsTest()
    {
        m_plugin.registerProtocol(m_icq);
        m_plugin.registerProtocol(m_aim);
    }

    // Declared first because both protocols are constructed with its address.
    CSampleProtocolPlugin m_plugin;
    COscarIcqProtocol* m_icq = new COscarIcqProtocol(&m_plugin);
    CAOLProtocol* m_aim = new CAOLProtocol(&m_plugin);
};

TEST_F(DescriptorsTest, NamesSignaturesAndFormats)
{
    EXPECT_EQ("ICQ", m_icq->name());
    EXPECT_EQ("icq://", m_icq->signature());
    EXPECT_EQ("ICQ protocol", m_icq->description());
    EXPECT_EQ("AOL", m_aim->name());
    EXPECT_EQ("aim://", m_aim->signature());
    EXPECT_EQ("AOL AIM protocol", m_aim->description());

    QHash<QString, QByteArray> const html { { QStringLiteral("text/html"), "UTF-16BE" } };
    EXPECT_EQ(html, m_icq->mimeTypes());
    EXPECT_EQ(html, m_aim->mimeTypes()) << "an AIM message must have a format to be sent in";
    EXPECT_EQ((QStringList { QStringLiteral("image/jpeg"), QStringLiteral("image/gif") }), m_icq->avatarMimeTypes());
    EXPECT_TRUE(m_aim->avatarMimeTypes().isEmpty());
    // The casts give both elements one type; a braced list of two different pointer types can't be
    // deduced.
    for (CBaseProtocol* protocol : { static_cast<CBaseProtocol*>(m_icq), static_cast<CBaseProtocol*>(m_aim) }) {
        EXPECT_EQ("127.0.0.1", protocol->defaultServer());
        EXPECT_EQ(5190, protocol->defaultPort());
        EXPECT_EQ(0, protocol->features());
        EXPECT_EQ(QStringList { QStringLiteral("127.0.0.1:5190") }, protocol->servers());
        EXPECT_TRUE(protocol->smilesTable().isEmpty());
        EXPECT_TRUE(protocol->icon());
        EXPECT_TRUE(protocol->largeIcon());
    }
}

TEST_F(DescriptorsTest, IcqUinsAreDigitsWithoutDashesAndBlanks)
{
    struct Case
    {
        QString uin;
        QString normal;
    };
    // Outer blanks and dashes are dropped, so " 123-45 " becomes "12345". What remains must be
    // digits, and three are too few while four are enough. An empty normal form stands for a
    // refused uin, and isSupportedAccountUin has to agree with it.
    for (Case const& c : { Case { QStringLiteral(" 123-45 "), QStringLiteral("12345") },
             Case { QStringLiteral("1234"), QStringLiteral("1234") }, Case { QStringLiteral("123"), QString() },
             Case { QStringLiteral("abcd"), QString() }, Case { QStringLiteral("12a45"), QString() },
             Case { QString(), QString() } }) {
        SCOPED_TRACE(c.uin.toStdString());
        EXPECT_EQ(c.normal, m_icq->normalizeUIN(c.uin));
        EXPECT_EQ(!c.normal.isEmpty(), m_icq->isSupportedAccountUin(c.uin));
    }
}

TEST_F(DescriptorsTest, AimTakesEveryScreenNameInLowerCase)
{
    EXPECT_EQ("screenname", m_aim->normalizeUIN(QStringLiteral("ScreenName")));
    // Unlike ICQ, AIM takes even an empty name.
    EXPECT_TRUE(m_aim->isSupportedAccountUin(QString()));
    EXPECT_TRUE(m_aim->isSupportedAccountUin(QStringLiteral("Any Name!")));
    // Digits suit both protocols, which come in the order of registration; "nick" suits AIM alone.
    EXPECT_EQ((QList<IProtocol*> { m_icq, m_aim }), m_plugin.protocolsFor(QStringLiteral("12345")));
    EXPECT_EQ((QList<IProtocol*> { m_aim }), m_plugin.protocolsFor(QStringLiteral("nick")));
}

TEST_F(DescriptorsTest, StatusIconNamesAndTheirNumbers)
{
    struct Name
    {
        int index;
        QVariant name;
    };
    // Indexes 0 and 30 keep their own number in the name, 31 and 1000 both give "icqmood29", and
    // -1 gives no name.
    for (Name const& c : { Name { 0, QStringLiteral("icqmood0") }, Name { 30, QStringLiteral("icqmood30") },
             Name { 31, QStringLiteral("icqmood29") }, Name { 1000, QStringLiteral("icqmood29") },
             Name { -1, QString() } }) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(c.name, m_aim->statusIconFromIndex(c.index));
    }
    // The comparison above can't tell a null string from an empty one, so null is checked apart.
    EXPECT_TRUE(m_icq->statusIconFromIndex(-1).toString().isNull());

    struct Number
    {
        QString name;
        int index;
    };
    // Names are read up to number 50, further than statusIconFromIndex writes them, and 51 gives
    // -1. The prefix may be missing, as in "7", but where it stands its case matters.
    for (Number const& c : { Number { QStringLiteral("icqmood12"), 12 }, Number { QStringLiteral("icqmood50"), 50 },
             Number { QStringLiteral("icqmood51"), -1 }, Number { QStringLiteral("icqmoodx"), -1 },
             Number { QString(), -1 }, Number { QStringLiteral("7"), 7 }, Number { QStringLiteral("ICQMOOD7"), -1 } }) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(c.index, m_icq->indexOfStatusIcon(c.name));
    }
}

TEST_F(DescriptorsTest, AvatarHashIsTheMd5OfTheData)
{
    QByteArray const data("picture");
    EXPECT_EQ(QVariant(QCryptographicHash::hash(data, QCryptographicHash::Md5)), m_aim->avatarHash(data));
    // The raw digest of 16 bytes, not its hex text of 32 characters.
    EXPECT_EQ(16, m_icq->avatarHash(data).toByteArray().size());
}

TEST_F(DescriptorsTest, EveryPasswordIsAcceptedAtOnce)
{
    QSignalSpy checked(m_icq, &CBaseProtocol::passwordChecked);
    m_icq->checkPassword(QStringLiteral("12345"), QStringLiteral("anything"));
    // The signal has arrived by the time checkPassword returns, with no events run in between.
    ASSERT_EQ(1, checked.count());
    EXPECT_EQ((QVariantList { QStringLiteral("12345"), QStringLiteral("anything"), true }), checked.first());
}

// Takes the pages the protocols open instead of the web browser.
class CUrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;

public slots:
    // A slot, because QDesktopServices calls its handler by name through the meta-object. That
    // needs Q_OBJECT, and for a class in a .cpp file the moc output is included at the end.
    void open(QUrl const& a_url) { opened << a_url; }
};

TEST_F(DescriptorsTest, PasswordRecoveryOpensThePageWithTheUinAsOneValue)
{
    CUrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "open");
    m_icq->rememberPassword(QStringLiteral("1&x=2"));
    m_icq->rememberPassword(QStringLiteral("1+2 3#4"));
    m_aim->rememberPassword(QStringLiteral("nick"));
    // Comes before the asserts, as a failing ASSERT_EQ returns from the test at once and would
    // skip it.
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));

    // Three calls but two pages: the AIM call opens none.
    ASSERT_EQ(2, catcher.opened.size());
    QUrl const& page = catcher.opened.first();
    EXPECT_EQ("/password/retreive_password.php", page.path());
    EXPECT_EQ("127.0.0.1", page.host());
    QUrlQuery const query(page);
    // The uin contains & and =, which separate items in a query. It comes back as one value only
    // if they were percent-encoded; otherwise a second item named x would appear.
    EXPECT_EQ((QList<QPair<QString, QString>> { { QStringLiteral("uin"), QStringLiteral("1&x=2") } }),
        query.queryItems(QUrl::FullyDecoded));
    // An unencoded # would start the fragment and cut the value short, and the plus must not come
    // back as a blank.
    EXPECT_EQ("1+2 3#4", QUrlQuery(catcher.opened.last()).queryItemValue(QStringLiteral("uin"), QUrl::FullyDecoded));
}

TEST_F(DescriptorsTest, AConnectionNeedsAnAccount)
{
    // Counting the children before and after shows that a refused call leaves no new object on the
    // protocol.
    int const children = m_icq->children().size();
    EXPECT_EQ(nullptr, m_icq->createNewConnection(nullptr));
    EXPECT_EQ(children, m_icq->children().size());
}

} // namespace

#include "descriptors_test.moc"
