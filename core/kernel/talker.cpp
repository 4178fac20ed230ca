#include "talker.h"

#include <weftline/logger/log.h>
#include <weftline/sequence/chain.h>
#include <weftline/sequence/event.h>
#include <weftline/serialize/variant.h>
#include <zyl/protocol/protocolproperties.h>

#include <QCoreApplication>

#include <algorithm>
#include <deque>
#include <iterator>
#include <memory>
#include <utility>

namespace NKernel {

namespace {

// The protocol card's one element: the avatar key as a value node.
QString const kAvatarKeyTag = QStringLiteral("img_key");

// Requests out at once, across the accounts: each account's queue sends its
// requests one after another whatever it holds, and a list of 100,000 keys
// queued them all on its arrival, a few hundred bytes each until answered.
constexpr size_t kAvatarRequestsAtOnce = 64;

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

struct CTalker::AvatarRequests
{
    // Oldest first.
    std::deque<AvatarAsk> waiting;
    size_t outstanding = 0;
};

// A request out: answered, or dropped unanswered with its account's queue,
// it makes room for the next.
class CTalker::AvatarRequestSlot
{
public:
    AvatarRequestSlot() { ++avatarRequests().outstanding; }
    ~AvatarRequestSlot()
    {
        if (!m_out)
            return;
        release();
        // Past the application's end no request is sent.
        if (!avatarRequests().waiting.empty() && QCoreApplication::instance())
            sequence::execute_void_callback(&requestWaitingAvatars);
    }
    AvatarRequestSlot(AvatarRequestSlot const&) = delete;
    AvatarRequestSlot& operator=(AvatarRequestSlot const&) = delete;

    void release()
    {
        if (std::exchange(m_out, false))
            --avatarRequests().outstanding;
    }

private:
    bool m_out = true;
};

// Never destroyed, as the asks.
CTalker::AvatarRequests& CTalker::avatarRequests()
{
    static auto* const requests = new AvatarRequests;
    return *requests;
}

CTalker::CTalker() = default;

CTalker::~CTalker() = default;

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

void CTalker::askAvatars()
{
    std::vector<AvatarAsk> asks;
    asks.swap(avatarAsks());
    std::deque<AvatarAsk>& waiting = avatarRequests().waiting;
    std::move(asks.begin(), asks.end(), std::back_inserter(waiting));
    requestWaitingAvatars();
}

void CTalker::requestWaitingAvatars()
{
    // Each request's answer comes in a later turn, its callbacks posted.
    AvatarRequests& requests = avatarRequests();
    while (requests.outstanding < kAvatarRequestsAtOnce && !requests.waiting.empty()) {
        AvatarAsk const ask = std::move(requests.waiting.front());
        requests.waiting.pop_front();
        Ptr<CTalker> const self = ask.talker;
        QVariant const key = ask.key;
        sequence::deferred_result<void> request;
        try {
            request = self->_requestAvatar();
        } catch (...) {
            request = sequence::makeException<void>(sequence::capture_exception());
        }
        auto const slot = std::make_shared<AvatarRequestSlot>();
        auto const answered = [self, slot](QVariant const& a_key) {
            self->setAvatarKey(a_key);
            slot->release();
            requestWaitingAvatars();
        };
        request.add_callback([answered, key] { answered(key); });
        request.add_exception_callback([answered](sequence::exception const&) { answered(QVariant()); });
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
