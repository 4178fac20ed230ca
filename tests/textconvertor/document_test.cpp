/*
 * Checks the two directions between internal markup and QTextDocument, and the reading of HTML
 * into internal markup. The helpers reduce a document or an HTML string to one comparable string,
 * so most cases are an input beside its expected markup. The reader tests start from document
 * contents, the writer tests from markup, and the round trip joins both. The HTML tests also cover
 * resources that must not be loaded and the limits above which HTML is taken as plain text.
 */
#include "document_reader.h"
#include "document_writer.h"
#include "fakes/smile_fixture.h"
#include "formatted_size.h"
#include "html_reader.h"
#include "support/qt_printers.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>

#include <gtest/gtest.h>

using namespace textconvertor;

namespace {

QString readDocument(QTextDocument const& a_document, CSmileConvertor const* a_smiles = nullptr)
{
    ParseQTextDocument reader(a_smiles, &a_document, true);
    reader.parse();
    return reader.result();
}

QString readHtml(QString const& a_html, CSmileConvertor const* a_smiles = nullptr)
{
    return convert<text::Internal, text::Html>(text::Html { a_html }, a_smiles).value;
}

// The name is stored in the image format alone; no picture has to exist under it.
void insertImage(QTextCursor& a_cursor, QString const& a_name)
{
    QTextImageFormat format;
    format.setName(a_name);
    a_cursor.insertImage(format);
}

// The image names and tool tips of a document, in order.
QStringList images(QTextDocument const& a_document)
{
    QStringList names;
    for (QTextBlock block = a_document.begin(); block.isValid(); block = block.next()) {
        // An image has no text of its own in a block, so it is recognised by the object type of
        // its fragment's format.
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            QTextCharFormat const format = it.fragment().charFormat();
            if (format.objectType() == QTextFormat::ImageObject)
                names.append(format.toImageFormat().name() + "|" + format.toolTip());
        }
    }
    return names;
}

} // namespace

TEST(DocumentReader, MakesOneParagraphPerBlock)
{
    struct Case
    {
        QString plain;
        QString internal;
    };
    // Triple braces become a code element that can span blocks, so "{{{x\ny}}}" is one paragraph
    // with a break instead of two. Of four closing braces the last three close the code and the
    // first stays inside. Code left open runs to the end, and the end of its block adds a break.
    Case const cases[] = {
        { "", "<mm></mm>" },
        { "a\n", "<mm><p>a</p><p></p></mm>" },
        { "a\nb", "<mm><p>a</p><p>b</p></mm>" },
        { "{{{x\ny}}}", "<mm><p><code>x<br>y</code></p></mm>" },
        { "{{{x}}}}", "<mm><p><code>x}</code></p></mm>" },
        { "{{{x", "<mm><p><code>x<br></code></p></mm>" },
        { "{{{http://a.b}}}\t<", "<mm><p><code><link>http://a.b</link></code><tab>&lt;</p></mm>" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.plain.toStdString());
        QTextDocument document;
        document.setPlainText(c.plain);
        EXPECT_EQ(readDocument(document), c.internal);
    }
}

