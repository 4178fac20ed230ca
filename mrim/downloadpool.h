#pragma once

#include <QList>
#include <QNetworkProxy>
#include <QObject>
#include <QPair>
#include <QString>

class CHttp;

// A queue of links downloaded one after the other into one folder. Each
// finished file and the end of the queue are told through plain callbacks;
// a failure through error(), after which the queue stands still.
class CDownloadPool : public QObject
{
    Q_OBJECT
public:
    using ReadyCallback = void (*)(void* a_userData);
    using FileCallback = void (*)(QString const& a_path, void* a_userData);

    explicit CDownloadPool(QNetworkProxy const& a_proxy);

    // Makes the folder when missing and a fresh client; the pool is ready.
    void setStoragePath(QString const& a_path);
    void setCallbacks(ReadyCallback a_ready, FileCallback a_file, void* a_userData);
    // An empty link is ignored.
    void addLink(QString const& a_link, QString const& a_fileName);
    // The last path element of a link, without its query.
    static QString GetFileNameByLink(QString a_link);

public slots:
    void onReady();
    void OnDownLoadFileComplete(QString a_fileName);
    void OnError(QString a_error);

signals:
    void StartDownloadFile(QString a_link, QString a_path);
    void error(QString a_errCode);

private:
    QString m_storagePath;
    CHttp* m_http = nullptr;
    QList<QPair<QString, QString>> m_links;
    bool m_ready = false;
    ReadyCallback m_readyCallback = nullptr;
    FileCallback m_fileCallback = nullptr;
    void* m_userData = nullptr;
    QNetworkProxy m_proxy;
};
