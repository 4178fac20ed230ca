// The readers on hostile input against ordinary text of the same size: each
// hostile input of 64 KB should cost at most ten times the ordinary one. HTML
// also at the longest length still read as formatted text.

#include "document_reader.h"
#include "formatted_size.h"
#include "html_reader.h"
#include "plain_parser.h"
#include "rtf_reader.h"

#include <weftline/json/reader.h>
#include <weftline/serialize/xml.h>

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QString>
#include <QTextDocument>

#include <functional>
#include <stdexcept>

namespace {

// Times each reader through one shared loop: a BENCHMARK_CAPTURE line pairs a reader function with
// a text, usually built by filled, and run calls that reader on it once per iteration. The reader
// functions drop what they parse, so only the cost is observed. Captured arguments are evaluated
// on entry to the benchmark, before its loop starts the clock, so building the text is not timed.
constexpr int kSize = 64 * 1024;

// As many whole a_piece as fit in a_size characters, between a_head and a_tail.
QString filled(
    QString const& a_piece, int a_size = kSize, QString const& a_head = QString(), QString const& a_tail = QString())
{
    int const count = (a_size - a_head.size() - a_tail.size()) / a_piece.size();
    return a_head + a_piece.repeated(count) + a_tail;
}

QString const kChat = QStringLiteral("Привет, как дела? Смотри http://example.com/path?a=1&b=2 <- вот\n"
                                     "Just a plain line of English text, nothing special in it at all.\n");

void readPlain(QString const& a_text)
{
    textconvertor::convert<text::Internal, text::Plain>(text::Plain { a_text }, nullptr);
}

void readHtml(QString const& a_text)
{
    textconvertor::convert<text::Internal, text::Html>(text::Html { a_text }, nullptr);
}

void readRtf(QString const& a_text)
{
    textconvertor::convert<text::Internal, text::Rtf>(text::Rtf { a_text }, nullptr);
}

// The message window's input editor: plain text in a document, then read.
void readDocument(QString const& a_text)
{
    // Filling the document is inside the timed call, so both document figures include
    // setPlainText. The source is declared before the reader that points to it, and so outlives
    // it.
    QTextDocument source;
    source.setPlainText(a_text);
    textconvertor::ParseQTextDocument reader(nullptr, &source, true);
    reader.parse();
}

void readJson(QString const& a_text)
{
    try {
        json::CReader().read(a_text);
    } catch (std::logic_error* error) {
        // The exception is thrown as a pointer, so the catcher owns it; without the delete, each
        // failing iteration would leak one.
        delete error;
    }
}

void readXml(QString const& a_text)
{
    QDomDocument parsed;
    // When setBoundedContent returns false, fromXml is skipped and the figure covers the refusal
    // alone.
    if (NSerialize::setBoundedContent(parsed, a_text))
        NSerialize::fromXml(parsed);
}

void run(benchmark::State& a_state, std::function<void(QString const&)> const& a_reader, QString const& a_text)
{
    for (auto _ : a_state)
        a_reader(a_text);
    a_state.SetBytesProcessed(a_state.iterations() * a_text.size());
}

// 8192 link beginnings with no space between them, shared by the plain and document cases.
QString const kHttpPieces = filled(QStringLiteral("http://a"));
int const kHtmlBound = textconvertor::kMaxHtmlLength;

} // namespace

BENCHMARK_CAPTURE(run, plain_ordinary, readPlain, filled(kChat))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(run, plain_www, readPlain, filled(QStringLiteral("www.")))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(run, plain_http_pieces, readPlain, kHttpPieces)->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(run, document_ordinary, readDocument, filled(kChat))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(run, document_http_pieces, readDocument, kHttpPieces)->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(run, html_ordinary, readHtml, filled(QStringLiteral("<p>line of <b>bold</b> text</p>\n")))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(run, html_images, readHtml, filled(QStringLiteral("<img>")))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(run, html_nested_divs, readHtml, filled(QStringLiteral("<div>")))->Unit(benchmark::kMillisecond);
// /dev/zero never ends, so a reader that followed the import would not finish.
BENCHMARK_CAPTURE(run, html_import_dev_zero, readHtml,
    filled(QStringLiteral("x"), kSize, QStringLiteral("<style>@import \"/dev/zero\";</style>")))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(run, html_http_pieces, readHtml, filled(QStringLiteral("http://a"), kSize, QStringLiteral("<p>")))
    ->Unit(benchmark::kMillisecond);
// The same pieces as above, cut to kHtmlBound; filled counts the head too, so no text exceeds the
// bound.
BENCHMARK_CAPTURE(
    run, html_bound_ordinary, readHtml, filled(QStringLiteral("<p>line of <b>bold</b> text</p>\n"), kHtmlBound))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(run, html_bound_images, readHtml, filled(QStringLiteral("<img>"), kHtmlBound))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(run, html_bound_nested_divs, readHtml, filled(QStringLiteral("<div>"), kHtmlBound))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(
    run, html_bound_http_pieces, readHtml, filled(QStringLiteral("http://a"), kHtmlBound, QStringLiteral("<p>")))
    ->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(
    run, rtf_ordinary, readRtf, filled(QStringLiteral("line \\u1071? text\\par "), kSize, "{\\rtf1 ", "}"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(run, rtf_http_pieces, readRtf, filled(QStringLiteral("http://a"), kSize, "{\\rtf1 ", "}"))
    ->Unit(benchmark::kMillisecond);
// Groups are opened and never closed, so nesting deepens with each character.
BENCHMARK_CAPTURE(run, rtf_groups, readRtf, filled(QStringLiteral("{")))->Unit(benchmark::kMillisecond);

// Each piece ends in a comma, so the tail supplies an empty last object to keep the array valid.
// The id is 2^40, too large for 32 bits.
BENCHMARK_CAPTURE(run, json_ordinary, readJson,
    filled(QStringLiteral("{\"id\":1099511627776,\"text\":\"Привет\",\"read\":true},"), kSize, "[", "{}]"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(run, json_nested, readJson, filled(QStringLiteral("[")))->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(run, xml_ordinary, readXml, filled(QStringLiteral("<S>text</S><I>42</I>"), kSize, "<R>", "</R>"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(run, xml_nested, readXml, filled(QStringLiteral("<a>")))->Unit(benchmark::kMillisecond);

// Rich-text documents need a GUI application.
int main(int argc, char** argv)
{
    // Must precede the QGuiApplication constructor, which picks the platform plugin. Offscreen
    // needs no display; a non-empty value already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
