/*
 * Checks how a plug-in keeps its protocols and finds them again, and what a protocol stores about
 * itself: formats, servers and icons. The fixture registers two protocols whose patterns overlap:
 * digits match both, while a nick matches the second alone. The look-up tests can therefore see
 * the order of the results as well as the match. Lifetime is covered from both ends, with a
 * protocol deleted before its plug-in and a plug-in that takes its protocol with it.
 */
#include "fakes/sample_protocol.h"
#include "support/qt_printers.h"

#include <QDir>
#include <QIcon>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace NZylNetwork;

namespace {

// A plug-in with the protocols "digits://" (uins of digits) and "any://"
// (every uin), registered in this order.
class ProtocolBaseTest : public testing::Test
{
protected:
    ProtocolBaseTest()
    {
        // The order of these two calls fixes the indexes, 0 for digits and 1 for any, and the
        // order in which protocolsFor() lists them.
        m_plugin.registerProtocol(m_digits);
        m_plugin.registerProtocol(m_any);
    }

    CSampleProtocolPlugin m_plugin;
    // Declared after m_plugin, whose address it takes, since members are initialised in the order
    // of declaration. The fixture has no delete for the protocols, as they go with their plug-in.
    CSampleProtocol* m_digits = new CSampleProtocol(&m_plugin, QStringLiteral("digits://"), QStringLiteral("\\d+"));
    CSampleProtocol* m_any = new CSampleProtocol(&m_plugin, QStringLiteral("any://"), QStringLiteral(".*"));
};

TEST_F(ProtocolBaseTest, InitKeepsTheImageFolderWithOneTrailingSeparator)
{
    struct Case
    {
        QString given;
        QString kept;
    };
    QString const separator = QDir::separator();
    // A missing separator is added and one already there is not doubled, so both inputs end up the
    // same.
    for (Case const& c : { Case { QStringLiteral("/share/images"), QStringLiteral("/share/images") + separator },
             Case { QStringLiteral("/share/images") + separator, QStringLiteral("/share/images") + separator } }) {
        SCOPED_TRACE(c.given.toStdString());
        EXPECT_TRUE(m_plugin.init(c.given));
        EXPECT_EQ(c.kept, m_plugin.imagePath());
    }
}

TEST_F(ProtocolBaseTest, ProtocolsAreFoundByIndexSignatureAndUinInRegistrationOrder)
{
    EXPECT_EQ(1, m_digits->setUpCount);
    ASSERT_EQ(2, m_plugin.protocolCount());
    EXPECT_EQ(m_digits, m_plugin.protocolByIndex(0));
    EXPECT_EQ(m_any, m_plugin.protocolByIndex(1));
    // Indexes just outside 0 to 1 give null, so a caller may probe without checking the count
    // first.
    EXPECT_EQ(nullptr, m_plugin.protocolByIndex(-1));
    EXPECT_EQ(nullptr, m_plugin.protocolByIndex(2));

    EXPECT_EQ(m_any, m_plugin.protocolBySignature(QStringLiteral("any://")));
    // Signatures are compared with regard to case.
    EXPECT_EQ(nullptr, m_plugin.protocolBySignature(QStringLiteral("ANY://")));
    EXPECT_EQ((QList<IProtocol*> { m_digits, m_any }), m_plugin.protocolsFor(QStringLiteral("123")));
    EXPECT_EQ((QList<IProtocol*> { m_any }), m_plugin.protocolsFor(QStringLiteral("nick")));
    EXPECT_TRUE(m_plugin.isSupportedUin(QStringLiteral("nick")));

    EXPECT_EQ(Network(QStringLiteral("test")), m_digits->network());
    EXPECT_EQ(&m_plugin, m_digits->plugin());
    EXPECT_EQ(static_cast<IProtocolPlugin*>(&m_plugin), static_cast<IProtocol const*>(m_digits)->plugin());
}

TEST_F(ProtocolBaseTest, AProtocolDestroyedElsewhereStillCountsButIsNotFound)
{
    delete m_digits;
    EXPECT_EQ(2, m_plugin.protocolCount());
    EXPECT_EQ(nullptr, m_plugin.protocolByIndex(0));
    EXPECT_EQ(nullptr, m_plugin.protocolBySignature(QStringLiteral("digits://")));
    EXPECT_EQ((QList<IProtocol*> { m_any }), m_plugin.protocolsFor(QStringLiteral("123")));
}

TEST_F(ProtocolBaseTest, FormatTablesIgnoreEmptyValuesAndKeepOneEntryPerType)
{
    // Each of the first two calls lacks one half of the pair, the character set or the type, and
    // adds nothing; only text/plain gets into the table.
    m_digits->registerMessageFormat(QStringLiteral("text/html"), QByteArray());
    m_digits->registerMessageFormat(QString(), "UTF-8");
    m_digits->registerMessageFormat(QStringLiteral("text/plain"), "KOI8-R");
    EXPECT_EQ((QHash<QString, QByteArray> { { QStringLiteral("text/plain"), "KOI8-R" } }), m_digits->mimeTypes());

    m_digits->registerAvatarFormat(QStringLiteral("image/png"));
    m_digits->registerAvatarFormat(QStringLiteral("image/gif"));
    EXPECT_EQ((QStringList { QStringLiteral("image/png"), QStringLiteral("image/gif") }), m_digits->avatarMimeTypes());
    EXPECT_EQ(0, m_digits->features());
    EXPECT_EQ(QStringList { QStringLiteral("login.test:5190") }, m_digits->servers()) << "the default login server";
}

TEST_F(ProtocolBaseTest, IconsComeFromTheImageFolderAndTheFirstFileStays)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The two files differ in size, 8 and 16 pixels, so that availableSizes() can tell below which
    // of them was loaded.
    QImage small(8, 8, QImage::Format_ARGB32);
    small.fill(Qt::red);
    ASSERT_TRUE(small.save(folder.filePath(QStringLiteral("small.png"))));
    ASSERT_TRUE(small.scaled(16, 16).save(folder.filePath(QStringLiteral("big.png"))));
    // The folder has to be known before setIcon(), which is given bare file names.
    m_plugin.init(folder.path());

