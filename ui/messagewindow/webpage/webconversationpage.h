#pragma once

#include <zyl/messagewindow/iconversationpage.h>

#include <QWebView>

// The conversation page over QtWebKit: the file-only page, its loads and
// links and its focus reported through the owner's handlers, and the copy
// action on the usual keys.
class CWebConversationPage : public QWebView, public IConversationPage
{
    Q_OBJECT
public:
    CWebConversationPage(QWidget* a_parent, Handlers a_handlers);

    QWidget* widget() override { return this; }
    void setHtml(QString const& a_html, QUrl const& a_baseUrl) override;
    QVariant evaluateJavaScript(QString const& a_script) override;
    void releaseMemory() override;

protected:
    void focusInEvent(QFocusEvent* a_event) override;

private:
    Handlers m_handlers;
};
