#pragma once

#include "tests/settingwidgets/fakes/fakesettingsplugin.h"

#include <QCoreApplication>
#include <QEvent>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

// The text of the recoverable assertion a_call fails; empty when it passes.
template <class Call> std::string assertionOf(Call&& a_call)
{
    try {
        a_call();
    } catch (std::runtime_error* error) {
        std::unique_ptr<std::runtime_error> const owned(error);
        return owned->what();
    }
    return std::string();
}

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

    Ptr<CFakeSettingsPlugin> m_settings = _new_ptr(new CFakeSettingsPlugin());
};
