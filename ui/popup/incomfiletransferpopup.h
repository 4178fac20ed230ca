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
    // Without a save folder it asks for one first.
    void onRequestAccept() override;
    void onLink(QString const& a_link);

private:
    // Asks for the save folder and keeps it for later offers; false when
    // the user cancels or the folder cannot be made.
    bool chooseSaveFolder();

    QString m_saveFolder;
};
