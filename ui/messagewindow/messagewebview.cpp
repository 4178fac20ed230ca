#include "messagewebview.h"

#include "conversationpageloader.h"
#include "linkpolicy.h"
#include "pagebounds.h"
#include "qtversion.h"
#include "specialmessage.h"
#include "statuslines.h"
#include <weftline/application/time_seam.h>
#include <weftline/application/wall_clock.h>
#include <weftline/json/writer.h>
#include <weftline/logger/log.h>
#include <weftline/reference/asserter.h>
#include <zyl/application/iimagepathresolver.h>
#include <zyl/application/izylapplication.h>
#include <zyl/kernel/icontact.h>
#include <zyl/kernel/izylcore.h>
#include <zyl/plugin/ipluginmanager.h>
#include <zyl/settings/isettingsplugin.h>
#include <zyl/settings/settingnames.h>

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QVBoxLayout>

namespace {

constexpr qint64 kGroupingGapSeconds = 179;
// The page keeps the latest messages, in whole blocks, so that a flood
// costs no more than this in messages and than its bound in characters; the
// older ones stay in the history. A block takes a bounded share of each, or
// one block would be all the page holds; the newest block stays whatever
// its length.
constexpr int kPageMessages = 1000;
constexpr int kBlockMessages = 100;
constexpr qint64 kBlockCharacters = kPageCharacters / 10;
// Scripts of one frame run together, so that a flood of messages lays the
// page out once per frame instead of once per message.
constexpr std::chrono::milliseconds kScriptFrame { 16 };
// The page's engine lets go of removed blocks only at a full collection,
// which a burst of long messages did not bring about: their memory grew
// with the burst although the page kept its bound. A collection and what
// the engine reloads after it cost a few hundred milliseconds in a burst,
// so it comes once the blocks removed since the last one reach four pages,
// some 30 MB, and once a pause follows removals.
constexpr qint64 kReleaseCharacters = 4 * kPageCharacters;
constexpr std::chrono::milliseconds kReleasePause { 1000 };
QString const kScrollToBottom = QStringLiteral("scrollToBottom();");
QString const kKeepToTheEnd = QStringLiteral("keepToTheEnd();");

// A JSON string literal the page's script engine reads whole: it ends a
// literal at the two line separators, which JSON leaves unescaped.
QString scriptLiteral(QString const& a_text)
{
    QString literal = json::CWriter().write(QVariant(a_text));
    literal.replace(QChar(0x2028), QStringLiteral("\\u2028"));
    literal.replace(QChar(0x2029), QStringLiteral("\\u2029"));
    return literal;
}

} // namespace

CMessageWebView::CMessageWebView(Ptr<IPlugin> const& a_plugin, Ptr<IZylContact> const& a_contact, QWidget* a_parent)
    : QWidget(a_parent)
    , CBaseMessageView(a_plugin)
    , m_style(m_gui)
    , m_zylContact(a_contact)
    , m_oldQt(isOldQtVersion(QString::fromLatin1(qVersion())))
{
    tags()->set_tag(L"object", L"MessageWebView");
    auto* const layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Ptr<IImagePathResolver const> const paths
        = m_application ? m_application->imagePathResolver() : Ptr<IImagePathResolver const>();
    IConversationPage::Handlers handlers;
    handlers.loaded = [this](bool a_ok) { onLoadFinished(a_ok); };
    handlers.linkClicked = [this](QUrl const& a_url) { onLinkClicked(a_url); };
    handlers.focused = [this] { emit focused(); };
    handlers.debug = [this](QString const& a_text) { LOG_DEBUG << a_text.toStdWString(); };
    m_page = createConversationPage(paths ? paths->protocolPluginPath() : QString(), this, std::move(handlers));
    if (m_page) {
        layout->addWidget(m_page->widget());
        setFocusProxy(m_page->widget());
    }
    m_scriptTimer.setSingleShot(true);
    m_scriptTimer.setInterval(timeSeam::scaled(kScriptFrame));
    ZYL_ASSERT(connect(&m_scriptTimer, &QTimer::timeout, this, &CMessageWebView::runPendingScripts));
    m_releaseTimer.setSingleShot(true);
    m_releaseTimer.setInterval(timeSeam::scaled(kReleasePause));
    ZYL_ASSERT(connect(&m_releaseTimer, &QTimer::timeout, this, &CMessageWebView::releaseDropped));
    if (Ptr<ISettingsPlugin> const settings = m_application ? m_application->settings() : Ptr<ISettingsPlugin>())
        ZYL_ASSERT(connect(settings->getQObject(), SIGNAL(updateSetting(QString, QString)), this,
            SLOT(onUpdateSettings(QString, QString)), Qt::QueuedConnection));
    refreshStyle();
    LOG_INFO << L"Конструктор CMessageWebView";
    if (m_zylContact) {
        m_statusLines = new CStatusLines(m_zylContact);
        m_statusLines->setParent(this);
        ZYL_ASSERT(connect(m_statusLines, &CStatusLines::line, this, &CMessageWebView::addMessage));
    }
}

