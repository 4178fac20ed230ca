#pragma once

#include "contact.h"
#include "factory/contactfactory.h"
#include "factory/zylcontacfactory.h"
#include "factory/zylcontactgroupfactory.h"
#include "kernel_world.h"
#include "zylcontact.h"
#include "zylcontactgroup.h"
#include <weftline/defer/defer_base.h>
#include <weftline/notification/notification_error.h>

#include <memory>

// A contact list in the world's Zyl account: one attached protocol account
// "fake://1", and helpers that make its contacts, merged contacts and groups
// through the factories.
class ContactListWorld
{
public:
    ContactListWorld()
    {
        account->init(nullptr);
        world.zylAccount->attachAccount(account);
    }

    // A contact of the account in the given groups.
    Ptr<NKernel::CContact> contact(QString const& a_uin, QSet<Ptr<NKernel::CZylContactGroup>> const& a_groups = {})
    {
        Ptr<NKernel::CContact> const made = world.manager()._contactFactory()->_create(Uin(a_uin), account);
        made->setGroups(a_groups);
        return made;
    }
    // A merged contact in the Zyl account over the given contacts.
    Ptr<NKernel::CZylContact> merged(QList<Ptr<NKernel::CContact>> const& a_contacts)
    {
        Ptr<NKernel::CZylContact> const made = world.manager()._zylContactFactory()->_create(world.zylAccount, QUuid());
        world.manager()._zylContactFactory()->_attache(made);
        for (Ptr<NKernel::CContact> const& contact : a_contacts)
            world.manager()._contactFactory()->_attache(contact, made);
        return made;
    }
    // An ordinary group of the Zyl account.
    Ptr<NKernel::CZylContactGroup> group(QString const& a_caption)
    {
        Ptr<NKernel::CZylContactGroup> const made
            = world.manager()._groupFactory()->_create(a_caption, world.zylAccount, QString());
        world.manager()._groupFactory()->_attache(made);
        return made;
    }

    KernelWorld world;
    Ptr<NKernel::CAccount> account = world.account(QStringLiteral("1"));
};

// The message of the error a deferred failed with; empty while it has not.
class FailureText
{
public:
    explicit FailureText(Ptr<defer::defer_base> const& a_deferred) { a_deferred->addErrback(Catcher { m_text }); }

    QString text() const { return *m_text; }

private:
    struct Catcher : defer::ResultCallback<notification::CError>
    {
        explicit Catcher(std::shared_ptr<QString> a_text)
            : text(std::move(a_text))
        {
        }
        using defer::ResultCallback<notification::CError>::call;
        void call(notification::CError const& a_error) override { *text = a_error.message(); }
        std::shared_ptr<QString> text;
    };

    std::shared_ptr<QString> m_text = std::make_shared<QString>();
};
