/*
 * Answers person queries for a set of child talkers, with m_state deciding where an answer comes
 * from: 0 before a child is known, 1 while a single child answers for itself, 2 once the object
 * holds person data of its own. Names and captions come from the default child until state 2,
 * while status questions go to the child of highest status in any state. Attaching and detaching
 * children ends in onUpdateChildren(), which moves the state up but not down, so a merged object
 * keeps its own data when children leave. m_defaultChild is a cache that const readers may refill.
 */
#include "zylaggregator.h"

#include "talker.h"
#include <weftline/defer/defer_base.h>
#include <weftline/logger/log.h>
#include <weftline/reference/asserter.h>
#include <weftline/reference/iterator_impl.h>

#include <QCoreApplication>
#include <QMetaMethod>

namespace NKernel {

ZYL_DEFINE_ERROR(aggregateStateError,
    "Операция не была заверешена. Некритическая ошибка в программе (ошибка состояния аггрегатора zyl talker'а)");

CZylAggregator::CZylAggregator()
    : m_state(0)
{
}

CZylAggregator::~CZylAggregator() = default;

QString CZylAggregator::caption() const
{
    if (m_state == 2)
        return CPerson::caption();
    Ptr<CTalker> const child = _defaultChild();
    return child ? child->caption() : QString();
}

QString CZylAggregator::get(VCardKey a_key) const
{
    // In state 2 the own data is final: a key that is unset there is not looked up in the
    // children.
    if (m_state == 2)
        return CPerson::get(a_key);
    Ptr<CTalker> const child = _defaultChild();
    return child ? child->get(a_key) : QString();
}

QString CZylAggregator::firstName() const
{
    return get(FirstName);
}

QString CZylAggregator::secondName() const
{
    return get(SecondName);
}

QString CZylAggregator::middleName() const
{
    return get(MiddleName);
}

QString CZylAggregator::nickName() const
{
    return get(NickName);
}

QString CZylAggregator::avatar() const
{
    return get(Avatar);
}

ContactStatus CZylAggregator::status() const
{
    Ptr<CTalker> const source = _sourceChild();
    // With no child to ask, callers get ContactStatus(-1) and have to expect it; statusIcon()
    // answers -1 in the same case.
    return source ? source->status() : ContactStatus(-1);
}

int CZylAggregator::statusIcon() const
{
    Ptr<CTalker> const source = _sourceChild();
    return source ? source->statusIcon() : -1;
}

QString CZylAggregator::statusTextHeader() const
{
    Ptr<CTalker> const source = _sourceChild();
    return source ? source->statusTextHeader() : QString();
}

QString CZylAggregator::statusText() const
{
    Ptr<CTalker> const source = _sourceChild();
    return source ? source->statusText() : QString();
}

double CZylAggregator::activity() const
{
    return 0.0;
}

bool CZylAggregator::saveVCard(NSerialize::CNodePtr const& a_node) const
{
    // Outside state 2 there is no own card to store: the short circuit leaves a_node untouched and
    // answers false.
    return m_state == 2 && CPerson::saveVCard(a_node);
}

void CZylAggregator::loadVCard(NSerialize::CNodePtr const& a_node)
{
    if (!a_node || a_node->isEmpty())
        return;
    // State 2 holds from here on. When the first child attaches later, currentState() gives 1
    // against the old 2, so onUpdateChildren() copies nothing over the loaded card.
    m_state = 2;
    CPerson::loadVCard(a_node);
}

Ptr<defer::defer_base> CZylAggregator::setFirstName(QString const& a_name)
{
    return CMutablePerson::setFirstName(a_name);
}

Ptr<defer::defer_base> CZylAggregator::setSecondName(QString const& a_name)
{
    return CMutablePerson::setSecondName(a_name);
}

Ptr<defer::defer_base> CZylAggregator::setMiddleName(QString const& a_name)
{
    return CMutablePerson::setMiddleName(a_name);
}

Ptr<defer::defer_base> CZylAggregator::setNickName(QString const& a_name)
{
    return CMutablePerson::setNickName(a_name);
}

Ptr<IIterator<ITalker>> CZylAggregator::talkersIterator()
{
    return makeIterator<ITalker>(allTalkers());
}

Ptr<IConstIterator<ITalker>> CZylAggregator::talkersIterator() const
{
    return makeConstIterator<ITalker>(allTalkers());
}

Ptr<ITalker const> CZylAggregator::defaultChild(bool) const
{
    return _defaultChild();
}

Ptr<ITalker> CZylAggregator::defaultChild(bool)
{
    return _defaultChild();
}

// State 1 returns the child's own defer, so the outcome may come later; state 2 stores the caption
// here and succeeds at once. State 0, and state 1 without a live child, fall through to the error
// defer.
Ptr<defer::defer_base> CZylAggregator::setCaption(QString const& a_caption)
{
    if (m_state == 1) {
        // A state-1 aggregator whose last child is gone has no one to pass
        // the caption to.
        if (Ptr<CTalker> const child = liveDefaultChild())
            return child->setCaption(a_caption);
    } else if (m_state == 2) {
        _setCaption(a_caption);
        notifyChangePersonalInfo();
        return defer::create_success();
    }
    return defer::create_error<notification::CError>(notification::CError(aggregateStateError));
}

// Counts no further than two, so three children give 2 just as two do. The result is what the
// children call for and can be lower than m_state, such as 1 against 2 after a merged object lost
// a child.
int CZylAggregator::currentState() const
{
    Ptr<IConstIterator<ITalker>> const it = talkersIterator();
    if (!it->isValid())
        return 0;
    return it->next() ? 2 : 1;
}

bool CZylAggregator::hasAggregatedInfo() const
{
    return m_state == 2;
}

bool CZylAggregator::isEmpty() const
{
    return allTalkers().isEmpty();
}

Ptr<CTalker> CZylAggregator::soleTalker() const
{
    return {};
}

Ptr<CTalker> CZylAggregator::_sourceChild() const
{
    // The best of one child: every status answer of a list's contacts asks
    // this, and a set copied for each answer cost allocations.
    if (Ptr<CTalker> const sole = soleTalker())
        return sole;
    Ptr<CTalker> best;
    for (Ptr<CTalker> const& child : allTalkers()) {
        // The strict comparison keeps the child met first on a tie: statuses 3, 5, 5 give the
        // second one. The order of a QSet is not fixed, so do not rely on which of two equals
        // wins.
        if (!best || child->status().value() > best->status().value())
            best = child;
    }
    return best;
}

Ptr<CTalker> CZylAggregator::_defaultChild() const
{
    Ptr<CTalker> const old = m_defaultChild;
    // A cached child at Invisible or above stays, even if another child now has a higher status,
    // so the caption does not jump between members.
    if (old && old->status().value() >= ContactStatus::Invisible)
        return old;
    m_defaultChild = nullptr;
    Ptr<CTalker> const source = _sourceChild();
    if (!source)
        return {};
    // The old child gives way only to a strictly higher status: with both at 1, and Invisible
    // above that, old is cached again.
    m_defaultChild = old && source->status().value() <= old->status().value() ? old : source;
    return m_defaultChild;
}

void CZylAggregator::_setDefaultTalker(Ptr<CTalker> const& a_talker)
{
    ZYL_ASSERT(a_talker);
    ZYL_ASSERT(allTalkers().contains(a_talker));
    m_defaultChild = a_talker;
}

void CZylAggregator::_unsetDefaultTalker()
{
    m_defaultChild = nullptr;
}

void CZylAggregator::aggregateData(bool a_singleChild)
{
    if (a_singleChild && m_state != 1)
        return;
    LOG_INFO << L"Копирем информацию из старого контакта";
    // A state-1 aggregator whose last child is gone copies nothing.
    Ptr<CTalker> const source
        = a_singleChild ? liveDefaultChild() : (m_defaultChild ? m_defaultChild : _defaultChild());
    if (!source)
        return;
    copyAll(*source);
    m_state = 2;
}

void CZylAggregator::keepOwnData()
{
    aggregateData(true);
    // Needed besides the call above, which returns early in state 0 and when no live child is
    // there to copy from.
    m_state = 2;
}

// a_talker has to be in allTalkers() already, since onUpdateChildren() counts that set. The
// connection passes the child's signal on as this object's own.
void CZylAggregator::signChildUpdateProperties(Ptr<CTalker> const& a_talker)
{
    ZYL_ASSERT(QObject::connect(a_talker->getQObject(), _CSmartObjectEx::updatePropertiesSignal(), getQObject(),
        _CSmartObjectEx::updatePropertiesSignal()));
    onUpdateChildren();
}

void CZylAggregator::unsignChildUpdateProperties(Ptr<CTalker> const& a_talker)
{
    ZYL_ASSERT(QObject::disconnect(a_talker->getQObject(), _CSmartObjectEx::updatePropertiesSignal(), getQObject(),
        _CSmartObjectEx::updatePropertiesSignal()));
    onUpdateChildren();
}

void CZylAggregator::onUpdateChildren()
{
    LOG_TRACE << L"Обновился список детей";
    int const old = m_state;
    int const current = currentState();
    if (current != old) {
        LOG_DEBUG << L"Смена состояния с " << old << L" to " << current;
        // Going from 0 to 1 fills the default child cache, which a later merge copies from. A
        // drop, such as 2 to 1, matches neither branch and leaves m_state as it is.
        if (current > old && current == 1) {
            LOG_INFO << L"Запомни первый контакт";
            ZYL_ASSERT(_defaultChild());
            m_state = 1;
        } else if (current == 2) {
            aggregateData(false);
        }
    }
    if (!allTalkers().contains(m_defaultChild))
        _unsetDefaultTalker();
    notifyChangePersonalInfo();
}

Ptr<CTalker> CZylAggregator::liveDefaultChild() const
{
    // The membership test matters because onUpdateChildren() runs while a detaching child is still
    // in the set, so the cache can outlast the child's place there.
    return m_defaultChild && allTalkers().contains(m_defaultChild) ? m_defaultChild : Ptr<CTalker>();
}

} // namespace NKernel
