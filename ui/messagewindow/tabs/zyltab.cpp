/*
 * Keeps the tabs of the message window in a list and shows them on one graphics scene. m_tabs
 * holds them in display order, and m_current is the index of the shown one, -1 when there is none.
 * Adding a tab, selecting one or a changed tab width leads to initTabWidth, which asks layoutTabs
 * for the places, sets the ends of each tab's move and adjusts the strip below. startMoving comes
 * after it and plays the moves.
 */
#include <zyl/messagewindow/zyltab.h>

#include "tabgeometry.h"
#include "tabitem.h"
#include "tablayout.h"
#include <weftline/reference/asserter.h>
#include <zyl/application/iimagerepository.h>
#include <zyl/application/izylapplication.h>
#include <zyl/gui/iguicore.h>

#include <QApplication>
#include <QGraphicsItemAnimation>
#include <QGraphicsView>
#include <QTimeLine>
#include <QVBoxLayout>

using namespace NTabGeometry;

namespace {

constexpr int kInitialWidth = 479;
constexpr int kInitialHeight = 150;

QTimeLine* barTimeLine(int a_duration, char const* a_name, QObject* a_parent)
{
    auto* const timeLine = new QTimeLine(a_duration, a_parent);
    timeLine->setObjectName(QLatin1String(a_name));
    return timeLine;
}

} // namespace

CZylTab::CZylTab(Ptr<IZylCore> const& a_core, QWidget* a_parent)
    : QWidget(a_parent)
    , m_core(a_core)
{
    resize(kInitialWidth, kInitialHeight);
    m_timeLine = barTimeLine(kMoveMs, "moveTimeLine", this);
    m_timeLine->setFrameRange(0, kFrames);
    m_typingTimeLine = barTimeLine(kTypingMs, "typingTimeLine", this);

    m_view = new QGraphicsView(&m_scene, this);
    m_view->setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setBackgroundBrush(QApplication::palette().window());
    auto* const layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    m_scene.setSceneRect(0, 0, kInitialWidth, kInitialHeight);
    m_scene.installEventFilter(this);
    createSelectedContacInfo();
}

CZylTab::~CZylTab()
{
    // The time lines stop first, so that no tick moves an item the scene has deleted. The scene
    // owns the tabs, so clear() deletes them and m_tabs merely drops its pointers.
    for (QTimeLine* timeLine : findChildren<QTimeLine*>())
        timeLine->stop();
    m_scene.clear();
    m_tabs.clear();
}

void CZylTab::createFirstItems()
{
    Ptr<IZylApplication> const application = m_core->application();
    m_guicore = application ? application->guiCore() : Ptr<IGuiCore>();
    m_imgRepository = m_core->imageRepository();
    ZYL_ASSERT(m_guicore);
    ZYL_ASSERT(m_imgRepository);
    createInfoRectagle();
    createAvatar();
    m_itemsCreated = true;
}

void CZylTab::append(Ptr<IZylContact> const& a_contact)
{
    // The strip's frame and the picture must exist before the first layout, which resizes and
    // places them.
    if (!m_itemsCreated)
        createFirstItems();
    setTabInfoForZylContact(a_contact);
    // The first tab, or the first one after the bar was emptied, becomes current;
    // setCurrentTabById then does the layout itself. Later tabs leave the current one as it is.
    if (m_current < 0) {
        setCurrentTabById(0);
        return;
    }
    initTabWidth();
    startMoving();
}

void CZylTab::setTabInfoForZylContact(Ptr<IZylContact> const& a_contact)
{
    // A new tab starts at the middle of the bar's lower edge and slides from there to its place.
    auto* const tab = new CTabItem(a_contact, QPointF(width() / 2, height()), m_core, m_timeLine, this);
    ZYL_ASSERT(connect(tab, &CTabItem::sizeChanged, this, &CZylTab::onTabSizeChanged));
    ZYL_ASSERT(connect(
        tab, QOverload<ZylContactPtr>::of(&CTabItem::zylContactPropertyChanged), this, &CZylTab::updateTextStatus));
    ZYL_ASSERT(
        connect(tab, QOverload<ZylContactPtr>::of(&CTabItem::zylContactPropertyChanged), this, &CZylTab::updateTyping));
    // Queued, so that a tab deleted in answer to closeTab is no longer in the middle of emitting
    // it.
    ZYL_ASSERT(connect(tab, &CTabItem::closeTab, this, &CZylTab::closeTab, Qt::QueuedConnection));
    m_scene.addItem(tab);
    m_tabs.append(tab);
}

void CZylTab::remove(Ptr<IZylContact> const& a_contact)
{
    int const index = getTabNumberByZylContact(a_contact);
    if (index < 0)
        return;
    CTabItem* const tab = m_tabs.takeAt(index);
    // removeItem hands the ownership back from the scene, which is why the tab is deleted here.
    m_scene.removeItem(tab);
    // The old index no longer fits the shortened list, and an equal one would make
    // setCurrentTabById return early.
    m_current = -1;
    delete tab;
    if (!m_tabs.isEmpty())
        setCurrentTabById(m_tabs.size() - 1);
}

