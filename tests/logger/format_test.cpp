/*
 * Checks the parts that turn a log record into text or hold it back: level names, formats, tag
 * providers and filters. No logger takes part; the tests fill a Record by hand with the fields
 * they need, and render() passes it through a local sink. A format collects the parts streamed
 * before part_message in its head and those after it in its tail, and the message goes between
 * them. Records point to their tag and level name providers, so these must live as long as the
 * record is in use.
 */
#include "support/recording_sink.h"
#include <weftline/logger/default_tag_provider.h>
#include <weftline/logger/filter.h>
#include <weftline/logger/format.h>
#include <weftline/logger/inplace_format_provider.h>
#include <weftline/logger/level_names.h>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using Record = mlog::detail::inplace_format_provider<wchar_t>;

// Month and time of day are fixed at March, 09:05:03. Single digits are used so that missing zero
// padding shows.
mlog::log_time timeOf(int a_year, int a_day, int a_milliseconds)
{
    mlog::log_time result;
    result.milliseconds = a_milliseconds;
    // tm_year counts from 1900, so 2009 is stored as 109.
    result.local.tm_year = a_year - 1900;
    // Months count from 0, so 2 is March and must be printed as 03.
    result.local.tm_mon = 2;
    result.local.tm_mday = a_day;
    result.local.tm_hour = 9;
    result.local.tm_min = 5;
    result.local.tm_sec = 3;
    return result;
}

// Writes one record with the given message through a sink with the format.
std::wstring render(mlog::format<wchar_t> const& a_format, Record const& a_record, std::wstring const& a_message)
{
    // The sink is new for each call, so front() is this record. An empty result can mean an empty
    // record or none at all.
    CRecordingSink sink;
    sink.set_format(a_format);
    sink.log_string(a_message.data(), static_cast<std::streamsize>(a_message.size()), a_record);
    return sink.written().empty() ? std::wstring() : sink.written().front();
}

TEST(LevelNamesTest, NamesAndUnknown)
{
    mlog::detail::default_level_name_provider<wchar_t> names;
    struct Case
    {
        int level;
        wchar_t const* name;
    };
    // Numbers on both sides of the known range 0 to 6 give UNKNOWN, negative ones included.
    Case const cases[] = { { 0, L"NONE" }, { 1, L"CRITICAL" }, { 2, L"ERROR" }, { 3, L"WARN" }, { 4, L"INFO" },
        { 5, L"DEBUG" }, { 6, L"TRACE" }, { 7, L"UNKNOWN" }, { -1, L"UNKNOWN" } };
    for (Case const& c : cases)
        EXPECT_STREQ(c.name, names.level_name(c.level)) << c.level;
}

TEST(FormatTest, SecondMessageMarkerIsRefusedAndTheFirstKept)
{
    mlog::format<wchar_t> format;
    format << "a" << mlog::part_message << "b";
    try {
        format << mlog::part_message;
        ADD_FAILURE() << "second marker accepted";
    } catch (std::runtime_error const& error) {
        EXPECT_STREQ("duplicated message attribute", error.what());
    }
    // The format stays usable after the refusal and still adds to the tail: the head holds "a",
    // the tail "b" and "c", and the second marker has left nothing behind.
    format << "c";
    EXPECT_EQ(1u, format.head().size());
    EXPECT_EQ(2u, format.tail().size());
}

TEST(FormatTest, WithoutMarkerTheMessageFollowsTheWholeHead)
{
    mlog::format<wchar_t> format;
    format << "<" << mlog::part_line << ">";
    Record const record({ 12, L"x.cpp" });
    EXPECT_TRUE(format.tail().empty());
    EXPECT_EQ(L"<12>msg", render(format, record, L"msg"));
}

