/*
 * Builds one contact's chat page and turns what the user does there into signals for its owner.
 * The constructor makes the view and the editor first, since the buttons, the history and the key
 * handling use them. The button, the send key and the send-via menu all end in sendButtonClicked,
 * which converts the document and emits sendMessage; the text stays in the editor until clearInput
 * is called. Messages arrive through addMessage, from the owner and from the history query alike,
 * and an incoming one also moves the send button's default contact.
 */
#include "messagewidget.h"

#include "document_reader.h"
#include "messagewebview.h"
#include "sendbutton.h"
#include "smilebutton.h"
#include "textedit.h"
#include "translated.h"
#include <weftline/logger/log.h>
#include <weftline/reference/asserter.h>
#include <zyl/application/izylapplication.h>
#include <zyl/controls/zylmenu.h>
#include <zyl/gui/iguicore.h>
#include <zyl/gui/iguiplugin.h>
#include <zyl/guicore/geometrycontroller.h>
#include <zyl/kernel/izylcore.h>
#include <zyl/plugin/ipluginmanager.h>
#include <zyl/plugin/pluginnames.h>
#include <zyl/plugins/ihistoryplugin.h>
#include <zyl/plugins/ihistoryquery.h>
#include <zyl/plugins/ismilesplugin.h>
#include <zyl/settings/isettingsplugin.h>
#include <zyl/settings/settingnames.h>

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include <atomic>

namespace {

constexpr int kButtonRowSpacing = 6;
// Used four times in the button row, for the smile button and three empty stretches. They share
// the spare width equally as far as size hints allow: 400 spare pixels give 100 to each, while the
// close and send buttons have no stretch.
constexpr int kButtonStretch = 4;

// The captions are only marked for translation here; translated() is applied when a button or an
// action is made.
char const kSend[] = QT_TRANSLATE_NOOP("QObject", "Отправить");
char const kSendVia[] = QT_TRANSLATE_NOOP("QObject", "Отправить через...");
char const kClose[] = QT_TRANSLATE_NOOP("QObject", "Закрыть");
char const kCloseOffline[] = QT_TRANSLATE_NOOP("QObject", "Закрыть всех, кто не в сети");
char const kCloseCurrent[] = QT_TRANSLATE_NOOP("QObject", "Закрыть текущую беседу");
char const kCloseNotCurrent[] = QT_TRANSLATE_NOOP("QObject", "Закрыть все беседы, кроме текущей");

// Shared by all pages of the process. exchange(true) returns the old value, so only the first
// caller sees false and logs; later pages stay silent.
std::atomic<bool> s_noSmilesWarned { false };
std::atomic<bool> s_noHistoryWarned { false };

} // namespace

CMessageWidget::CMessageWidget(Ptr<IGuiPlugin> const& a_plugin, Ptr<IZylContact> const& a_contact, QWidget* a_parent)
    : QWidget(a_parent)
    , CopyLogger(a_plugin ? dynamic_cast<IObjectWithLogger const*>(a_plugin.get()) : nullptr)
    , m_contact(a_contact)
    , m_plugin(a_plugin)
{
    tags()->set_tag(L"object", L"MessageWidget");
    // Lets the page itself take focus by click or Tab, which focusInEvent and keyPressEvent depend
    // on.
    setFocusPolicy(Qt::StrongFocus);
    auto* const layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* const splitter = new QSplitter(Qt::Vertical, this);

    // A widget created with the splitter as parent becomes its next pane, so the frame is pane 0
    // and the editor pane 1. The setCollapsible calls below count on this order.
    auto* const frame = new QFrame(splitter);
    frame->setFrameStyle(QFrame::StyledPanel);
    auto* const frameLayout = new QVBoxLayout(frame);
    frameLayout->setSpacing(0);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    m_webView = new CMessageWebView(m_plugin, m_contact, frame);
    frameLayout->addWidget(m_webView);
    ZYL_ASSERT(connect(m_webView, &CMessageWebView::focused, this, &CMessageWidget::childFocused));

    m_inputWidget = new CTextEdit(m_plugin, splitter);
    // The filter sees a key press before the editor does, so a bound key can be kept from it.
    m_inputWidget->installEventFilter(this);
    ZYL_ASSERT(connect(m_inputWidget, &CTextEdit::focused, this, &CMessageWidget::childFocused));
    ZYL_ASSERT(connect(m_inputWidget, &CTextEdit::textExists, this, &CMessageWidget::textExists));
    ZYL_ASSERT(connect(m_inputWidget, &CTextEdit::filesDroped, this, &CMessageWidget::onFilesDroped));

    // Has to follow the editor's creation, because it connects the editor's signals.
    buildButtons(splitter);
    splitter->setCollapsible(0, false);
    splitter->setCollapsible(1, false);

    Ptr<IGuiCore> const gui = m_plugin ? m_plugin->guiCore() : Ptr<IGuiCore>();
    if (gui)
        gui->setupPalette(this);
    // The view and the send button must exist by now: addMessage, the slot for history messages,
    // uses both.
    fillFromHistory();
    // The name is a constant, so all chat pages register their splitter under the same one.
    if (gui && gui->geometryController())
        gui->geometryController()->registerSplitter(NSettings::NWindowsNames::messageWindowSplitter, splitter);
    if (Ptr<ISettingsPlugin> const settings = settingsPlugin())
        ZYL_ASSERT(connect(settings->getQObject(), SIGNAL(settingChanged(QString, QString, QVariant)), this,
            SLOT(onSettingChanged(QString, QString, QVariant))));
    loadKeySequences();
}

