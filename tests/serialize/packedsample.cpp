/*
 * Builds the contact list that the packed list tests rewrite and splice, and reads an item's id
 * and a list's packed bytes for their comparisons.
 */
#include "packedsample.h"

#include <memory>

namespace packedsample {

using NSerialize::CNode;
using NSerialize::CNodePtr;

CNodePtr sampleList()
{
    CNodePtr const list = std::make_shared<CNode>(QStringLiteral("contacts"));
    auto const item = [&](QString const& a_id) {
        CNodePtr const node = list->append(QStringLiteral("contact"), QString());
        node->append(QStringLiteral("id"), a_id);
        node->append(QStringLiteral("caption"), QStringLiteral("Контакт ") + a_id);
    };
    for (int index = 0; index < 8; ++index) {
        item(QString::number(index));
        // The note carries the id of item 3, so a search by id that skips the tag check would find
        // it too.
        if (index == 2)
            list->append(QStringLiteral("note"), QString())->append(QStringLiteral("id"), QStringLiteral("3"));
        if (index == 4)
            item(QStringLiteral("4"));
    }
    CNodePtr const late = list->append(QStringLiteral("contact"), QString());
    late->append(QStringLiteral("caption"), QStringLiteral("Поздний"));
    late->append(QStringLiteral("id"), QStringLiteral("late"));
    return list;
}

QString idOf(CNodePtr const& a_item)
{
    return a_item->childText(QStringLiteral("id"));
}

QByteArray bytesOf(CNodePtr const& a_list)
{
    // QByteArray copies the bytes here, so the result stays as it was when the list is rewritten
    // later.
    NSerialize::CPackedBytes const bytes = a_list->packed();
    return QByteArray(bytes.data(), bytes.size());
}

} // namespace packedsample
