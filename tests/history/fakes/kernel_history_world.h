#pragma once

#include "core/zylserver/fakes/login_world.h"
#include "paths/fakes/temp_home.h"

#include "history.h"
#include "historyplugin.h"

#include <weftline/application/time_seam.h>
#include <weftline/plugin/cplugin.h>
#include <zyl/plugins/idebugplugin.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QList>
#include <QPointer>
#include <QVariant>

#include <memory>
#include <string>
#include <vector>

// The debug plug-in the program lacks, registered as "debuger": it keeps
// the actions it is given.
class CRecordingDebugPlugin : public CPlugin, public virtual IDebugPlugin
{
public:
    explicit CRecordingDebugPlugin(Ptr<IPluginManager> const& a_manager);

    void addAction(QAction* a_action) override;

    QList<QPointer<QAction>> actions;
};

// The kernel with the real history plug-in built in, the real settings and
// service client against the service's stand-in, the fake protocol
// plug-in and the Zyl account "main" with the protocol account "100"; time
// runs at 1/100.
class KernelHistoryTest : public testing::Test
{
protected:
    KernelHistoryTest();
    ~KernelHistoryTest() override;

    // The world, with the recording debug plug-in or without.
    void makeWorld(bool a_withDebug = false);
    Ptr<NHistory::CHistoryPlugin> plugin() const;
    Ptr<NHistory::CHistory> history() const;
    // Activates the Zyl account and waits for its history.
    void activate();
    // Logs the account in to the stand-in through its bot.
    void login();
    // "100" receives a message from "300"; the message the pool announced.
    Ptr<IMessage> receive(QString const& a_text);
    // The reply to it, as the message window makes one.
    Ptr<IMessage> reply(Ptr<IMessage> const& a_incoming, QString const& a_text);
    // Records both and waits until the file holds them.
    void recordExchange();

    QString databasePath() const;
    // The first column of every row the statement gives, read over a
    // connection of the test's own.
    QVariantList column(QString const& a_select) const;
    int count(QString const& a_table) const;
    // The stand-in's calls of the method so far.
    int calls(char const* a_method) const;

    static bool waitFor(std::function<bool()> const& a_condition);

    timeSeam::CScopedScale m_scale { 0.01 };
    CTempHome m_home;
    CListeningService m_listening;
    NSandbox::CZylService& m_service = m_listening.service;
    std::unique_ptr<LoginWorld> m_world;
    Ptr<CRecordingDebugPlugin> m_debug;
    Ptr<IMessage> m_incoming;
    Ptr<IMessage> m_reply;
};