CMessageWidget::~CMessageWidget()
{
    LOG_INFO << L"Деструктор CMessageWidget";
}

void CMessageWidget::buildButtons(QSplitter* a_splitter)
{
    auto* const row = new QHBoxLayout;
    m_smileButton = new CSmileButton(m_plugin, this);
    m_sendButton = new CSendButton(m_contact, this);
    m_sendButton->setText(translated(kSend));
    // The main part of the button sends at once; the arrow beside it opens the list of contacts.
    m_sendButton->setPopupMode(QToolButton::MenuButtonPopup);
    m_menuSendVia = new CZylMenu(m_sendButton, true);
    m_menuSendVia->setTitle(translated(kSendVia));
    m_menuSendVia->setStripeWidth(0);
    // The menu is rebuilt at each opening, so it follows the contact's current list without
    // listening for changes.
    ZYL_ASSERT(connect(m_menuSendVia, &QMenu::aboutToShow, this, &CMessageWidget::fillActionHash));
    m_sendButton->setMenu(m_menuSendVia);

    m_closeButton = new QToolButton(this);
    m_closeButton->setText(translated(kClose));
    m_closeButton->setPopupMode(QToolButton::MenuButtonPopup);
    ZYL_ASSERT(connect(m_closeButton, &QToolButton::clicked, this, &CMessageWidget::closeTab));
    auto* const closeMenu = new CZylMenu(m_closeButton, true);
    m_closeAllOffline = new QAction(translated(kCloseOffline), closeMenu);
    m_closeCurrent = new QAction(translated(kCloseCurrent), closeMenu);
    m_closeNotCurrent = new QAction(translated(kCloseNotCurrent), closeMenu);
    closeMenu->addAction(m_closeCurrent);
    closeMenu->addAction(m_closeNotCurrent);
    closeMenu->addAction(m_closeAllOffline);
    ZYL_ASSERT(connect(m_closeCurrent, &QAction::triggered, this, &CMessageWidget::closeTab));
    ZYL_ASSERT(connect(m_closeAllOffline, &QAction::triggered, this, &CMessageWidget::closeAllOfflineTabs));
    ZYL_ASSERT(connect(m_closeNotCurrent, &QAction::triggered, this, &CMessageWidget::closeAllTabsButNotCurrent));
    m_closeButton->setMenu(closeMenu);

    // The constructor has set a QVBoxLayout on the page, so the cast finds it. The splitter goes
    // in first and stands above the button row.
    auto* const page = qobject_cast<QVBoxLayout*>(layout());
    page->addWidget(a_splitter);
    page->addSpacing(kButtonRowSpacing);
    page->addLayout(row);
    ZYL_ASSERT(connect(m_inputWidget, &CTextEdit::nextTab, this, &CMessageWidget::nextTab));
    ZYL_ASSERT(connect(m_inputWidget, &CTextEdit::prevTab, this, &CMessageWidget::prevTab));

    row->addWidget(m_smileButton, kButtonStretch);
    m_smileButton->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    row->addStretch(kButtonStretch);
    row->addStretch(kButtonStretch);
    row->addWidget(m_closeButton);
    row->addStretch(kButtonStretch);
    row->addWidget(m_sendButton);

    ZYL_ASSERT(connect(m_smileButton, &CSmileButton::clicked, this, &CMessageWidget::smileButtonClicked));
    ZYL_ASSERT(connect(m_sendButton, &QToolButton::clicked, this, &CMessageWidget::sendButtonClicked));
    ZYL_ASSERT(connect(m_inputWidget, &CTextEdit::sendMessage, this, &CMessageWidget::sendButtonClicked));
    // Nothing is typed yet; textExists switches the button from here on.
    m_sendButton->setEnabled(false);
}

