#pragma once

#include <weftline/reference/ptr.h>
#include <zyl/popup/questionpopup.h>

class IRequest;
class QLabel;
class QProgressBar;
class QTimer;
class QVBoxLayout;

// Follows a file transfer: with whom and which files, the file being sent,
// its progress and that of all files, and how it ended; for received files,
// a link to their folder once done. A transfer that has not started within
// its connecting limit is called off. Its one button cancels a running
// transfer, leaving the pop-up up to say so; once the transfer has ended it
// closes the pop-up.
class CFileTransferPopup : public CQuestionPopup
{
    Q_OBJECT
public:
    CFileTransferPopup(Ptr<IRequest> const& a_request, Ptr<IGuiCore> const& a_guiCore, QString const& a_saveFolder);
    ~CFileTransferPopup() override;

    // The peer and the files, as plain text: once received, the names they
    // were saved under.
    QString subject() const;

public slots:
    void onStarted();
    // The amounts in one unit: a_partSize of the current file's a_fileSize
    // done, a_progress of all files' a_commonSize.
    void progress(
        QString const& a_fileName, quint64 a_partSize, quint64 a_fileSize, quint64 a_progress, quint64 a_commonSize);
    void onComplete();
    void onFailed();
    void onDestroyed();
    void onCancel();
    void onBrowseFiles(QString const& a_link);

private slots:
    void onConnectingLimit();

private:
    // Shows the outcome, logs it and leaves the button to close the pop-up.
    void end(QString const& a_outcome);
    // Calls the running transfer off on its protocol side.
    void stopTransfer();

    QString m_saveFolder;
    Ptr<IRequest> m_request;
    // Taken at the start: the request may be gone when the outcome is told.
    QString m_peer;
    QVBoxLayout* m_bars;
    QProgressBar* m_total;
    QProgressBar* m_file;
    QLabel* m_subject;
    // Only for received files.
    QLabel* m_browse = nullptr;
    QTimer* m_connecting;
    // The names received files were saved under, which the protocol side
    // chose clear of the folder's files ("a (1).txt" beside "a.txt").
    QStringList m_savedNames;
    bool m_outgoing;
    bool m_running = true;
};
