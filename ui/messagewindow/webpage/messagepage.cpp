/*
 * Sets up a web page whose requests all pass through one filter. CMessagePage installs the
 * manager, whose createRequest hands a GET for a local file to Qt and answers anything else with a
 * CRefusedReply. Refusals and script console messages go to the same debug function, which may be
 * empty.
 */
#include "messagepage.h"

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
        // The caller can connect to the reply only after createRequest has returned, so the
        // signals wait for the event loop. With this as context, a reply deleted earlier emits
        // nothing.
        QTimer::singleShot(0, this, [this] {
            emit errorOccurred(ContentAccessDenied);
            emit finished();
        });
    }

    void abort() override { }
    qint64 bytesAvailable() const override { return 0; }

protected:
    // There is never a body: -1 tells the reader that no data will come.
    qint64 readData(char*, qint64) override { return -1; }
};

} // namespace

CFileOnlyNetworkAccessManager::CFileOnlyNetworkAccessManager(
    std::function<void(QString const&)> a_debug, QObject* a_parent)
    : QNetworkAccessManager(a_parent)
    , m_debug(std::move(a_debug))
{
}

QNetworkReply* CFileOnlyNetworkAccessManager::createRequest(
    Operation a_operation, QNetworkRequest const& a_request, QIODevice* a_outgoing)
{
    // Both conditions must hold; a POST to a file: address is refused too.
    if (a_request.url().isLocalFile() && a_operation == GetOperation)
        return QNetworkAccessManager::createRequest(a_operation, a_request, a_outgoing);
    // Calling an empty std::function throws, hence the test.
    if (m_debug)
        m_debug(QStringLiteral("A conversation page asked for %1: refused").arg(a_request.url().toString()));
    // The manager is the parent, so a reply nobody deletes goes with it.
    return new CRefusedReply(a_request, a_operation, this);
}

CMessagePage::CMessagePage(std::function<void(QString const&)> a_debug, QObject* a_parent)
    : QWebPage(a_parent)
    , m_debug(std::move(a_debug))
{
    setNetworkAccessManager(new CFileOnlyNetworkAccessManager(m_debug, this));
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
    // A clicked link then emits linkClicked instead of loading in place of the conversation.
    setLinkDelegationPolicy(QWebPage::DelegateAllLinks);
}

void CMessagePage::javaScriptConsoleMessage(QString const& a_message, int a_line, QString const&)
{
    if (m_debug)
        m_debug(QStringLiteral("Conversation page script, line %1: %2").arg(a_line).arg(a_message));
}
