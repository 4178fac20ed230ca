#pragma once

#include "settingbinding.h"

// Check boxes and checkable buttons: a bool setting shown as the checked
// state, or as its negation when inverted.
template <class Derived> class TCheckableBinding : public TSettingBinding<Derived, bool>
{
public:
    bool controlValue() const { return button().isChecked() != m_inverted; }

    void setControlValue(bool a_value)
    {
        bool const checked = a_value != m_inverted;
        if (button().isChecked() != checked)
            button().setChecked(checked);
    }

protected:
    void bindCheckable(Ptr<ISettingsPlugin> const& a_settings, QString const& a_key, QString const& a_group,
        bool a_inverted, bool a_shared)
    {
        this->requireUnbound();
        m_inverted = a_inverted;
        this->attach(a_settings, a_key, a_group, a_shared);
    }

private:
    Derived& button() { return static_cast<Derived&>(*this); }
    Derived const& button() const { return static_cast<Derived const&>(*this); }

    bool m_inverted = false;
};