TEST(FormatTest, PartsOfTheRecord)
{
    mlog::detail::default_level_name_provider<wchar_t> names;
    mlog::detail::default_tag_provider<wchar_t> tags;
    struct Case
    {
        mlog::log_part part;
        mlog::log_time time;
        wchar_t const* file;
        std::wstring expected;
    };
    // Day 5 becomes 05 and millisecond 7 becomes 007. The file name is what follows the last
    // slash, or the whole path when it has none.
    Case const cases[] = {
        { mlog::part_year, timeOf(2009, 1, 0), L"", L"2009" },
        { mlog::part_year, timeOf(1999, 1, 0), L"", L"1999" },
        { mlog::part_day, timeOf(2009, 5, 0), L"", L"05" },
        { mlog::part_month, timeOf(2009, 5, 0), L"", L"03" },
        { mlog::part_millisecond, timeOf(2009, 5, 7), L"", L"007" },
        { mlog::part_file_name, {}, L"a/b/c", L"c" },
        { mlog::part_file_name, {}, L"c", L"c" },
        { mlog::part_file_path, {}, L"a/b/c", L"a/b/c" },
        { mlog::part_level_name, {}, L"", L"WARN" },
        { mlog::part_level, {}, L"", L"3" },
        { mlog::part_function, {}, L"", L"WIN32ONLY" },
        { mlog::part_module, {}, L"", L"MOD" },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(int(c.part));
        mlog::format<wchar_t> format;
        // The message is empty in these cases, so the rendered text is the part alone.
        format << c.part << mlog::part_message;
        // The 3 is the level; it yields both "WARN" and "3", depending on the part asked for.
        Record const record({ 1, c.file, L"WIN32ONLY", L"MOD", 0, 3, &tags, &names }, c.time);
        EXPECT_EQ(c.expected, render(format, record, L""));
    }
}

TEST(FormatTest, LevelNameIsPaddedAndTimePartsDropTheAlignment)
{
    mlog::detail::default_level_name_provider<wchar_t> names;
    mlog::format<wchar_t> format;
    // The width of 6 pads INFO with two spaces but does not cut the eight letters of CRITICAL. It
    // must not carry over to the hour, which has its own two digits with a leading zero.
    format << std::setw(6) << std::setfill(L' ') << std::left << mlog::part_level_name << mlog::part_hour << ":"
           << mlog::part_minute;
    // A provider may be null as long as the format asks for nothing from it; here there are no
    // tags.
    Record const info({ 1, L"", nullptr, nullptr, 0, 4, nullptr, &names }, timeOf(2009, 1, 0));
    Record const critical({ 1, L"", nullptr, nullptr, 0, 1, nullptr, &names }, timeOf(2009, 1, 0));
    EXPECT_EQ(L"INFO  09:05", render(format, info, L""));
    EXPECT_EQ(L"CRITICAL09:05", render(format, critical, L""));
}

TEST(TagProviderTest, NamesAreKeyedByAddressAndFoundByText)
{
    // Three arrays with equal text but different addresses: the first two become separate tags,
    // while the third is used for lookup alone.
    static wchar_t const first[] = L"object";
    static wchar_t const second[] = L"object";
    wchar_t const third[] = L"object";
    mlog::detail::default_tag_provider<wchar_t> tags;
    tags.set_tag(first, L"one");
    tags.set_tag(second, L"two");
    tags.set_tag(3, L"three");

    // The tag with the number 3 is kept apart from the named ones and is not counted here.
    ASSERT_EQ(2u, tags.str_tags().size());
    EXPECT_STREQ(L"two", tags.get_tag(second));
    // The order of the two entries depends on their addresses, so the test takes whichever comes
    // first. A lookup by an unknown address falls back to the text and finds that same entry.
    std::wstring const firstInOrder = tags.str_tags().begin()->second;
    EXPECT_EQ(firstInOrder, tags.get_tag(third));
    // An absent tag gives an empty string, not a null pointer.
    EXPECT_STREQ(L"", tags.get_tag(L"absent"));
    EXPECT_STREQ(L"three", tags.get_tag(3));
    EXPECT_STREQ(L"", tags.get_tag(4));

    mlog::format<wchar_t> format;
    format << mlog::str_tags();
    Record const record({ 1, L"", nullptr, nullptr, 0, 4, &tags, nullptr });
    std::wstring const rendered = render(format, record, L"");
    // Either order is right, for the same reason.
    EXPECT_TRUE(rendered == L"object: one, object: two" || rendered == L"object: two, object: one");

    // The caller owns the copy, and a later change to the source must not reach it.
    std::unique_ptr<mlog::tag_provider<wchar_t>> copy(tags.copy());
    tags.set_tag(first, L"changed");
    EXPECT_STREQ(L"one", copy->get_tag(first));
}