    CSampleProtocol protocol(&m_plugin, QStringLiteral("icons://"), QString());
    EXPECT_EQ(nullptr, protocol.icon());
    protocol.setIcon(QStringLiteral("small.png"));
    QIcon* const first = protocol.icon();
    ASSERT_TRUE(first);
    ASSERT_TRUE(protocol.largeIcon());
    EXPECT_NE(first, protocol.largeIcon());
    // The second file changes nothing: the icon is the same object as before, and the large one
    // still offers 8 by 8 alone.
    protocol.setIcon(QStringLiteral("big.png"));
    EXPECT_EQ(first, protocol.icon());
    EXPECT_EQ(QList<QSize> { QSize(8, 8) }, protocol.largeIcon()->availableSizes());

    CSampleProtocol missing(&m_plugin, QStringLiteral("missing://"), QString());
    missing.setIcon(QStringLiteral("none.png"));
    // A file that is not there still leaves an icon object, so a pointer that is not null does not
    // mean there is a picture; the null pixmap shows that.
    ASSERT_TRUE(missing.icon());
    EXPECT_TRUE(missing.icon()->pixmap(QSize(16, 16)).isNull());
}

TEST_F(ProtocolBaseTest, DestroyDeletesThePluginWithItsProtocols)
{
    // Made with new because destroy() deletes it; a plug-in on the stack would be destroyed twice.
    auto* const plugin = new CSampleProtocolPlugin;
    // A QPointer turns null when its object dies, which makes the deletion visible without
    // touching freed memory.
    QPointer<CSampleProtocol> const protocol = new CSampleProtocol(plugin, QStringLiteral("x://"), QString());
    plugin->registerProtocol(protocol);
    static_cast<IProtocolPlugin*>(plugin)->destroy();
    EXPECT_FALSE(protocol);
}

} // namespace
