#pragma once

#include "settingbinding.h"

#include <QtGlobal>

#include <algorithm>

// Sliders and spin boxes: an int setting within the widget's own range,
// stepping by a hundredth of it.
template <class Derived> class TRangedBinding : public TSettingBinding<Derived, int>
{
    friend class TSettingBinding<Derived, int>;

public:
    void setUpLimit(int a_maximum)
    {
        widget().setMaximum(a_maximum);
        correctStep();
    }

    void setDownLimit(int a_minimum)
    {
        widget().setMinimum(a_minimum);
        correctStep();
    }

    int controlValue() const { return widget().value(); }

    // A value outside the range is not shown: the widget would clamp it.
    void setControlValue(int a_value)
    {
        if (accepts(a_value) && widget().value() != a_value)
            widget().setValue(a_value);
    }

protected:
    bool accepts(int a_value) const { return a_value >= widget().minimum() && a_value <= widget().maximum(); }

    void bindRange(Ptr<ISettingsPlugin> const& a_settings, QString const& a_key, QString const& a_group, int a_minimum,
        int a_maximum, bool a_shared)
    {
        this->requireUnbound();
        this->attach(a_settings, a_key, a_group, a_shared, [&] {
            setUpLimit(a_maximum);
            setDownLimit(a_minimum);
        });
    }

    void correctStep()
    {
        // 64 bits: the span of a full int range overflows int.
        qint64 const span = qint64(widget().maximum()) - widget().minimum();
        widget().setSingleStep(int(std::max<qint64>(1, span / 100)));
    }

private:
    Derived& widget() { return static_cast<Derived&>(*this); }
    Derived const& widget() const { return static_cast<Derived const&>(*this); }
};
