#include "filetransferpopup.h"

#include <weftline/logger/log.h>
#include <weftline/reference/asserter.h>
#include <zyl/kernel/irequest.h>
#include <zyl/protocol/iconnectionrequest.h>

#include <QDesktopServices>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

constexpr int kBarHeight = 18;
constexpr quint64 kWhole = 100;

QProgressBar* newBar(QWidget* a_parent, QString const& a_name)
{
    auto* const bar = new QProgressBar(a_parent);
    bar->setObjectName(a_name);
    bar->setRange(0, int(kWhole));
    bar->setValue(0);
    bar->setMaximumHeight(kBarHeight);
    return bar;
}

// Truncated to a whole percentage; nothing of nothing is 0.
int percent(quint64 a_done, quint64 a_whole)
{
    return a_whole == 0 ? 0 : int(kWhole * a_done / a_whole);
}

// Figures out of step are worth a line, not a stop.
void checkFigure(bool a_holds, wchar_t const* a_condition)
{
    if (!a_holds) {
        LOG_DEBUG << L"file transfer progress does not hold: " << a_condition;
    }
}

} // namespace

CFileTransferPopup::CFileTransferPopup(
    Ptr<IRequest> const& a_request, Ptr<IGuiCore> const& a_guiCore, QString const& a_saveFolder)
    : CQuestionPopup(QString(), QString(), a_guiCore, RightBottom, QMessageBox::Cancel, false, true)
    , m_saveFolder(a_saveFolder)
    , m_request(a_request)
    , m_bars(new QVBoxLayout())
    , m_total(newBar(this, QStringLiteral("totalProgress")))
    , m_file(newBar(this, QStringLiteral("fileProgress")))
{
    IConnectionRequest* const transfer = m_request ? m_request->request() : nullptr;
    if (transfer) {
        QObject* const object = transfer->getQObject();
        ZYL_ASSERT(connect(object, SIGNAL(started()), this, SLOT(onStarted())));
        ZYL_ASSERT(connect(object, SIGNAL(progress(QString, quint64, quint64, quint64, quint64)), this,
            SLOT(progress(QString, quint64, quint64, quint64, quint64))));
        ZYL_ASSERT(connect(object, SIGNAL(complete()), this, SLOT(onComplete())));
        ZYL_ASSERT(connect(object, SIGNAL(failed()), this, SLOT(onFailed())));
    }
    ZYL_ASSERT(connect(this, &CQuestionPopup::rejected, this, &CFileTransferPopup::onCancel));
    setMessage(tr("Устанавливается соединение\n"));
    m_bars->addWidget(m_file);
    m_bars->addWidget(m_total);
    gridLayout()->addLayout(m_bars, 1, 0, Qt::AlignCenter);
    m_outgoing = !transfer || transfer->type() != IConnectionRequest::IncomingFiles;
    if (!m_outgoing) {
        m_browse = new QLabel(tr("<a href=\"browse\">Обзор...</a>"), this);
        m_browse->setTextFormat(Qt::RichText);
        m_bars->addWidget(m_browse);
        ZYL_ASSERT(connect(m_browse, SIGNAL(linkActivated(QString)), this, SLOT(onBrowseFiles(QString))));
    }
    fitToContents();
}

CFileTransferPopup::~CFileTransferPopup() = default;

void CFileTransferPopup::onStarted()
{
    m_file->setVisible(true);
    m_total->setVisible(true);
}

void CFileTransferPopup::progress(
    QString const& a_fileName, quint64 a_partSize, quint64 a_fileSize, quint64 a_progress, quint64 a_commonSize)
{
    setMessage(tr("Передача файла:\n %1").arg(a_fileName));
    checkFigure(a_fileSize > 0, L"fileSize > 0");
    checkFigure(a_commonSize > 0, L"commonSize > 0");
    checkFigure(a_partSize <= a_fileSize, L"partSize <= fileSize");
    checkFigure(a_progress <= a_commonSize, L"progress <= commonSize");
    m_file->setValue(percent(a_partSize, a_fileSize));
    m_total->setValue(percent(a_progress, a_commonSize));
}

void CFileTransferPopup::onComplete()
{
    m_running = false;
    QString text = tr("Передача файлов завершена.");
    if (!m_outgoing)
        text += tr("Для просмотра файлов воспользуйтесь нижеследующей ссылкой.");
    setMessage(text);
    getButton(QMessageBox::Cancel)->setText(tr("Закрыть"));
    fitToContents();
}

void CFileTransferPopup::onFailed()
{
    m_running = false;
}

// The protocol side takes a refusal of a running transfer as its cancel:
// it tells the peer, drops the connection and removes a file it was
// receiving.
void CFileTransferPopup::onCancel()
{
    IConnectionRequest* const transfer = m_request ? m_request->request() : nullptr;
    if (!m_running || !transfer)
        return;
    m_running = false;
    QObject::disconnect(transfer->getQObject(), nullptr, this, nullptr);
    transfer->reject(QString());
}

void CFileTransferPopup::onBrowseFiles(QString const&)
{
    QUrl const folder = QUrl::fromLocalFile(QDir::toNativeSeparators(m_saveFolder));
    if (!folder.isValid()) {
        LOG_DEBUG << L"no valid address for the folder of received files: " << m_saveFolder.toStdWString();
    }
    QDesktopServices::openUrl(folder);
}
