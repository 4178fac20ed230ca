#include "person.h"

#include "xmltags.h"
#include <weftline/logger/log.h>
#include <weftline/reference/asserter.h>
#include <zyl/protocol/protocolproperties.h>

namespace NKernel {

namespace {

// The two string columns of the card keys, and what is derived from them.
struct CardTables
{
    QHash<VCardKey, QString> cardKeyToConnectionKey;
    QHash<VCardKey, QString> cardKeyToXmlTag;
    QHash<QString, VCardKey> connectionKeyToCardKey;
    // The protocol keys the card consumes itself.
    QSet<QString> usesPropertiesSet;
};

CardTables buildTables()
{
    struct Row
    {
        VCardKey key;
        // Null for a key without a protocol property.
        QString const* connectionKey;
        QString const& (*xmlTag)();
    };
    // The middle name has the empty protocol key: only a report under the
    // empty key sets it.
    static QString const noName;
    Row const rows[] = {
        { Caption, &PROPERTIES::Caption, &NXmlTags::vCard::caption },
        { FirstName, &PROPERTIES::Name, &NXmlTags::vCard::name::first },
        { SecondName, &PROPERTIES::Family, &NXmlTags::vCard::name::second },
        { MiddleName, &noName, &NXmlTags::vCard::name::middle },
        { NickName, &PROPERTIES::NickName, &NXmlTags::vCard::nickName },
        { Avatar, nullptr, &NXmlTags::vCard::imgIdTag },
        { StatusIcon, &PROPERTIES::StatusIcon, nullptr },
        { StatusText, &PROPERTIES::StatusText, nullptr },
        { StatusTextHeader, &PROPERTIES::StatusTextHeader, nullptr },
    };
    CardTables tables;
    for (Row const& row : rows) {
        if (row.connectionKey)
            tables.cardKeyToConnectionKey.insert(row.key, *row.connectionKey);
        if (row.xmlTag)
            tables.cardKeyToXmlTag.insert(row.key, row.xmlTag());
    }
    for (auto each = tables.cardKeyToConnectionKey.cbegin(); each != tables.cardKeyToConnectionKey.cend(); ++each)
        tables.connectionKeyToCardKey.insert(each.value(), each.key());
    for (QString const* key : { &PROPERTIES::Caption, &PROPERTIES::Name, &PROPERTIES::Family, &PROPERTIES::NickName,
             &PROPERTIES::StatusIcon, &PROPERTIES::StatusText, &PROPERTIES::StatusTextHeader })
        tables.usesPropertiesSet.insert(*key);
    return tables;
}

CardTables const& tables()
{
    static CardTables const built = buildTables();
    return built;
}

} // namespace

CPerson::CPerson()
    : m_status(ContactStatus::Offline)
{
}

CPerson::~CPerson() = default;

QString CPerson::caption() const
{
    if (hasKey(Caption))
        return get(Caption);
    return nickName();
}

QString CPerson::firstName() const
{
    return get(FirstName);
}

QString CPerson::secondName() const
{
    return get(SecondName);
}

QString CPerson::middleName() const
{
    return get(MiddleName);
}

QString CPerson::nickName() const
{
    return get(NickName);
}

int CPerson::sex() const
{
    return 0;
}

QString CPerson::email() const
{
    return QString();
}

QStringList CPerson::emails() const
{
    return QStringList();
}

PersonCardPair CPerson::phoneNumber() const
{
    return PersonCardPair();
}

PersonCardPair CPerson::address() const
{
    return PersonCardPair();
}

QString CPerson::avatar() const
{
    return m_avatar.id;
}

ContactStatus CPerson::status() const
{
    return m_status;
}

int CPerson::statusIcon() const
{
    return m_extStatus.icon;
}

QString CPerson::statusTextHeader() const
{
    return m_extStatus.header;
}

QString CPerson::statusText() const
{
    return m_extStatus.text;
}

bool CPerson::saveVCard(NSerialize::CNodePtr const& a_node) const
{
    bool changed = false;
    QString const& nameTag = NXmlTags::vCard::nameTag();
    if (!hasAnyKeys(nameKeys())) {
        changed = a_node->remove(nameTag) > 0;
    } else {
        LOG_TRACE << L"Сохраним элемент с описанием имён";
        NSerialize::CNodePtr names = a_node->value(nameTag);
        if (!names) {
            names = a_node->append(nameTag, QString());
            changed = true;
        }
        // Every part is written, whatever the earlier ones did.
        changed = saveKey(names, FirstName) || changed;
        changed = saveKey(names, SecondName) || changed;
        changed = saveKey(names, MiddleName) || changed;
    }
    LOG_TRACE << L"Сохраним nickname";
    changed = saveKey(a_node, NickName) || changed;
    changed = saveKey(a_node, Avatar) || changed;
    return changed;
}

void CPerson::loadVCard(NSerialize::CNodePtr const& a_node)
{
    if (!a_node)
        return;
    QString const& nameTag = NXmlTags::vCard::nameTag();
    LOG_TRACE << L"Ищем элемент имен \"" << nameTag.toStdWString() << L"\"";
    if (NSerialize::CNodePtr const names = a_node->value(nameTag)) {
        LOG_TRACE << L"Элемент имен найден, загрузим его";
        loadKey(names, FirstName);
        loadKey(names, SecondName);
        loadKey(names, MiddleName);
    }
    loadKey(a_node, NickName);
    loadKey(a_node, Avatar);
    notifyChangePersonalInfo();
}

QString CPerson::pureCaption() const
{
    return get(Caption);
}

void CPerson::setPureCaption(QString const& a_caption)
{
    m_properties[Caption] = { a_caption, false };
}

QString CPerson::get(VCardKey a_key) const
{
    if (a_key == Avatar)
        return m_avatar.id;
    return m_properties.value(a_key).value.toString();
}

QHash<QString, QVariant> CPerson::info() const
{
    return m_info.toHash();
}

bool CPerson::hasKey(VCardKey a_key) const
{
    return m_properties.contains(a_key);
}

bool CPerson::hasAnyKeys(QSet<VCardKey> const& a_keys) const
{
    for (VCardKey key : a_keys) {
        if (hasKey(key))
            return true;
    }
    return false;
}

QSet<VCardKey> CPerson::nameKeys()
{
    return { FirstName, SecondName, MiddleName };
}

bool CPerson::isKeyLoadable(VCardKey a_key) const
{
    if (a_key == Avatar)
        return true;
    property const* const found = m_properties.find(a_key);
    return !found || !found->pinned;
}

bool CPerson::saveKey(NSerialize::CNodePtr const& a_node, VCardKey a_key) const
{
    QString const value = get(a_key);
    QString const tag = tables().cardKeyToXmlTag.value(a_key);
    NSerialize::CNodePtr const child = a_node->value(tag);
    if (value.isEmpty())
        return a_node->remove(tag) > 0;
    if (!child) {
        a_node->append(tag, value);
        return true;
    }
    if (child->text() == value)
        return false;
    child->setText(value);
    return true;
}

void CPerson::loadKey(NSerialize::CNodePtr const& a_node, VCardKey a_key)
{
    if (!a_node)
        return;
    NSerialize::CNodePtr const child = a_node->value(tables().cardKeyToXmlTag.value(a_key));
    if (!child || !isKeyLoadable(a_key))
        return;
    if (a_key == Avatar)
        m_avatar = AvatarId(child->text(), avatars());
    else
        m_properties[a_key].value = QVariant(child->text());
}

void CPerson::updateProtocolStatus(ContactStatus const& a_status)
{
    if (a_status == m_status)
        return;
    m_status = a_status;
    notifyChangePersonalInfo();
}

void CPerson::updateProtocolExtStatus(ExtendedStatus const& a_status)
{
    if (a_status.icon == m_extStatus.icon && a_status.header == m_extStatus.header && a_status.text == m_extStatus.text)
        return;
    m_extStatus = a_status;
    notifyChangePersonalInfo();
}

void CPerson::updateProtocolInfo(QHash<QString, QVariant> const& a_info)
{
    CardTables const& card = tables();
    // A key beyond the ones the card's shown items use.
    bool otherReported = false;
    bool vCardChanged = false;
    // The first report is most often the only one: no room to spare.
    if (m_info.isEmpty())
        m_info.reserve(a_info.size());
    for (auto each = a_info.cbegin(); each != a_info.cend(); ++each) {
        otherReported = otherReported || !card.usesPropertiesSet.contains(each.key());
        // One value per key, the last reported: the table does not grow with
        // every presence report.
        m_info[each.key()] = each.value();

        VCardKey const key = card.connectionKeyToCardKey.value(each.key(), NoKey);
        switch (key) {
        case NoKey:
            break;
        case StatusIcon:
            m_extStatus.icon = each.value().toInt();
            break;
        case StatusText:
            m_extStatus.text = each.value().toString();
            break;
        case StatusTextHeader:
            m_extStatus.header = each.value().toString();
            break;
        default: {
            property& item = m_properties[key];
            if (!vCardChanged && card.cardKeyToXmlTag.contains(key) && item.value != each.value())
                vCardChanged = true;
            item = { key == Caption ? QVariant(each.value().toString().trimmed()) : each.value(), true };
        }
        }
    }
    if (otherReported)
        notifyChangePersonalInfo();
    if (vCardChanged)
        notifyContactListDataChange();
}

void CPerson::cleanProtocolInfo()
{
    m_status = ContactStatus::Unknown;
    m_extStatus = ExtendedStatus();
    notifyChangePersonalInfo();
}

void CPerson::copyAll(CPerson const& a_other)
{
    m_properties = a_other.m_properties;
    m_avatar = a_other.m_avatar;
    if (get(Caption).trimmed().isEmpty())
        _setCaption(a_other.caption());
}

void CPerson::_setAvatar(QString const& a_id)
{
    // Without a repository the id is kept uncounted.
    m_avatar = AvatarId(a_id, avatars());
}

void CPerson::setAvavtar(QByteArray const& a_picture)
{
    // Nowhere to store the picture: nothing changes.
    std::shared_ptr<CAvatarsRepository> const repository = avatars();
    if (!repository)
        return;
    QString const before = m_avatar.id;
    repository->reset(m_avatar);
    m_avatar = repository->save(a_picture);
    repository->reset(m_avatar);
    notifyChangePersonalInfo();
    // The picture's id is the card's in the list's file.
    if (m_avatar.id != before)
        notifyContactListDataChange();
}

void CPerson::_setCaption(QString const& a_caption)
{
    m_properties[Caption] = { a_caption, true };
    notifyChangePersonalInfo();
    notifyContactListDataChange();
}

Ptr<defer::defer_base> CPerson::setInfo(QHash<VCardKey, QVariant> const& a_info, bool a_pinned)
{
    bool changed = false;
    for (auto each = a_info.cbegin(); each != a_info.cend(); ++each) {
        property& item = m_properties[each.key()];
        if (!changed && item.value != each.value())
            changed = true;
        item = { each.value(), a_pinned };
    }
    if (changed) {
        notifyChangePersonalInfo();
        // The card is kept in the list's file.
        notifyContactListDataChange();
    }
    return defer::create_success();
}

CMutablePerson::CMutablePerson() = default;

CMutablePerson::~CMutablePerson() = default;

void CMutablePerson::beginSetInfo()
{
    if (m_inTransaction)
        ZYL_ASSERT_FAIL("!isInTransaction()");
    m_inTransaction = true;
}

Ptr<defer::defer_base> CMutablePerson::endSetInfo()
{
    if (!m_inTransaction)
        ZYL_ASSERT_FAIL("isInTransaction()");
    QHash<VCardKey, QVariant> pending;
    pending.swap(m_pendingInfo);
    m_inTransaction = false;
    return setInfo(pending);
}

Ptr<defer::defer_base> CMutablePerson::setFirstName(QString const& a_name)
{
    return setSomeInfo(FirstName, a_name);
}

Ptr<defer::defer_base> CMutablePerson::setSecondName(QString const& a_name)
{
    return setSomeInfo(SecondName, a_name);
}

Ptr<defer::defer_base> CMutablePerson::setMiddleName(QString const& a_name)
{
    return setSomeInfo(MiddleName, a_name);
}

Ptr<defer::defer_base> CMutablePerson::setNickName(QString const& a_name)
{
    return setSomeInfo(NickName, a_name);
}

bool CMutablePerson::isInTransaction() const
{
    return m_inTransaction;
}

Ptr<defer::defer_base> CMutablePerson::setSomeInfo(VCardKey a_key, QVariant const& a_value)
{
    if (!m_inTransaction)
        return setInfo(QHash<VCardKey, QVariant> { { a_key, a_value } });
    m_pendingInfo.insert(a_key, a_value);
    return defer::create_error();
}

} // namespace NKernel
