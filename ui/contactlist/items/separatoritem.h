#pragma once

#include "item.h"

#include <QString>

class IZylContact;

namespace NContactList {

class CSeparatorGraphicsItem;

// A status heading at the top of the tree while groups are hidden; it shows
// no kernel object.
class CSeparatorItem : public CItem
{
    Q_OBJECT
public:
    enum EType
    {
        Online = 0,
        Offline = 1,
        NotInList = 2,
    };

    CSeparatorItem(CModel* a_model, EType a_type);

    EType type() const { return m_type; }
    // Whether a Zyl contact stands under this kind of separator.
    bool contains(Ptr<IZylContact> const& a_zylContact) const;
    QString caption() const;
    CSeparatorGraphicsItem* separatorGraphicsItem() const;

private:
    EType m_type;
};

} // namespace NContactList
