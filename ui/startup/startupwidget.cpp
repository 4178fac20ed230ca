/*
 * Shows the sign-on screen as items of one graphics scene: login and password fields, check boxes
 * and a CProtocolItem per protocol. A click on a button, or Return with a password typed, leads to
 * onAccepted(), which checks the input, notes the protocol's signature and emits accepted(). A
 * button's settings link slides in a CLoginPropertyEditor panel, whose login button ends in
 * onAccepted() too. The panel and the buttons share m_timeLine and so move in step. onAccepted()
 * relies on canLogin(), which isLoginCorrect() keeps in line with the typed login.
 */
#include <zyl/startup/startupwidget.h>

#include "protocolitem.h"
#include "sceneeventfilter.h"
#include <weftline/application/time_seam.h>
#include <weftline/notification/notification_event.h>
#include <weftline/reference/asserter.h>
#include <zyl/application/iimagepathresolver.h>
#include <zyl/application/iimagerepository.h>
#include <zyl/application/versioninfo.h>
#include <zyl/gui/iguicore.h>
#include <zyl/gui/iloginplugin.h>
#include <zyl/kernel/iaccountmanager.h>
#include <zyl/kernel/izylaccount.h>
#include <zyl/kernel/izylcore.h>
#include <zyl/plugin/ipluginmanager.h>
#include <zyl/plugins/iaccountsplugin.h>
#include <zyl/protocol/iprotocol.h>
#include <zyl/protocol/iprotocolplugin.h>
#include <zyl/protocol/protocolproperties.h>
#include <zyl/settingswindow/accountpropertyeditor.h>
#include <zyl/startup/loginpropertyeditor.h>

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColor>
#include <QGraphicsPixmapItem>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>

#include <chrono>

namespace {

constexpr std::chrono::milliseconds kStartUpSlide { 1000 };
constexpr std::chrono::milliseconds kStartUpPanelSlide { 500 };
constexpr int kStartUpFieldWidth = 272;
constexpr int kStartUpFieldHeight = 18;
constexpr int kStartUpPanelHeight = 150;
// One more than the panel's width of 272, so at this x the panel lies wholly left of the visible
// scene.
constexpr qreal kStartUpPanelOut = -273;
constexpr int kStartUpButtonWidth = 77;
constexpr int kStartUpButtonGap = 24;
constexpr int kStartUpRowHeight = 90;
constexpr qreal kStartUpButtonSlide = 300;
QColor const kStartUpRefusalColour(190, 0, 0);

QFont startUpFont(int a_pixelSize, bool a_underline = false)
{
    QFont font;
    font.setPixelSize(a_pixelSize);
    font.setUnderline(a_underline);
    return font;
}

QPalette startUpCheckBoxPalette()
{
    QPalette palette = QApplication::palette();
    palette.setBrush(QPalette::Window, QBrush(Qt::white));
    return palette;
}

QGraphicsTextItem* addStartUpText(QGraphicsScene* a_scene, QString const& a_text, QFont const& a_font)
{
    QGraphicsTextItem* item = a_scene->addText(QString());
    item->setPlainText(a_text);
    item->setFont(a_font);
    item->setZValue(1);
    return item;
}

int startUpMs(std::chrono::milliseconds a_interval)
{
    return int(timeSeam::scaled(a_interval).count());
}

} // namespace

