#pragma once

#include <weftline/reference/ptr.h>
#include <zyl/kernel/icontact.h>
#include <zyl/plugin/iplugin.h>

#include <QList>
#include <QString>

class IZylAccount;

// The anti-spam plug-in as the settings pages use it. A task text is the
// plug-in's own form of one question; callers treat it as opaque. A text
// that is no task (not JSON, not an object, question or answer missing) is
// an invalid task: none of these operations throws for it.
class IAntiSpamPlugin : public virtual IPlugin
{
public:
    // What to show as the question; empty for a text that is no task.
    virtual QString description(QString const& a_task) const = 0;
    // What to show as the expected answer.
    virtual QString answer(QString const& a_task) const = 0;
    // The task text of a plain question with its answer.
    virtual QString makeSimpleQuestion(QString const& a_question, QString const& a_answer) const = 0;
    // Whether the user may change the task.
    virtual bool isEditable(QString const& a_task) const = 0;
    // Not provided: both answer empty lists.
    virtual QList<Ptr<IContact>> spamContacts(Ptr<IZylAccount> const& a_account) const = 0;
    virtual QList<Ptr<IContact>> checkContacts(Ptr<IZylAccount> const& a_account) const = 0;
};
