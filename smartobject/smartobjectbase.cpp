#include <weftline/smartobject/smartobjectbase.h>

#include <weftline/reference/ref_counter.h>

#include <QList>
#include <QMetaMethod>
#include <QPair>

namespace {

// A snapshot of another object's sets, so that copying never iterates a map
// that the copy itself may change (an object copied into itself).
template <class Set> QList<QPair<QString, Set>> snapshot(QMap<QString, Set> const& a_sets)
{
    QList<QPair<QString, Set>> sets;
    // Held while the list is filled and released on return, so the caller can change its own sets
    // and emit signals without it. Qt containers share their data, so copying a set here is cheap.
    NReference::_ref_locker lock;
    for (auto entry = a_sets.constBegin(); entry != a_sets.constEnd(); ++entry)
        sets.append(qMakePair(entry.key(), entry.value()));
    return sets;
}

} // namespace

_CSmartObjectEx::_CSmartObjectEx() = default;

_CSmartObjectEx::~_CSmartObjectEx() = default;

void _CSmartObjectEx::delete_this() const
{
    // deleteLater defers the deletion to the event loop, so the object still exists when this
    // returns.
    const_cast<_CSmartObjectEx*>(this)->deleteLater();
}

QMetaMethod const& _CSmartObjectEx::updatePropertiesSignal()
{
    static QMetaMethod const signal = QMetaMethod::fromSignal(&_CSmartObjectEx::updateProperties);
    return signal;
}

QObject* _CSmartObjectEx::getQObject()
{
    return this;
}

// Finds or creates the set. The lock covers only the lookup; the caller uses the returned
// reference without it. The reference must not be used after clearFlagsSet has erased that set.
CFlagsContainerEx& _CSmartObjectEx::flagsSet(QString const& a_set)
{
    NReference::_ref_locker lock;
    auto found = m_flags.find(a_set);
    if (found == m_flags.end()) {
        found = m_flags.insert(a_set, CFlagsContainerEx());
        // Set on the entry inside the map, because insert stored a copy of the temporary.
        found->setParent(this, a_set);
    }
    return found.value();
}

CPropertiesContainerEx& _CSmartObjectEx::propertiesSet(QString const& a_set)
{
    NReference::_ref_locker lock;
    auto found = m_properties.find(a_set);
    if (found == m_properties.end()) {
        found = m_properties.insert(a_set, CPropertiesContainerEx());
        found->setParent(this, a_set);
    }
    return found.value();
}

CFlagsContainer& _CSmartObjectEx::flags(QString const& a_set)
{
    return flagsSet(a_set);
}

CFlagsContainer const& _CSmartObjectEx::flags(QString const& a_set) const
{
    // Even on a const object, asking for an unknown set creates it. flagState only looks and
    // creates nothing.
    return const_cast<_CSmartObjectEx*>(this)->flagsSet(a_set);
}

// An unknown set returns without a signal. Otherwise the signal follows once the inner block has
// released the lock.
void _CSmartObjectEx::clearFlagsSet(QString const& a_set)
{
    CFlagsContainerEx removed;
    {
        NReference::_ref_locker lock;
        auto found = m_flags.find(a_set);
        if (found == m_flags.end())
            return;
        removed = found.value();
        m_flags.erase(found);
    }
    emit updateProperties();
}

bool _CSmartObjectEx::flagState(QString const& a_flag, QString const& a_set) const
{
    NReference::_ref_locker lock;
    auto found = m_flags.constFind(a_set);
    return found != m_flags.constEnd() && found->contains(a_flag);
}

void _CSmartObjectEx::setFlagState(QString const& a_flag, bool a_state, QString const& a_set)
{
    CFlagsContainerEx& set = flagsSet(a_set);
    // Setting a flag to the state it already has emits nothing, though the set may have just been
    // created.
    if (set.contains(a_flag) == a_state)
        return;
    if (a_state)
        set.insert(a_flag);
    else
        set.remove(a_flag);
    set.notifyChange();
}

// Adds the source's flags to those already here and removes none, with one signal per source set.
void _CSmartObjectEx::copyAllFlags(Ptr<ISmartObject const> const& a_source)
{
    Ptr<_CSmartObjectEx const> const source = check_cast<_CSmartObjectEx const>(a_source);
    for (auto const& sourceSet : snapshot(source->m_flags)) {
        CFlagsContainerEx& set = flagsSet(sourceSet.first);
        set.unite(sourceSet.second);
        set.notifyChange();
    }
}

CPropertiesContainer& _CSmartObjectEx::properties(QString const& a_set)
{
    return propertiesSet(a_set);
}

CPropertiesContainer const& _CSmartObjectEx::properties(QString const& a_set) const
{
    return const_cast<_CSmartObjectEx*>(this)->propertiesSet(a_set);
}

// An unknown set or key gives an invalid QVariant, and the set is not created.
QVariant _CSmartObjectEx::propertyValue(QString const& a_key, QString const& a_set) const
{
    auto found = m_properties.constFind(a_set);
    if (found == m_properties.constEnd())
        return QVariant();
    return found->value(a_key);
}

void _CSmartObjectEx::setPropertyValue(QString const& a_key, QVariant const& a_value, QString const& a_set)
{
    propertiesSet(a_set).setValue(a_key, a_value);
}

void _CSmartObjectEx::clearPropertiesSet(QString const& a_set)
{
    // The set's values are dropped after the lock: a value may hold a
    // strong reference, whose release must not happen under it.
    CPropertiesContainerEx removed;
    {
        NReference::_ref_locker lock;
        auto found = m_properties.find(a_set);
        if (found == m_properties.end())
            return;
        removed = found.value();
        m_properties.erase(found);
    }
    if (removed.isSerializable(false))
        storedPropertiesChanged();
    emit updateProperties();
}

// The source wins on equal keys and other keys stay: {a:1, b:2} copied onto {b:9, c:3} gives {a:1,
// b:2, c:3}. insert is used instead of setValue so that a whole set causes one signal, not one per
// value.
void _CSmartObjectEx::copyAllProperties(Ptr<ISmartObject const> const& a_source)
{
    Ptr<_CSmartObjectEx const> const source = check_cast<_CSmartObjectEx const>(a_source);
    for (auto const& sourceSet : snapshot(source->m_properties)) {
        CPropertiesContainerEx& set = propertiesSet(sourceSet.first);
        for (auto entry = sourceSet.second.constBegin(); entry != sourceSet.second.constEnd(); ++entry)
            set.insert(entry.key(), entry.value());
        set.notifyChange();
    }
}

void _CSmartObjectEx::storedPropertiesChanged() { }
