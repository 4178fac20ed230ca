/*
 * Checks that a text with markup in it, once passed through zylPlainToolTip, is shown by a tool
 * tip letter for letter, and that other texts come back unchanged. The parameterised test puts the
 * result into a real Qt tool tip, finds its label and reads the document behind it.
 */
#include <zyl/controls/plaintooltip.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolTip>

namespace {

// The label of the tool tip Qt shows for the text, or null.
QLabel* shownTip(QString const& a_tip)
{
    QToolTip::showText(QPoint(100, 100), a_tip);
    for (QWidget* const widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QLatin1String("qtooltip_label") && widget->isVisible())
            return qobject_cast<QLabel*>(widget);
    return nullptr;
}

bool holdsPicture(QTextDocument const& a_document)
{
    for (QTextBlock block = a_document.begin(); block.isValid(); block = block.next()) {
        // Qt keeps a picture as a fragment with an image format, so each fragment of each block
        // has to be looked at.
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().isImageFormat())
                return true;
        }
    }
    return false;
}

class PlainToolTipTest : public testing::TestWithParam<QString>
{
protected:
    // Qt shares the tip across the application; left open, it could be found by the next test.
    ~PlainToolTipTest() override { QToolTip::hideText(); }
};

} // namespace

TEST_P(PlainToolTipTest, theTipShowsTheTextItselfAndNoPicture)
{
    QTemporaryDir folder;
    // The picture exists and its path replaces %1 in the parameter, so a tag taken as markup would
    // have a real image to load.
    QString const picture = folder.filePath(QStringLiteral("big.png"));
    QImage big(400, 400, QImage::Format_RGB32);
    big.fill(Qt::red);
    ASSERT_TRUE(big.save(picture));
    QString const text = GetParam().arg(picture);

    QLabel* const label = shownTip(zylPlainToolTip(text));
    ASSERT_NE(label, nullptr);
    auto const* const document = label->findChild<QTextDocument*>();
    ASSERT_NE(document, nullptr);
    // A line break inside a paragraph counts as the newline of the source. The third parameter has
    // one, and two spaces in a row that must survive too.
    EXPECT_EQ(document->toPlainText().replace(QChar::LineSeparator, QLatin1Char('\n')), text);
    EXPECT_FALSE(holdsPicture(*document));
}

INSTANTIATE_TEST_SUITE_P(OutsideTexts, PlainToolTipTest,
    testing::Values(QStringLiteral("<img src=\"%1\">"), QStringLiteral("<b>bold</b> <img src='%1'/> &amp; \"q\""),
        QStringLiteral("<i>Обед  до</i>\n14:00 %1")));

TEST(PlainToolTip, aTextThatCannotReadAsRichTextStaysAsItIs)
{
    // The last text has special characters but no tag; escaped, it would show its entities to the
    // reader.
    for (QString const& text : { QString(), QStringLiteral("Обед до\n14:00"), QStringLiteral("a < b & c") })
        EXPECT_EQ(zylPlainToolTip(text), text);
}
