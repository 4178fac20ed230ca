#include <weftline/logger/default_tag_provider.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using Provider = mlog::detail::default_tag_provider<wchar_t>;

wchar_t const kAccount[] = L"account";
wchar_t const kObject[] = L"object";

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

} // namespace
