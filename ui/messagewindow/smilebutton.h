#pragma once

#include <weftline/reference/ptr.h>
#include <zyl/gui/iguiplugin.h>

#include <QToolButton>

// The smile button of a chat page: it names the smile the user picked.
class CSmileButton : public QToolButton
{
    Q_OBJECT
public:
    CSmileButton(Ptr<IGuiPlugin> const& a_plugin, QWidget* a_parent);

signals:
    void clicked(QString a_smile);

private:
    Ptr<IGuiPlugin> m_plugin;
};
