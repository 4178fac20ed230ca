/*
 * Checks the text that logging produces: how Qt values are rendered, how narrow, wide and Qt
 * operands join into one message, and how tags pass from one logging object to the next. The first
 * test writes straight into string streams, while the fixture tests log through a recording sink
 * and compare what it received.
 */
#include "fakes/local_logger.h"

#include <QDateTime>
#include <QStringList>
#include <QtGlobal>

#include <sstream>

namespace {

// Kept global because a Qt message handler is a plain function pointer and cannot carry state of
// its own.
int g_qtMessages = 0;

void countQtMessage(QtMsgType, QMessageLogContext const&, QString const&)
{
    ++g_qtMessages;
}

TEST(LogQtTypeTest, QtValuesAsQtDebugShowsThemWithoutAMessage)
{
    g_qtMessages = 0;
    QtMessageHandler const previous = qInstallMessageHandler(countQtMessage);
    struct Case
    {
        std::function<void(std::wostream&)> write;
        std::wstring expected;
    };
    // The trailing space belongs to each expected text, since QDebug puts one after every value.
    Case const cases[] = {
        { [](std::wostream& a_stream) { mlog::log_qt_type(a_stream, QString("abc")); }, L"\"abc\" " },
        { [](std::wostream& a_stream) { mlog::log_qt_type(a_stream, QString()); }, L"\"\" " },
        { [](std::wostream& a_stream) {
             mlog::log_qt_type(a_stream, QStringList { "a", "b" });
         },
            L"(\"a\", \"b\") " },
        { [](std::wostream& a_stream) { mlog::log_qt_type(a_stream, QString::fromUtf8("Привет")); }, L"\"Привет\" " },
    };
    for (Case const& c : cases) {
        std::wostringstream stream;
        c.write(stream);
        EXPECT_EQ(c.expected, stream.str());
    }
    // The checks above are EXPECT, not ASSERT, so a mismatch cannot leave the test before the old
    // handler is back.
    qInstallMessageHandler(previous);
    EXPECT_EQ(0, g_qtMessages);
}

class ObjectLoggerTest : public LocalLoggerTest
{
};

TEST_F(ObjectLoggerTest, MessagesTakeNarrowUtf8WideTextAndQtValues)
{
    CRecordingSink* sink = addSink();
    LOG_INFO << "Пока " << std::string("ok ") << L"мир " << QString("q") << QByteArray("b") << ' ' << L'w';
    ASSERT_EQ(1u, sink->written().size());
    // Two spaces precede the w: one follows the Qt value "b", the other is the ' ' operand.
    EXPECT_EQ(L"Пока ok мир \"q\" \"b\"  w", sink->written().front());
}

// An object that logs under tags of its own.
class Tagged : public CopyLogger
{
public:
    explicit Tagged(IObjectWithLogger const* a_origin, wchar_t const* a_name, wchar_t const* a_value)
        : CopyLogger(a_origin)
    {
        tags()->set_tag(a_name, a_value);
    }
    void write(wchar_t const* a_text) const { LOG_INFO << a_text; }
};

TEST_F(ObjectLoggerTest, ObjectsCopyTheTagsOfTheirOrigin)
{
    static wchar_t const kSubmodule[] = L"submodule";
    static wchar_t const kObject[] = L"object";
    CRecordingSink* sink = addSink();
    mlog::format<wchar_t> format;
    format << mlog::str_tags() << "|" << mlog::part_message;
    module.set_format(format);

    Tagged const manager(this, kSubmodule, L"plugin manager");
    // Made from manager rather than from the fixture, so it carries both tags.
    Tagged const plugin(&manager, kObject, L"history");
    manager.write(L"m");
    plugin.write(L"p");
    LOG_INFO << L"g";

    ASSERT_EQ(3u, sink->written().size());
    EXPECT_EQ(L"submodule: plugin manager|m", sink->written()[0]);
    // The order of the two tags is left open, so either one passes.
    std::wstring const both = sink->written()[1];
    EXPECT_TRUE(both == L"submodule: plugin manager, object: history|p"
        || both == L"object: history, submodule: plugin manager|p");
    EXPECT_EQ(L"|g", sink->written()[2]);
    EXPECT_TRUE(module.get_tag_provider()->str_tags().empty());
}

} // namespace
