/*
 * Builds the contact list window and routes what happens in it. From top to bottom its grid holds
 * the account header with its buttons, a black line, the graphics view and the filter line with
 * the accounts tool bar. The entries lie on m_scene and are run by m_model, to which the window
 * passes switches, filter, keys and resizes; other commands go to the GUI core, the settings or
 * the active Zyl account. The constructor needs that account, while later lookups accept its
 * absence. The model has to be deleted before the scene, unless leaveListToProcessEnd() has
 * released both from the window.
 */
#include "contactlistwidget.h"

#include "accounteditor.h"
#include "blackline.h"
#include "buttons/accountstoolbar.h"
#include "buttons/linkbutton.h"
#include "filtereditor.h"
#include "graphicsitems/guipixmap.h"
#include "graphicsitems/syncitem.h"
#include "helpwindow.h"
#include "kernellists.h"
#include "menus/sortmenu.h"
#include "model.h"
#include "settingpushbutton.h"
#include <weftline/application/process_end.h>
#include <weftline/reference/asserter.h>
#include <zyl/application/iimagepathresolver.h>
#include <zyl/application/izylapplication.h>
#include <zyl/gui/icontactlistplugin.h>
#include <zyl/gui/iguicore.h>
#include <zyl/kernel/iaccount.h>
#include <zyl/kernel/iaccountmanager.h>
#include <zyl/kernel/italker.h>
#include <zyl/kernel/izylaccount.h>
#include <zyl/kernel/izylcontact.h>
#include <zyl/kernel/izylcore.h>
#include <zyl/netwm/netwm.h>
#include <zyl/settings/isettingsplugin.h>
#include <zyl/settings/settingnames.h>

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSystemTrayIcon>

namespace {

char const kApplicationVersion[] = "1.0.4.3";
QSize const kToolButtonSize(24, 24);
constexpr int kLinkHeight = 16;
QSize const kToolIconSize(18, 18);
// The style's own bar drew a light thumb on a darker groove: over a short
// list the long white thumb read as the list's background, and the grey
// rest of the groove below it as the thumb.
char const kListScrollBarStyle[] = "QScrollBar:vertical { background: rgb(240, 240, 240); width: 12px; margin: 0; }"
                                   "QScrollBar::handle:vertical { background: rgb(160, 160, 160); min-height: 24px;"
                                   " margin: 2px; border-radius: 4px; }"
                                   "QScrollBar::handle:vertical:hover { background: rgb(128, 128, 128); }"
                                   "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                                   "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }";

// Free functions have no tr(), so the texts are looked up in the context "QObject"; one without a
// translation comes back as written.
QString contactListText(char const* a_text)
{
    return QCoreApplication::translate("QObject", a_text);
}

QString guiPicturePath(Ptr<IZylCore> const& a_core, QString const& a_name)
{
    Ptr<IImagePathResolver const> const paths = a_core ? a_core->imagePathResolver() : Ptr<IImagePathResolver const>();
    return paths ? paths->guiPixmapPath(a_name) : QString();
}

// Null when the core, its account manager or the active account is missing; callers have to test
// it.
Ptr<IZylAccount> activeZylAccountOf(Ptr<IZylCore> const& a_core)
{
    Ptr<IAccountManager> const accounts = a_core ? a_core->accountManager() : Ptr<IAccountManager>();
    return accounts ? accounts->activeZylAccount() : Ptr<IZylAccount>();
}

} // namespace

