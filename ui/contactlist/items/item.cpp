#include "item.h"

#include "graphicsitems/contactgraphicsitem.h"
#include "graphicsitems/contactlistgraphicsitem.h"
#include "graphicsitems/zylcontactgraphicsitem.h"
#include "model.h"

#include <weftline/logger/log.h>
#include <weftline/reference/asserter.h>

#include <QGraphicsItemAnimation>
#include <QGraphicsPathItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QHash>
#include <QMetaObject>

#include <cmath>
#include <stdexcept>
#include <utility>

namespace NContactList {

namespace {
constexpr qreal kItemMoveEpsilon = 1e-12;
constexpr qreal kItemAppearStep = 0.99;

// The entry stays unseen at the target and shows up there at the end.
void appearAtEnd(QGraphicsItemAnimation* a_animation, QPointF const& a_target)
{
    a_animation->setPosAt(0.0, a_target);
    a_animation->setPosAt(1.0, a_target);
    a_animation->setScaleAt(0.0, 0.0, 0.0);
    a_animation->setScaleAt(kItemAppearStep, 0.0, 0.0);
    a_animation->setScaleAt(1.0, 1.0, 1.0);
}

// A kernel class's change signals and the item's handlers, as method
// indexes looked up once: a connect by text, or by meta-method, parses or
// builds both signatures again for each of thousands of items.
struct ItemChangeMethods
{
    int children;
    int properties;
};

ItemChangeMethods const& itemHandlers()
{
    static ItemChangeMethods const handlers { CItem::staticMetaObject.indexOfSlot("onUpdateChildren()"),
        CItem::staticMetaObject.indexOfSlot("onUpdateProperties()") };
    return handlers;
}

ItemChangeMethods const& itemChangeSignals(QMetaObject const* a_class)
{
    static QHash<QMetaObject const*, ItemChangeMethods> known;
    auto found = known.constFind(a_class);
    if (found == known.constEnd()) {
        found = known.insert(
            a_class, { a_class->indexOfSignal("updateChildren()"), a_class->indexOfSignal("updateProperties()") });
    }
    return *found;
}

bool connectChange(QObject const* a_source, int a_signal, CItem const* a_item, int a_handler)
{
    return a_signal != -1 && a_handler != -1
        && QMetaObject::connect(a_source, a_signal, a_item, a_handler, Qt::QueuedConnection);
}
} // namespace

CItem::CItem(CModel* a_model, Ptr<ISmartObject> const& a_link)
    : m_parent(nullptr)
    , m_graphicsItem(nullptr)
    , m_link(a_link)
    , m_model(a_model)
{
    m_model->addItem(this);
    if (!m_link)
        return;
    QObject* const source = m_link->getQObject();
    ItemChangeMethods const& changes = itemChangeSignals(source->metaObject());
    ItemChangeMethods const& handlers = itemHandlers();
    connectOrFail(connectChange(source, changes.children, this, handlers.children));
    connectOrFail(connectChange(source, changes.properties, this, handlers.properties));
}

CItem::~CItem()
{
    if (m_parent) {
        LOG_CRITICAL << L"Assertion failed: !parent() (the model detaches an item before deleting it)";
        m_parent->forgetChild(this);
    }
    deleteChildren();
    delete m_graphicsItem;
    if (m_retired)
        return;
    m_model->removeItem(this);
    m_model->deselect(m_link);
}

void CItem::retire()
{
    m_retired = true;
    for (CItem* const child : std::as_const(m_children))
        child->retire();
    m_model->removeItem(this);
    m_model->deselect(m_link);
    if (m_graphicsItem)
        m_graphicsItem->hide();
}

void CItem::forgetChild(CItem* a_child)
{
    m_children.removeAll(a_child);
    auto* const zylContactGraphics = dynamic_cast<CZylContactGraphicsItem*>(m_graphicsItem);
    auto* const contactGraphics = dynamic_cast<CContactGraphicsItem*>(a_child->m_graphicsItem);
    if (zylContactGraphics && contactGraphics)
        zylContactGraphics->removeContact(contactGraphics);
    a_child->m_parent = nullptr;
}

void CItem::deleteChildren()
{
    // From the last: each removal is then a look at the list's end, where
    // from the first it moved the rest of thousands of entries.
    int const count = m_children.size();
    for (int i = 0; i < count && !m_children.isEmpty(); ++i) {
        CItem* const child = m_children.last();
        try {
            removeChild(child);
        } catch (std::runtime_error* a_error) {
            LOG_CRITICAL << a_error->what();
            delete a_error;
            m_children.removeAll(child);
            child->m_parent = nullptr;
        }
        delete child;
    }
    if (!m_children.isEmpty()) {
        LOG_CRITICAL << L"Assertion failed: children().isEmpty()";
    }
}

void CItem::connectOrFail(bool a_connected)
{
    ZYL_ASSERT(a_connected);
}

mlog::module_logger_itf<wchar_t>* CItem::logger() const
{
    return m_model->logger();
}

mlog::tag_provider<wchar_t>* CItem::tags() const
{
    return m_model->tags();
}

void CItem::setGraphicsItem(CContactListGraphicsItem* a_graphicsItem)
{
    m_graphicsItem = a_graphicsItem;
}

void CItem::clearGraphicsItem()
{
    m_graphicsItem = nullptr;
}

void CItem::addChild(CItem* a_child)
{
    ZYL_ASSERT(a_child && !a_child->m_parent);
    ZYL_ASSERT(a_child != m_model->root());
    m_children.append(a_child);
    a_child->m_parent = this;
    a_child->setVisible(m_model->isItemVisible(a_child));
    if (a_child->hasNewMessages() && m_graphicsItem)
        m_graphicsItem->setNewMessage(true);
}

void CItem::removeChild(CItem* a_child)
{
    ZYL_ASSERT(a_child);
    if (a_child->hasNewMessages() && m_graphicsItem)
        m_graphicsItem->setNewMessage(false);
    a_child->m_parent = nullptr;
    // A child is in the list once: the search stops at it.
    int const index = m_children.lastIndexOf(a_child);
    ZYL_ASSERT(index != -1);
    m_children.removeAt(index);
}

void CItem::setParent(CItem* a_parent)
{
    m_parent = a_parent;
}

CZylContactItem* CItem::asZylContactItem() const
{
    return nullptr;
}

void CItem::fillGraphicsItem() { }

bool CItem::isDeaf() const
{
    return m_retired || m_model->isLeftToProcessEnd();
}

void CItem::onUpdateChildren()
{
    if (!isDeaf())
        childrenChanged();
}

void CItem::onUpdateProperties()
{
    if (!isDeaf())
        propertiesChanged();
}

void CItem::childrenChanged() { }

void CItem::propertiesChanged() { }

int CItem::visibleChildrenCount()
{
    int count = 0;
    // Read as const: a non-const walk gives an empty list a block of its
    // own, one for each of thousands of entries without children.
    for (CItem* const child : std::as_const(m_children)) {
        if (m_model->isObjectVisible(child))
            ++count;
    }
    return count;
}

bool CItem::isExpanded() const
{
    return m_graphicsItem && m_graphicsItem->isExpanded();
}

void CItem::setExpanded(bool a_value)
{
    if (m_graphicsItem)
        m_graphicsItem->setExpanded(a_value);
    for (CItem* const child : std::as_const(m_children))
        child->setVisible(m_model->isItemVisible(child));
}

bool CItem::hasNewMessages() const
{
    return m_graphicsItem && m_graphicsItem->hasNewMessages();
}

bool CItem::isVisible()
{
    return m_graphicsItem && m_graphicsItem->isPlaced() && m_graphicsItem->isVisible();
}

void CItem::setVisible(bool a_visible)
{
    if (!m_graphicsItem)
        return;
    // A hidden entry stays in the scene: taking one of thousands of top-level
    // items out of a scene and back costs a walk over all of them, which
    // made one keystroke of the filter quadratic in the list's length.
    m_graphicsItem->setVisible(a_visible);
    if (!a_visible)
        return;
    // A parked entry enters the scene when the view comes near its place.
    if (!m_graphicsItem->isPlaced())
        m_model->scene()->addItem(m_graphicsItem);
    // No plate here: an entry shown in place lets the list's background
    // through; one that moves gets its plate from setMoveTo. Only an entry
    // with steps has something for the time line's end to clear: noting
    // every shown one made that end walk the whole list.
    if (m_graphicsItem->hasMoveAnimation()) {
        m_model->noteAnimated(this);
        m_graphicsItem->moveAnimation()->setScaleAt(1.0, 1.0, 1.0);
    }
}

void CItem::setMoveTo(QPointF const& a_target)
{
    if (!m_graphicsItem)
        return;
    qreal reference = -1.0;
    QGraphicsView const* const view = m_model->scene()->views().value(0);
    if (view) {
        QRectF const rect = view->sceneRect();
        reference = rect.y() + rect.height();
    }
    QPointF const current = m_graphicsItem->pos();
    if (!m_graphicsItem->hasMoveAnimation() && !isMoveSeen(view, current, a_target)) {
        m_graphicsItem->setPos(a_target);
        return;
    }
    m_model->noteAnimated(this);
    QGraphicsItemAnimation* const animation = m_graphicsItem->moveAnimation();
    if (reference > a_target.y()) {
        animation->setPosAt(0.0, current);
        animation->setPosAt(1.0, a_target);
    } else {
        appearAtEnd(animation, a_target);
    }
    if (std::abs(current.x() - a_target.x()) > kItemMoveEpsilon
        || std::abs(current.y() - a_target.y()) > kItemMoveEpsilon)
        m_graphicsItem->background()->setVisible(true);
}

bool CItem::isMoveSeen(QGraphicsView const* a_view, QPointF const& a_from, QPointF const& a_to) const
{
    // Without a view nothing is seen; the appearing entries below the
    // scene's rectangle glide in nowhere either, as no view reaches there.
    if (!a_view)
        return false;
    QRectF const shown = a_view->mapToScene(a_view->viewport()->rect()).boundingRect();
    QRectF const rect = m_graphicsItem->boundingRect();
    QRectF const sceneRect = a_view->sceneRect();
    bool const staying
        = std::abs(a_from.x() - a_to.x()) <= kItemMoveEpsilon && std::abs(a_from.y() - a_to.y()) <= kItemMoveEpsilon;
    if (staying || a_to.y() >= sceneRect.y() + sceneRect.height())
        return false;
    return shown.intersects(rect.translated(a_from)) || shown.intersects(rect.translated(a_to));
}

void CItem::setMoveFrom(QPointF const& a_position)
{
    if (!m_graphicsItem)
        return;
    m_model->noteAnimated(this);
    m_graphicsItem->moveAnimation()->setPosAt(0.0, a_position);
}

void CItem::setScaleToMin()
{
    if (!m_graphicsItem)
        return;
    m_model->noteAnimated(this);
    m_graphicsItem->moveAnimation()->setScaleAt(0.0, 0.0, 0.0);
    m_graphicsItem->moveAnimation()->setScaleAt(1.0, 0.0, 0.0);
}

void CItem::setShowAtEnd()
{
    if (!m_graphicsItem)
        return;
    m_model->noteAnimated(this);
    QGraphicsItemAnimation* const animation = m_graphicsItem->moveAnimation();
    appearAtEnd(animation, animation->posList().isEmpty() ? m_graphicsItem->pos() : animation->posAt(1.0));
}

void CItem::clearAnimation()
{
    if (!m_graphicsItem)
        return;
    m_graphicsItem->clearItemAnimation();
    m_graphicsItem->background()->setVisible(false);
}

} // namespace NContactList
