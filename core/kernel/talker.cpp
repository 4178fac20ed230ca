#include "talker.h"

#include <weftline/application/time_seam.h>
#include <weftline/logger/log.h>
#include <weftline/sequence/chain.h>
#include <weftline/sequence/event.h>
#include <weftline/serialize/variant.h>
#include <zyl/protocol/protocolproperties.h>

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <deque>
#include <memory>
#include <unordered_map>
#include <utility>

namespace NKernel {

namespace {

// The protocol card's one element: the avatar key as a value node.
QString const kAvatarKeyTag = QStringLiteral("img_key");

// Requests out at once for each source: an account's queue sends its
// requests one after another whatever it holds, and a list of 100,000 keys
// queued them all on its arrival, a few hundred bytes each until answered.
constexpr size_t kAvatarRequestsAtOnce = 64;

// A request unanswered this long gives back its room and forgets its key as
// a failure does: a silent server holds its source's room for no longer.
constexpr std::chrono::milliseconds kAvatarAnswerWait { 60000 };

// The single key an element holds; null unless it holds exactly one.
QVariant storedKey(NSerialize::CNodePtr const& a_element)
{
    QList<QVariant> const values = NSerialize::toVariantList(a_element);
    return values.size() == 1 ? values.first() : QVariant();
}

} // namespace

// Never destroyed: a turn drains it, and a program that ends with asks left
// must not release their talkers after the kernel has gone.
std::vector<CTalker::AvatarAsk>& CTalker::avatarAsks()
{
    static auto* const asks = new std::vector<AvatarAsk>;
    return *asks;
}

struct CTalker::SourceRequests
{
    // Oldest first.
    std::deque<AvatarAsk> waiting;
    size_t outstanding = 0;
    // The requests out; a source silent this long fails them all. One timer
    // a source, restarted at each answer and request: a timer a request
    // piled up tens of thousands of pending timers over a list's answers.
    std::vector<std::weak_ptr<AvatarRequestSlot>> out;
    std::unique_ptr<QTimer> silence;
};

struct CTalker::AvatarRequests
{
    std::unordered_map<CTalker const*, std::shared_ptr<SourceRequests>> sources;
};

// A request out: answered, failed, timed out, or dropped unanswered with its
// account's queue, it makes room for its source's next.
class CTalker::AvatarRequestSlot
{
public:
    AvatarRequestSlot(Ptr<CTalker> a_talker, std::shared_ptr<SourceRequests> a_source)
        : m_talker(std::move(a_talker))
        , m_source(std::move(a_source))
    {
        ++m_source->outstanding;
    }
    ~AvatarRequestSlot()
    {
        if (!m_out)
            return;
        release();
        // Past the application's end no request is sent.
        if (!m_source->waiting.empty() && QCoreApplication::instance())
            sequence::execute_void_callback([source = m_source] { requestWaitingAvatars(source); });
    }
    AvatarRequestSlot(AvatarRequestSlot const&) = delete;
    AvatarRequestSlot& operator=(AvatarRequestSlot const&) = delete;

    // The first of the answer, the failure (a null key) and the timeout
    // holds: a late answer must not end the talker's next request.
    void answer(QVariant const& a_key)
    {
        if (!m_out)
            return;
        m_talker->setAvatarKey(a_key);
        release();
        // The silence counts from the source's last answer, and only while
        // it has requests out.
        if (m_source->silence && m_source->outstanding)
            m_source->silence->start();
        else if (m_source->silence)
            m_source->silence->stop();
        requestWaitingAvatars(m_source);
    }

private:
    void release()
    {
        if (std::exchange(m_out, false))
            --m_source->outstanding;
    }

