/*
 * Builds the pages from the page table, adds the plug-ins' widgets to them and switches between
 * them. A selection in the tree is turned into a row and a parent row, these into a page number,
 * and that into an entry of m_pages; setTab goes to m_pages directly. Both ways rely on a page's
 * position in that list being its tab value.
 */
#include "settingswidget.h"

#include <weftline/reference/asserter.h>
#include <zyl/gui/iguicore.h>
#include <zyl/gui/isettingswindowplugin.h>
#include <zyl/kernel/iaccountmanager.h>
#include <zyl/kernel/izylaccount.h>
#include <zyl/kernel/izylcore.h>
#include <zyl/plugin/ipluginmanager.h>
#include <zyl/settings/isettingsplugin.h>
#include <zyl/settingswindow/settingpagetable.h>
#include <zyl/settingswindow/settingsbasepage.h>

#include <QKeyEvent>

#include <array>

namespace {

// The page of each top-level item of the tree, in its order.
constexpr std::array<SettingTabs, 7> kTopLevelPages { CommonSettingsTab, AccountsSettingsTab, MessageWindowSettingsTab,
    NotificationSettingsTab, SecuritySettingsTab, ConnectionSettingsTab, HotkeysSettingsTab };
// The children of "Внешний вид" lead to the pages from 3 on; every other
// child leads to the page of its own row.
constexpr int kAppearanceRow = 2;
constexpr int kAppearanceFirstPage = MessageWindowSettingsTab;

// "Мой аватар", the third child of "Основные", shows the accounts page
// with its avatar collection in view.
constexpr int kBasicsRow = 0;
constexpr int kMyAvatarRow = 2;

// Names the widget to scroll to after the page is shown; an empty result means the page is shown
// as it is.
QString partOfItem(int a_row, int a_parentRow)
{
    return a_parentRow == kBasicsRow && a_row == kMyAvatarRow ? QStringLiteral("m_avatarList") : QString();
}

// A parent row of -1 marks a top-level item. Top-level row 3 gives the notification page and row
// 7, past the end of the array, gives -1. Row 1 under the appearance item gives 3 + 1 = 4, while
// row 1 under another parent gives page 1.
int pageOfItem(int a_row, int a_parentRow)
{
    if (a_parentRow < 0)
        return a_row < int(kTopLevelPages.size()) ? kTopLevelPages[std::size_t(a_row)] : -1;
    return a_parentRow == kAppearanceRow ? kAppearanceFirstPage + a_row : a_row;
}

} // namespace

CSettingsWidget::CSettingsWidget(Ptr<IGuiCore> const& a_gui, Ptr<ISettingsWindowPlugin> const& a_plugin)
    : QWidget(nullptr)
    , m_settings(a_plugin->core()->pluginManager()->settings())
{
    setupUi(this);

    QPalette palette = m_treeWidget->palette();
    // The tree's base colour is replaced by the window's in all three colour groups, so the tree
    // blends into the window whether active, inactive or disabled.
    QBrush const window = this->palette().window();
    for (QPalette::ColorGroup const group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled })
        palette.setBrush(group, QPalette::Base, window);
    m_treeWidget->setPalette(palette);
    m_treeWidget->header()->hide();

    for (SettingsPageEntry const& entry : settingsPageTable()) {
        CSettingsBasePage* const page = entry.make(m_settings, this);
        page->addExternalPluginSettings(getPluginSettings(entry.tab));
        m_stackWidget->insertWidget(entry.tab, page);
        // Must stay in step with the tab values, since the list is indexed by them.
        m_pages.append(page);
    }

    // Connected after the loop, so the slot does not run on a half-filled page list.
    ZYL_ASSERT(connect(m_treeWidget, SIGNAL(itemSelectionChanged()), this, SLOT(onTreeWidgetItemSelected())));

    a_gui->setupPalette(this);
    a_gui->moveToCenter(this);
    // The window is destroyed on closing, so whoever keeps a pointer to it must notice that.
    setAttribute(Qt::WA_DeleteOnClose);
}

CSettingsWidget::~CSettingsWidget() = default;

void CSettingsWidget::setTab(SettingTabs tab)
{
    m_stackWidget->setCurrentWidget(m_pages.value(tab));
}

QList<QWidget*> CSettingsWidget::getPluginSettings(int a_page)
{
    QList<QWidget*> widgets;
    QListIterator<Ptr<IPlugin>> plugins = m_settings->core()->pluginManager()->externalPluginsIterator();
    while (plugins.hasNext())
        widgets += plugins.next()->settingWidgetsForSpecialPage(a_page);
    return widgets;
}

void CSettingsWidget::onTreeWidgetItemSelected()
{
    QList<QTreeWidgetItem*> const selected = m_treeWidget->selectedItems();
    // Clearing the selection also raises the signal; the current page then stays.
    if (selected.isEmpty())
        return;
    QTreeWidgetItem* const item = selected.first();
    QTreeWidgetItem* const parent = item->parent();
    int const row = parent ? parent->indexOfChild(item) : m_treeWidget->indexOfTopLevelItem(item);
    int const parentRow = parent ? m_treeWidget->indexOfTopLevelItem(parent) : -1;
    if (!m_settings->core()->accountManager()->activeZylAccount())
        return;
    int const page = pageOfItem(row, parentRow);
    // Catches both the -1 of an unknown top-level row and a child row beyond the last page.
    if (page < 0 || page >= m_pages.size())
        return;
    m_stackWidget->setCurrentWidget(m_pages.at(page));
    setWindowTitle(item->text(0));
    QString const part = partOfItem(row, parentRow);
    // Comes after the switch, so that the scrolling happens on the page already shown.
    if (!part.isEmpty())
        m_pages.at(page)->showPart(part);
}

void CSettingsWidget::keyPressEvent(QKeyEvent* a_event)
{
    // Esc with a modifier held is passed on like other keys.
    if (a_event->key() == Qt::Key_Escape && a_event->modifiers() == Qt::NoModifier)
        close();
    else
        QWidget::keyPressEvent(a_event);
}
