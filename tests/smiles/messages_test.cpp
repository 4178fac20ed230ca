/*
 * Sends typed and received messages through the kernel's message factory, with the smiles plug-in
 * loaded from a staged installation. Each test calls install() first, because it lays out the
 * files, starts the world on them and makes the contact that the helpers use. With the shipped
 * table a code becomes a smile element and turns back into the code; without tables the text keeps
 * its code.
 */
#include "core/kernel/fakes/message_world.h"
#include "fakes/staged_installation.h"
#include "support/qt_printers.h"
#include <weftline/reference/check_cast.h>
#include <zyl/plugin/pluginnames.h>
#include <zyl/plugins/ismilesplugin.h>
#include <zyl/textconvertor/smile_convertor.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The kernel's message factory with the staged smiles plug-in, loaded from
// an installation by the plug-in manager as the program loads it.
class SmiledMessagesTest : public testing::Test
{
protected:
    void install(bool a_withDefaultTable)
    {
        // A failed ASSERT inside the staging function returns only from that function, so this
        // macro is needed to stop here too. The files must be in place before the world that uses
        // the prefix is made.
        ASSERT_NO_FATAL_FAILURE(stageSmilesInstallation(m_prefix.path(), a_withDefaultTable));
        m_world = std::make_unique<MessageWorld>(m_prefix.path());
        ASSERT_TRUE(m_world->core->pluginManager()->loadErrors().isEmpty());
        ASSERT_TRUE(m_world->core->pluginManager()->_plugin(NPluginNames::smiles));
        m_contact = m_world->newContact(QStringLiteral("10"));
    }

    // Asks the contact's table for the element, so that the tests need not spell out its markup. A
    // result equal to a_code means the table does not know the code.
    QString smileElement(QString const& a_code) const
    {
        Ptr<ISmilesPlugin> const smiles
            = check_cast<ISmilesPlugin>(m_world->core->pluginManager()->_plugin(NPluginNames::smiles));
        return smiles->table(m_contact)->smileConvertor()->zylFormatSmile(a_code, false);
    }

    Ptr<IMessage> received(QString const& a_formatted) const
    {
        return m_world->factory().createIncoming(
            Ptr<IContact>(m_contact), a_formatted, QString(), QDateTime::currentDateTime(), false, CFlagsContainer());
    }

    // Declared first and so destroyed last: the folder outlives the world that was started from
    // it.
    QTemporaryDir m_prefix;
    std::unique_ptr<MessageWorld> m_world;
    Ptr<CScriptedContact> m_contact;
};

TEST_F(SmiledMessagesTest, TheShippedTableShowsTypedSmilesAndWritesReceivedOnesBack)
{
    install(true);
    QString const element = smileElement(QStringLiteral(":)"));
    ASSERT_NE(":)", element) << "the shipped table knows \":)\"";

    Ptr<IMessage> const typed = m_world->factory().createSimpleOutgoing(m_contact, QStringLiteral("hi :)"));
    ASSERT_TRUE(typed);
    EXPECT_TRUE(typed->formattedtext().contains(element)) << typed->formattedtext().toStdString();

    // The formatted text goes back in as if it had been received, so "hi :)" makes the full round
    // trip.
    Ptr<IMessage> const incoming = received(typed->formattedtext());
    ASSERT_TRUE(incoming);
    EXPECT_EQ("hi :)", incoming->text());
}

TEST_F(SmiledMessagesTest, WithoutTablesMessagesAreStillMade)
{
    install(false);
    Ptr<IMessage> const typed = m_world->factory().createSimpleOutgoing(m_contact, QStringLiteral("hi :)"));
    ASSERT_TRUE(typed);
    EXPECT_FALSE(typed->formattedtext().contains(QStringLiteral("<sm"))) << typed->formattedtext().toStdString();
    EXPECT_EQ(QStringList { "10" }, m_world->sends);

    Ptr<IMessage> const incoming = received(QStringLiteral("<mm><p>hi :)</p></mm>"));
    ASSERT_TRUE(incoming);
    EXPECT_EQ("hi :)", incoming->text());
}

} // namespace
