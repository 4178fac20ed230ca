/*
 * Times the conversion of a plain-text chat log to HTML beside a mere escaping of the same text.
 * Both benchmarks take their input from chatLog() and count their bytes alike, so their throughput
 * figures can be compared directly. The conversion goes through an internal form first, and both
 * steps are inside the timed loop.
 */
#include "html_writer.h"
#include "plain_parser.h"
#include "simple_html_policy.h"

#include <benchmark/benchmark.h>

#include <QString>

namespace {

constexpr int kLogSize = 1 << 20;

// A chat log of about 1 MB: Latin and Cyrillic lines with markup characters,
// links, tabulators and the odd code block.
QString const& chatLog()
{
    // Built at the first call and shared from then on, so both benchmarks work on the same text.
    static QString const log = [] {
        QString const lines[] = {
            QStringLiteral("Привет, как дела? Смотри http://example.com/path?a=1&b=2 <- вот\n"),
            QStringLiteral("if (a < b && c > d) { return \"quoted\"; }\n"),
            QStringLiteral("{{{int main()\n{\n\treturn 0;\n}}}}\n"),
            QStringLiteral("Just a plain line of English text, nothing special in it at all.\n"),
            QStringLiteral("www.site.org and ftp://files.host/dir — две ссылки в строке\n"),
        };
        QString text;
        // The loop ends with the line that crosses kLogSize, and each line is shorter than 200
        // characters, so the text never outgrows this reserve.
        text.reserve(kLogSize + 200);
        for (int i = 0; text.size() < kLogSize; ++i)
            text += lines[i % std::size(lines)];
        return text;
    }();
    return log;
}

void plainToHtml(benchmark::State& a_state)
{
    for (auto _ : a_state) {
        QString const internal
            = textconvertor::convert<text::Internal, text::Plain>(text::Plain { chatLog() }, nullptr).value;
        textconvertor::ConvertToHtml<textconvertor::SimpleReplacmentForHtml> writer(internal);
        writer.convert();
        // Handing the size to DoNotOptimize makes the result count as used, so the compiler cannot
        // drop the conversion.
        benchmark::DoNotOptimize(writer.result().size());
    }
    // Counts the input in memory and not the HTML: 1 << 20 characters of two bytes each are about
    // 2 MiB an iteration.
    a_state.SetBytesProcessed(a_state.iterations() * chatLog().size() * sizeof(QChar));
}

// The baseline: escaping the same text, the least any HTML output costs.
void toHtmlEscaped(benchmark::State& a_state)
{
    for (auto _ : a_state) {
        QString const escaped = chatLog().toHtmlEscaped();
        benchmark::DoNotOptimize(escaped.size());
    }
    a_state.SetBytesProcessed(a_state.iterations() * chatLog().size() * sizeof(QChar));
}

} // namespace

BENCHMARK(toHtmlEscaped)->Unit(benchmark::kMillisecond);
BENCHMARK(plainToHtml)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