CContactListWidget::CContactListWidget(Ptr<IContactListPlugin> const& a_plugin)
    : m_plugin(a_plugin)
{
    setWindowTitle(QStringLiteral("ZYL ") + QStringLiteral("v") + QLatin1String(kApplicationVersion));
    Ptr<IGuiCore> const gui = a_plugin->guiCore();
    ZYL_ASSERT(gui);
    gui->setupPalette(this);

    auto* const mainGrid = new QGridLayout(this);
    mainGrid->setContentsMargins(0, 0, 0, 0);
    mainGrid->setSpacing(0);
    auto* const topGrid = new QGridLayout;
    topGrid->setContentsMargins(0, 0, 0, 0);
    topGrid->setSpacing(0);
    mainGrid->addLayout(topGrid, 0, 0);
    m_accountEditor = new CAccountEditor(gui, this);
    topGrid->addWidget(m_accountEditor, 0, 0);
    bool isConnected
        = connect(m_accountEditor, &CAccountEditor::statusChanged, this, &CContactListWidget::onStatusChangedByUser);
    ZYL_ASSERT(isConnected);
    topGrid->addWidget(makeHeaderControls(), 0, 1);
    // The links and buttons keep their width; the account's name and status
    // text take the rest.
    topGrid->setColumnStretch(0, 1);
    mainGrid->addWidget(new CBlackLine(this), 1, 0);

    Ptr<IZylCore> const core = a_plugin->core();
    Ptr<IZylAccount> const zylAccount = activeZylAccountOf(core);
    // The model is built over this account, so the window cannot exist without one.
    ZYL_ASSERT(zylAccount);
    m_scene = new QGraphicsScene(this);
    m_scene->setBackgroundBrush(Qt::white);
    // Without an index the scene searches its items one by one, but adding and moving them costs
    // no index upkeep, which suits a list whose entries are rearranged.
    m_scene->setItemIndexMethod(QGraphicsScene::NoIndex);
    m_model = new NContactList::CModel(zylAccount, m_scene, this, a_plugin);

    m_view = new QGraphicsView(m_scene, this);
    m_view->setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    gui->setupScrollBar(m_view);
    // The entries are arranged to the viewport's width, so there is nothing to scroll sideways.
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Set after setupScrollBar(), so that this sheet has the last word on the vertical bar.
    m_view->verticalScrollBar()->setStyleSheet(QLatin1String(kListScrollBarStyle));
    mainGrid->addWidget(m_view, 2, 0);
    m_view->viewport()->installEventFilter(this);
    m_view->installEventFilter(this);

    auto* const bottomRow = new QHBoxLayout;
    m_filterEditor = new CFilterEditor(this, core);
    isConnected = connect(m_filterEditor, &CFilterEditor::needRefreshFilter, this, &CContactListWidget::refreshFilter);
    ZYL_ASSERT(isConnected);
    // With factors 3 and 0 the filter line takes the spare width and the tool bar keeps to the
    // size it asks for.
    bottomRow->addWidget(m_filterEditor, 3);
    m_accountsToolBar = new CAccountsToolBar(core, this);
    bottomRow->addWidget(m_accountsToolBar, 0);
    mainGrid->addLayout(bottomRow, 3, 0);

    m_syncItem = new CSyncItem(guiPicturePath(core, QStringLiteral("loader.svg")), m_scene, nullptr);
    // The panel takes its own room above the list instead of covering its
    // first rows.
    isConnected = connect(m_syncItem, &CSyncItem::roomChanged, m_model, &NContactList::CModel::setTopRoom);
    ZYL_ASSERT(isConnected);
}

// A model left to the process end is not deleted here, since its scene outlives the window too.
CContactListWidget::~CContactListWidget()
{
    // The model's items live on the scene, which goes after it.
    if (!m_model->isLeftToProcessEnd())
        delete m_model;
    m_model = nullptr;
}

void CContactListWidget::leaveListToProcessEnd()
{
    // A second call would put another shared_ptr on the same scene, and each would count itself
    // the sole owner.
    if (m_model->isLeftToProcessEnd())
        return;
    m_model->leaveToProcessEnd();
    // As a child of the window the scene would be deleted with it, although the shared_ptr below
    // owns it from then on.
    m_scene->setParent(nullptr);
    processEnd::keepUnfreed(std::shared_ptr<QGraphicsScene const>(m_scene));
}

