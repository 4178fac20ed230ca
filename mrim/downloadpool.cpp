/*
 * Runs downloads one by one through a CHttp client over signals. onReady() takes the next link,
 * and the client's completion signal leads back to it. Links added before setStoragePath() only
 * queue up; a later addLink() or onReady() starts them.
 */
#include "downloadpool.h"

#include "http.h"
#include <zyl/network/check.h>

#include <QDir>

CDownloadPool::CDownloadPool(QNetworkProxy const& a_proxy)
    : m_proxy(a_proxy)
{
}

void CDownloadPool::setStoragePath(QString const& a_path)
{
    m_storagePath = QDir::toNativeSeparators(a_path);
    QDir().mkpath(m_storagePath);
    m_http = new CHttp(this, m_proxy);
    ZYL_NETWORK_CHECK(QObject::connect(this, &CDownloadPool::StartDownloadFile, m_http, &CHttp::OnStartDownloadFile));
    ZYL_NETWORK_CHECK(
        QObject::connect(m_http, &CHttp::DownLoadFileComplete, this, &CDownloadPool::OnDownLoadFileComplete));
    ZYL_NETWORK_CHECK(QObject::connect(m_http, &CHttp::Error, this, &CDownloadPool::OnError));
    m_ready = true;
}

void CDownloadPool::setCallbacks(ReadyCallback a_ready, FileCallback a_file, void* a_userData)
{
    m_readyCallback = a_ready;
    m_fileCallback = a_file;
    m_userData = a_userData;
}

void CDownloadPool::addLink(QString const& a_link, QString const& a_fileName)
{
    if (a_link.isEmpty())
        return;
    m_links.append({ a_link, a_fileName });
    if (m_ready)
        onReady();
}

void CDownloadPool::onReady()
{
    m_ready = true;
    if (m_links.isEmpty()) {
        if (m_readyCallback)
            m_readyCallback(m_userData);
        return;
    }
    // Cleared before the signal, so that addLink() only queues while a download runs.
    m_ready = false;
    QPair<QString, QString> const next = m_links.takeFirst();
    emit StartDownloadFile(next.first, QDir::toNativeSeparators(m_storagePath + QDir::separator() + next.second));
}

void CDownloadPool::OnDownLoadFileComplete(QString a_fileName)
{
    // Called while m_ready is still false: links the callback adds join the queue, and onReady()
    // then picks them up.
    if (m_fileCallback)
        m_fileCallback(a_fileName, m_userData);
    onReady();
}

void CDownloadPool::OnError(QString a_error)
{
    emit error(a_error);
}

QString CDownloadPool::GetFileNameByLink(QString a_link)
{
    a_link.remove(QStringLiteral("http://"));
    int const query = a_link.indexOf(QLatin1Char('?'));
    if (query > 0)
        a_link.truncate(query);
    int const slash = a_link.lastIndexOf(QLatin1Char('/'));
    if (slash > 0)
        a_link = a_link.mid(slash + 1);
    return a_link;
}
