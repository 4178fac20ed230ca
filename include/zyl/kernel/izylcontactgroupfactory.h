#pragma once

#include <weftline/reference/ptr.h>
#include <zyl/kernel/izylclassfactory.h>

#include <QString>

class IZylAccount;
class IZylContactGroup;

// Makes the contact-list groups of a Zyl account; a group's caption is its id.
class IZylContactGroupFactory : public virtual IZylClassFactory
{
public:
    virtual Ptr<IZylContactGroup> create(
        QString const& a_caption, Ptr<IZylAccount> const& a_zylAccount, QString const& a_id)
        = 0;
    // In the active Zyl account.
    virtual Ptr<IZylContactGroup> create(QString const& a_caption) = 0;
    virtual void attache(Ptr<IZylContactGroup> const& a_group) = 0;
};
