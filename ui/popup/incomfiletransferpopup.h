#pragma once

#include <zyl/popup/requestpopup.h>

// A contact offers files; Yes takes them into the save folder and follows
// the transfer in a progress pop-up.
class CIncomFileTransferPopup : public CRequestPopup
{
    Q_OBJECT
public:
    CIncomFileTransferPopup(Ptr<IRequest> const& a_request, Ptr<IGuiCore> const& a_guiCore);

    QString title() const override;
    QString message() const override;
    // The save folder.
    QString confirmMessage() const override;
    QString rejectMessage() const override;

public slots:
    // Without a save folder it warns and leaves the question open.
    void onRequestAccept() override;
    void onLink(QString const& a_link);

private:
    QString m_saveFolder;
};
