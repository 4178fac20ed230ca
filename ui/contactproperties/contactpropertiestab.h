#pragma once

#include "ui_contactpropertiestab.h"
#include <weftline/reference/ptr.h>

#include <QWidget>

class CZylContactPropertiesWidget;
class IContactListItem;
class IGuiCore;
class QScrollArea;

// One page of the information window: a fixed scroll area over the card
// of one person.
class CContactPropertiesTab : public QWidget
{
    Q_OBJECT
public:
    // The item must be a person.
    CContactPropertiesTab(Ptr<IGuiCore> a_gui, Ptr<IContactListItem> a_item, QWidget* a_parent);
    ~CContactPropertiesTab() override;

private:
    Ui::CContactPropertiesTabClass ui;
    Ptr<IContactListItem> m_item;
    CZylContactPropertiesWidget* m_panel = nullptr;
    QScrollArea* m_scrollArea = nullptr;
    Ptr<IGuiCore> m_gui;
};
