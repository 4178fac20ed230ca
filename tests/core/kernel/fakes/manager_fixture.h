/*
 * Gives each test its own plug-in manager on a fake core and a log with no old records in it. A
 * test adds scripted plug-ins, lets posted events run until an outcome completes, and then
 * compares the log by level and text. The log and the built-in world are shared between tests, so
 * the constructor clears both.
 */
#pragma once

#include "builtin_factories.h"
#include "fake_core.h"
#include "pluginmanager.h"
#include "scripted_plugin.h"
#include "sequence/outcome.h"
#include "support/qt_printers.h"
#include "support/recording_sink.h"
#include <weftline/logger/levels.h>

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

// A plug-in manager on a fake core, with the log taken fresh for each test.
class ManagerTest : public testing::Test
{
protected:
    ManagerTest()
    {
        logRecords().take();
        builtinWorld() = BuiltinWorld();
        // The manager needs the core in its constructor, so the core is declared first and learns
        // of the manager only here.
        m_core->manager = m_manager;
    }
    ~ManagerTest() override
    {
        m_manager = nullptr;
        m_core = nullptr;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    template <class I = IPlugin> Ptr<IPlugin> add(PluginScript const& a_script)
    {
        Ptr<IPlugin> const plugin = makePlugin<I>(m_manager, a_script);
        EXPECT_TRUE(m_manager->addPlugin(plugin)) << a_script.name.toStdString();
        return plugin;
    }

    // Runs the event loop until the result has completed (or gives up).
    template <class T> static void settle(std::shared_ptr<Outcome<T>> const& a_outcome)
    {
        // Delivering one event may post another, hence the rounds. After 1000 the outcome may
        // still be pending, so the test has to check it.
        for (int round = 0; round < 1000 && a_outcome->pending(); ++round)
            QCoreApplication::sendPostedEvents();
    }

    // The records since the last call.
    static std::vector<CRecordingSink::Record> takeLogs() { return logRecords().take(); }
    static std::vector<std::wstring> atLevel(std::vector<CRecordingSink::Record> const& a_records, int a_level)
    {
        std::vector<std::wstring> result;
        for (CRecordingSink::Record const& record : a_records) {
            if (record.level == a_level)
                result.push_back(record.message);
        }
        return result;
    }
    static int countOf(std::vector<std::wstring> const& a_records, std::wstring const& a_text)
    {
        // Counts whole messages equal to the text, not messages that contain it.
        return int(std::count(a_records.begin(), a_records.end(), a_text));
    }

    Ptr<CFakeCore> m_core = _new_ptr(new CFakeCore);
    Ptr<NKernel::CPluginManager> m_manager = _new_ptr(new NKernel::CPluginManager(m_core, builtinFactories()));
};
