/*
 * Hands the parent and a true flag to CZylMenu's constructor.
 */
#include "sortmenu.h"

CSortMenu::CSortMenu(QWidget* a_parent)
    : CZylMenu(a_parent, true)
{
}
