/*
 * Shows one file transfer up to its outcome. The constructor hooks the pop-up to the transfer's
 * signals and starts the connecting timer; started() or the first progress() stops that timer, and
 * progress() feeds the two bars. Completion, failure, cancel and timeout all finish in end(),
 * which clears m_running; the slots that check this flag then ignore later signals, so the first
 * outcome stands. Cancel and timeout call stopTransfer() before end().
 */
#include "filetransferpopup.h"

#include "requestsender.h"

#include <weftline/application/time_seam.h>
#include <weftline/logger/log.h>
#include <weftline/reference/asserter.h>
#include <zyl/kernel/irequest.h>
#include <zyl/protocol/iconnectionrequest.h>
#include <zyl/protocol/protocolproperties.h>

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace {

constexpr int kBarHeight = 18;
constexpr quint64 kWhole = 100;
// Past every attempt of the protocols (OSCAR tries the peer for 5 s and then
// the proxy, MRIM each address for 10 s) and long enough for a peer to
// answer an offer: a transfer that has not started by then is called off.
constexpr std::chrono::milliseconds kConnectingLimit { 60000 };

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
    // Multiplied before the division, which would otherwise drop the fraction: 50 of 200 gives
    // 5000 / 200 = 25, while 50 / 200 alone is 0. 199 of 200 gives 99, so a bar is full only when
    // all is done.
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
    : CQuestionPopup(QString(), QString(), a_guiCore, RightBottom, QMessageBox::Cancel, false, false)
    , m_saveFolder(a_saveFolder)
    , m_request(a_request)
    , m_peer(requestSenderName(a_request))
    , m_bars(new QVBoxLayout())
    , m_total(newBar(this, QStringLiteral("totalProgress")))
    , m_file(newBar(this, QStringLiteral("fileProgress")))
    , m_subject(new QLabel(this))
    , m_connecting(new QTimer(this))
{
    // Without a transfer object nothing is connected: the pop-up is still built, counts as
    // outgoing and ends at the connecting limit unless cancelled before.
    IConnectionRequest* const transfer = m_request ? m_request->request() : nullptr;
    if (transfer) {
        QObject* const object = transfer->getQObject();
        ZYL_ASSERT(connect(object, SIGNAL(started()), this, SLOT(onStarted())));
        ZYL_ASSERT(connect(object, SIGNAL(progress(QString, quint64, quint64, quint64, quint64)), this,
            SLOT(progress(QString, quint64, quint64, quint64, quint64))));
        ZYL_ASSERT(connect(object, SIGNAL(complete()), this, SLOT(onComplete())));
        ZYL_ASSERT(connect(object, SIGNAL(failed()), this, SLOT(onFailed())));
        ZYL_ASSERT(connect(object, SIGNAL(destroyed()), this, SLOT(onDestroyed())));
    }
    ZYL_ASSERT(connect(this, &CQuestionPopup::rejected, this, &CFileTransferPopup::onCancel));
    m_connecting->setSingleShot(true);
    ZYL_ASSERT(connect(m_connecting, &QTimer::timeout, this, &CFileTransferPopup::onConnectingLimit));
    m_connecting->start(timeSeam::scaled(kConnectingLimit));
    setMessage(tr("Устанавливается соединение\n"));
    // Must be set before subject() is called below: m_outgoing has no initial value, and subject()
    // chooses between "Кому" and "От" by it.
    m_outgoing = !transfer || transfer->type() != IConnectionRequest::IncomingFiles;
    // Names from the network: plain text.
    m_subject->setObjectName(QStringLiteral("transferSubject"));
    m_subject->setTextFormat(Qt::PlainText);
    m_subject->setText(subject());
    m_bars->addWidget(m_subject);
    m_bars->addWidget(m_file);
    m_bars->addWidget(m_total);
    // m_bars was made without a parent; the grid takes it over here.
    gridLayout()->addLayout(m_bars, 1, 0, Qt::AlignCenter);
    if (!m_outgoing) {
        m_browse = new QLabel(tr("<a href=\"browse\">Обзор...</a>"), this);
        m_browse->setTextFormat(Qt::RichText);
        m_bars->addWidget(m_browse);
        ZYL_ASSERT(connect(m_browse, SIGNAL(linkActivated(QString)), this, SLOT(onBrowseFiles(QString))));
    }
    fitToContents();
}

CFileTransferPopup::~CFileTransferPopup() = default;

QString CFileTransferPopup::subject() const
{
    QString text = m_outgoing ? tr("Кому: %1").arg(m_peer) : tr("От: %1").arg(m_peer);
    int const width = requestLineWidth(*this, *gridLayout());
    // m_savedNames stays empty until progress() reports a received file, and for outgoing files it
    // is never filled; in those cases the names come from the request.
    QString const files = m_savedNames.isEmpty() ? requestFilesLine(m_request, m_subject->fontMetrics(), width)
                                                 : filesLine(m_savedNames, m_subject->fontMetrics(), width);
    if (!files.isEmpty())
        text += QLatin1Char('\n') + files;
    return text;
}

void CFileTransferPopup::onStarted()
{
    m_connecting->stop();
    m_file->setVisible(true);
    m_total->setVisible(true);
}

void CFileTransferPopup::progress(
    QString const& a_fileName, quint64 a_partSize, quint64 a_fileSize, quint64 a_progress, quint64 a_commonSize)
{
    if (!m_running)
        return;
    // Moving data proves the connection, so the limit is lifted here even if started() did not
    // come first.
    m_connecting->stop();
    setMessage(tr("Передача файла:\n %1").arg(a_fileName));
    QString const name = QFileInfo(a_fileName).fileName();
    // progress() can come again and again for one file, so each name is taken once. QFileInfo has
    // cut off the folder: "in/a.txt" is kept as "a.txt".
    if (!m_outgoing && !name.isEmpty() && !m_savedNames.contains(name))
        m_savedNames.append(name);
    checkFigure(a_fileSize > 0, L"fileSize > 0");
    checkFigure(a_commonSize > 0, L"commonSize > 0");
    checkFigure(a_partSize <= a_fileSize, L"partSize <= fileSize");
    checkFigure(a_progress <= a_commonSize, L"progress <= commonSize");
    // The checks above only log. A figure out of step, such as 150 of 100, gives 150, which lies
    // outside the bar's range; QProgressBar ignores it and keeps its former value.
    m_file->setValue(percent(a_partSize, a_fileSize));
    m_total->setValue(percent(a_progress, a_commonSize));
}

void CFileTransferPopup::onComplete()
{
    if (!m_running)
        return;
    QString text = tr("Передача файлов завершена.");
    if (!m_outgoing) {
        text += QLatin1Char(' ') + tr("Для просмотра файлов воспользуйтесь нижеследующей ссылкой.");
        // The label was filled from the request's names; now subject() can use the saved ones.
        // This comes before end(), which fits the pop-up to its contents.
        m_subject->setText(subject());
    }
    end(text);
}

void CFileTransferPopup::onFailed()
{
    if (!m_running)
        return;
    IConnectionRequest const* const transfer = m_request ? m_request->request() : nullptr;
    // failed() carries no reason, so it is read from the transfer's parameters; any other reason,
    // or no transfer, gives the general text.
    if (transfer && transfer->parameterValue(NRequests::transferFailure) == NRequests::failureContested)
        end(tr("Передача файлов прервана: файлы пытался получить кто-то, кроме получателя."));
    else
        end(tr("Передача файлов прервана."));
}

// The transfer went away without saying how it ended.
void CFileTransferPopup::onDestroyed()
{
    // Does nothing once an outcome is shown, as onFailed() checks m_running: a transfer deleted
    // after its completion keeps its message.
    onFailed();
}

void CFileTransferPopup::onCancel()
{
    if (!m_running) {
        close();
        return;
    }
    stopTransfer();
    end(tr("Передача файлов отменена."));
}

void CFileTransferPopup::onConnectingLimit()
{
    if (!m_running)
        return;
    stopTransfer();
    end(tr("Соединение не установлено."));
}

void CFileTransferPopup::end(QString const& a_outcome)
{
    m_running = false;
    // A transfer that ends before it started still has this timer running.
    m_connecting->stop();
    LOG_INFO << L"file transfer with " << m_peer.toStdWString() << L": " << a_outcome.toStdWString();
    setMessage(a_outcome);
    getButton(QMessageBox::Cancel)->setText(tr("Закрыть"));
    fitToContents();
}

// The protocol side takes a refusal of a running transfer as its cancel:
// it tells the peer, drops the connection and removes a file it was
// receiving.
void CFileTransferPopup::stopTransfer()
{
    IConnectionRequest* const transfer = m_request ? m_request->request() : nullptr;
    if (!transfer)
        return;
    // Cut before the refusal: m_running is still true here, so a failed() sent from within
    // reject() would end the pop-up with the failure text instead of the caller's own.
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
