// The request stanza around a setting's JSON that carries a contact list of
// 1,000 and 10,000 entries, as the profile's upload to the Zyl service sends
// it, against the same text escaped by QXmlStreamWriter. The interesting
// numbers are the ratio of the two and how the time grows with the list
// (aim: 10,000 within about 11x of 1,000).

#include "requestenvelope.h"

#include <QVariantMap>
#include <QXmlStreamWriter>

#include <benchmark/benchmark.h>

namespace {

// The JSON of a setting whose value is a contact list's XML.
std::string settingJson(int a_contacts)
{
    QString list = QStringLiteral("<zyl_account><contacts>");
    for (int i = 0; i < a_contacts; ++i)
        list += QStringLiteral("<contact><id>%1</id><account_id>icq://100100</account_id><uin>%2</uin>"
                               "<caption>Contact &amp; %1</caption></contact>")
                    .arg(i)
                    .arg(200000 + i);
    list += QStringLiteral("</contacts></zyl_account>");
    QVariantMap params;
    params.insert(QStringLiteral("key"), QStringLiteral("roster"));
    params.insert(QStringLiteral("value"), list);
    return NZylServer::jsonRequest(QStringLiteral("zyl.setting.set"), params);
}

void BM_BuildRequest(benchmark::State& a_state)
{
    std::string const json = settingJson(int(a_state.range(0)));
    for (auto _ : a_state)
        benchmark::DoNotOptimize(NZylServer::buildRequest(QStringLiteral("7"), json));
    a_state.SetBytesProcessed(a_state.iterations() * int64_t(json.size()));
}
BENCHMARK(BM_BuildRequest)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_QXmlStreamWriter(benchmark::State& a_state)
{
    std::string const bytes = settingJson(int(a_state.range(0)));
    QString const json = QString::fromStdString(bytes);
    for (auto _ : a_state) {
        QString text;
        QXmlStreamWriter writer(&text);
        writer.writeStartElement(QStringLiteral("request"));
        writer.writeAttribute(QStringLiteral("id"), QStringLiteral("7"));
        writer.writeStartElement(QStringLiteral("rpc"));
        writer.writeDefaultNamespace(QStringLiteral("api:zyl:json:rpc"));
        writer.writeCharacters(json);
        writer.writeEndElement();
        writer.writeEndElement();
        benchmark::DoNotOptimize(text);
    }
    a_state.SetBytesProcessed(a_state.iterations() * int64_t(bytes.size()));
}
BENCHMARK(BM_QXmlStreamWriter)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
