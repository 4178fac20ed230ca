#pragma once

#include <zyl/popup/requestpopup.h>

// A contact asks to see the user's status and add the user to its list.
class CAutorizePopup : public CRequestPopup
{
    Q_OBJECT
public:
    CAutorizePopup(Ptr<IRequest> const& a_request, Ptr<IGuiCore> const& a_guiCore);

    QString title() const override;
    QString message() const override;
    QString confirmMessage() const override;
    QString rejectMessage() const override;

public slots:
    void onLink(QString const& a_link);
};
