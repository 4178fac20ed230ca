/*
 * Builds a page as a scroll area holding one person's card, and keeps references to the gui core
 * and the item until the destructor drops them.
 */
#include "contactpropertiestab.h"

#include "zylcontactpropertieswidget.h"
#include <weftline/reference/check_cast.h>
#include <zyl/gui/iguicore.h>
#include <zyl/kernel/iperson.h>

#include <QScrollArea>

namespace {

// The panel leaves room for the vertical scroll bar and the frame.
constexpr int kPanelInset = 15;

} // namespace

CContactPropertiesTab::CContactPropertiesTab(Ptr<IGuiCore> a_gui, Ptr<IContactListItem> a_item, QWidget* a_parent)
    : QWidget(a_parent)
    , m_item(std::move(a_item))
    , m_gui(std::move(a_gui))
{
    ui.setupUi(this);
    m_scrollArea = new QScrollArea(this);
    m_gui->setupScrollBar(m_scrollArea);
    m_scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->setGeometry(0, 0, width(), height());

    // The card takes m_item, as the parameter has been moved from by now. setWidget() then gives
    // the scroll area ownership of the card, replacing the parent passed here.
    m_panel = new CZylContactPropertiesWidget(check_cast<IPerson>(m_item), this);
    m_scrollArea->setWidget(m_panel);
    m_panel->setGeometry(m_scrollArea->rect().adjusted(0, 0, -kPanelInset, -kPanelInset));
}

CContactPropertiesTab::~CContactPropertiesTab()
{
    m_gui = nullptr;
    m_item = nullptr;
}
