#pragma once

#include "include/weftline/smartobject/ismartobject.h"

#include <QString>

// The GUI core as the support library uses it.
class IGuiCore : public virtual ISmartObject
{
public:
    // A warning pop-up, owned by the pop-up machinery.
    virtual void popupWarning(QString const& a_title, QString const& a_text) = 0;
};
