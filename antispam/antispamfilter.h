#pragma once

#include "antispamplugin.h"
#include <weftline/reference/weak.h>
#include <weftline/smartobject/smartobject.h>
#include <zyl/kernel/izylmessagefilter.h>

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

class IContact;
class IMessage;
class IMessageFactory;

namespace NAntiSpam {

// One questioned sender: the answer expected, the number of answers given
// since the question (-1 before it was sent) and the messages held meanwhile,
// oldest first.
struct SpamCheckState
{
    QString expectedAnswer;
    int attempts = -1;
    QList<Ptr<IMessage>> heldMessages;
};

// The incoming filter that asks a sender outside the contact list a
// question, holds the sender's messages until the right answer comes and then
// hands them back to the pool; too many wrong answers make the sender spam.
// Nothing is kept across restarts. The plug-in is held weakly: it holds the
// filter, and the pool holds the filter weakly too.
class CAntiSpamFilter : public CSmartObjectEx<ISmartObject>, public virtual IZylMessageFilter
{
    Q_OBJECT

public:
    static constexpr int kPriority = 100;

    explicit CAntiSpamFilter(Ptr<CAntiSpamPlugin> const& a_plugin);
    ~CAntiSpamFilter() override;

    bool reject(Ptr<IMessage> const& a_message) override;
    int priority() const override;
    // Forgets every open question with its held messages; the senders that
    // answered stay accepted.
    void clear();

private:
    bool isNotSpam(Ptr<IContact> const& a_contact) const;
    void setNotSpam(Ptr<IContact> const& a_contact);
    SpamCheckState& checkState(Ptr<IContact> const& a_contact);
    bool isSpam(SpamCheckState const& a_state) const;
    int maxAttemps() const;
    bool isOnlyContactList() const;
    bool isEnable() const;
    bool checkAnswer(SpamCheckState const& a_state, QString const& a_text) const;
    QuestionAndAnswer newTask() const;
    void sendQuestion(QString const& a_question, Ptr<IContact> const& a_contact);
    void sendAccept(Ptr<IContact> const& a_contact);
    QVariant setting(QString const& a_key, QString const& a_group) const;
    Ptr<IMessageFactory> messageFactory() const;

    weak_link<CAntiSpamPlugin> m_plugin;
    QSet<Ptr<IContact>> m_notSpam;
    QMap<Ptr<IContact>, SpamCheckState> m_states;
};

} // namespace NAntiSpam