TEST(DocumentReader, ReadsImagesAsSmileElements)
{
    struct Case
    {
        QString name;
        QString element;
    };
    // The name is cut after its second part, so "heart:red:x" gives heart:red. An empty name, or
    // one with a quote or an angle bracket, gives no element at all, while the letters around the
    // image remain.
    Case const cases[] = {
        { "heart:red:x", "<sm>heart:red</sm>" },
        { "heart", "<sm>heart</sm>" },
        { "", "" },
        { "a\"b", "" },
        { "a'b", "" },
        { "x:<script>", "" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        QTextDocument document;
        QTextCursor cursor(&document);
        cursor.insertText("a");
        insertImage(cursor, c.name);
        cursor.insertText("b");
        EXPECT_EQ(readDocument(document), "<mm><p>a" + c.element + "b</p></mm>");
    }
}

// Qt can join neighbours of equal format into one fragment, so these two images may arrive as one
// run of two object characters. Writing one element for a fragment would lose the second.
TEST(DocumentReader, KeepsEveryOneOfEqualNeighbouringImages)
{
    QTextDocument document;
    QTextCursor cursor(&document);
    insertImage(cursor, "heart");
    insertImage(cursor, "heart");
    EXPECT_EQ(readDocument(document), "<mm><p><sm>heart</sm><sm>heart</sm></p></mm>");
}

TEST(DocumentReader, RoundTripsInternalTexts)
{
    CSmileConvertor smiles;
    textconvertor_test::fillSmiles(smiles);
    // None of these texts holds a typed smile code such as ":)", so the table given to the reader
    // must leave them unchanged. They cover empty paragraphs, an ampersand inside a link, and tabs
    // and breaks inside code.
    QString const texts[] = {
        "<mm><p>Привет, мир</p></mm>",
        "<mm><p>a <link>http://a.b/c?d=1&e=2</link> b</p><p></p><p>c</p></mm>",
        "<mm><p><sm>heart:red</sm> and <sm>grin</sm></p></mm>",
        "<mm><p>x<code>int a &lt; b;<br>return;</code>y</p></mm>",
        "<mm><p><code>if (a)<br><tab>return;<tab><tab>x</code></p></mm>",
        "<mm><p>&lt;b&gt; &amp; &quot;q&quot;<tab>t<br>u</p></mm>",
    };
    for (auto const& text : texts) {
        SCOPED_TRACE(text.toStdString());
        QTextDocument document;
        insertInternal(QTextCursor(&document), text);
        EXPECT_EQ(readDocument(document, &smiles), text);
    }
}

TEST(DocumentWriter, WritesCodeTabsTipsAndRestoresTheFont)
{
    QTextDocument document;
    QTextCursor cursor(&document);
    QTextCharFormat plain;
    plain.setFontFamily("Serif");
    cursor.setCharFormat(plain);
    // The inner code element must not add a second pair of brace marks or end the fixed font
    // early, which is why "b" and "c" are expected side by side in one run.
    insertInternal(cursor, "<mm><p><code>a<tab><code>b</code>c</code>d<tab><sm a=\"tip\">x:y</sm><sm>z</sm></p></mm>");
    // Each image takes one object replacement character in the plain text, so the two smiles add
    // two of them after the tab.
    EXPECT_EQ(document.toPlainText(), QString("{{{a\tbc}}}d\t") + QString(2, QChar(QChar::ObjectReplacementCharacter)));
    EXPECT_EQ(images(document), (QStringList { "x:y|tip", "z|" }));

    QTextBlock const block = document.begin();
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        QTextFragment const fragment = it.fragment();
        SCOPED_TRACE(fragment.text().toStdString());
        // Only the run holding "bc" may have a fixed pitch. The run after the code must have its
        // earlier font family back.
        bool const code = fragment.text().contains("bc");
        EXPECT_EQ(fragment.charFormat().fontFixedPitch(), code);
        if (!code && fragment.text() == "d\t") {
            EXPECT_EQ(fragment.charFormat().fontFamily(), "Serif");
        }
    }
}

TEST(DocumentWriter, WritesLinksAsAnchorsOnly)
{
    QTextDocument document;
    insertInternal(QTextCursor(&document), "<mm><p><link>http://x</link> after</p></mm>");
    QTextBlock const block = document.begin();
    // The first fragment is the link and the second the text behind it; the anchor format must not
    // spread into the latter.
    auto it = block.begin();
    EXPECT_EQ(it.fragment().text(), "http://x");
    EXPECT_EQ(it.fragment().charFormat().anchorHref(), "http://x");
    ++it;
    EXPECT_EQ(it.fragment().text(), " after");
    EXPECT_FALSE(it.fragment().charFormat().isAnchor());
}

TEST(HtmlReader, LetsNoTagIntoTheInternalText)
{
    struct Case
    {
        QString html;
        QString internal;
    };
    // Markup without an internal counterpart goes and its text stays, as with bold. An escaped tag
    // stays escaped. The image whose name holds a quote vanishes together with its other
    // attributes, leaving "xy".
    Case const cases[] = {
        { "<html><body>a<br>b</body></html>", "<mm><p>a<br>b</p></mm>" },
        { "<p>a</p><p>&lt;b&gt;</p>", "<mm><p>a</p><p>&lt;b&gt;</p></mm>" },
        { "x<img src=\"heart:red\">y", "<mm><p>x<sm>heart:red</sm>y</p></mm>" },
        { "x<img src='a\"b' onerror=alert(1)>y", "<mm><p>xy</p></mm>" },
        { "<b>bold</b> <a href=\"http://x\">http://x</a>", "<mm><p>bold <link>http://x</link></p></mm>" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.html.toStdString());
        EXPECT_EQ(readHtml(c.html), c.internal);
    }
}

