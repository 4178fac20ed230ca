#pragma once

#include "antispamtask.h"
#include <weftline/plugin/cplugin.h>
#include <zyl/plugins/iantispamplugin.h>

#include <QPair>

#include <chrono>
#include <functional>

class ISettingsPlugin;

namespace NAntiSpam {

class CAntiSpamFilter;

// Any 32-bit number; the plug-in draws its choices from it.
using RandomSource = std::function<quint32()>;

// (question, expected answer)
using QuestionAndAnswer = QPair<QString, QString>;

// The plug-in that keeps the question tasks and puts the anti-spam filter
// into the message pool; its timer makes the filter forget every open
// question now and then.
class CAntiSpamPlugin : public CPlugin, public virtual IAntiSpamPlugin
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kClearInterval { 1200000 };

    explicit CAntiSpamPlugin(Ptr<IPluginManager> const& a_manager);
    ~CAntiSpamPlugin() override;

    bool init() override;
    void setupInterconnections() override;

    QString description(QString const& a_task) const override;
    QString answer(QString const& a_task) const override;
    QString makeSimpleQuestion(QString const& a_question, QString const& a_answer) const override;
    bool isEditable(QString const& a_task) const override;
    QList<Ptr<IContact>> spamContacts(Ptr<IZylAccount> const& a_account) const override;
    QList<Ptr<IContact>> checkContacts(Ptr<IZylAccount> const& a_account) const override;

    Ptr<ISettingsPlugin> settings() const;
    // A valid task drawn from the active account's "questions", else the
    // built-in one.
    QuestionAndAnswer getTask() const;
    // A sum of four small numbers.
    QuestionAndAnswer defTask() const;
    static Task makeTask(QString const& a_text);

    // The default draws from QRandomGenerator::global().
    void setRandomSource(RandomSource a_random);

protected:
    void timerEvent(QTimerEvent* a_event) override;

private:
    Ptr<CAntiSpamFilter> m_filter;
    int m_clearTimerId = 0;
    RandomSource m_random;
};

} // namespace NAntiSpam