    Ptr<CTalker> m_talker;
    std::shared_ptr<SourceRequests> m_source;
    bool m_out = true;
};

// Never destroyed, as the asks.
CTalker::AvatarRequests& CTalker::avatarRequests()
{
    static auto* const requests = new AvatarRequests;
    return *requests;
}

CTalker::CTalker() = default;

// A source's address may come back with another talker.
CTalker::~CTalker()
{
    dropAvatarRequests(this);
}

QString CTalker::caption() const
{
    QString const caption = CPerson::caption();
    return caption.isEmpty() ? uin() : caption;
}

bool CTalker::savePCard(NSerialize::CNodePtr const& a_node) const
{
    if (m_avatarKey.isNull())
        return a_node->remove(kAvatarKeyTag) > 0;
    NSerialize::CNodePtr const element = a_node->value(kAvatarKeyTag);
    if (element && NSerialize::toVariantList(element) == QList<QVariant> { m_avatarKey })
        return false;
    a_node->remove(kAvatarKeyTag);
    a_node->append(kAvatarKeyTag, QString())->append(NSerialize::fromVariant(m_avatarKey));
    return true;
}

void CTalker::loadPCard(NSerialize::CNodePtr const& a_node)
{
    if (!a_node || !m_avatarKey.isNull())
        return;
    if (NSerialize::CNodePtr const element = a_node->value(kAvatarKeyTag)) {
        QVariant const key = storedKey(element);
        if (key.isValid())
            m_avatarKey = key;
    }
}

void CTalker::updateProtocolInfo(QHash<QString, QVariant> a_info)
{
    auto const key = a_info.constFind(PROPERTIES::IconHash);
    auto const picture = a_info.constFind(PROPERTIES::Icon);
    if (key != a_info.cend()) {
        if (picture != a_info.cend()) {
            // The picture came with its key.
            keepAvatarKey(key.value());
            setAvavtar(picture.value().toByteArray());
        } else {
            receiveAvatarKey(key.value());
        }
    } else if (picture != a_info.cend()) {
        setAvavtar(picture.value().toByteArray());
    }
    CPerson::updateProtocolInfo(a_info);
}

void CTalker::receiveAvatarKey(QVariant const& a_key)
{
    LOG_INFO << L"Получен ключь аватарки " << a_key.toString().toStdWString();
    if (a_key.isNull()) {
        LOG_DEBUG << L"Клуч пустой, значит и аватарка пустая";
        // A picture that came without its key has none to drop: its id
        // going is the list's change then.
        bool const hadPicture = !CPerson::avatar().isEmpty() && m_avatarKey.isNull();
        keepAvatarKey(QVariant());
        _setAvatar(QString());
        if (hadPicture)
            notifyContactListDataChange();
        return;
    }
    if (a_key == m_avatarKey || a_key == m_requestedAvatarKey)
        return;
    m_requestedAvatarKey = a_key;
    // Asked in a later turn, all the keys of a turn together, and answered
    // straight on the request: a list of thousands keeps a request for each
    // until the server has sent every picture, and a step of its own for
    // each talker, made between the contacts the load makes, left the heap
    // they freed in holes among those contacts.
    std::vector<AvatarAsk>& asks = avatarAsks();
    asks.push_back({ Ptr<CTalker>(this), a_key });
    if (asks.size() == 1)
        sequence::execute_void_callback(&askAvatars);
}

CTalker const* CTalker::avatarSource() const
{
    return this;
}

void CTalker::dropAvatarRequests(CTalker const* a_source)
{
    auto& sources = avatarRequests().sources;
    auto const found = sources.find(a_source);
    if (found == sources.end())
        return;
    std::shared_ptr<SourceRequests> const dropped = std::move(found->second);
    sources.erase(found);
    // Released outside the table: a talker released may be a source too.
    std::deque<AvatarAsk> waiting;
    waiting.swap(dropped->waiting);
    for (AvatarAsk const& ask : waiting)
        ask.talker->m_requestedAvatarKey = QVariant();
}

void CTalker::watchSilence(std::shared_ptr<SourceRequests> const& a_source, std::weak_ptr<AvatarRequestSlot> a_slot)
{
    if (!QCoreApplication::instance())
        return;
    auto& out = a_source->out;
    out.erase(std::remove_if(out.begin(), out.end(), [](auto const& a_out) { return a_out.expired(); }), out.end());
    out.push_back(std::move(a_slot));
    if (!a_source->silence) {
        a_source->silence = std::make_unique<QTimer>();
        a_source->silence->setSingleShot(true);
        std::weak_ptr<SourceRequests> const watched = a_source;
        QObject::connect(a_source->silence.get(), &QTimer::timeout, [watched] {
            std::shared_ptr<SourceRequests> const source = watched.lock();
            if (!source)
                return;
            std::vector<std::weak_ptr<AvatarRequestSlot>> late;
            late.swap(source->out);
            for (auto const& waited : late) {
                if (std::shared_ptr<AvatarRequestSlot> const slot = waited.lock())
                    slot->answer(QVariant());
            }
        });
    }
    // A request sent is no sign of the source's life: it does not put off
    // the end of those already out.
    if (!a_source->silence->isActive())
        a_source->silence->start(timeSeam::scaled(kAvatarAnswerWait));
}

void CTalker::askAvatars()
{
    std::vector<AvatarAsk> asks;
    asks.swap(avatarAsks());
    auto& sources = avatarRequests().sources;
    std::vector<std::shared_ptr<SourceRequests>> asked;
    for (AvatarAsk& ask : asks) {
        std::shared_ptr<SourceRequests>& source = sources[ask.talker->avatarSource()];
        if (!source)
            source = std::make_shared<SourceRequests>();
        if (std::find(asked.begin(), asked.end(), source) == asked.end())
            asked.push_back(source);
        source->waiting.push_back(std::move(ask));
    }
    for (std::shared_ptr<SourceRequests> const& source : asked)
        requestWaitingAvatars(source);
}

void CTalker::requestWaitingAvatars(std::shared_ptr<SourceRequests> const& a_source)
{
    // Each request's answer comes in a later turn, its callbacks posted.
    while (a_source->outstanding < kAvatarRequestsAtOnce && !a_source->waiting.empty()) {
        AvatarAsk const ask = std::move(a_source->waiting.front());
        a_source->waiting.pop_front();
        QVariant const key = ask.key;
        sequence::deferred_result<void> request;
        try {
            request = ask.talker->_requestAvatar();
        } catch (...) {
            request = sequence::makeException<void>(sequence::capture_exception());
        }
        auto const slot = std::make_shared<AvatarRequestSlot>(ask.talker, a_source);
        watchSilence(a_source, slot);
        request.add_callback([slot, key] { slot->answer(key); });
        request.add_exception_callback([slot](sequence::exception const&) { slot->answer(QVariant()); });
    }
}

void CTalker::setAvatarKey(QVariant const& a_key)
{
    m_requestedAvatarKey = QVariant();
    keepAvatarKey(a_key);
}

void CTalker::keepAvatarKey(QVariant const& a_key)
{
    if (a_key == m_avatarKey && a_key.isNull() == m_avatarKey.isNull())
        return;
    m_avatarKey = a_key;
    notifyContactListDataChange();
}

} // namespace NKernel
