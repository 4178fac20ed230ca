/*
 * Puts a recording GUI core where notifications end up, for the length of one test. TearDown
 * undoes what SetUp did, since the notification centre and the application object are shared
 * between tests.
 */
#pragma once

#include "fake_gui_core.h"
#include "support/test_application.h"
#include <weftline/notification/inotification_center.h>

#include <gtest/gtest.h>

// A recording GUI core behind the application's user-notification handler
// and registered with the notification centre for EventLoopPhase.
class GuiFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        m_guiCore = _new_ptr(new CFakeGuiCore);
        m_application = _new_ptr(new CFakeZylApplication(m_guiCore));
        CTestApplication::instance()->setNotificationHandler(m_application);
        sharedNotificationCenter()->registerHandler(m_guiCore, EventLoopPhase);
        // Runs the events posted so far and drops the reports gathered, so the test starts without
        // them.
        processPostedEvents();
        CTestApplication::instance()->takeReports();
    }

    void TearDown() override
    {
        // The registration has to go while m_guiCore still names the handler.
        sharedNotificationCenter()->unregisterHandler(m_guiCore, EventLoopPhase);
        CTestApplication::instance()->setNotificationHandler(Ptr<IZylApplication>());
        m_application = nullptr;
        m_guiCore = nullptr;
        processPostedEvents();
    }

    std::vector<CFakeGuiCore::Popup> popups()
    {
        // Posted notifications reach the GUI core only when events run, so this comes before the
        // read.
        processPostedEvents();
        return m_guiCore->takePopups();
    }

    Ptr<CFakeGuiCore> m_guiCore;
    Ptr<CFakeZylApplication> m_application;
};