void CMessageWidget::fillFromHistory()
{
    Ptr<IPluginManager> const manager
        = m_plugin && m_plugin->core() ? m_plugin->core()->pluginManager() : Ptr<IPluginManager>();
    // Checked before history() is called. Without the plug-in the page still opens, only with no
    // earlier messages.
    if (!manager || !manager->_plugin(NPluginNames::history)) {
        if (!s_noHistoryWarned.exchange(true)) {
            LOG_WARN << L"No history plug-in: chat pages open without history";
        }
        return;
    }
    Ptr<IHistoryPlugin> const history = manager->history();
    m_query = history && m_contact ? history->createQuery(m_contact->zylAccount()) : Ptr<IHistoryQuery>();
    if (!m_query)
        return;
    m_query->setLast(1);
    // One zyl contact can hold several contacts. Each is added as a talker, so the query covers
    // the conversation over all of them.
    for (Ptr<IIterator<IContact>> contacts = m_contact->contactsIterator(); contacts && contacts->isValid();
         contacts->next())
        m_query->addTalker(Ptr<ITalker>(contacts->value()));
    m_query->process();
    ZYL_ASSERT(connect(m_query->getQObject(), SIGNAL(message(MessagePtr)), this, SLOT(addMessage(MessagePtr))));
}

// Walks from the plug-in over the core to the application and gives an empty pointer as soon as
// one is missing, so callers need a single test.
Ptr<ISettingsPlugin> CMessageWidget::settingsPlugin() const
{
    Ptr<IZylCore> const core = m_plugin ? m_plugin->core() : Ptr<IZylCore>();
    Ptr<IZylApplication> const application = core ? core->application() : Ptr<IZylApplication>();
    return application ? application->settings() : Ptr<ISettingsPlugin>();
}

// Without settings all four sequences become empty, and checkForKnownKeySequence treats an empty
// sequence as matching nothing.
void CMessageWidget::loadKeySequences()
{
    Ptr<ISettingsPlugin> const settings = settingsPlugin();
    auto const read = [&settings](QString const& a_key) {
        return settings ? QKeySequence::fromString(settings->setting(a_key, NSettings::NKeys::groupName).toString())
                        : QKeySequence();
    };
    m_sendKey = read(NSettings::NKeys::sendMessageKey);
    m_nextTabKey = read(NSettings::NKeys::nextTab);
    m_prevTabKey = read(NSettings::NKeys::prevTab);
    m_closeTabKey = read(NSettings::NKeys::closeTab);
}

// A change to one key reloads all four; other setting groups are ignored.
void CMessageWidget::onSettingChanged(QString, QString a_settingGroup, QVariant)
{
    if (a_settingGroup == NSettings::NKeys::groupName)
        loadKeySequences();
}

// Returns true when the key was used up. The order decides when one key is bound twice: the same
// key for closing and sending closes the tab.
bool CMessageWidget::checkForKnownKeySequence(QKeyEvent* a_event)
{
    // Modifiers and key are joined into one code, as QKeySequence stores a single chord: Ctrl held
    // with Return gives Qt::CTRL | Qt::Key_Return. A saved sequence of two chords therefore never
    // equals it.
    QKeySequence const pressed(int(a_event->modifiers()) | a_event->key());
    auto const matches = [&pressed](QKeySequence const& a_key) { return !a_key.isEmpty() && a_key == pressed; };
    if (matches(m_closeTabKey)) {
        emit closeTab();
        return true;
    }
    if (matches(m_nextTabKey)) {
        emit nextTab();
        return true;
    }
    if (matches(m_prevTabKey)) {
        emit prevTab();
        return true;
    }
    if (matches(m_sendKey)) {
        sendButtonClicked();
        return true;
    }
    // When plain Return sends, the user still needs a way to break a line, so Ctrl+Return inserts
    // one. With another send key this branch is off.
    if (m_sendKey == QKeySequence(Qt::Key_Return) && pressed == QKeySequence(Qt::CTRL | Qt::Key_Return)) {
        m_inputWidget->insertText(QStringLiteral("\n"));
        return true;
    }
    return false;
}

// True stops the event before the editor gets it; otherwise a Return that sends would also leave a
// line break in the text.
bool CMessageWidget::eventFilter(QObject* a_object, QEvent* a_event)
{
    if (a_object == m_inputWidget && a_event->type() == QEvent::KeyPress)
        return checkForKnownKeySequence(static_cast<QKeyEvent*>(a_event));
    return false;
}

void CMessageWidget::keyPressEvent(QKeyEvent* a_event)
{
    checkForKnownKeySequence(a_event);
    QWidget::keyPressEvent(a_event);
}

void CMessageWidget::focusInEvent(QFocusEvent*)
{
    if (m_contact)
        m_contact->allMessagesReaded();
}

