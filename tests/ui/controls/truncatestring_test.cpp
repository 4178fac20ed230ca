/*
 * Checks how zylTruncateString shortens a text to a pixel width, with all widths measured in one
 * fixed font. The first tests take the edge cases: no room, a whole text, a cut one and a bare
 * ellipsis. Then a plain walk over the characters serves as reference for a range of widths, and
 * the last test checks that a repeated request shares its stored result.
 */
#include "support/qt_printers.h"
#include <zyl/controls/truncatestring.h>

#include <gtest/gtest.h>

#include <QFontMetrics>

namespace {

QFont const& font()
{
    // Made at the first call and not during static initialisation, when there is no application
    // object for QFont yet.
    static QFont const chosen(QStringLiteral("DejaVu Sans"), 10);
    return chosen;
}

int widthOf(QString const& a_text)
{
    return QFontMetrics(font()).horizontalAdvance(a_text);
}

} // namespace

TEST(TruncateString, nothingFitsUpToTheWidthOfTheEllipsis)
{
    int const ellipsis = widthOf(QStringLiteral("..."));
    // The limit is exclusive: a width equal to that of the ellipsis still gives an empty string.
    EXPECT_EQ(zylTruncateString(QStringLiteral("long text"), font(), ellipsis), QString());
    EXPECT_EQ(zylTruncateString(QString(), font(), ellipsis - 1), QString());
    EXPECT_EQ(zylTruncateString(QString(), font(), ellipsis + 1), QString());
}

TEST(TruncateString, aTextThatFitsComesBackWhole)
{
    QString const text = QStringLiteral("Привет");
    // Room is needed for the text with the ellipsis after it, as the ellipsis is counted in from
    // the start.
    EXPECT_EQ(zylTruncateString(text, font(), widthOf(text + QStringLiteral("...")) + 1), text);
}

TEST(TruncateString, aLongTextIsCutBeforeTheWidthWithAnEllipsis)
{
    QString const text = QStringLiteral("Очень длинное имя контакта");
    int const width = widthOf(QStringLiteral("Очень дл..."));
    QString const shortened = zylTruncateString(text, font(), width);
    ASSERT_TRUE(shortened.endsWith(QStringLiteral("...")));
    EXPECT_TRUE(text.startsWith(shortened.chopped(3)));
    // Measured whole rather than character by character, it may round up
    // to the width itself.
    EXPECT_LE(widthOf(shortened), width);
    EXPECT_GT(shortened.size(), 3);
}

TEST(TruncateString, aFirstCharacterThatReachesTheWidthLeavesTheEllipsisAlone)
{
    QString const text = QStringLiteral("WW");
    // The first letter brings the sum exactly to the width and is dropped, which leaves no
    // character before the ellipsis.
    int const width = widthOf(QStringLiteral("...")) + QFontMetrics(font()).horizontalAdvance(text.at(0));
    EXPECT_EQ(zylTruncateString(text, font(), width), QStringLiteral("..."));
}

// The walk the answer is defined by: each character measured in context,
// after the ellipsis, until the width is reached.
QString characterByCharacter(QString const& a_text, int a_width)
{
    QFontMetrics const metrics(font());
    int width = metrics.horizontalAdvance(QStringLiteral("..."));
    if (a_width <= width)
        return QString();
    // The character that reaches the width is counted and then dropped, unless it is the last one.
    // With an ellipsis of 9, characters of 7 and a width of 20, the sum goes 9, 16, 23 and count
    // ends at 2: a text of two characters comes back whole, one of three keeps its first and the
    // ellipsis.
    int count = 0;
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    while (count < a_text.size() && width < a_width)
        width += metrics.charWidth(a_text, count++);
    QT_WARNING_POP
    return count == a_text.size() ? a_text : a_text.left(count - 1) + QStringLiteral("...");
}

TEST(TruncateString, everyWidthAroundTheTextsOwnGivesWhatTheCharacterWalkGives)
{
    // Ligatures, combining accents, kerning and joined Arabic letters are where the width of a
    // character depends on its neighbours.
    for (QString const& text : { QStringLiteral("Иван985"), QStringLiteral("office ffi fl"),
             QStringLiteral("e\u0301te\u0301"), QStringLiteral("W.A.V.E. Ty"), QStringLiteral("مرحبا بك") }) {
        int const whole = widthOf(text + QStringLiteral("..."));
        // Covers two pixels a character on both sides of the full width, so both cut and whole
        // answers occur: for seven characters from 14 below to 16 above.
        for (int width = whole - 2 * int(text.size()); width <= whole + 2 * int(text.size()) + 2; ++width)
            EXPECT_EQ(zylTruncateString(text, font(), width), characterByCharacter(text, width))
                << text.toStdString() << " in " << width;
    }
}

TEST(TruncateString, repeatedRequestsAreAnsweredFromTheCache)
{
    QString const text = QStringLiteral("Кэшированная строка для проверки");
    int const width = widthOf(QStringLiteral("Кэш..."));
    QString const first = zylTruncateString(text, font(), width);
    // Passes copies, so a match cannot hang on the address of the text or font object.
    QString const second = zylTruncateString(QString(text), QFont(font()), width);
    EXPECT_EQ(second, first);
    // The same data pointer means one shared buffer, where a second computation would give an
    // equal string in another one.
    EXPECT_EQ(second.constData(), first.constData());
    // The width has to be part of what the cache looks up, or the shorter cut would come back
    // here.
    QString const wider = zylTruncateString(text, font(), width + widthOf(QStringLiteral("ированная")));
    EXPECT_NE(wider, first);
}
