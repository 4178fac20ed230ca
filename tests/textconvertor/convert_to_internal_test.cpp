/*
 * Checks how message bytes become internal markup, given a MIME type, a charset and a smile table.
 * The first test covers whole conversions, with the format named or guessed from the text; the
 * second asks for the guess alone. The fake table supplies a convertor filled by the shared
 * fixture.
 */
#include "convert_to_internal.h"
#include "fakes/smile_fixture.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace textconvertor;

namespace {

// The smiles plug-in's tables answer only their convertor here.
class CFakeSmileTable : public ISmileTable
{
public:
    CFakeSmileTable() { textconvertor_test::fillSmiles(m_convertor); }
    // No case here should reach this method, so a call is treated as a failure.
    QString allToInternal(QString const&) const override { ZYL_ASSERT_FAIL("no case assert"); }
    QString allFromInternalToPlaint(QString const& a_text) const override { return a_text; }
    QString allToDisplayHtml(QString const& a_text) const override { return a_text; }
    CSmileConvertor const* smileConvertor() const override { return &m_convertor; }

private:
    CSmileConvertor m_convertor;
};

} // namespace

TEST(ConvertToInternal, ReadsEachFormatByTypeOrByItsLook)
{
    struct Case
    {
        QString mimeType;
        QByteArray charset;
        QByteArray bytes;
        QString internal;
    };
    // With an empty type the look decides: "<html>" at the very start means HTML, but one space
    // before it makes the text plain. Type names match by case, so "TEXT/HTML" is shown escaped,
    // as an unknown type is. An unknown charset gives a fixed notice instead of the text. The
    // explicit length 3 keeps the zero byte in the input, and the result drops it.
    Case const cases[] = {
        { "text/plain", "UTF-8", "a:)\n<b>", "<mm><p>a<sm a=\"happy\" v=\":)\">smile</sm><br>&lt;b&gt;</p></mm>" },
        { "text/html", "UTF-8", "<p>a</p><p>b</p>", "<mm><p>a</p><p>b</p></mm>" },
        { "text/rtf", "UTF-8", "{\\rtf1 a\\par b}", "<mm><p>a</p><p>b</p></mm>" },
        { "", "UTF-8", "<html>x", "<mm><p>x</p></mm>" },
        { "", "UTF-8", " <HTML>x", "<mm><p> &lt;HTML&gt;x</p></mm>" },
        { "", "UTF-8", "{\\rtf1 <HTML>x}", "<mm><p>&lt;HTML&gt;x</p></mm>" },
        { "", "CP1251", "\xcf\xf0\xe8", "<mm><p>\u041f\u0440\u0438</p></mm>" },
        { "", "UTF-8", QByteArray("a\0b", 3), "<mm><p>ab</p></mm>" },
        { "text/plain", "no-such-charset", "x", "<mm><p>Не поддерживаемый формат сообщения</p></mm>" },
        { "application/x-other", "UTF-8", "<sm>x</sm><script>",
            "<mm><p>&lt;sm&gt;x&lt;/sm&gt;&lt;script&gt;</p></mm>" },
        { "TEXT/HTML", "UTF-8", "<b>x</b>", "<mm><p>&lt;b&gt;x&lt;/b&gt;</p></mm>" },
    };
    Ptr<ISmileTable const> const table = _new_ptr(new CFakeSmileTable());
    for (auto const& c : cases) {
        SCOPED_TRACE((c.mimeType + " " + c.bytes).toStdString());
        EXPECT_EQ(ConvertToInternal(c.mimeType, c.charset, table).convert(c.bytes), c.internal);
    }
    // Without a table the typed code stays as plain characters.
    EXPECT_EQ(ConvertToInternal("text/plain", "UTF-8", nullptr).convert("a:)"), "<mm><p>a:)</p></mm>");
}

TEST(ConvertToInternal, DetectsTheFormat)
{
    ConvertToInternal const converter(QString(), "UTF-8", nullptr);
    EXPECT_EQ(converter.detectMimeType("{\\rtf1 x", "UTF-8"), "text/rtf");
    EXPECT_EQ(converter.detectMimeType("<HtMl>x", "UTF-8"), "text/html");
    EXPECT_EQ(converter.detectMimeType("{\\RTF1 x", "UTF-8"), "text/plain");
    // A null type, not "text/plain", reports that the charset is unknown.
    EXPECT_TRUE(converter.detectMimeType("x", "no-such-charset").isNull());
    EXPECT_TRUE(isHtmlString("<html>"));
    EXPECT_FALSE(isHtmlString("<html"));
    EXPECT_FALSE(isRtfString(" {\\rtf1"));
}
