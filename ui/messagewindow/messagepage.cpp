/*
 * Limits what a conversation page can load and do. CMessagePage installs a network access manager
 * that passes GET requests for local files on to Qt and answers any other with a reply that
 * reports an error. The page's settings leave scripts on and turn off windows, clipboard, plug-ins
 * and storage for them, and a clicked link is reported by a signal instead of being followed.
 */
#include "messagepage.h"

#include <weftline/logger/log.h>

#include <QNetworkReply>
#include <QTimer>
#include <QWebSettings>

namespace {

// The answer to a request the page may not make.
class CRefusedReply : public QNetworkReply
{
public:
    CRefusedReply(QNetworkRequest const& a_request, QNetworkAccessManager::Operation a_operation, QObject* a_parent)
        : QNetworkReply(a_parent)
    {
        setRequest(a_request);
        setUrl(a_request.url());
        setOperation(a_operation);
        open(QIODevice::ReadOnly);
        setError(ContentAccessDenied, QStringLiteral("Only local files are shown in a conversation"));
        // The caller gets the reply only after the constructor returns and could not have
        // connected to it yet, so the signals wait for the event loop. With the reply as context,
        // the call is dropped if the reply is deleted first.
        QTimer::singleShot(0, this, [this] {
            emit errorOccurred(ContentAccessDenied);
            emit finished();
        });
    }

    // There is no transfer to stop, and the end is already scheduled.
    void abort() override { }
    qint64 bytesAvailable() const override { return 0; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
};

} // namespace

CFileOnlyNetworkAccessManager::CFileOnlyNetworkAccessManager(QObject* a_parent)
    : QNetworkAccessManager(a_parent)
{
}

QNetworkReply* CFileOnlyNetworkAccessManager::createRequest(
    Operation a_operation, QNetworkRequest const& a_request, QIODevice* a_outgoing)
{
    // isLocalFile accepts the file scheme alone, so compiled-in resources are refused too. The
    // operation matters because Qt can also write to a local file, with a PUT.
    if (a_request.url().isLocalFile() && a_operation == GetOperation)
        return QNetworkAccessManager::createRequest(a_operation, a_request, a_outgoing);
    LOG_DEBUG << L"A conversation page asked for " << a_request.url().toString().toStdWString() << L": refused";
    // The manager as parent deletes the reply if the requester does not.
    return new CRefusedReply(a_request, a_operation, this);
}

CMessagePage::CMessagePage(QObject* a_parent)
    : QWebPage(a_parent)
{
    setNetworkAccessManager(new CFileOnlyNetworkAccessManager(this));
    QWebSettings* const pageSettings = settings();
    pageSettings->setAttribute(QWebSettings::JavascriptEnabled, true);
    pageSettings->setAttribute(QWebSettings::JavascriptCanOpenWindows, false);
    pageSettings->setAttribute(QWebSettings::JavascriptCanCloseWindows, false);
    pageSettings->setAttribute(QWebSettings::JavascriptCanAccessClipboard, false);
    pageSettings->setAttribute(QWebSettings::PluginsEnabled, false);
    pageSettings->setAttribute(QWebSettings::JavaEnabled, false);
    pageSettings->setAttribute(QWebSettings::LocalContentCanAccessRemoteUrls, false);
    pageSettings->setAttribute(QWebSettings::LocalStorageEnabled, false);
    pageSettings->setAttribute(QWebSettings::OfflineStorageDatabaseEnabled, false);
    pageSettings->setAttribute(QWebSettings::OfflineWebApplicationCacheEnabled, false);
    setLinkDelegationPolicy(QWebPage::DelegateAllLinks);
}

void CMessagePage::javaScriptConsoleMessage(QString const& a_message, int a_line, QString const&)
{
    LOG_DEBUG << L"Conversation page script, line " << a_line << L": " << a_message.toStdWString();
}