Ptr<IZylContact> CZylTab::currentId() const
{
    return m_current >= 0 ? m_tabs.at(m_current)->zylContact() : Ptr<IZylContact>();
}

bool CZylTab::isEmpty() const
{
    return m_tabs.isEmpty();
}

int CZylTab::getTabNumberByZylContact(Ptr<IZylContact> const& a_contact) const
{
    for (int i = 0; i < m_tabs.size(); ++i)
        if (m_tabs.at(i)->zylContact() == a_contact)
            return i;
    return -1;
}

int CZylTab::getTabNumberByQGraphicsItemGroup(QGraphicsItem* a_item) const
{
    for (int i = 0; i < m_tabs.size(); ++i)
        if (static_cast<QGraphicsItem*>(m_tabs.at(i)) == a_item)
            return i;
    return -1;
}

// The item found is a part of a tab, whose parent is the inner group and whose grandparent is the
// tab. Strip texts and the contact picture have no grandparent, so they give -1.
int CZylTab::getTabNumberByQPointF(QPointF a_point) const
{
    QGraphicsItem* const item = m_scene.itemAt(a_point, QTransform());
    if (!item || !item->parentItem() || !item->parentItem()->parentItem())
        return -1;
    return getTabNumberByQGraphicsItemGroup(item->parentItem()->parentItem());
}

bool CZylTab::hasNewMessage(Ptr<IZylContact> const& a_contact) const
{
    int const index = getTabNumberByZylContact(a_contact);
    return index >= 0 && m_tabs.at(index)->isBouncing();
}

// Ignores an index out of range, so a failed search (-1) may be passed in, and an index that is
// current already. Signals currentChanged last, when list, strip and layout agree.
void CZylTab::setCurrentTabById(int a_index)
{
    if (a_index == m_current || a_index < 0 || a_index >= m_tabs.size())
        return;
    if (m_current >= 0)
        m_tabs.at(m_current)->setCurrent(false);
    m_tabs.at(a_index)->setCurrent(true);
    m_current = a_index;
    // A current tab must stand on the lowest line, next to the strip, so one from a higher line
    // moves to the end of the list: choosing A in A, B, C, D on two lines gives B, C, D, A with
    // index 3.
    if (m_tabs.at(a_index)->tabLine() != m_tabLines - 1) {
        m_tabs.append(m_tabs.takeAt(a_index));
        m_current = m_tabs.size() - 1;
    }
    // Before initTabWidth, since the strip's layout places the status text by the width of the new
    // caption.
    showCurrentContact();
    initTabWidth();
    showCurrentPicture();
    startMoving();
    m_typingItem->hide();
    emit currentChanged(currentId());
}

void CZylTab::setCurrent(Ptr<IZylContact> a_contact)
{
    setCurrentTabById(getTabNumberByZylContact(a_contact));
}

void CZylTab::setNewMessage(Ptr<IZylContact> a_contact)
{
    int const index = getTabNumberByZylContact(a_contact);
    if (index >= 0 && index != m_current)
        m_tabs.at(index)->messageReceivedIndicator(true);
}

// Needs a current tab. Sets the paths of the moves but does not start them.
void CZylTab::initTabWidth()
{
    ZYL_ASSERT(m_current >= 0);
    QVector<int> widths;
    widths.reserve(m_tabs.size());
    for (CTabItem* tab : m_tabs)
        widths.append(tab->width());
    // Comes before the layout because a larger minimum can widen the bar, and width() must already
    // show that.
    setMinimumWidth(tabBarMinimumWidth(widths));
    STabLayout const layout = layoutTabs(widths, width(), m_current);
    for (int i = 0; i < m_tabs.size(); ++i) {
        CTabItem* const tab = m_tabs.at(i);
        STabPlace const& place = layout.places.at(i);
        tab->setZValue(place.z);
        tab->setTabPosition(place.position);
        tab->setTabLine(place.line);
        tab->animation()->setPosAt(0.0, tab->pos());
        tab->animation()->setPosAt(1.0, QPointF(place.x, kLineHeight * place.line));
    }
    m_tabLines = layout.lines;
    // Equal minimum and maximum fix the height: 2 lines give 54 + 40 = 94. The strip methods below
    // read m_tabLines and height(), so they follow.
    setMinimumHeight(kLineHeight * m_tabLines + kStripHeight);
    setMaximumHeight(kLineHeight * m_tabLines + kStripHeight);
    setSizeOfInfoRectagle();
    setAvatarLocation();
    setSelectedContacInfoAmination();
}

void CZylTab::onTabSizeChanged()
{
    initTabWidth();
    startMoving();
}

void CZylTab::startMoving()
{
    // start() does nothing on a running time line; stopping it first makes the new paths play from
    // their beginning.
    m_timeLine->stop();
    m_timeLine->start();
}