// A child taking focus does not cause the page's own focusInEvent, so the view and the editor
// report theirs by signal and messages are marked read here too.
void CMessageWidget::childFocused()
{
    if (m_contact)
        m_contact->allMessagesReaded();
}

void CMessageWidget::sendButtonClicked()
{
    // The send key gets here even while the button is disabled, so an empty document is turned
    // away again.
    if (m_inputWidget->document()->isEmpty())
        return;
    Ptr<IPluginManager> const manager
        = m_plugin && m_plugin->core() ? m_plugin->core()->pluginManager() : Ptr<IPluginManager>();
    Ptr<IPlugin> const plugin = manager ? manager->_plugin(NPluginNames::smiles) : Ptr<IPlugin>();
    // Without the plug-in the table is empty and the parser gets a null convertor; the message
    // still goes out.
    Ptr<ISmileTable const> const table
        = plugin ? check_cast<ISmilesPlugin>(plugin)->table(Ptr<ITalker>()) : Ptr<ISmileTable const>();
    if (!plugin && !s_noSmilesWarned.exchange(true)) {
        LOG_WARN << L"No smiles plug-in: messages are sent without smile codes";
    }
    textconvertor::ParseQTextDocument parser(
        table ? table->smileConvertor() : nullptr, m_inputWidget->document(), false);
    parser.parse();
    LOG_TRACE << L"source doc for send:" << m_inputWidget->document()->toHtml().toStdWString();
    LOG_TRACE << L"send result:" << parser.result().toStdWString();
    m_inputWidget->setFocus(Qt::OtherFocusReason);
    sendMyMessage(parser.result());
}

// The default contact may be empty; the receiver then chooses the route itself.
void CMessageWidget::sendMyMessage(QString a_taggedText)
{
    emit sendMessage(a_taggedText, m_contact, m_sendButton->defaultContact());
}

void CMessageWidget::fillActionHash()
{
    // Clearing the menu deletes the actions it owns, so the hash keyed by them must be emptied
    // with it or it would hold dangling keys.
    m_menuSendVia->clear();
    m_actionHash.clear();
    for (Ptr<IIterator<IContact>> contacts = m_contact ? m_contact->contactsIterator() : Ptr<IIterator<IContact>>();
         contacts && contacts->isValid(); contacts->next()) {
        Ptr<IContact> const contact = contacts->value();
        QString const text = contact->caption() + QStringLiteral(" (") + contact->uin() + QLatin1Char(')');
        QIcon const* const icon = contact->protocolIcon();
        QAction* const action = icon ? m_menuSendVia->addAction(*icon, text) : m_menuSendVia->addAction(text);
        ZYL_ASSERT(connect(action, &QAction::triggered, this, &CMessageWidget::sendViaClicked));
        m_actionHash.insert(action, contact);
    }
}

// Finds the contact by the action that fired. The choice outlasts this message: it becomes the
// default contact for later sends too, until another choice or an incoming message replaces it.
void CMessageWidget::sendViaClicked(bool)
{
    Ptr<IContact> const contact = m_actionHash.value(qobject_cast<QAction*>(sender()));
    if (!contact)
        return;
    m_sendButton->setNewDefaultContact(contact);
    sendButtonClicked();
}

void CMessageWidget::addMessage(MessagePtr a_message)
{
    m_webView->addMessage(a_message);
    // A reply goes back to the contact that wrote last. Outgoing messages leave the default alone,
    // and so does a sender that is not an IContact.
    if (a_message && a_message->isIncoming())
        if (Ptr<IContact> const contact = dyn_cast<IContact>(a_message->from()))
            m_sendButton->setNewDefaultContact(contact);
}

void CMessageWidget::setFocusEdit()
{
    m_inputWidget->setFocus(Qt::OtherFocusReason);
}

void CMessageWidget::clearInput()
{
    m_inputWidget->clearMessage();
}

void CMessageWidget::messageDelivered(MessagePtr) { }

void CMessageWidget::messageDeliveredDelayed(MessagePtr) { }

void CMessageWidget::messageExchangeFailed(MessagePtr) { }

void CMessageWidget::textExists(bool a_ok)
{
    m_sendButton->setEnabled(a_ok);
}

void CMessageWidget::smileButtonClicked(QString a_smile)
{
    m_inputWidget->insertSmile(a_smile);
    m_inputWidget->setFocus(Qt::OtherFocusReason);
}

// The files go to the zyl contact as a whole, not to the send button's default contact. Without a
// GUI core the drop has no effect.
void CMessageWidget::onFilesDroped(QStringList a_list)
{
    if (Ptr<IGuiCore> const gui = m_plugin ? m_plugin->guiCore() : Ptr<IGuiCore>())
        gui->sendFilesTo(m_contact, a_list);
}
