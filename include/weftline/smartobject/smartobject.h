#pragma once

#include <weftline/reference/ptr.h>
#include <weftline/reference/ref_counter.h>
#include <weftline/reference/weak.h>
#include <weftline/smartobject/smartobjectbase.h>

// The base of every concrete smart object: the sets of _CSmartObjectEx, one
// reference count with weak-link support, and a weak parent link typed by
// the parent's class T. The parent is never kept alive by its children and
// is not told about them.
template <class T> class CSmartObjectEx : public UpdateProperties, public virtual NReference::weak_target
{
public:
    explicit CSmartObjectEx(Ptr<T> const& a_parent = Ptr<T>())
        : m_parent(a_parent)
    {
    }
    ~CSmartObjectEx() override = default;

    // Null without a parent, after its death, and once its count is 0.
    Ptr<ISmartObject> parent() override { return *m_parent; }
    Ptr<ISmartObject const> parent() const override { return *m_parent; }

    // A parent of another class than T fails "can't cast object in check
    // cast" before anything changes; a parent set (even a dying one) is kept
    // unless a_replace.
    bool setParent(Ptr<ISmartObject> const& a_parent, bool a_replace) override
    {
        Ptr<T> const converted = check_cast<T>(a_parent.get());
        if (m_parent.holdsUnlocked() && !a_replace)
            return false;
        m_parent = converted;
        return true;
    }

    // Both bases end the object the same way: Qt's deferred deletion.
    void delete_this() const override { _CSmartObjectEx::delete_this(); }

protected:
    // The parent as its class; null like parent().
    Ptr<T> typedParent() const { return *m_parent; }

private:
    weak_link<T> m_parent;
};
