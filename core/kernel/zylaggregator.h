#pragma once

#include "person.h"
#include <weftline/notification/notification_error.h>
#include <zyl/kernel/izyltalker.h>

#include <QCoreApplication>
#include <QSet>

namespace NKernel {

class CTalker;

// An operation the aggregator cannot do in its state.
ZYL_DECLARE_ERROR(aggregateStateError);

// Child talkers shown as one person: answers from the default child, the
// status-best child, or a copy of person data of its own.
class CZylAggregator : public CMutablePerson, public virtual IZylTalker
{
public:
    CZylAggregator();
    ~CZylAggregator() override;

    // The derived class's children.
    virtual QSet<Ptr<CTalker>> allTalkers() const = 0;

    QString caption() const override;
    QString firstName() const override;
    QString secondName() const override;
    QString middleName() const override;
    QString nickName() const override;
    QString avatar() const override;
    ContactStatus status() const override;
    int statusIcon() const override;
    QString statusTextHeader() const override;
    QString statusText() const override;
    bool saveVCard(NSerialize::CNodePtr const& a_node) const override;
    void loadVCard(NSerialize::CNodePtr const& a_node) override;
    Ptr<defer::defer_base> setFirstName(QString const& a_name) override;
    Ptr<defer::defer_base> setSecondName(QString const& a_name) override;
    Ptr<defer::defer_base> setMiddleName(QString const& a_name) override;
    Ptr<defer::defer_base> setNickName(QString const& a_name) override;
    Ptr<IIterator<ITalker>> talkersIterator() override;
    Ptr<IConstIterator<ITalker>> talkersIterator() const override;
    Ptr<ITalker const> defaultChild(bool a_flag) const override;
    Ptr<ITalker> defaultChild(bool a_flag) override;
    Ptr<defer::defer_base> setCaption(QString const& a_caption) override;

    QString get(VCardKey a_key) const;
    double activity() const;
    int currentState() const;
    bool hasAggregatedInfo() const;
    bool isEmpty() const;
    Ptr<CTalker> _sourceChild() const;
    Ptr<CTalker> _defaultChild() const;
    void _setDefaultTalker(Ptr<CTalker> const& a_talker);
    void _unsetDefaultTalker();
    void aggregateData(bool a_singleChild);
    void signChildUpdateProperties(Ptr<CTalker> const& a_talker);
    void unsignChildUpdateProperties(Ptr<CTalker> const& a_talker);

protected:
    // The one child when the derived class holds exactly one, else null:
    // the source of a single child's status without a copy of the set.
    virtual Ptr<CTalker> soleTalker() const;
    // From now on the aggregator answers from data of its own, as after a
    // stored card is read: the children attaching later copy nothing over
    // it. A single child's data is taken over first.
    void keepOwnData();

private:
    // Recounts the state after a child came or is about to go.
    void onUpdateChildren();
    // The default child while it is still among the children; null else.
    Ptr<CTalker> liveDefaultChild() const;

    int m_state;
    mutable Ptr<CTalker> m_defaultChild;
};

} // namespace NKernel
