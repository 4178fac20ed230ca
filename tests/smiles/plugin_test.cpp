#include "core/kernel/fakes/installed_plugins.h"
#include "fakes/staged_installation.h"
#include "support/fakes/null_contactlist.h"
#include "support/qt_printers.h"
#include "support/recording_sink.h"
#include "texts.h"
#include <weftline/logger/levels.h>
#include <weftline/reference/check_cast.h>
#include <zyl/plugin/pluginnames.h>
#include <zyl/plugins/ismilesplugin.h>
#include <zyl/textconvertor/smile_convertor.h>
#include <zyl/textconvertor/writers.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// An installation made for the test: the staged plug-in library in
// lib/zyl, and in its smiles folder the staged default table or nothing.
class PluginTest : public testing::Test
{
protected:
    // The manager goes by deferred deletion: each test lets its own go.
    void TearDown() override
    {
        m_smiles = nullptr;
        m_installed.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void install(bool a_withDefaultTable)
    {
        ASSERT_NO_FATAL_FAILURE(stageSmilesInstallation(m_prefix.path(), a_withDefaultTable));
        logRecords().take();
        m_installed = std::make_unique<CInstalledPlugins>(m_prefix.path());
        ASSERT_TRUE(m_installed->manager->loadErrors().isEmpty());
        Ptr<IPlugin> const plugin = m_installed->manager->_plugin(NPluginNames::smiles);
        ASSERT_TRUE(plugin);
        m_smiles = check_cast<ISmilesPlugin>(plugin);
    }

    // What the message factory does with a typed text and with a received
    // formatted text that has no plain copy.
    text::Internal outgoing(QString const& a_text) const
    {
        return textconvertor::convert<text::Internal>(text::Plain { a_text }, convertor());
    }
    QString plainOf(QString const& a_formatted) const
    {
        return textconvertor::internalToPlain(a_formatted, convertor());
    }
    textconvertor::CSmileConvertor const* convertor() const
    {
        Ptr<ISmileTable const> const table = m_smiles->table(m_contact);
        EXPECT_TRUE(table);
        return table ? table->smileConvertor() : nullptr;
    }

    QTemporaryDir m_prefix;
    std::unique_ptr<CInstalledPlugins> m_installed;
    Ptr<ISmilesPlugin> m_smiles;
    Ptr<ITalker> m_contact = _new_ptr<ITalker>(new CNullContact);
};

TEST_F(PluginTest, TheShippedDefaultTableTurnsCodesIntoSmilesAndBack)
{
    install(true);
    QString const element = convertor()->zylFormatSmile(":)", false);
    ASSERT_NE(":)", element) << "the shipped table knows \":)\"";

    QString const formatted = outgoing("hi :)").value;
    EXPECT_NE(-1, formatted.indexOf(element)) << formatted.toStdString();
    EXPECT_EQ("hi :)", plainOf(formatted));
    EXPECT_EQ("hi ;)", plainOf(outgoing("hi ;)").value));
}

TEST_F(PluginTest, AnEmptySmilesFolderStillConvertsTexts)
{
    install(false);
    QString const formatted = outgoing("hi :)").value;
    EXPECT_EQ(-1, formatted.indexOf("<sm")) << formatted.toStdString();
    EXPECT_EQ("hi :)", plainOf(formatted));
}

TEST_F(PluginTest, ReleasingTheKernelFreesThePluginAndItsTables)
{
    install(true);
    ASSERT_TRUE(convertor());
    m_smiles = nullptr;
    logRecords().take();
    m_installed.reset();
    // The manager goes by deferred deletion and only then lets its plug-ins go.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    std::vector<std::wstring> const trace = logRecords().take(mlog::LL_TRACE);
    EXPECT_EQ(1, std::count(trace.begin(), trace.end(), std::wstring(L"[DESTUCTOR] ")));
}

} // namespace
