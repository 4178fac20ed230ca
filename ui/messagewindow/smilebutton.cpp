#include "smilebutton.h"

#include <zyl/gui/iguiplugin.h>

CSmileButton::CSmileButton(Ptr<IGuiPlugin> const& a_plugin, QWidget* a_parent)
    : QToolButton(a_parent)
    , m_plugin(a_plugin)
{
}
