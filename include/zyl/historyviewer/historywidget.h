#pragma once

#include <weftline/reference/ptr.h>
#include <zyl/gui/iguiplugin.h>
#include <zyl/kernel/izylcontact.h>

#include <QWidget>

// The history viewer of one Zyl contact: a top-level window.
class HistoryWidget : public QWidget
{
    Q_OBJECT
public:
    HistoryWidget(Ptr<IGuiPlugin> const& a_plugin, Ptr<IZylContact> const& a_contact, QWidget* a_parent);

    Ptr<IZylContact> contact() const { return m_contact; }

private:
    Ptr<IGuiPlugin> m_plugin;
    Ptr<IZylContact> m_contact;
};
