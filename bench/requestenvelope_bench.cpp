// The request stanza around a setting's JSON that carries a contact list of
// 1,000 and 10,000 entries, as the profile's upload to the Zyl service sends
// it, against the same text escaped by QXmlStreamWriter. The interesting
// numbers are the ratio of the two and how the time grows with the list
// (aim: 10,000 within about 11x of 1,000). Then the GUI thread's share of
// a contact list's upload made as the socket sends: one 64 KiB piece of the
// stanza taken from the list's flat tree (aim: well within a frame).

#include "requestenvelope.h"

#include <weftline/json/textsource.h>
#include <weftline/serialize/xmlstream.h>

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

// A list of a_contacts contacts as the serializer's tree holds it.
std::shared_ptr<NSerialize::CFlatTree const> contactTree(int a_contacts)
{
    using NSerialize::CNode;
    auto const contacts = std::make_shared<CNode>(QStringLiteral("contacts"), QString());
    for (int i = 0; i < a_contacts; ++i) {
        auto const contact = std::make_shared<CNode>(QStringLiteral("contact"), QString());
        contact->append(QStringLiteral("id"), QString::number(i));
        contact->append(QStringLiteral("account_id"), QStringLiteral("icq://100100"));
        contact->append(QStringLiteral("uin"), QString::number(200000 + i));
        contact->append(QStringLiteral("caption"), QStringLiteral("Контакт & %1").arg(i));
        contacts->append(contact);
    }
    auto const root = std::make_shared<CNode>(QStringLiteral("zyl_account"), QString());
    root->append(contacts);
    return std::make_shared<NSerialize::CFlatTree const>(root);
}

json::CTextSource xmlSource(std::shared_ptr<NSerialize::CFlatTree const> const& a_tree)
{
    return json::CTextSource([a_tree] {
        auto const parts = std::make_shared<NSerialize::CXmlParts>(*a_tree);
        return json::CTextSource::Reader([a_tree, parts] {
            QString const part = parts->next();
            return part.isNull() ? QByteArray() : part.toUtf8();
        });
    });
}

void BM_TakeAPiece(benchmark::State& a_state)
{
    json::CTextSource const text = xmlSource(contactTree(10000));
    QVariantMap params;
    params.insert(QStringLiteral("name"), QStringLiteral("roster"));
    params.insert(QStringLiteral("value"), QVariant::fromValue(text));
    NZylServer::CStanza const checked
        = NZylServer::encodeStanza(QStringLiteral("7"), QStringLiteral("zyl.settings.post"), params);
    NZylServer::CStanza stanza = checked.fromStart();
    int64_t bytes = 0;
    for (auto _ : a_state) {
        if (stanza.atEnd())
            stanza = checked.fromStart();
        bytes += stanza.take(64 * 1024).size();
    }
    a_state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_TakeAPiece)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
