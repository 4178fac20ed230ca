#pragma once

#include "ui_contactpropertieswidget.h"
#include <weftline/reference/ptr.h>

#include <QWidget>

class IGuiCore;
class IZylContact;

// The information window of a Zyl contact: a page for the Zyl contact and
// one for each of its protocol contacts, taken once when built. It deletes
// itself when closed, and its references go with it.
class CContactPropertiesWidget : public QWidget
{
    Q_OBJECT
public:
    CContactPropertiesWidget(Ptr<IGuiCore> a_gui, Ptr<IZylContact> const& a_contact, QWidget* a_parent);
    ~CContactPropertiesWidget() override;

private:
    Ui::CContactPropertiesWidgetClass ui;
    Ptr<IZylContact> m_contact;
    Ptr<IGuiCore> m_gui;
};
