#pragma once

#include <weftline/reference/ptr.h>
#include <weftline/reference/weak.h>
#include <weftline/serialize/node.h>
#include <weftline/serialize/serialize_type.h>

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariant>

class CFlagsContainer;
class CPropertiesContainer;

// The interface of most objects of the system: counted, a weak-link target,
// with a weak parent link and named property and flag sets. A null and an
// empty set name both mean the default set.
class ISmartObject : public virtual NReference::IWeakTarget
{
public:
    virtual QObject* getQObject() = 0;

    virtual Ptr<ISmartObject> parent() = 0;
    virtual Ptr<ISmartObject const> parent() const = 0;
    // Refused (false) when a parent is set and a_replace is false.
    virtual bool setParent(Ptr<ISmartObject> const& a_parent, bool a_replace) = 0;

    // The accessors create a missing set, the const forms too.
    virtual CFlagsContainer& flags(QString const& a_set = QString()) = 0;
    virtual CFlagsContainer const& flags(QString const& a_set = QString()) const = 0;
    virtual void clearFlagsSet(QString const& a_set = QString()) = 0;
    virtual bool flagState(QString const& a_flag, QString const& a_set = QString()) const = 0;
    virtual void setFlagState(QString const& a_flag, bool a_state, QString const& a_set = QString()) = 0;
    virtual void copyAllFlags(Ptr<ISmartObject const> const& a_source) = 0;

    virtual CPropertiesContainer& properties(QString const& a_set = QString()) = 0;
    virtual CPropertiesContainer const& properties(QString const& a_set = QString()) const = 0;
    virtual QVariant propertyValue(QString const& a_key, QString const& a_set = QString()) const = 0;
    virtual void setPropertyValue(QString const& a_key, QVariant const& a_value, QString const& a_set = QString()) = 0;
    virtual void clearPropertiesSet(QString const& a_set = QString()) = 0;
    virtual void copyAllProperties(Ptr<ISmartObject const> const& a_source) = 0;

    // True when the tree under the node was changed.
    virtual bool saveProperties(NSerialize::SerializeType a_kind, NSerialize::CNodePtr& a_node) = 0;
    // Flag sets are never saved: false, nothing written.
    virtual bool saveFlags(NSerialize::SerializeType a_kind, NSerialize::CNodePtr& a_node) = 0;
    virtual void loadProperties(NSerialize::CNodePtr const& a_node, NSerialize::SerializeType a_kind) = 0;
    virtual void loadFlags(NSerialize::CNodePtr const& a_node, NSerialize::SerializeType a_kind) = 0;
};

Q_DECLARE_INTERFACE(ISmartObject, "ISmartObject")

// The name the object stands under in Qt signal and slot signatures and
// inside a QVariant.
using SmartObjectPtr = Ptr<ISmartObject>;
Q_DECLARE_METATYPE(SmartObjectPtr)