CMessageWebView::~CMessageWebView()
{
    // The page reports to this part of the view: it goes first.
    if (m_page)
        delete m_page->widget();
    LOG_INFO << L"Деструктор CMessageWebView";
}

void CMessageWebView::clearMessages()
{
    m_pendingScripts.clear();
    m_scriptTimer.stop();
    m_treeOf.clear();
    m_treeSize.clear();
    m_treeCharacters.clear();
    if (m_pageCharacters > 0)
        noteDropped(m_pageCharacters);
    m_pageCharacters = 0;
    CBaseMessageView::clearMessages();
    if (!m_page)
        return;
    m_loading = true;
    QString const html = m_style.getTemplateHtml();
    // QtWebKit loads no local file into a page whose base is empty.
    m_page->setHtml(html, QUrl::fromLocalFile(QDir(m_style.themeRootPath()).absolutePath() + QLatin1Char('/')));
}

void CMessageWebView::refreshStyle()
{
    QList<QPair<int, Ptr<IMessage>>> const messages = m_messages;
    clearMessages();
    for (auto const& entry : messages)
        addMessage(entry.second);
}

void CMessageWebView::onLoadFinished(bool)
{
    if (!m_loading)
        return;
    m_loading = false;
    runPendingScripts();
}

void CMessageWebView::resizeEvent(QResizeEvent* a_event)
{
    QWidget::resizeEvent(a_event);
    // A smaller or narrower page keeps its scroll position, which then no
    // longer shows the last message; a window manager sizes the window
    // after it is shown, when the history was laid out already.
    if (m_page && !m_loading)
        m_page->evaluateJavaScript(kKeepToTheEnd);
}

void CMessageWebView::runPendingScripts()
{
    if (m_loading || m_pendingScripts.isEmpty())
        return;
    QString const burst = m_pendingScripts.join(QString()) + kScrollToBottom;
    m_pendingScripts.clear();
    if (m_page)
        m_page->evaluateJavaScript(burst);
    if (m_droppedCharacters >= kReleaseCharacters)
        releaseDropped();
}

void CMessageWebView::noteDropped(qint64 a_characters)
{
    m_droppedCharacters += a_characters;
    m_releaseTimer.start();
}

void CMessageWebView::releaseDropped()
{
    m_releaseTimer.stop();
    m_droppedCharacters = 0;
    if (m_page)
        m_page->releaseMemory();
}

void CMessageWebView::runScript(QString const& a_script, QString const& a_summary)
{
    if (!m_page)
        return;
    LOG_INFO << L"Выполняем JavaScript " << a_summary.toStdWString();
    LOG_TRACE << L"JavaScript: " << a_script.toStdWString();
    m_pendingScripts.append(a_script);
    if (!m_loading && !m_scriptTimer.isActive())
        m_scriptTimer.start();
}

