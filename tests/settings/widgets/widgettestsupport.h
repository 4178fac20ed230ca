#pragma once

#include "support/assertion.h"

#include "fakes/recordingsettingsplugin.h"

#include <QCoreApplication>
#include <QEvent>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

// A fresh settings plug-in per test, destroyed (deferred, like every smart
// object) once the test's widgets are gone.
class SettingWidgetTest : public testing::Test
{
protected:
    void TearDown() override
    {
        m_settings = nullptr;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    Ptr<CRecordingSettingsPlugin> m_settings = _new_ptr(new CRecordingSettingsPlugin());
};
