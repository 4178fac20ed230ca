/*
 * Checks what CMailRuProtocol answers without a live connection: its names and defaults, how it
 * normalizes addresses, how it maps status names to icon indexes and back, and which pages it
 * opens. The fixture registers one protocol object with a sample plugin, so that an address can be
 * put to both and the answers compared. The last test redirects the process's http links to an
 * object of its own for as long as it needs them.
 */
#include "mailruprotocol.h"
#include "network/fakes/sample_protocol.h"
#include "support/qt_printers.h"

#include <QDesktopServices>
#include <QSignalSpy>
#include <QUrl>

#include <gtest/gtest.h>

using namespace NZylNetwork;
using namespace NZylNetwork::NMailRu;

namespace {

class MailRuDescriptorTest : public testing::Test
{
protected:
    MailRuDescriptorTest() { m_plugin.registerProtocol(m_protocol); }

    CSampleProtocolPlugin m_plugin;
    // Members are initialized in the order they are declared, so the plugin is already built when
    // the protocol is given its address.
    CMailRuProtocol* m_protocol = new CMailRuProtocol(&m_plugin);
};

TEST_F(MailRuDescriptorTest, NamesFormatsAndEndpoint)
{
    EXPECT_EQ("mail.ru", m_protocol->name());
    EXPECT_EQ("mailru://", m_protocol->signature());
    EXPECT_EQ("Mail.ru agent v1.7 protocol", m_protocol->description());
    EXPECT_EQ((QHash<QString, QByteArray> {
                  { QStringLiteral("text/plain"), "UTF-16LE" }, { QStringLiteral("text/rtf"), "UTF-16LE" } }),
        m_protocol->mimeTypes());
    EXPECT_TRUE(m_protocol->avatarMimeTypes().isEmpty());
    EXPECT_FALSE(m_protocol->avatarHash("picture").isValid());
    EXPECT_EQ("127.0.0.1", m_protocol->defaultServer());
    EXPECT_EQ(2042, m_protocol->defaultPort());
    EXPECT_EQ(nullptr, m_protocol->createNewConnection(nullptr));
}

TEST_F(MailRuDescriptorTest, UinsAreAddressesOnTheServicesDomainsInLowerCase)
{
    struct Case
    {
        QString uin;
        // Empty when the address must be refused; the plugin is then expected not to support it
        // either.
        QString normal;
    };
    // The refused ones each break one rule: a plus or a space before the @, a foreign domain, a
    // letter where the domain's dot belongs, and nothing before the @.
    for (Case const& c : { Case { QStringLiteral("Ann.Lee@MAIL.RU"), QStringLiteral("ann.lee@mail.ru") },
             Case { QStringLiteral("a_b-c@corp.mail.ru"), QStringLiteral("a_b-c@corp.mail.ru") },
             Case { QStringLiteral("x@bk.ru"), QStringLiteral("x@bk.ru") },
             Case { QStringLiteral("a+b@mail.ru"), QString() }, Case { QStringLiteral("a b@mail.ru"), QString() },
             Case { QStringLiteral("ann@example.org"), QString() }, Case { QStringLiteral("ann@mailxru"), QString() },
             Case { QStringLiteral("@mail.ru"), QString() } }) {
        SCOPED_TRACE(c.uin.toStdString());
        EXPECT_EQ(c.normal, m_protocol->normalizeUIN(c.uin));
        EXPECT_EQ(!c.normal.isEmpty(), m_plugin.isSupportedUin(c.uin));
    }
}

TEST_F(MailRuDescriptorTest, ExtendedStatusIconsByTheirMrimNumber)
{
    struct Number
    {
        QString name;
        int icon;
    };
    // The prefix does not matter, as x_4 finds the same icon as status_4. A number without an
    // icon, such as 25, gives -1, and so does a name without exactly one underscore followed by a
    // number.
    for (Number const& c : { Number { QStringLiteral("status_4"), 17 }, Number { QStringLiteral("x_4"), 17 },
             Number { QStringLiteral("status_25"), -1 }, Number { QStringLiteral("status_ONLINE"), -1 },
             Number { QStringLiteral("status_4_1"), -1 }, Number { QStringLiteral("status"), -1 },
             Number { QStringLiteral("status_51"), 37 } }) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(c.icon, m_protocol->indexOfStatusIcon(c.name));
    }
    struct Name
    {
        int icon;
        QString name;
    };
    // The way back from index to name; 99 has no icon and gives an empty string.
    for (Name const& c : { Name { 13, QStringLiteral("status_14") }, Name { 8, QStringLiteral("status_11") },
             Name { 2, QStringLiteral("status_34") }, Name { 23, QStringLiteral("status_37") },
             Name { 99, QString() } }) {
        SCOPED_TRACE(c.icon);
        EXPECT_EQ(c.name, m_protocol->statusIconFromIndex(c.icon).toString());
    }
}

// Takes the pages the protocol opens instead of the web browser.
class CPageCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;

public slots:
    // QDesktopServices calls this by its name, so it has to stay a slot under that name.
    void open(QUrl const& a_url) { opened << a_url; }
};

TEST_F(MailRuDescriptorTest, PasswordsAreNotCheckedAndPagesOpenInTheBrowser)
{
    QSignalSpy checked(m_protocol, &CBaseProtocol::passwordChecked);
    m_protocol->checkPassword(QStringLiteral("a@mail.ru"), QStringLiteral("secret"));
    EXPECT_EQ(0, checked.count());

    CPageCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "open");
    m_protocol->rememberPassword(QStringLiteral("a@mail.ru"));
    m_protocol->registerNewUser(nullptr);
    // Unset ahead of ASSERT_EQ, which leaves the test when it fails, so that the redirection ends
    // either way.
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    ASSERT_EQ(2, catcher.opened.size());
    EXPECT_EQ("/cgi-bin/passremind", catcher.opened[0].path());
    EXPECT_EQ("/cgi-bin/signup", catcher.opened[1].path());
}

} // namespace

#include "descriptor_test.moc"
