#pragma once

#include "settingcontrol.h"
#include <weftline/reference/asserter.h>
#include <weftline/reference/ptr.h>

#include <QString>
#include <QVariant>

class ISettingsPlugin;

// The binding flow every setting-bound widget shares. Derived is the widget;
// it supplies setControlValue(Value), controlValue(), connectChange() (its
// change signal to its slot) and, where it has limits, accepts(Value).
template <class Derived, class Value> class TSettingBinding
{
public:
    // The setting converted as QVariant converts it; Value() while unbound.
    Value settingValue() const
    {
        if (!m_settingControl)
            return Value();
        return m_settingControl->settingValue().template value<Value>();
    }

    // Only values within the widget's limits are written, and only when they
    // differ from the setting.
    void setSettingValue(Value const& a_value)
    {
        if (m_settingControl && self().accepts(a_value))
            m_settingControl->setSettingValue(QVariant::fromValue(a_value));
    }

protected:
    TSettingBinding() = default;
    ~TSettingBinding() = default;

    bool accepts(Value const&) const { return true; }

    void requireUnbound() const { ZYL_ASSERT(!m_settingControl); }

    // a_prepare inserts items or sets the range. The change signal is
    // connected only after the first update, so binding never writes.
    template <class Prepare>
    void attach(Ptr<ISettingsPlugin> const& a_settings, QString const& a_key, QString const& a_group, bool a_shared,
        Prepare&& a_prepare)
    {
        m_settingControl = new CSettingControl(a_settings, a_key, a_group, &self(), a_shared);
        a_prepare();
        self().onSettingUpdated();
        self().connectChange();
    }

    void attach(Ptr<ISettingsPlugin> const& a_settings, QString const& a_key, QString const& a_group, bool a_shared)
    {
        attach(a_settings, a_key, a_group, a_shared, [] {});
    }

    void detach()
    {
        delete m_settingControl;
        m_settingControl = nullptr;
    }

    void showSetting() { self().setControlValue(settingValue()); }
    void storeControl() { setSettingValue(self().controlValue()); }

    CSettingControl* m_settingControl = nullptr;

private:
    Derived& self() { return static_cast<Derived&>(*this); }
    Derived const& self() const { return static_cast<Derived const&>(*this); }
};
