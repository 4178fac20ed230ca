#include <weftline/logger/default_tag_provider.h>
#include <weftline/logger/object_tags.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using Provider = mlog::detail::default_tag_provider<wchar_t>;

wchar_t const kAccount[] = L"account";
wchar_t const kObject[] = L"object";
wchar_t const kUin[] = L"uin";
wchar_t const kId[] = L"id";

std::unique_ptr<mlog::tag_provider<wchar_t>> copyOf(mlog::tag_provider<wchar_t> const& a_origin)
{
    return std::unique_ptr<mlog::tag_provider<wchar_t>>(a_origin.copy());
}

// Copies share what they start from, yet each stays a snapshot: what is set
// on the origin or on one copy afterwards reaches no other.
TEST(TagProviderTest, CopiesKeepTheTagsOfTheirMomentAndTheirOwn)
{
    Provider origin;
    origin.set_tag(kAccount, L"100");
    auto const first = copyOf(origin);
    auto const second = copyOf(origin);
    first->set_tag(kObject, L"contact");
    first->set_tag(kAccount, L"200");
    origin.set_tag(kAccount, L"300");
    auto const grandchild = copyOf(*first);
    first->set_tag(kObject, L"changed");

    EXPECT_STREQ(L"300", origin.get_tag(kAccount));
    EXPECT_STREQ(L"200", first->get_tag(kAccount));
    EXPECT_STREQ(L"100", second->get_tag(kAccount));
    EXPECT_STREQ(L"", second->get_tag(kObject));
    EXPECT_STREQ(L"200", grandchild->get_tag(kAccount));
    EXPECT_STREQ(L"contact", grandchild->get_tag(kObject));
    // A name built at run time finds the tag by its text.
    std::wstring const built = std::wstring(L"acc") + L"ount";
    EXPECT_STREQ(L"200", grandchild->get_tag(built.c_str()));
    Provider::named_tags const all = grandchild->str_tags();
    ASSERT_EQ(2u, all.size());
    EXPECT_EQ(L"200", all.at(kAccount));
    EXPECT_EQ(L"contact", all.at(kObject));
}

// An object's own tags, kept as shared text until read, answer as tags set in
// wide form do, also past the few held in place and mixed with wide ones.
TEST(ObjectTagsTest, OwnTagsOverTheOriginsAsAtTheirMoment)
{
    Provider origin;
    origin.set_tag(kAccount, L"100");
    origin.set_tag(kObject, L"account");
    origin.set_tag(7, L"seven");
    mlog::object_tags tags(origin);
    origin.set_tag(kAccount, L"changed");
    tags.set_tag(kObject, QStringLiteral("contact"));
    tags.set_tag(kUin, QStringLiteral("\u0411\u043E\u0431"));
    auto const beforeId = copyOf(tags);
    tags.set_tag(kId, QStringLiteral("{1}"));
    tags.set_tag(kObject, QStringLiteral("zyl contact"));
    tags.set_tag(L"fifth", std::wstring(L"wide"));
    tags.set_tag(kUin, QStringLiteral("200"));

    EXPECT_STREQ(L"100", tags.get_tag(kAccount));
    EXPECT_STREQ(L"zyl contact", tags.get_tag(kObject));
    EXPECT_STREQ(L"200", tags.get_tag(kUin));
    EXPECT_STREQ(L"{1}", tags.get_tag(std::wstring(L"id").c_str()));
    EXPECT_STREQ(L"wide", tags.get_tag(L"fifth"));
    EXPECT_STREQ(L"seven", tags.get_tag(7));
    EXPECT_STREQ(L"", tags.get_tag(8));
    EXPECT_STREQ(L"\u0411\u043E\u0431", beforeId->get_tag(kUin));
    EXPECT_STREQ(L"contact", beforeId->get_tag(kObject));
    EXPECT_STREQ(L"", beforeId->get_tag(kId));
    Provider::named_tags const all = tags.str_tags();
    EXPECT_EQ(5u, all.size());
    EXPECT_EQ(L"100", all.at(kAccount));
    EXPECT_EQ(L"zyl contact", all.at(kObject));
}

// Objects made from one origin share its snapshot; one made from an object
// sees that object's tags as they were when it was made.
TEST(ObjectTagsTest, ObjectsMadeFromAnObjectKeepItsTagsOfThatMoment)
{
    Provider global;
    global.set_tag(kAccount, L"100");
    mlog::object_tags account(global);
    account.set_tag(kObject, std::wstring(L"account"));
    EXPECT_EQ(global.snapshot(), global.snapshot());
    mlog::tag_provider<wchar_t> const& origin = account;
    mlog::object_tags contact(origin);
    account.set_tag(kObject, QStringLiteral("renamed"));
    mlog::object_tags later(origin);
    contact.set_tag(kUin, QStringLiteral("300"));

    EXPECT_STREQ(L"account", contact.get_tag(kObject));
    EXPECT_STREQ(L"renamed", later.get_tag(kObject));
    EXPECT_STREQ(L"100", later.get_tag(kAccount));
    EXPECT_STREQ(L"", later.get_tag(kUin));
    EXPECT_EQ(3u, contact.str_tags().size());
}

} // namespace
