#include "link_finder.h"

#include <QRegExp>

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <limits>

using namespace textconvertor;

namespace {

// The plain-text reader's definition of the matches, searched again one
// character behind every match.
QList<QPair<int, int>> regExpMatches(QString const& a_text)
{
    QRegExp pattern(
        QStringLiteral("(http://|https://|www\\.|ftp://|ftp\\.|sftp://|smb://|file:/|rsync://|svn://|svn\\+ssh://)"
                       "[a-zA-Z0-9*\\-._/~?=&#+%()\\[\\]:;,!@\\\\]*"));
    QList<QPair<int, int>> links;
    for (int at = pattern.indexIn(a_text, 0); at >= 0; at = pattern.indexIn(a_text, at + 1))
        links.append(qMakePair(at, pattern.matchedLength()));
    return links;
}

} // namespace

TEST(LinkFinder, FindsWhatThePatternFindsFromEveryStart)
{
    char const* const texts[] = {
        "",
        "no link here",
        "see http://a.b/c?d=1 and www.x.y",
        "http://www.a.com/www.b",
        "xwww.a",
        "HTTP://a Www.b",
        "http://ab\u0430c www.\u0436",
        "svn+ssh://h svn://i sftp://j smb://k rsync://l file:/m ftp.n ftp://o https://p",
        "www.",
        "ends with http://",
        "www.www.www.",
        "(http://a.b/(c)[d]) \"www.e\" <www.f>",
    };
    for (char const* text : texts) {
        SCOPED_TRACE(text);
        QString const source = QString::fromUtf8(text);
        EXPECT_EQ(findLinkAddresses(source), regExpMatches(source));
    }
}

TEST(LinkFinder, WholeTextAsOneAddress)
{
    struct Case
    {
        char const* text;
        bool address;
    };
    Case const cases[] = {
        { "http://a.b/c?d=1", true },
        { "www.", true },
        { "https://a.b/c d", false },
        { "xwww.a", false },
        { "http://a\u0436", false },
        { "", false },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(isLinkAddress(QString::fromUtf8(c.text)), c.address);
    }
}

// Searched again behind every match, each "www." was read to the end of the
// text: 64 KB of them took 21 s. Eight times the text takes about eight
// times as long, where the square of it took 64. The processor time of this
// thread, the best of a few runs, keeps a busy machine out of the ratio.
TEST(LinkFinder, OverlappingMatchesCostTimeLinearInTheText)
{
    int const pieces = 16 * 1024;
    QString const text = QStringLiteral("www.").repeated(pieces);
    auto const threadNs = [] {
        timespec now {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
    };
    auto const bestTime = [&](QString const& a_text) {
        qint64 best = std::numeric_limits<qint64>::max();
        for (int run = 0; run < 5; ++run) {
            qint64 const start = threadNs();
            findLinkAddresses(a_text);
            best = std::min(best, threadNs() - start);
        }
        return std::max<qint64>(best, 1);
    };
    qint64 const small = bestTime(QStringLiteral("www.").repeated(pieces / 8));
    qint64 const large = bestTime(text);
    EXPECT_LT(large / small, 24) << small << " ns for an eighth, " << large << " ns for all";
    QList<QPair<int, int>> const links = findLinkAddresses(text);
    ASSERT_EQ(links.size(), pieces);
    EXPECT_EQ(links.first(), qMakePair(0, text.size()));
    EXPECT_EQ(links.last(), qMakePair(text.size() - 4, 4));
}
