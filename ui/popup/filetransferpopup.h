#pragma once

#include <weftline/reference/ptr.h>
#include <zyl/popup/questionpopup.h>

class IRequest;
class QLabel;
class QProgressBar;
class QVBoxLayout;

// Follows a file transfer: the file being sent, its progress and that of
// all files; for received files, a link to their folder once done. Its one
// button cancels a running transfer and closes it; once the transfer has
// completed or failed it only closes it.
class CFileTransferPopup : public CQuestionPopup
{
    Q_OBJECT
public:
    CFileTransferPopup(Ptr<IRequest> const& a_request, Ptr<IGuiCore> const& a_guiCore, QString const& a_saveFolder);
    ~CFileTransferPopup() override;

public slots:
    void onStarted();
    // The amounts in one unit: a_partSize of the current file's a_fileSize
    // done, a_progress of all files' a_commonSize.
    void progress(
        QString const& a_fileName, quint64 a_partSize, quint64 a_fileSize, quint64 a_progress, quint64 a_commonSize);
    void onComplete();
    void onFailed();
    void onCancel();
    void onBrowseFiles(QString const& a_link);

private:
    QString m_saveFolder;
    Ptr<IRequest> m_request;
    QVBoxLayout* m_bars;
    QProgressBar* m_total;
    QProgressBar* m_file;
    // Only for received files.
    QLabel* m_browse = nullptr;
    bool m_outgoing;
    bool m_running = true;
};
