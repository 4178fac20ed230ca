#pragma once

#include <zyl/popup/requestpopup.h>

// The mail box reports unread mail and offers to open it.
class CCheckMailPopup : public CRequestPopup
{
    Q_OBJECT
public:
    CCheckMailPopup(Ptr<IRequest> const& a_request, Ptr<IGuiCore> const& a_guiCore);

    // One pop-up per mail box.
    QString id() const override;
    QString title() const override;
    QString message() const override;
    QString confirmMessage() const override;
    QString rejectMessage() const override;

protected:
    Qt::TextFormat messageFormat() const override { return Qt::PlainText; }
};
