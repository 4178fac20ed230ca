/*
 * Builds the QtWebKit view behind IConversationPage for a caller that needs just the exported C
 * function. Page events flow out through the handlers, each of which may be empty, while HTML and
 * scripts flow in to the main frame.
 */
#include "webconversationpage.h"

#include "messagepage.h"

#include <QAction>
#include <QWebFrame>
#include <QWebSettings>

CWebConversationPage::CWebConversationPage(QWidget* a_parent, Handlers a_handlers)
    : QWebView(a_parent)
    , m_handlers(std::move(a_handlers))
{
    // Must precede the connections below: page() would otherwise create a default page, and they
    // would be tied to that one.
    setPage(new CMessagePage(m_handlers.debug, this));
    connect(page(), &QWebPage::linkClicked, this, [this](QUrl const& a_url) {
        if (m_handlers.linkClicked)
            m_handlers.linkClicked(a_url);
    });
    connect(page()->mainFrame(), &QWebFrame::loadFinished, this, [this](bool a_ok) {
        if (m_handlers.loaded)
            m_handlers.loaded(a_ok);
    });
    QAction* const copy = pageAction(QWebPage::Copy);
    copy->setShortcuts({ QKeySequence(QKeySequence::Copy), QKeySequence(Qt::CTRL | Qt::Key_Insert) });
    // The keys work while this view itself has the focus, so they do not compete with Copy in
    // other widgets of the window.
    copy->setShortcutContext(Qt::WidgetShortcut);
    addAction(copy);
}

void CWebConversationPage::setHtml(QString const& a_html, QUrl const& a_baseUrl)
{
    QWebView::setHtml(a_html, a_baseUrl);
}

QVariant CWebConversationPage::evaluateJavaScript(QString const& a_script)
{
    return page()->mainFrame()->evaluateJavaScript(a_script);
}

// The engine's one way to collect its garbage now; it does so for every
// page of the process, and cached pictures are read again when shown.
void CWebConversationPage::releaseMemory()
{
    QWebSettings::clearMemoryCaches();
}

void CWebConversationPage::focusInEvent(QFocusEvent* a_event)
{
    if (m_handlers.focused)
        m_handlers.focused();
    QWebView::focusInEvent(a_event);
}

// C linkage keeps the exported name unmangled, so it can be looked up by that name. A parent, if
// given, deletes the view.
extern "C" Q_DECL_EXPORT IConversationPage* zylCreateConversationPage(
    QWidget* a_parent, IConversationPage::Handlers a_handlers)
{
    return new CWebConversationPage(a_parent, std::move(a_handlers));
}
