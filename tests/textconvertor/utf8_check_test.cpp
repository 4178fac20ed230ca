/*
 * Checks which bytes and characters count as acceptable text, and how unacceptable ones are
 * replaced. isUtf8Correct works on raw bytes, while correctString and isStringCorrect work on
 * decoded strings.
 */
#include "support/qt_printers.h"
#include <zyl/textconvertor/utf8_check.h>

#include "support/assertion.h"

#include <gtest/gtest.h>

#include <stdexcept>

TEST(Utf8Check, AcceptsTextAndRejectsControlBytesAndBrokenSequences)
{
    struct Case
    {
        QByteArray bytes;
        bool acceptable;
    };
    // A zero byte ends the check: "a\x0b" fails, but the same 0x0b behind a zero passes. Those
    // arrays need an explicit length, since building from a plain literal would stop at the zero.
    // Lone lead and continuation bytes both fail.
    Case const cases[] = {
        { QByteArray(), true },
        { QByteArray("a\tb\r\n\x1b\x07\x08\x0c~"), true },
        { QByteArray("\x00\x01", 2), true },
        { QByteArray("a\x00\x0b", 3), true },
        { QByteArray("a\x0b"), false },
        { QByteArray("a\x7f"), false },
        { QByteArray("a\x01"), false },
        { QByteArray("\xc3"), false },
        { QByteArray("\xc3\xa9"), true },
        { QByteArray("\xe2\x82"), false },
        { QByteArray("\xf0\x9f\x98\x80"), true },
        { QByteArray("\xa9"), false },
        { QByteArray("\xc3\x41"), false },
        { QByteArray("\xfe"), false },
        { QByteArray("\xff"), false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.bytes.toHex().toStdString());
        EXPECT_EQ(isUtf8Correct(c.bytes), c.acceptable);
    }
}

TEST(Utf8Check, CorrectStringReplacesOnlyUnacceptableUnits)
{
    EXPECT_EQ(correctString("a\vb", "?"), "a?b");
    // The emoji takes two UTF-16 units, and both must survive; just the trailing 0x7f is replaced.
    EXPECT_EQ(
        correctString(QString::fromUtf8("Жж\u00e9\U0001F600\x7f"), "?"), QString::fromUtf8("Жж\u00e9\U0001F600?"));
    EXPECT_FALSE(isStringCorrect("\v"));
    EXPECT_TRUE(isStringCorrect(QString::fromUtf8("Привет")));
}

TEST(Utf8Check, CorrectStringRefusesAnUnacceptableReplacement)
{
    // "a" needs no replacing, so the assertion shows that the replacement is checked regardless of
    // the text.
    EXPECT_NE(
        failedAssertion([] { correctString("a", "\v"); }).find("isStringCorrect(a_replacement)"), std::string::npos);
}
