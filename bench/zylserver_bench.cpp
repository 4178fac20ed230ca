// The service stream's XML reader on 1 and 2 MiB of response stanzas fed in
// 4 KiB chunks, against QXmlStreamReader reading the same bytes in the same
// chunks. The interesting numbers are the ratio of the two and how the time
// grows with the size (aim: 2 MiB within about 2.2x of 1 MiB).

#include "xmppparser.h"

#include <QByteArray>
#include <QXmlStreamReader>

#include <benchmark/benchmark.h>

namespace {

int const kChunk = 4096;
int const kMiB = 1024 * 1024;

QByteArray stream(int a_size)
{
    QByteArray bytes = "<?xml version=\"1.0\"?><stream:stream xmlns='zyl:api' "
                       "xmlns:stream='http://etherx.jabber.org/streams' version='1.0'>";
    for (int id = 0; bytes.size() < a_size; ++id) {
        bytes += "<response id='" + QByteArray::number(id) + "'>"
            + QString::fromUtf8("{\"methodResponse\":{\"text\":\"Привет, это сообщение номер %1\"}}").arg(id).toUtf8()
            + "</response>";
    }
    return bytes;
}

void BM_StreamParser(benchmark::State& a_state)
{
    QByteArray const bytes = stream(int(a_state.range(0)) * kMiB);
    for (auto _ : a_state) {
        XMPP::Parser parser;
        int elements = 0;
        for (int at = 0; at < bytes.size(); at += kChunk) {
            parser.appendData(bytes.mid(at, kChunk));
            for (XMPP::Parser::Event e = parser.readNext(); !e.isNull(); e = parser.readNext())
                elements += e.type() == XMPP::Parser::Event::Element;
        }
        benchmark::DoNotOptimize(elements);
    }
    a_state.SetBytesProcessed(a_state.iterations() * bytes.size());
}
BENCHMARK(BM_StreamParser)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_QXmlStreamReader(benchmark::State& a_state)
{
    QByteArray const bytes = stream(int(a_state.range(0)) * kMiB);
    for (auto _ : a_state) {
        QXmlStreamReader reader;
        int elements = 0;
        for (int at = 0; at < bytes.size(); at += kChunk) {
            reader.addData(bytes.mid(at, kChunk));
            while (!reader.atEnd()) {
                if (reader.readNext() == QXmlStreamReader::EndElement && reader.name() == QLatin1String("response"))
                    ++elements;
            }
        }
        benchmark::DoNotOptimize(elements);
    }
    a_state.SetBytesProcessed(a_state.iterations() * bytes.size());
}
BENCHMARK(BM_QXmlStreamReader)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