TEST(FilterTest, Admission)
{
    static wchar_t const kName[] = L"profile";
    mlog::detail::default_tag_provider<wchar_t> withTag;
    withTag.set_tag(kName, L"a");
    mlog::detail::default_tag_provider<wchar_t> emptyTag;
    emptyTag.set_tag(kName, L"");
    mlog::detail::default_tag_provider<wchar_t> noTags;
    Record const tagged({ 1, L"", nullptr, nullptr, 0, 4, &withTag, nullptr });
    Record const empty({ 1, L"", nullptr, nullptr, 0, 4, &emptyTag, nullptr });
    Record const untagged({ 1, L"", nullptr, nullptr, 0, 4, &noTags, nullptr });

    struct Case
    {
        char const* what;
        mlog::filter_ptr filter;
        Record const* record;
        wchar_t const* message;
        bool admitted;
    };
    // An absent tag and an empty value are treated alike: tag_is with an empty value accepts a
    // record without the tag, and tag_exists refuses one whose value is empty. message_contains
    // respects case, and an empty search text matches any message.
    Case const cases[] = {
        { "contains b in abc", mlog::message_contains(L"b"), &untagged, L"abc", true },
        { "contains b in ABC", mlog::message_contains(L"b"), &untagged, L"ABC", false },
        { "contains b in empty", mlog::message_contains(L"b"), &untagged, L"", false },
        { "contains nothing", mlog::message_contains(L""), &untagged, L"x", true },
        { "is empty, absent", mlog::tag_is(L"profile", L""), &untagged, L"m", true },
        { "is a", mlog::tag_is(L"profile", L"a"), &tagged, L"m", true },
        { "is a, absent", mlog::tag_is(L"profile", L"a"), &untagged, L"m", false },
        { "exists", mlog::tag_exists(L"profile"), &tagged, L"m", true },
        { "exists, empty value", mlog::tag_exists(L"profile"), &empty, L"m", false },
        { "or", mlog::or_filter(mlog::tag_is(L"profile", L"b"), mlog::tag_is(L"profile", L"a")), &tagged, L"m", true },
        { "or, none", mlog::or_filter(mlog::tag_is(L"profile", L"b"), mlog::tag_is(L"profile", L"c")), &tagged, L"m",
            false },
    };
    for (Case const& c : cases) {
        std::wstring const message(c.message);
        EXPECT_EQ(c.admitted, c.filter->allow(*c.record, message.data(), std::streamsize(message.size()))) << c.what;
    }
}

TEST(FilterTest, SinkWritesNothingOfARefusedRecord)
{
    CRecordingSink sink;
    mlog::format<wchar_t> format;
    format << "head " << mlog::part_message << " tail";
    sink.set_format(format);
    sink.add_filter(mlog::message_contains(L"keep"));
    Record const record({ 1, L"" });
    for (std::wstring const message : { L"drop me", L"keep me" })
        sink.log_string(message.data(), std::streamsize(message.size()), record);
    // The refused record leaves an empty entry: its head and tail are held back together with the
    // message.
    EXPECT_EQ((std::vector<std::wstring> { L"", L"head keep me tail" }), sink.written());
}

} // namespace
