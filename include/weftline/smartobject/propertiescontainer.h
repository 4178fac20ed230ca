#pragma once

#include <weftline/serialize/node.h>
#include <weftline/serialize/serialize_type.h>

#include <QHash>
#include <QSet>
#include <QString>
#include <QVariant>

class _CSmartObjectEx;

// A property set: string keys to values, with a change hook. setValue,
// remove and clear announce every call; writes through the QHash
// operations are not announced.
class CPropertiesContainer : public QHash<QString, QVariant>
{
public:
    virtual void notifyChange();
    virtual ~CPropertiesContainer();
    // A null value removes the key.
    virtual void setValue(QString const& a_key, QVariant const& a_value);
    // Whether the key was there; announces either way.
    virtual bool remove(QString const& a_key);
    virtual void clear();
    virtual void setSerializable(bool a_serializable, bool a_kind1Only);
    virtual bool isSerializable(bool a_otherKind) const;
    virtual QString name() const;
};

// A flag set: the flags that are set. Writers announce a change themselves
// with notifyChange.
class CFlagsContainer : public QSet<QString>
{
public:
    virtual void notifyChange();
    virtual ~CFlagsContainer();
    virtual QString name() const;
};

// The property set a smart object holds under a name: tells its owner of
// every change and records to which kinds of store it is saved.
class CPropertiesContainerEx : public CPropertiesContainer
{
public:
    enum SerializeMode
    {
        NotSaved = 0,
        SavedToKind1 = 1,
        SavedToAnyKind = 2,
    };

    void notifyChange() override;
    ~CPropertiesContainerEx() override;
    void setSerializable(bool a_serializable, bool a_kind1Only) override;
    bool isSerializable(bool a_otherKind) const override;
    QString name() const override;

    // The owner is a plain back-pointer: the owner holds its sets by value,
    // and a strong reference taken while the owner is being built would
    // destroy it.
    void setParent(_CSmartObjectEx* a_owner, QString const& a_name);

    int serializeMode() const { return m_serializeMode; }

    // The saved form (a "PC" node); true when the node was changed.
    bool save(NSerialize::CNodePtr a_setNode, NSerialize::SerializeType a_kind);
    // Merges the node's properties in, raising the mode by the kind.
    void load(NSerialize::CNodePtr const& a_setNode, NSerialize::SerializeType a_kind);

private:
    _CSmartObjectEx* m_parent = nullptr;
    QString m_name;
    int m_serializeMode = NotSaved;
    // A load's writes are what the file holds already: the owner is not
    // told of them as stored changes.
    bool m_loading = false;
};

// The flag set a smart object holds under a name.
class CFlagsContainerEx : public virtual CFlagsContainer
{
public:
    void notifyChange() override;
    ~CFlagsContainerEx() override;
    QString name() const override;

    void setParent(_CSmartObjectEx* a_owner, QString const& a_name);

private:
    _CSmartObjectEx* m_parent = nullptr;
    QString m_name;
};
