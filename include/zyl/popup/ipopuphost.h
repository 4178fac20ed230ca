#pragma once

class CPopupWindow;

// Where a pop-up that another pop-up makes is shown: the GUI core, which
// hands it to its pop-up pool.
class IPopupHost
{
public:
    virtual ~IPopupHost() = default;

    virtual void showPopup(CPopupWindow* a_popup) = 0;
};