CStartUpWidget::CStartUpWidget(
    Ptr<IGuiCore> const& a_guiCore, Ptr<ILoginPlugin> const& a_loginPlugin, QWidget* a_parent)
    : QWidget(a_parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
    , m_core(a_guiCore->zylCore())
    , m_guiCore(a_guiCore)
    , m_timeLine(startUpMs(kStartUpSlide))
{
    m_layout = new QGridLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_scene = new QGraphicsScene(this);
    m_view = new QGraphicsView(this);
    m_view->setFrameStyle(QFrame::NoFrame);
    m_view->setScene(m_scene);
    m_view->setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    m_layout->addWidget(m_view);

    // Has to be in the scene before the settings label below installs it as its filter.
    m_eventFilter = new CSceneEventFilter(this, m_scene);

    m_background = new QPixmap(guiPixmap(QStringLiteral("loginbg.png")));
    m_view->setBackgroundBrush(*m_background);
    m_view->setCacheMode(QGraphicsView::CacheBackground);
    // The scene's rectangle equals the picture and the window is fixed to that size, so the
    // coordinates in arrange() are pixels from the window's top left corner.
    m_view->setSceneRect(0, 0, m_background->width(), m_background->height());

    QPixmap const line = guiPixmap(QStringLiteral("loginline.png"));
    m_upperLine = m_scene->addPixmap(line);
    m_upperLine->setZValue(1);

    m_settingsLabel = addStartUpText(m_scene, tr("Настройки"), startUpFont(10, true));
    m_settingsLabel->setCursor(Qt::PointingHandCursor);
    m_settingsLabel->setDefaultTextColor(Qt::white);
    m_settingsLabel->installSceneEventFilter(m_eventFilter);

    m_versionItem
        = addStartUpText(m_scene, tr("Версия: ") + QString::fromUtf8(NApplicationInfo::kVersionText), startUpFont(9));
    m_versionItem->setDefaultTextColor(Qt::darkGray);

    QFont const captionFont = startUpFont(12);
    m_loginCaptionItem = addStartUpText(m_scene, tr("Учетная запись в системе обмена сообщениями:"), captionFont);
    m_loginCaptionItem->setTextWidth(m_background->width() - 26);

    // Made without a parent, because a scene embeds only top-level widgets; the proxy that
    // addWidget() returns then owns it. The other embedded widgets follow the same rule.
    m_loginLineEdit = new QLineEdit;
    m_loginLineEdit->setFixedSize(kStartUpFieldWidth, kStartUpFieldHeight);
    m_loginProxy = m_scene->addWidget(m_loginLineEdit);
    // Queued, so the buttons react only when the event loop runs again: setDefault() can fill in
    // the login, password and boxes before the plug-ins are asked about the login.
    ZYL_ASSERT(
        connect(m_loginLineEdit, &QLineEdit::textChanged, this, &CStartUpWidget::onLoginChanged, Qt::QueuedConnection));
    ZYL_ASSERT(connect(m_loginLineEdit, &QLineEdit::returnPressed, this, &CStartUpWidget::onLoginReturnPressed));
    m_loginLineEdit->selectAll();
    m_loginProxy->setZValue(100);

    m_pwdCaptionItem = addStartUpText(m_scene, tr("Пароль:"), captionFont);

    m_pwdLineEdit = new QLineEdit;
    m_pwdLineEdit->setEchoMode(QLineEdit::Password);
    m_pwdLineEdit->setFixedSize(kStartUpFieldWidth, kStartUpFieldHeight);
    m_pwdProxy = m_scene->addWidget(m_pwdLineEdit);
    ZYL_ASSERT(connect(m_pwdLineEdit, &QLineEdit::returnPressed, this, &CStartUpWidget::onPasswordReturnPressed));
    m_pwdLineEdit->selectAll();
    m_pwdProxy->setZValue(90);

    m_pwdRefusedItem = addStartUpText(m_scene, tr("Сервер не принял пароль"), captionFont);
    m_pwdRefusedItem->setDefaultTextColor(kStartUpRefusalColour);
    m_pwdRefusedItem->setVisible(false);
    // textEdited comes from the user's typing only, so a password set by setPassword() leaves the
    // refusal in view. The item as context ends the connection when the item goes.
    ZYL_ASSERT(connect(
        m_pwdLineEdit, &QLineEdit::textEdited, m_pwdRefusedItem, [this] { m_pwdRefusedItem->setVisible(false); }));

    m_chckbxSavePassword = new QCheckBox(tr("Запомнить"));
    m_chckbxSavePassword->setToolTip(tr("Запомнить пароли всех учетных записей"));
    m_chckbxSavePassword->setFont(captionFont);
    m_chckbxSavePassword->setPalette(startUpCheckBoxPalette());
    m_savePasswordProxy = m_scene->addWidget(m_chckbxSavePassword);
    m_savePasswordProxy->setZValue(1);

    m_chckbxAutoLogin = new QCheckBox(tr("Подключаться автоматически"));
    m_chckbxAutoLogin->setFont(captionFont);
    m_chckbxAutoLogin->setPalette(startUpCheckBoxPalette());
    m_autoLoginProxy = m_scene->addWidget(m_chckbxAutoLogin);
    m_autoLoginProxy->setZValue(1);
    ZYL_ASSERT(connect(m_chckbxAutoLogin, &QCheckBox::stateChanged, this, &CStartUpWidget::onAutoLoginChecked));

    m_lowerLine = m_scene->addPixmap(line);
    m_lowerLine->setZValue(1);

    m_loginPlugin = a_loginPlugin;

    // The buttons must exist before arrange() at the end, which places them and gives them their
    // slide animations.
    buildProtocolButtons();
    isLoginCorrect(m_loginLineEdit->text());

    // close() also destroys the widget, so pointers to it must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(m_background->size());
    setWindowTitle(tr("ZYL: Авторизация"));
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    arrange();
}

CStartUpWidget::~CStartUpWidget()
{
    // Stopped first, so that no further step moves items while they are being taken down.
    m_timeLine.stop();
    // Deleting the filter takes it out of the scene that owns it. The scene goes later, with the
    // child objects, and so does not delete it a second time.
    delete m_eventFilter;
    m_eventFilter = nullptr;
    m_loginPlugin = nullptr;
    // A plain pixmap has no parent, so nothing else frees it.
    delete m_background;
}

// Asks the image repository for the picture if there is one and loads the file directly otherwise.
// The constructor calls it, so m_core and m_guiCore have to be set in the initializer list.
QPixmap CStartUpWidget::guiPixmap(QString const& a_name) const
{
    Ptr<IImagePathResolver const> const paths = m_guiCore->imagePathResolver();
    QString const path = paths ? paths->guiPixmapPath(a_name) : QString();
    Ptr<IImageRepository> const images = m_core->imageRepository();
    return images ? images->pixmap(path) : QPixmap(path);
}

void CStartUpWidget::setDefault(QString const& a_login, QString const& a_password, bool a_savePassword,
    bool a_autoLogin, QString const& a_protocolId)
{
    // Must come before the automatic sign-on box: ticking that one runs onAutoLoginChecked(),
    // which ticks this one. With a_savePassword false and a_autoLogin true both end up ticked; in
    // the reverse order this line would clear the box again.
    m_chckbxSavePassword->setChecked(a_savePassword);
    setLogin(a_login);
    setPassword(a_password);
    m_chckbxAutoLogin->setChecked(a_autoLogin);
    m_protocolId = a_protocolId;
}

QString CStartUpWidget::login() const
{
    return m_loginLineEdit->text();
}

QString CStartUpWidget::pwd() const
{
    return m_pwdLineEdit->text();
}

bool CStartUpWidget::autoLogin() const
{
    return m_chckbxAutoLogin->isChecked();
}

bool CStartUpWidget::savePassword() const
{
    return m_chckbxSavePassword->isChecked();
}

void CStartUpWidget::setPassword(QString const& a_password)
{
    m_pwdLineEdit->setText(a_password);
}

// Selecting the text lets the first key replace the refused password, and that edit also hides the
// message.
void CStartUpWidget::showPasswordRefused()
{
    m_pwdRefusedItem->setVisible(true);
    m_pwdLineEdit->setFocus(Qt::OtherFocusReason);
    m_pwdLineEdit->selectAll();
}

void CStartUpWidget::setLogin(QString const& a_login)
{
    m_loginLineEdit->setText(a_login);
}

void CStartUpWidget::setZYLEnabled(bool a_enabled)
{
    setEnabled(a_enabled);
    // Disabling leaves the buttons alone, so the chosen one keeps its connecting look during the
    // attempt; enabling the screen again ends that look.
    if (a_enabled)
        resetProtocolButtons();
}

// The fields answer their own Return, and the settings panel its own, and
// pass the key on: only what they leave signs on here.
void CStartUpWidget::keyPressEvent(QKeyEvent* a_event)
{
    bool const enter = a_event->key() == Qt::Key_Return || a_event->key() == Qt::Key_Enter;
    // For an embedded widget the scene reports its proxy as the focus item, so the check boxes are
    // compared by proxy and not by widget.
    QGraphicsItem* const focus = m_scene->focusItem();
    if (!enter || (focus && focus != m_savePasswordProxy && focus != m_autoLoginProxy)) {
        QWidget::keyPressEvent(a_event);
        return;
    }
    onPasswordReturnPressed();
}

void CStartUpWidget::closeEvent(QCloseEvent* a_event)
{
    QWidget::closeEvent(a_event);
    Ptr<IAccountManager> const accounts = m_core->accountManager();
    // With an active account the screen can close and the application goes on. Without one,
    // closing the screen means giving up the sign-on, and the application is asked to quit.
    if (!accounts || !accounts->activeZylAccount())
        m_guiCore->quit(false);
}

// Places the items from top to bottom, most of them from the bottom edge of one placed before, so
// the order of the lines counts. Meant to run once, after the buttons are built, as a call creates
// a new slide animation for each button.
void CStartUpWidget::arrange()
{
    int const width = m_background->width();
    auto const bottom = [](QGraphicsItem* a_item) { return a_item->y() + a_item->boundingRect().height(); };
    m_upperLine->setPos(50, 130);
    m_settingsLabel->setPos(width - m_settingsLabel->boundingRect().width() - 5, 0);
    m_versionItem->setPos(width - m_versionItem->boundingRect().width() - 30, 80);
    m_loginCaptionItem->setPos(26, 160);
    m_loginProxy->setPos(m_loginCaptionItem->x(), bottom(m_loginCaptionItem));
    m_pwdCaptionItem->setPos(m_loginProxy->x(), bottom(m_loginProxy) + 2);
    m_pwdProxy->setPos(m_loginCaptionItem->x(), bottom(m_pwdCaptionItem));
    // On the caption's line, ending where the field ends.
    m_pwdRefusedItem->setPos(
        m_pwdProxy->x() + kStartUpFieldWidth - m_pwdRefusedItem->boundingRect().width(), m_pwdCaptionItem->y());
    m_savePasswordProxy->setPos(m_pwdProxy->x(), bottom(m_pwdProxy) + 4);
    m_autoLoginProxy->setPos(m_savePasswordProxy->x(), bottom(m_savePasswordProxy));
    m_lowerLine->setPos(50, int(bottom(m_autoLoginProxy) + 20));

    int x = kStartUpButtonGap;
    int y = int(bottom(m_lowerLine) + 15);
    for (CProtocolItem* item : qAsConst(m_protocolItems)) {
        // Starts a new row when a button 77 wide would pass the right edge. At a width of 300 the
        // limit is 224: buttons go to x 24 and 125, the next would be at 226, so it goes to x 24,
        // 90 lower.
        if (width - 76 <= x) {
            x = kStartUpButtonGap;
            y += kStartUpRowHeight;
        }
        item->setPos(x, y);
        // Step 0 is the button's own place and step 1 lies 300 to its right. Running m_timeLine
        // forward clears the space for the settings panel, running it backward brings the buttons
        // home.
        auto* slide = new QGraphicsItemAnimation(this);
        slide->setItem(item);
        slide->setTimeLine(&m_timeLine);
        slide->setPosAt(0, QPointF(x, y));
        slide->setPosAt(1, QPointF(x + kStartUpButtonSlide, y));
        x = x + kStartUpButtonWidth + kStartUpButtonGap;
    }
}

void CStartUpWidget::buildProtocolButtons()
{
    // Without a plug-in manager the count is 0 and the screen has no buttons; an index that yields
    // no protocol is passed over.
    Ptr<IPluginManager> const plugins = m_core->pluginManager();
    int const count = plugins ? plugins->protocolCount() : 0;
    for (int index = 0; index < count; ++index) {
        IProtocol* protocol = plugins->protocolByIndex(index);
        if (!protocol)
            continue;
        auto* item = new CProtocolItem(protocol);
        ZYL_ASSERT(connect(item, &CProtocolItem::clicked, this, &CStartUpWidget::onAccepted));
        ZYL_ASSERT(connect(item, &CProtocolItem::settingsClicked, this, &CStartUpWidget::onItemSettingsClicked));
        item->setZValue(1);
        m_protocolItems.append(item);
        // From here on the scene owns the button and deletes it; m_protocolItems only refers to
        // it.
        m_scene->addItem(item);
    }
}

void CStartUpWidget::resetProtocolButtons()
{
    for (CProtocolItem* item : qAsConst(m_protocolItems))
        item->setConnectingStatus(false);
}

namespace {

bool startUpProtocolAccepts(IProtocol* a_protocol, QString const& a_login)
{
    // A plug-in may return several protocols for one login, so it is not enough that the list has
    // entries: this very protocol must be among them. A protocol without a plug-in accepts no
    // login.
    IProtocolPlugin* plugin = a_protocol->plugin();
    return plugin && plugin->protocolsFor(a_login).contains(a_protocol);
}

} // namespace

bool CStartUpWidget::isLoginCorrect(QString const& a_login)
{
    if (a_login.isEmpty() || m_protocolItems.isEmpty())
        return false;
    bool any = false;
    for (CProtocolItem* item : qAsConst(m_protocolItems)) {
        bool const accepts = startUpProtocolAccepts(item->protocol(), a_login);
        item->setCanLogin(accepts);
        // The loop does not stop at the first match, because each button needs its own
        // setCanLogin() for this login.
        any = any || accepts;
    }
    return any;
}

void CStartUpWidget::onLoginChanged(QString const& a_login)
{
    isLoginCorrect(a_login);
}

// A saved password is there already: Return signs on, as in the password.
void CStartUpWidget::onLoginReturnPressed()
{
    if (m_pwdLineEdit->text().isEmpty())
        m_pwdLineEdit->setFocus(Qt::OtherFocusReason);
    else
        onPasswordReturnPressed();
}

void CStartUpWidget::onPasswordReturnPressed()
{
    if (m_pwdLineEdit->text().isEmpty()) {
        notification::post(tr("Введите пароль"), tr("Предупреждение"));
        return;
    }
    // Asks the plug-ins about the text as it is now instead of reading canLogin(), which a queued
    // check may not have updated.
    QList<CProtocolItem*> accepting;
    for (CProtocolItem* item : qAsConst(m_protocolItems))
        if (startUpProtocolAccepts(item->protocol(), m_loginLineEdit->text()))
            accepting.append(item);
    // Return can stand for a click only if one protocol fits. With none or with two, the user is
    // asked to choose the button.
    if (accepting.size() != 1) {
        notification::post(tr("Кликните на \"войти\" нужного Вам протокола"), tr("Предупреждение"));
        return;
    }
    // As a click on that protocol's "войти" would.
    // The check of the typed text may still be queued.
    isLoginCorrect(m_loginLineEdit->text());
    CProtocolItem* item = accepting.first();
    // Comes before onAccepted(), which takes the look off again if it refuses the input.
    item->setConnectingStatus(true);
    onAccepted(item);
}

void CStartUpWidget::onAutoLoginChecked(int a_state)
{
    // The tie runs one way: clearing automatic sign-on leaves the password box as it is.
    if (a_state == Qt::Checked)
        m_chckbxSavePassword->setCheckState(Qt::Checked);
}

// The common end of a click on a button, of Return and of the settings panel's login button. A
// refusal posts a message and resets all buttons, because the caller may already have set the
// connecting look. On success that look stays until setZYLEnabled(true) or a later refusal.
void CStartUpWidget::onAccepted(CProtocolItem* a_item)
{
    if (!a_item->canLogin()) {
        resetProtocolButtons();
        notification::post(
            tr("Введенная учетная запись не подходит для выбранного Вами протокола."), tr("Предупреждение"));
        return;
    }
    if (m_pwdLineEdit->text().isEmpty()) {
        notification::post(tr("Введите пароль"), tr("Предупреждение"));
        resetProtocolButtons();
        return;
    }
    // Set before accepted() is emitted, so that the signal's receivers find the protocol chosen.
    m_protocolId = a_item->protocol()->signature();
    m_pwdRefusedItem->setVisible(false);
    m_view->update();
    // Lets the repaint happen before the receivers of accepted() run, which hold up the event loop
    // until they return. Other pending events are delivered here as well, among them queued checks
    // of the login.
    QCoreApplication::processEvents();
    emit accepted();
}

void CStartUpWidget::showSettings()
{
    emit showSettings(ConnectionSettingsTab, false);
}

void CStartUpWidget::onItemClicked(QGraphicsItem* a_item)
{
    // The slot gets whichever item the scene filter watches, so the item is compared before
    // anything opens.
    if (a_item == m_settingsLabel)
        showSettings();
}

void CStartUpWidget::onItemSettingsClicked(CProtocolItem* a_item)
{
    Ptr<IPluginManager> const plugins = m_core->pluginManager();
    Ptr<IAccountsPlugin> const accounts = plugins ? plugins->accounts() : Ptr<IAccountsPlugin>();
    if (accounts) {
        // Looks for a stored account whose text form equals the typed login and starts from its
        // settings. If none matches, the panel starts from what m_accountSettings already holds.
        QString const login = m_loginLineEdit->text();
        for (Profile const& profile : accounts->profiles())
            for (AccountInfo const& account : profile.accounts)
                if (account.buddy.uin.text() == login) {
                    m_accountSettings = account.settings;
                    break;
                }
    }
    AccountSettings settings = CAccountPropertyEditor::withServerInUse(m_accountSettings, a_item->protocol());
    // Both entries go into the local copy only. The signature lets onAccountSettingsSuccess() find
    // this button again, and the caption becomes the panel's heading.
    settings.insert(NZylNetwork::protocolSignature, Setting { a_item->protocol()->signature(), true });
    settings.insert(NZylNetwork::protocolCaption, Setting { a_item->protocol()->name(), true });
    createAccountSettingsItem(settings);
    // Has to follow createAccountSettingsItem(), which stops the line and ties the new panel to
    // it. Started forward, the line begins at step 0, with the panel out of view.
    m_timeLine.setDirection(QTimeLine::Forward);
    m_timeLine.start();
}

void CStartUpWidget::createAccountSettingsItem(AccountSettings const& a_settings)
{
    // Stopped before the old panel goes, so that no animation step falls between its removal and
    // the set-up of the new one.
    m_timeLine.stop();
    if (m_accountSettingsItem) {
        // The animation lets go of the panel before it is deleted, or it would keep a dangling
        // pointer. removeItem() hands the proxy back to the caller, so it is deleted here, and the
        // embedded editor goes with it.
        m_animation.setItem(nullptr);
        m_scene->removeItem(m_accountSettingsItem);
        delete m_accountSettingsItem;
        m_accountSettingsItem = nullptr;
    }
    auto* panel = new CLoginPropertyEditor(a_settings);
    panel->setFixedSize(kStartUpFieldWidth, kStartUpPanelHeight);
    QPalette palette = m_chckbxAutoLogin->palette();
    palette.setBrush(QPalette::AlternateBase, QBrush(QColor(255, 241, 232, 255)));
    panel->setPalette(palette);
    m_accountSettingsItem = m_scene->addWidget(panel);
    int const y = int(m_lowerLine->y());
    m_accountSettingsItem->setPos(kStartUpPanelOut, y);
    m_accountSettingsItem->setZValue(10);
    // The buttons' slides hang on the same time line, so they take this duration too.
    m_timeLine.setDuration(startUpMs(kStartUpPanelSlide));
    m_animation.setItem(m_accountSettingsItem);
    m_animation.setTimeLine(&m_timeLine);
    m_animation.setPosAt(0, QPointF(kStartUpPanelOut, y));
    // Ends at the login caption's x, 26, so the panel lines up with the fields above it.
    m_animation.setPosAt(1, QPointF(int(m_loginCaptionItem->x()), y));
    ZYL_ASSERT(connect(panel, &CLoginPropertyEditor::successClicked, this, &CStartUpWidget::onAccountSettingsSuccess));
    ZYL_ASSERT(connect(panel, &CLoginPropertyEditor::exitClicked, this, &CStartUpWidget::onAccountSettingsExit));
}

// Keeps the edited settings and then goes on as if the protocol's button had been clicked,
// including the checks of login and password. The settings are stored first, so they are in place
// when accepted() is emitted. If no button has the signature, nothing further happens.
void CStartUpWidget::onAccountSettingsSuccess(AccountSettings a_settings)
{
    m_accountSettings = a_settings;
    QString const signature = m_accountSettings.value(NZylNetwork::protocolSignature).value.toString();
    // The signature served only to find the button, so it is taken out of the settings that are
    // kept.
    m_accountSettings.remove(NZylNetwork::protocolSignature);
    for (CProtocolItem* item : qAsConst(m_protocolItems))
        if (item->protocol()->signature() == signature) {
            onAccepted(item);
            return;
        }
}

// Runs the same slides in reverse: the panel leaves to the left and the buttons return. The panel
// is not deleted here, since this slot runs inside a signal the panel itself sent; it stays out of
// view until createAccountSettingsItem() replaces it or the scene is destroyed.
void CStartUpWidget::onAccountSettingsExit()
{
    m_timeLine.setDirection(QTimeLine::Backward);
    m_timeLine.start();
}
