#include <weftline/smartobject/propertiescontainer.h>

#include <weftline/reference/asserter.h>
#include <weftline/smartobject/smartobjectbase.h>

void CPropertiesContainer::notifyChange() { }

CPropertiesContainer::~CPropertiesContainer() = default;

// A null value is never stored here: setting one removes the key. That path returns early because
// remove already notifies.
void CPropertiesContainer::setValue(QString const& a_key, QVariant const& a_value)
{
    if (a_value.isNull()) {
        remove(a_key);
        return;
    }
    insert(a_key, a_value);
    notifyChange();
}

bool CPropertiesContainer::remove(QString const& a_key)
{
    // Named with its class, since a bare remove would call this method again. The notification
    // follows even when the key was absent.
    bool const present = QHash<QString, QVariant>::remove(a_key) != 0;
    notifyChange();
    return present;
}

void CPropertiesContainer::clear()
{
    QHash<QString, QVariant>::clear();
    notifyChange();
}

void CPropertiesContainer::setSerializable(bool, bool) { }

bool CPropertiesContainer::isSerializable(bool) const
{
    return false;
}

QString CPropertiesContainer::name() const
{
    return QString();
}

void CFlagsContainer::notifyChange() { }

CFlagsContainer::~CFlagsContainer() = default;

QString CFlagsContainer::name() const
{
    return QString();
}

void CPropertiesContainerEx::notifyChange()
{
    if (!m_parent)
        return;
    if (!m_loading && isSerializable(false))
        m_parent->storedPropertiesChanged();
    emit m_parent->updateProperties();
}

CPropertiesContainerEx::~CPropertiesContainerEx()
{
    m_parent = nullptr;
}

void CPropertiesContainerEx::setSerializable(bool a_serializable, bool a_kind1Only)
{
    bool const storedBefore = isSerializable(false);
    if (!a_serializable)
        m_serializeMode = NotSaved;
    else
        m_serializeMode = a_kind1Only ? SavedToKind1 : SavedToAnyKind;
    if (m_parent && isSerializable(false) != storedBefore)
        m_parent->storedPropertiesChanged();
}

// A set with an empty name counts as serializable whatever its mode. For a named set in mode
// SavedToKind1 the answer is true only when a_otherKind is false.
bool CPropertiesContainerEx::isSerializable(bool a_otherKind) const
{
    if (m_name.isEmpty())
        return true;
    switch (m_serializeMode) {
    case SavedToKind1:
        return !a_otherKind;
    case SavedToAnyKind:
        return true;
    case NotSaved:
        return false;
    default:
        ZYL_ASSERT_FAIL("no case assert");
    }
}

QString CPropertiesContainerEx::name() const
{
    return m_name;
}

void CPropertiesContainerEx::setParent(_CSmartObjectEx* a_owner, QString const& a_name)
{
    // A plain back pointer without ownership; the name is the key the owner files this set under.
    m_parent = a_owner;
    m_name = a_name;
}

void CFlagsContainerEx::notifyChange()
{
    // Flags use the same signal as properties, so a listener cannot tell from it which of them
    // changed.
    if (m_parent)
        emit m_parent->updateProperties();
}

CFlagsContainerEx::~CFlagsContainerEx()
{
    m_parent = nullptr;
}

QString CFlagsContainerEx::name() const
{
    return m_name;
}

void CFlagsContainerEx::setParent(_CSmartObjectEx* a_owner, QString const& a_name)
{
    m_parent = a_owner;
    m_name = a_name;
}
