#pragma once

#include <zyl/messagewindow/iconversationpage.h>

#include <QNetworkAccessManager>
#include <QWebPage>

// Serves the page's file: requests (theme, avatars, smile pictures) and
// refuses every other, so that nothing in a conversation reaches the
// network.
class CFileOnlyNetworkAccessManager : public QNetworkAccessManager
{
    Q_OBJECT
public:
    CFileOnlyNetworkAccessManager(std::function<void(QString const&)> a_debug, QObject* a_parent);

protected:
    QNetworkReply* createRequest(
        Operation a_operation, QNetworkRequest const& a_request, QIODevice* a_outgoing) override;

private:
    std::function<void(QString const&)> m_debug;
};

// The conversation page: scripts for the skeleton's functions only, no
// windows, clipboard, plug-ins or Java, every link delegated to the view.
class CMessagePage : public QWebPage
{
    Q_OBJECT
public:
    CMessagePage(std::function<void(QString const&)> a_debug, QObject* a_parent);

protected:
    void javaScriptConsoleMessage(QString const& a_message, int a_line, QString const& a_source) override;

private:
    std::function<void(QString const&)> m_debug;
};