TEST(HtmlReader, KeepsTypedSmileCodes)
{
    CSmileConvertor smiles;
    textconvertor_test::fillSmiles(smiles);
    // The code typed by the sender is kept in "v" and the alternative text in "a", while the
    // element's content is the smile's name.
    EXPECT_EQ(readHtml("<p>a:)</p>", &smiles), "<mm><p>a<sm a=\"happy\" v=\":)\">smile</sm></p></mm>");
}

TEST(HtmlReader, BuildsAsManyParagraphsAsQtMakesBlocks)
{
    QString const html
        = "<h1>t</h1><ul><li>a</li><li>b</li></ul><script>alert(1)</script><table><tr><td>c</td></tr></table>";
    QTextDocument document;
    document.setHtml(html);
    QString const internal = readHtml(html);
    // Compared with Qt's own block count instead of a fixed number, because how headings, lists
    // and tables split into blocks is Qt's choice.
    EXPECT_EQ(internal.count("<p>"), document.blockCount());
    EXPECT_FALSE(internal.contains("<script")) << internal.toStdString();
    EXPECT_FALSE(internal.contains("<h1")) << internal.toStdString();
}

// Qt's own document reads the style sheets that HTML names from the disk:
// "@import" of /dev/zero ate memory, a FIFO blocked for ever.
TEST(HtmlReader, LoadsNoResourceTheHtmlNames)
{
    // The sheet would preserve white space. If it were loaded, the three spaces between the
    // letters would survive; the expected single space shows that it was not applied.
    QTemporaryDir folder;
    QString const sheet = folder.path() + "/sheet.css";
    QFile file(sheet);
    // Stops the test here, since without the file the checks below would pass for the wrong
    // reason.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("p { white-space: pre }");
    // Closed before the HTML is read, so that the rule is really on the disk and not in a buffer.
    file.close();
    QString const url = QUrl::fromLocalFile(sheet).toString();
    // Names the same sheet by import with a path, by import with a file URL, and by a link
    // element.
    for (QString const& head : { "<style>@import \"" + sheet + "\";</style>",
             "<style>@import url(" + url + ");</style>", "<link rel=\"stylesheet\" href=\"" + sheet + "\">" }) {
        SCOPED_TRACE(head.toStdString());
        EXPECT_EQ(readHtml("<html><head>" + head + "</head><body><p>a   b</p></body></html>"), "<mm><p>a b</p></mm>");
    }
}

TEST(HtmlReader, ReadsHtmlLongerThanAnyMessageAsPlainText)
{
    QString const filler(kMaxHtmlLength, 'x');
    // "<b>a</b>" has 8 characters, so with kMaxHtmlLength - 8 of filler the input is exactly at
    // the limit and is still read as HTML.
    EXPECT_EQ(readHtml("<b>a</b>" + filler.left(kMaxHtmlLength - 8)),
        "<mm><p>a" + filler.left(kMaxHtmlLength - 8) + "</p></mm>");
    // Now the input is 8 characters over the limit, and its tags come back escaped as visible
    // text.
    EXPECT_EQ(readHtml("<b>a</b>" + filler), "<mm><p>&lt;b&gt;a&lt;/b&gt;" + filler + "</p></mm>");
}

TEST(HtmlReader, ReadsHtmlWithMoreImagesThanAnyMessageAsPlainText)
{
    // Exactly kMaxHtmlImages images are still accepted. They have no name and so leave nothing
    // behind, and only the "a" remains.
    EXPECT_EQ(readHtml(QStringLiteral("<IMG>").repeated(kMaxHtmlImages) + "<b>a</b>"), "<mm><p>a</p></mm>");
    // One image more turns the whole input into plain text.
    EXPECT_EQ(readHtml(QStringLiteral("<img>").repeated(kMaxHtmlImages + 1)),
        "<mm><p>" + QStringLiteral("&lt;img&gt;").repeated(kMaxHtmlImages + 1) + "</p></mm>");
}
