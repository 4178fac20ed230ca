#pragma once

#include <weftline/smartobject/ismartobject.h>
#include <weftline/smartobject/propertiescontainer.h>

#include <QMap>
#include <QObject>

class QMetaMethod;

// The one implementation of the named property and flag sets of a smart
// object. The parent link is left to CSmartObjectEx; nothing creates a bare
// _CSmartObjectEx.
class _CSmartObjectEx : public QObject, public virtual ISmartObject
{
    Q_OBJECT
    Q_INTERFACES(ISmartObject)

public:
    _CSmartObjectEx();
    ~_CSmartObjectEx() override;

    virtual void delete_this() const;

    QObject* getQObject() override;

    CFlagsContainer& flags(QString const& a_set = QString()) override;
    CFlagsContainer const& flags(QString const& a_set = QString()) const override;
    void clearFlagsSet(QString const& a_set = QString()) override;
    bool flagState(QString const& a_flag, QString const& a_set = QString()) const override;
    void setFlagState(QString const& a_flag, bool a_state, QString const& a_set = QString()) override;
    void copyAllFlags(Ptr<ISmartObject const> const& a_source) override;

    CPropertiesContainer& properties(QString const& a_set = QString()) override;
    CPropertiesContainer const& properties(QString const& a_set = QString()) const override;
    QVariant propertyValue(QString const& a_key, QString const& a_set = QString()) const override;
    void setPropertyValue(QString const& a_key, QVariant const& a_value, QString const& a_set = QString()) override;
    void clearPropertiesSet(QString const& a_set = QString()) override;
    void copyAllProperties(Ptr<ISmartObject const> const& a_source) override;

    // A new set starts in mode 0 and is not saved; mode 1 is written for a_kind 1 but not for 2,
    // mode 2 for both.
    bool saveProperties(NSerialize::SerializeType a_kind, NSerialize::CNodePtr& a_node) override;
    bool saveFlags(NSerialize::SerializeType a_kind, NSerialize::CNodePtr& a_node) override;
    void loadProperties(NSerialize::CNodePtr const& a_node, NSerialize::SerializeType a_kind) override;
    void loadFlags(NSerialize::CNodePtr const& a_node, NSerialize::SerializeType a_kind) override;

    // A set the local files store was written, by any path but a load (its
    // own operations, a copy, a clear, its storing switched): the owner
    // tells whoever saves it. Nothing by default.
    virtual void storedPropertiesChanged();

    // updateProperties() as a meta method, found once, for connections made
    // per object of a whole list: by its name each connection searches the
    // meta objects' texts, and to a member function pointer each allocates
    // a slot object.
    static QMetaMethod const& updatePropertiesSignal();

signals:
    void updateChildren();
    void updateProperties();

private:
    // CFlagsContainerEx inherits its base virtually, so static_cast cannot turn the reference from
    // flags() back into it; this one keeps the full type, which setParent needs.
    CFlagsContainerEx& flagsSet(QString const& a_set);
    CPropertiesContainerEx& propertiesSet(QString const& a_set);

    QMap<QString, CFlagsContainerEx> m_flags;
    // A copied container takes its back-pointer along and would report to the old owner, so copy
    // the entries between objects, not the set.
    QMap<QString, CPropertiesContainerEx> m_properties;
};

// Named layers of the class chain; the code that changes children or state
// emits the signals of _CSmartObjectEx itself.
class UpdateChildren : public _CSmartObjectEx
{
public:
    ~UpdateChildren() override = default;
};

class UpdateProperties : public UpdateChildren
{
public:
    ~UpdateProperties() override = default;
};