void CMessageWebView::addMessage(MessagePtr a_message)
{
    // Without settings the program is closing.
    if (!a_message || !m_application || !m_application->settings())
        return;
    int const after = insertMessage(a_message);
    if (after == -2)
        return;
    Ptr<IMessage> const previous = after >= 0 ? m_messages.at(after).second : Ptr<IMessage>();
    QDateTime const now = timeSeam::currentDateTime();
    qint64 const gap = previous ? previous->createdDate().secsTo(now) : 0;
    bool const last = after + 1 == m_messages.size() - 1;
    int const previousTree = previous ? m_treeOf.value(m_messages.at(after).first) : 0;
    bool const joinable = last && previous && !m_oldQt && gap <= kGroupingGapSeconds
        && m_treeSize.value(previousTree) < kBlockMessages
        && m_treeCharacters.value(previousTree) + a_message->formattedtext().size() < kBlockCharacters;

    QString html;
    bool tree = true;
    try {
        if (a_message->isIncoming() && a_message->type() == CSpecialMessage::statusType) {
            html = m_style.getStatusHtml(m_zylContact, a_message);
        } else if (a_message->isIncoming()) {
            if (joinable && previous->isIncoming() && previous->type() != CSpecialMessage::statusType) {
                html = m_style.getIncomingNextHtml(a_message, now);
                if (html.isEmpty())
                    html = m_style.getIncomingHtml(a_message, now);
                tree = false;
            } else {
                html = m_style.getIncomingHtml(a_message, now);
            }
        } else {
            if (joinable && previous->isIncoming() == a_message->isIncoming())
                html = m_style.getOutgoingNextHtml(a_message, now);
            if (!html.isEmpty()) {
                tree = false;
            } else {
                html = m_style.getOutgoingHtml(a_message, now);
                if (html.isEmpty())
                    html = m_style.getIncomingHtml(a_message, now);
            }
        }
    } catch (...) {
        // The message must not stay listed without its block.
        m_shownMessages.remove(a_message);
        m_messages.removeAt(after + 1);
        throw;
    }

    int const number = m_messages.at(after + 1).first;
    int const treeNumber = tree ? number : previousTree;
    m_treeOf.insert(number, treeNumber);
    ++m_treeSize[treeNumber];
    m_treeCharacters[treeNumber] += html.size();
    m_pageCharacters += html.size();
    QString const id = QString::number(number);
    QString const previousId = after >= 0 ? QString::number(m_messages.at(after).first) : QStringLiteral("\"top\"");
    QString const function = tree ? QStringLiteral("createTree(") : QStringLiteral("createNode(");
    QString const script
        = (function + id + QStringLiteral(",%1,") + previousId + QStringLiteral(");")).arg(scriptLiteral(html));
    runScript(script, function + id + QLatin1Char(',') + previousId + QLatin1Char(')'));
    dropOldestBlocks();
}

void CMessageWebView::dropOldestBlocks()
{
    while (m_messages.size() > kPageMessages || (m_pageCharacters > kPageCharacters && m_treeSize.size() > 1)) {
        int const oldest = m_treeOf.value(m_messages.first().first);
        QStringList numbers;
        for (int index = 0; index < m_messages.size();) {
            int const number = m_messages.at(index).first;
            if (m_treeOf.value(number) != oldest) {
                ++index;
                continue;
            }
            numbers.append(QString::number(number));
            m_shownMessages.remove(m_messages.at(index).second);
            m_messages.removeAt(index);
            m_treeOf.remove(number);
        }
        m_treeSize.remove(oldest);
        qint64 const characters = m_treeCharacters.take(oldest);
        m_pageCharacters -= characters;
        noteDropped(characters);
        runScript(QStringLiteral("removeMessages([%1]);").arg(numbers.join(QLatin1Char(','))),
            QStringLiteral("removeMessages(%1)").arg(oldest));
    }
}

void CMessageWebView::onLinkClicked(QUrl a_url)
{
    QUrl const link = openableLink(a_url);
    if (link.isEmpty()) {
        LOG_DEBUG << L"A link of the conversation is not opened: " << a_url.toString().toStdWString();
        return;
    }
    QDesktopServices::openUrl(link);
}

void CMessageWebView::onUpdateSettings(QString a_name, QString a_group)
{
    if (a_group == NSettings::NMessageWindow::groupName && a_name == NSettings::NMessageWindow::themeVariant)
        refreshStyle();
}