QWidget* CContactListWidget::makeHeaderControls()
{
    auto* const controls = new QWidget(this);
    auto* const grid = new QGridLayout(controls);
    grid->setContentsMargins(0, 0, 0, 0);
    auto* const links = new QGridLayout;
    links->setContentsMargins(0, 0, 0, 0);
    links->setSpacing(4);
    grid->addLayout(links, 0, 0);
    auto* const buttons = new QGridLayout;
    buttons->setContentsMargins(4, 4, 4, 4);
    buttons->setSpacing(2);
    grid->addLayout(buttons, 1, 0);

    m_settingsButton = new CLinkButton(nullptr, contactListText("Настройки..."));
    m_settingsButton->setFixedHeight(kLinkHeight);
    // The link's size hint depends on the button's height, so the height is fixed first and the
    // width taken from the hint after it. The "?" link follows the same order.
    m_settingsButton->setFixedWidth(m_settingsButton->sizeHint().width());
    m_settingsButton->setObjectName(QStringLiteral("settingsButton"));
    m_settingsButton->setToolTip(contactListText("Показывает окно настроек приложения"));
    links->addWidget(m_settingsButton, 0, 0);
    bool isConnected = connect(m_settingsButton, &QPushButton::clicked, this, &CContactListWidget::showSettingsWindow);
    ZYL_ASSERT(isConnected);
    m_helpButton = new CLinkButton(nullptr, QStringLiteral("?"));
    m_helpButton->setFixedHeight(kLinkHeight);
    m_helpButton->setFixedWidth(m_helpButton->sizeHint().width());
    m_helpButton->setToolTip(contactListText("Показывает окно помощи"));
    links->addWidget(m_helpButton, 0, 1);
    isConnected = connect(m_helpButton, &QPushButton::clicked, this, &CContactListWidget::showHelp);
    ZYL_ASSERT(isConnected);

    Ptr<ISettingsPlugin> const settings = settingsPlugin();
    m_addButton = makeToolButton(
        new QPushButton(controls), contactListText("Поиск/Добавление контактов"), QStringLiteral("addbutton.png"));
    buttons->addWidget(m_addButton, 0, 0);
    isConnected = connect(m_addButton, &QPushButton::clicked, this, &CContactListWidget::showSearchWindow);
    ZYL_ASSERT(isConnected);
    // No slot is connected here: the button is given the setting's key and group, and a changed
    // setting reaches the list through the plug-in's refreshView().
    m_groupsButton = new CSettingPushButton(
        settings, NSettings::NContactList::showGroups, NSettings::NContactList::groupName, false, controls);
    makeToolButton(
        m_groupsButton, contactListText("Показать/Скрыть группы контактов"), QStringLiteral("groupsbutton.png"));
    buttons->addWidget(m_groupsButton, 0, 1);
    m_offlinesButton = new CSettingPushButton(
        settings, NSettings::NContactList::showOfflines, NSettings::NContactList::groupName, false, controls);
    makeToolButton(m_offlinesButton, contactListText("Показать/Скрыть контакты 'Не в сети'"),
        QStringLiteral("offlinesbutton.png"));
    buttons->addWidget(m_offlinesButton, 0, 2);
    return controls;
}

Ptr<ISettingsPlugin> CContactListWidget::settingsPlugin() const
{
    Ptr<IZylCore> const core = plugin()->core();
    Ptr<IZylApplication> const application = core ? core->application() : Ptr<IZylApplication>();
    return application ? application->settings() : Ptr<ISettingsPlugin>();
}

QPushButton* CContactListWidget::makeToolButton(
    QPushButton* a_button, QString const& a_toolTip, QString const& a_picture)
{
    Ptr<IZylCore> const core = plugin()->core();
    a_button->setToolTip(a_toolTip);
    a_button->setIcon(NContactList::cachedPixmap(
        core ? core->application() : Ptr<IZylApplication>(), guiPicturePath(core, a_picture), kToolIconSize));
    a_button->setIconSize(kToolIconSize);
    // An 18-pixel icon in a 24-pixel button leaves 3 pixels on each side.
    a_button->setFixedSize(kToolButtonSize);
    return a_button;
}

void CContactListWidget::setOfflinesVisible(bool a_visible)
{
    m_model->setOfflinesVisible(a_visible);
}

void CContactListWidget::setEmptyGroupsVisible(bool a_visible)
{
    m_model->setEmptyGroupsVisible(a_visible);
}

void CContactListWidget::setGroupsVisible(bool a_visible)
{
    m_model->setGroupsVisible(a_visible ? 1 : 0);
}

void CContactListWidget::refresh()
{
    m_model->refresh();
}

void CContactListWidget::ensureVisible(Ptr<ISmartObject> const& a_object)
{
    if (!a_object)
        return;
    if (Ptr<IZylContact> const zylContact = dyn_cast<IZylContact>(a_object)) {
        // Hidden offline contacts are brought back when the wanted one is among them: with the
        // switch off, a contact of status Offline or Unknown turns it on, one of another status
        // leaves it. Only the model changes here, not the stored setting.
        int const status = zylContact->status().value();
        if (!m_model->isOfflinesVisible() && (status == ContactStatus::Unknown || status == ContactStatus::Offline))
            m_model->setOfflinesVisible(true);
    }
    // An active name filter could keep the object out of the list, so it is cleared before the
    // model is asked to bring the object into view.
    refreshFilter(QString());
    m_model->deferredEnsureVisible(a_object);
}

void CContactListWidget::toggleSortingByName()
{
    // Switches sorting by name on and never off; makeSortMenu() offers the command only while it
    // is off.
    m_model->setSortingByNameEnabled(true);
}

void CContactListWidget::showHelp()
{
    if (!m_helpWindow)
        m_helpWindow = NContactList::makeHelpWindow(this, kApplicationVersion);
    netwm::activateWindow(m_helpWindow);
}

void CContactListWidget::refreshFilter(QString const& a_newFilter)
{
    m_model->setNameFilter(a_newFilter);
}

