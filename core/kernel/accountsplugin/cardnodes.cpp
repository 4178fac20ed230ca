/*
 * Moves a person's card, a chosen status and node ids between kernel objects and the nodes of a
 * stored tree. The saving functions write into the tree and answer whether it changed, while
 * loadStatus() hands what it reads to the account. Both directions share statusWord(), so a status
 * from 1 to 8 reads back as it was saved.
 */
#include "cardnodes.h"

#include "nodefunctions.h"
#include "tags.h"

#include <weftline/logger/log.h>
#include <zyl/kernel/iperson.h>
#include <zyl/kernel/izylaccount.h>
#include <zyl/zylutils/optim.h>

#include <algorithm>

namespace NAccountsPlugins {

namespace {

// More "vCard" children than this are a damaged node, cleared before the
// card is written.
int const kTolerableCards = 2;

// The words 1 to 8 are read back; 0 and "default" read as 0.
int const kFirstReadStatus = ContactStatus::Offline;
int const kLastStatus = ContactStatus::FreeForChat;

} // namespace

QString childText(CNodePtr const& a_node, QString const& a_tag)
{
    return a_node ? a_node->childText(a_tag) : QString();
}

QString nodeId(CNodePtr const& a_node)
{
    if (!a_node)
        return QString();
    QString const text = a_node->childText(NTags::idTag);
    if (text.isNull())
        return QString();
    QString shared = optim::getStringByValue<GlobalStrings>(text);
    // An empty answer counts as no match in that table; when neither table has the id, the node's
    // own text is returned.
    if (shared.isEmpty())
        shared = optim::getStringByValue<optim::KernelObjectIdHash>(text);
    if (shared.isEmpty())
        return text;
    // A packed node is left packed: its bytes hold no shared text anyway.
    if (!a_node->isPacked())
        a_node->value(NTags::idTag)->setText(shared);
    return shared;
}

bool saveVCardNode(Ptr<IPerson> const& a_person, CNodePtr const& a_node)
{
    bool changed = false;
    // Counted, not gathered: every item of a large list is asked at each save.
    auto const cards = std::count_if(
        a_node->begin(), a_node->end(), [](CNodePtr const& a_child) { return a_child->tag() == NTags::vCardTag; });
    // With 2 cards the first is reused; with 3 all go, value() below finds none and a fresh card
    // is made. The removal counts as a change even if the new card stays empty.
    if (cards > kTolerableCards) {
        a_node->remove(NTags::vCardTag);
        changed = true;
    }
    CNodePtr card = a_node->value(NTags::vCardTag);
    bool const made = !card;
    if (made)
        card = std::make_shared<NSerialize::CNode>(NTags::vCardTag);
    if (a_person->saveVCard(card))
        changed = true;
    // A fresh card is filled while detached and joins the node only when it holds something, so no
    // empty child is left behind.
    if (made && !card->isEmpty()) {
        a_node->append(card);
        return true;
    }
    return changed;
}

QString statusWord(ContactStatus a_status)
{
    return QString::fromLatin1(a_status.logName());
}

ContactStatus statusFromWord(QString const& a_word)
{
    for (int status = kFirstReadStatus; status <= kLastStatus; ++status) {
        if (a_word == statusWord(status))
            return status;
    }
    return ContactStatus::Unknown;
}

bool saveStatus(Ptr<IZylAccount const> const& a_account, CNodePtr const& a_root)
{
    LOG_TRACE << L"Сохранить статус zyl account'а";
    CNodePtr const status = ensureTag(a_root, NTags::statusTag);
    bool changed = false;
    QString const word = statusWord(a_account->targetStatus());
    if (status->text() != word) {
        status->setText(word);
        changed = true;
    }
    // -1 stands for no icon and is stored as empty text, which loadStatus() turns back into -1;
    // icon 5 is stored as "5".
    int const icon = a_account->targetXStatusIcon();
    QString const iconText = icon == -1 ? QString() : QString::number(icon);
    // Each in this order, whatever the one before answered.
    changed = setTextToChild(status, NTags::status::iconTag, iconText, true) || changed;
    changed = setTextToChild(status, NTags::status::textTag, a_account->targetXStatusText(), true) || changed;
    changed = setTextToChild(status, NTags::status::headerTag, a_account->targetXStatusHeader(), true) || changed;
    return changed;
}

void loadStatus(Ptr<IZylAccount> const& a_account, CNodePtr const& a_root)
{
    CNodePtr const status = a_root->value(NTags::statusTag);
    if (!status)
        return;
    LOG_TRACE << L"Найден статус " << status->text().toStdWString();
    bool isNumber = false;
    int icon = childText(status, NTags::status::iconTag).toInt(&isNumber);
    // toInt() gives 0 on failure, which would pass for icon 0, so a missing or unreadable number
    // is set to -1.
    if (!isNumber)
        icon = -1;
    a_account->setStatus(statusFromWord(status->text()));
    a_account->setXStatus(icon, childText(status, NTags::status::headerTag), childText(status, NTags::status::textTag));
}

} // namespace NAccountsPlugins
