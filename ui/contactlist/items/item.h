#pragma once

#include <weftline/logger/module_logger_itf.h>
#include <weftline/logger/tag_provider.h>
#include <weftline/smartobject/ismartobject.h>

#include <QList>
#include <QObject>
#include <QPointF>

class QGraphicsView;

#include <algorithm>
#include <utility>
#include <vector>

namespace NContactList {

class CContactListGraphicsItem;
class CModel;
class CZylContactItem;

// A node of the contact-list tree between one kernel object and the
// graphics item that draws it. It owns its children and its graphics item,
// follows its object's change signals and carries its animation steps on
// the model's time line. The root item shows the Zyl account and has no
// graphics item.
class CItem : public QObject
{
    Q_OBJECT
public:
    CItem(CModel* a_model, Ptr<ISmartObject> const& a_link);
    // Never throws: a parent or a child still present is logged and
    // destruction goes on.
    ~CItem() override;

    CItem* parent() const { return m_parent; }
    QList<CItem*> const& children() const { return m_children; }
    CContactListGraphicsItem* graphicsItem() const { return m_graphicsItem; }
    Ptr<ISmartObject> const& link() const { return m_link; }
    CModel* model() const { return m_model; }
    // The item as a merged contact's entry, null for the other kinds: the
    // passes and the layout ask it of thousands of items, where a
    // qobject_cast walks the meta-objects each time.
    virtual CZylContactItem* asZylContactItem() const;

    virtual void addChild(CItem* a_child);
    virtual void removeChild(CItem* a_child);
    virtual void fillGraphicsItem();
    virtual void setMoveTo(QPointF const& a_target);
    virtual void clearAnimation();
    virtual int visibleChildrenCount();
    // Shows or hides the entry; a hidden entry stays in the model's scene.
    virtual void setVisible(bool a_visible);
    // Whether the entry is shown: in the scene, or parked out of it while
    // the view does not see its place.
    virtual bool isVisible();
    // Whether the entry marks unread messages.
    virtual bool hasNewMessages() const;

    // The parent link alone, for moves between parents.
    void setParent(CItem* a_parent);
    bool isExpanded() const;
    void setExpanded(bool a_value);
    void setMoveFrom(QPointF const& a_position);
    void setScaleToMin();
    // Unseen in its place until the move ends, then shown there: the
    // entries of an opening group, which slid out over each other.
    void setShowAtEnd();

    // Orders the children in place; equal ones keep their order.
    template <class Less> void sortChildren(Less a_less)
    {
        std::stable_sort(m_children.begin(), m_children.end(), a_less);
    }
    // The same with each child's key taken once: a comparison that asks the
    // kernel for both objects would ask n log n times.
    template <class KeyOf, class Less> void sortChildrenByKey(KeyOf a_keyOf, Less a_less)
    {
        using Key = decltype(a_keyOf(m_children.first()));
        std::vector<std::pair<Key, CItem*>> keyed;
        keyed.reserve(size_t(m_children.size()));
        for (CItem* const child : std::as_const(m_children))
            keyed.emplace_back(a_keyOf(child), child);
        orderChildrenByKeys(keyed, a_less);
    }
    // Orders the children by the keys taken of them in a_keyed, in their
    // order, equal ones keeping theirs; a list in order already stays as it
    // is. Answers false, changing nothing, once the children are no longer
    // the ones keyed: keys taken over several turns may be out of date.
    template <class Key, class Less> bool orderChildrenByKeys(std::vector<std::pair<Key, CItem*>>& a_keyed, Less a_less)
    {
        if (a_keyed.size() != size_t(m_children.size()))
            return false;
        for (int i = 0; i < m_children.size(); ++i) {
            if (a_keyed[size_t(i)].second != m_children.at(i))
                return false;
        }
        auto const less = [&a_less](std::pair<Key, CItem*> const& a_left, std::pair<Key, CItem*> const& a_right) {
            return a_less(a_left.first, a_right.first);
        };
        if (std::is_sorted(a_keyed.begin(), a_keyed.end(), less))
            return true;
        std::stable_sort(a_keyed.begin(), a_keyed.end(), less);
        for (int i = 0; i < m_children.size(); ++i)
            m_children[i] = a_keyed[size_t(i)].second;
        return true;
    }

    // Moves the child to its place among children that the key orders: a
    // change of one entry's key costs a search, not a sort of thousands.
    template <class KeyOf, class Less> void placeChildByKey(CItem* a_child, KeyOf a_keyOf, Less a_less)
    {
        int const from = m_children.indexOf(a_child);
        if (from == -1)
            return;
        m_children.removeAt(from);
        auto const key = a_keyOf(a_child);
        auto const place = std::upper_bound(
            m_children.begin(), m_children.end(), key, [&a_keyOf, &a_less](decltype(key) const& a_key, CItem* a_other) {
                return a_less(a_key, a_keyOf(a_other));
            });
        m_children.insert(place, a_child);
    }

    // The object's visibility as the model's pass a_pass found it, asked of
    // a_compute once per pass; pass 0 asks every time.
    template <class Compute> bool passVisibility(quint64 a_pass, Compute a_compute) const
    {
        if (a_pass == 0)
            return a_compute();
        if (m_visibilityPass != a_pass) {
            m_passVisible = a_compute();
            m_visibilityPass = a_pass;
        }
        return m_passVisible;
    }

    // Whether the last filter that looked at this top-level item found
    // shown entries under it.
    bool hasFilterHits() const { return m_filterHits; }
    void setFilterHits(bool a_hits) { m_filterHits = a_hits; }

    // Called by the graphics item when it dies.
    void clearGraphicsItem();

    // Takes the item and its children out of the model at once: out of its
    // registry and selection, unseen, deaf to their objects' signals; the
    // model deletes it later.
    virtual void retire();
    bool isRetired() const { return m_retired; }
    // Retired, or in a tree left to the process's end: the item's object
    // and its own calls to come change nothing.
    bool isDeaf() const;

public slots:
    // The object's change signals, for a live item.
    void onUpdateChildren();
    void onUpdateProperties();

protected:
    virtual void childrenChanged();
    virtual void propertiesChanged();
    void setGraphicsItem(CContactListGraphicsItem* a_graphicsItem);
    // Detaches and deletes every child; a subclass whose removeChild does
    // more calls it from its own destructor.
    void deleteChildren();
    // Connects or fails the recoverable assertion with the connect's text.
    static void connectOrFail(bool a_connected);

    mlog::module_logger_itf<wchar_t>* logger() const;
    mlog::tag_provider<wchar_t>* tags() const;

private:
    // Whether a move of the entry shows in the view: one in place or out of
    // the view's sight is taken at once, without steps.
    bool isMoveSeen(QGraphicsView const* a_view, QPointF const& a_from, QPointF const& a_to) const;
    // Drops a child that is dying while still attached.
    void forgetChild(CItem* a_child);

    CItem* m_parent;
    QList<CItem*> m_children;
    CContactListGraphicsItem* m_graphicsItem;
    Ptr<ISmartObject> m_link;
    CModel* m_model;
    mutable quint64 m_visibilityPass = 0;
    mutable bool m_passVisible = false;
    bool m_retired = false;
    bool m_filterHits = false;
};

} // namespace NContactList
