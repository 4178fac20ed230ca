// The items of some ids of a packed list made nodes, changed there and
// spliced back among the bytes of the others.
#include <weftline/serialize/node.h>
#include <weftline/serialize/packedsplice.h>

#include "packedsample.h"

#include <QSet>
#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

using NSerialize::CNode;
using NSerialize::CNodePtr;
using NSerialize::CPackedSplice;
using packedsample::bytesOf;
using packedsample::idOf;
using packedsample::sampleList;

namespace {

// Removes the list's items of the id.
void removeItems(CNodePtr const& a_list, QString const& a_id)
{
    for (int index = a_list->size() - 1; index >= 0; --index)
        if (a_list->at(index)->tag() == QLatin1String("contact") && idOf(a_list->at(index)) == a_id)
            a_list->erase(a_list->begin() + index, a_list->begin() + index + 1);
}

struct Case
{
    char const* name;
    QSet<QString> ids;
    // How many items the splice makes nodes.
    int picked;
    // The change, made alike to the picked items and to the whole list.
    std::function<void(CNodePtr const& a_items)> change;
};

// Spliced back, at any slice, the list holds the bytes the whole list packs
// into after the same change, and only the picked items were nodes, each
// told with its id.
TEST(PackedSplice, LeavesTheBytesOfTheWholeListChangedAlike)
{
    std::vector<Case> const cases {
        { "an item's caption", { "3" }, 1,
            [](CNodePtr const& a_items) {
                for (CNodePtr const& item : *a_items)
                    if (item->tag() == QLatin1String("contact") && idOf(item) == QLatin1String("3"))
                        item->value(QStringLiteral("caption"))->setText(QStringLiteral("Иван"));
            } },
        { "an item removed and one added", { "0", "6", "new" }, 2,
            [](CNodePtr const& a_items) {
                removeItems(a_items, QStringLiteral("0"));
                a_items->append(QStringLiteral("contact"), QString())
                    ->append(QStringLiteral("id"), QStringLiteral("new"));
            } },
        { "a repeated id, and an id read past the caption", { "4", "late" }, 3,
            [](CNodePtr const& a_items) {
                removeItems(a_items, QStringLiteral("4"));
                removeItems(a_items, QStringLiteral("late"));
            } },
        { "every item gone, the note left", { "0", "1", "2", "3", "4", "5", "6", "7", "late" }, 10,
            [](CNodePtr const& a_items) { a_items->remove(QStringLiteral("contact")); } },
    };
    for (Case const& each : cases)
        for (size_t const slice : { size_t(1), size_t(1000) }) {
            SCOPED_TRACE(std::string(each.name) + (slice == 1 ? ", a child a step" : ", at once"));
            CNodePtr const expected = sampleList();
            each.change(expected);
            ASSERT_TRUE(expected->pack() || expected->isEmpty());

            CNodePtr const list = sampleList();
            ASSERT_TRUE(list->pack());
            CPackedSplice splice(list, QStringLiteral("contact"), QStringLiteral("id"), each.ids);
            while (!splice.pickMore(slice))
                ASSERT_TRUE(list->isPacked()) << "the list stays packed while its items are read";
            ASSERT_EQ(splice.picked()->size(), each.picked);
            ASSERT_EQ(int(splice.pickedIds().size()), each.picked);
            for (int index = 0; index < each.picked; ++index)
                EXPECT_EQ(splice.pickedIds()[size_t(index)], idOf(splice.picked()->at(index)));
            each.change(splice.picked());
            while (!splice.spliceMore(slice)) { }
            EXPECT_EQ(bytesOf(list), bytesOf(expected));
        }
}

// A picked item held outside the splice would no longer be part of the
// list: the splice refuses, and the list keeps its block.
TEST(PackedSplice, RefusesWhileAPickedItemIsHeldElsewhere)
{
    CNodePtr const list = sampleList();
    ASSERT_TRUE(list->pack());
    QByteArray const before = bytesOf(list);
    CPackedSplice splice(list, QStringLiteral("contact"), QStringLiteral("id"), { QStringLiteral("5") });
    while (!splice.pickMore(1)) { }
    CNodePtr const held = splice.picked()->first();
    EXPECT_THROW(splice.spliceMore(1000), std::logic_error);
    EXPECT_EQ(bytesOf(list), before);
}

} // namespace
