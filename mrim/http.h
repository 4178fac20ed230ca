#pragma once

#include "httpcookies.h"

#include <QHash>
#include <QNetworkProxy>
#include <QObject>
#include <QPointer>
#include <QString>

class QAuthenticator;
class QFile;
class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;
class QUrl;

// Header names as the client writes and reads them.
struct ProtocolDict
{
    static QString const SetCookie;
    static QString const Cookie;
    static QString const POST;
    static QString const Host;
    static QString const ContentLegnth;
};

// Downloads one file at a time into a local path: a HEAD asks for the size,
// a GET fetches the body, resuming a shorter file with a byte range, and
// the result is checked against the size. A download or a post's answer
// past the size of any picture is refused from its announced length or
// stopped as it passes it, and leaves no file; a request unanswered within
// its deadline is given up. Every download ends with exactly
// one of DownLoadFileComplete() and Error(). It also sends form posts and
// keeps the cookies the server sets for them.
class CHttp : public QObject
{
    Q_OBJECT
public:
    // a_proxy is kept, not applied: requests take the application's proxy.
    CHttp(QObject* a_parent, QNetworkProxy const& a_proxy);
    ~CHttp() override;

public slots:
    void OnStartDownloadFile(QString a_link, QString a_fullFileName);
    void OnPost(QString a_postUrl, QString a_xml, int a_commandId);
    // Stops the download; it ends with DownLoadingAborted() alone.
    void OnAbort();
    void OnSetupProxy(QString a_address, int a_port, QString a_login, QString a_password);

signals:
    void DownLoadFileComplete(QString a_fileName);
    void Error(QString a_text);
    void DownLoadingAborted();
    void DataReadProgress(int a_bytesRead, int a_totalBytes);
    void RequestSent(int a_commandId, QString a_header, QString a_body);
    void PostRecieved(int a_commandId, QString a_header, QByteArray a_body);

private slots:
    void onSizeReplyFinished();
    void onDownloadMetaData();
    void onDownloadReadyRead();
    void onDownloadProgress(qint64 a_done, qint64 a_total);
    void onDownloadFinished();
    void onPostFinished();
    void onAuthenticationRequired(QNetworkReply* a_reply, QAuthenticator* a_authenticator);
    void proxyAuthenticationRequired(QNetworkProxy const& a_proxy, QAuthenticator* a_authenticator);

private:
    QNetworkRequest request(QUrl const& a_url) const;
    void SendSizeRequest();
    void DownLoad(QString const& a_link);
    // Ends the download with DownLoadingAborted() and, unless empty, the
    // error text; the partial file stays unless a_removeFile.
    void fail(QString const& a_text, bool a_removeFile);
    // Whether the reply keeps within the body limit with a_offset bytes
    // already stored: both the length it announces and the a_received bytes
    // read so far. Past it the reply is marked and aborted, and its end tells
    // limitText().
    static bool withinLimit(QNetworkReply* a_reply, qint64 a_offset, qint64 a_received);
    static QString limitText();
    // A request past its deadline is aborted, and its end tells this.
    static QString timeoutText();
    void closeFile();
    // The status line and headers of a reply, as text.
    static QString headerText(QNetworkReply* a_reply);

    QNetworkAccessManager* m_manager;
    QPointer<QNetworkReply> m_download;
    QPointer<QNetworkReply> m_sizeRequest;
    QHash<QNetworkReply*, int> m_commandIds;
    CHttpCookies m_cookies;
    bool m_aborted = false;
    // The unwanted status's text, told when the request ends.
    QString m_statusError;
    QFile* m_file = nullptr;
    QString m_fileName;
    QString m_dir;
    QString m_url;
    qint64 m_totalSize = 0;
    qint64 m_offset = 0;
    // Of the body of the current GET.
    qint64 m_received = 0;
    QNetworkProxy m_proxy;
};
