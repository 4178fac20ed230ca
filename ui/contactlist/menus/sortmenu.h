#pragma once

#include <zyl/controls/zylmenu.h>

// The contact list's sort and show menu; the window adds its items. It
// deletes itself when closed.
class CSortMenu : public CZylMenu
{
    Q_OBJECT
public:
    explicit CSortMenu(QWidget* a_parent);
};