// Reads the model's state while building, so the menu has to be made anew for each showing, as
// showSortMenu() does.
CSortMenu* CContactListWidget::makeSortMenu()
{
    auto* const menu = new CSortMenu(nullptr);
    QAction* const offlines = menu->addAction(contactListText("Показать контакты не в сети"));
    offlines->setCheckable(true);
    // Set before the connection is made, so that the initial tick is not written to the settings
    // as a change by the user.
    offlines->setChecked(m_model->isOfflinesVisible());
    // The same setting as the offline button, so that the two never disagree.
    bool isConnected = connect(offlines, &QAction::toggled, this, [this](bool a_checked) {
        if (Ptr<ISettingsPlugin> const settings = settingsPlugin())
            settings->setSetting(NSettings::NContactList::showOfflines, a_checked, NSettings::NContactList::groupName);
    });
    ZYL_ASSERT(isConnected);
    if (!m_model->isSortingByNameEnabled()) {
        QAction* const byName = menu->addAction(contactListText("Сортировать по имени"));
        isConnected = connect(byName, &QAction::triggered, this, &CContactListWidget::toggleSortingByName);
        ZYL_ASSERT(isConnected);
    }
    menu->setStripeWidth(0);
    return menu;
}

void CContactListWidget::showSortMenu()
{
    makeSortMenu()->popup(QCursor::pos());
}

void CContactListWidget::showMergeWidget()
{
    Ptr<IZylAccount> const zylAccount = activeZylAccountOf(plugin()->core());
    if (!zylAccount)
        return;
    // Opens the window for the first talker that is an account. If only the second and third of
    // three talkers are accounts, the second is taken; if none is, nothing happens.
    for (Ptr<ITalker> const& talker : NContactList::kernelList(zylAccount->talkersIterator())) {
        if (Ptr<IAccount> const account = dyn_cast<IAccount>(talker)) {
            plugin()->guiCore()->openMergeWindow(account);
            return;
        }
    }
}

void CContactListWidget::startSync(QString a_text)
{
    m_syncItem->start(a_text);
}

void CContactListWidget::stopSync()
{
    m_syncItem->stop();
}

void CContactListWidget::onStatusChangedByUser(int a_status)
{
    if (Ptr<IZylAccount> const zylAccount = activeZylAccountOf(plugin()->core()))
        zylAccount->setStatus(ContactStatus(a_status));
}

void CContactListWidget::showSettingsWindow()
{
    plugin()->guiCore()->openSettings(CommonSettingsTab, true);
}

void CContactListWidget::showSearchWindow()
{
    plugin()->guiCore()->openAddContact(QString());
}

void CContactListWidget::closeEvent(QCloseEvent* a_event)
{
    QWidget::closeEvent(a_event);
    // With a system tray, closing only takes the window off the screen and the program goes on;
    // without one nothing would be left to bring the window back, so the program is asked to quit.
    // A refused close changes nothing.
    if (!a_event->isAccepted() || QSystemTrayIcon::isSystemTrayAvailable())
        return;
    Ptr<IContactListPlugin> const owner = plugin();
    if (owner && owner->guiCore())
        owner->guiCore()->quit(false);
}

void CContactListWidget::resizeEvent(QResizeEvent* a_event)
{
    QWidget::resizeEvent(a_event);
    // The panel lies on the scene and takes no part in the layout, so it has to be told of a new
    // window size.
    m_syncItem->resizeIfNeaded();
}

bool CContactListWidget::eventFilter(QObject* a_watched, QEvent* a_event)
{
    // The list's keys, unless a caption being edited on the scene has them.
    if (m_view && a_watched == m_view && a_event->type() == QEvent::KeyPress && !m_scene->focusItem()) {
        auto* const key = static_cast<QKeyEvent*>(a_event);
        // Keys of the numeric keypad carry KeypadModifier and count as plain keys; combinations
        // such as Ctrl+Up go on to the view.
        if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) {
            // A key the model has used stops here, so that the view does not scroll by it as well.
            if (m_model->handleKey(key->key()))
                return true;
        }
    }
    // The viewport follows the window, and narrows when the vertical
    // scroll bar appears and widens when it goes: the entries take its width.
    if (m_view && a_watched == m_view->viewport() && a_event->type() == QEvent::Resize) {
        m_model->correctSceneRect();
        // Arranging is needed only for a new width: a viewport growing from 300x400 to 300x600
        // just has its scene rectangle corrected. When the 12-pixel scroll bar appears, 300 turns
        // into 288 and the entries are arranged again.
        if (static_cast<QResizeEvent*>(a_event)->oldSize().width() != m_view->viewport()->width())
            m_model->arrange();
    }
    return QWidget::eventFilter(a_watched, a_event);
}
