#pragma once

#include <weftline/plugin/cplugin.h>
#include <zyl/plugins/iantispamplugin.h>

// Task texts as JSON objects with "question", "answer", "description" and
// "script"; text that is not JSON throws std::runtime_error.
class CFakeAntiSpamPlugin : public CPlugin, public virtual IAntiSpamPlugin
{
    Q_OBJECT

public:
    CFakeAntiSpamPlugin();

    QString description(QString const& a_task) const override;
    QString answer(QString const& a_task) const override;
    QString makeSimpleQuestion(QString const& a_question, QString const& a_answer) const override;
    bool isEditable(QString const& a_task) const override;
    QList<Ptr<IContact>> spamContacts(Ptr<IZylAccount> const&) const override { return {}; }
    QList<Ptr<IContact>> checkContacts(Ptr<IZylAccount> const&) const override { return {}; }

    static QString task(QString const& a_question, QString const& a_answer, QString const& a_description = QString(),
        bool a_script = false);
};
