// A 10,000-node serialisation tree to XML text and back, against building
// and parsing the same document with QDomDocument alone. The interesting
// number is the ratio of the two (aim: within 1.5x). Also the reader of a
// tree's text against the bounded parse alone.

#include <weftline/serialize/node.h>
#include <weftline/serialize/xml.h>

#include <QByteArray>
#include <QDomDocument>
#include <QString>
#include <QVector>

#include <benchmark/benchmark.h>

namespace {

using NSerialize::CNode;
using NSerialize::CNodePtr;

// The root and 3,333 property nodes of three nodes each: 10,000 nodes.
int const kProperties = 3333;

struct Property
{
    QString valueTag;
    QString value;
    QString key;
};

QVector<Property> const& properties()
{
    static QVector<Property> const data = [] {
        QVector<Property> result;
        QString const tags[] = { QStringLiteral("S"), QStringLiteral("I"), QStringLiteral("D"), QStringLiteral("B") };
        for (int index = 0; index < kProperties; ++index) {
            QString const tag = tags[index % 4];
            QString value;
            if (tag == "S")
                value = QStringLiteral("contact %1 Имя").arg(index);
            else if (tag == "I")
                value = QString::number(index * 7919);
            else if (tag == "D")
                value = QString::number(index / 7.0, 'g', 6);
            else
                value = index % 2 ? QStringLiteral("y") : QString();
            result.append({ tag, value, QStringLiteral("key%1").arg(index % 50) });
        }
        return result;
    }();
    return data;
}

CNodePtr makeTree()
{
    auto root = std::make_shared<CNode>(QStringLiteral("root"));
    for (Property const& property : properties()) {
        CNodePtr node = root->append(std::make_shared<CNode>(QStringLiteral("P")));
        node->append(property.valueTag, property.value);
        node->append(QStringLiteral("N"), property.key);
    }
    return root;
}

int countNodes(CNodePtr const& a_node)
{
    int count = 1;
    for (CNodePtr const& child : *a_node)
        count += countNodes(child);
    return count;
}

void BM_TreeToXmlTextAndBack(benchmark::State& a_state)
{
    CNodePtr const tree = makeTree();
    if (countNodes(tree) != 10000)
        a_state.SkipWithError("the tree must have 10,000 nodes");
    for (auto _ : a_state) {
        QByteArray const text = NSerialize::toXml(tree).toByteArray(1);
        QDomDocument parsed;
        parsed.setContent(text);
        CNodePtr back = NSerialize::fromXml(parsed);
        benchmark::DoNotOptimize(back);
    }
    a_state.counters["nodes"] = 10000;
}
BENCHMARK(BM_TreeToXmlTextAndBack)->Unit(benchmark::kMillisecond);

void BM_PlainDomBuildAndParse(benchmark::State& a_state)
{
    for (auto _ : a_state) {
        QDomDocument document;
        QDomElement root = document.createElement(QStringLiteral("root"));
        document.appendChild(root);
        for (Property const& property : properties()) {
            QDomElement node = document.createElement(QStringLiteral("P"));
            QDomElement value = document.createElement(property.valueTag);
            if (!property.value.isEmpty())
                value.appendChild(document.createTextNode(property.value));
            node.appendChild(value);
            QDomElement key = document.createElement(QStringLiteral("N"));
            key.appendChild(document.createTextNode(property.key));
            node.appendChild(key);
            root.appendChild(node);
        }
        QByteArray const text = document.toByteArray(1);
        QDomDocument parsed;
        parsed.setContent(text);
        benchmark::DoNotOptimize(parsed);
    }
}
BENCHMARK(BM_PlainDomBuildAndParse)->Unit(benchmark::kMillisecond);

// The reader of a tree's text, which gives blanks back to the elements that
// hold nothing else, against the bounded DOM parse alone, on the same text.
QByteArray const& treeText()
{
    static QByteArray const text = NSerialize::toXml(makeTree()).toByteArray(1);
    return text;
}

void BM_BoundedParse(benchmark::State& a_state)
{
    for (auto _ : a_state) {
        QDomDocument parsed;
        benchmark::DoNotOptimize(NSerialize::setBoundedContent(parsed, treeText()));
    }
}
BENCHMARK(BM_BoundedParse)->Unit(benchmark::kMillisecond);

void BM_TreeParse(benchmark::State& a_state)
{
    for (auto _ : a_state) {
        QDomDocument parsed;
        benchmark::DoNotOptimize(NSerialize::setTreeContent(parsed, treeText()));
    }
}
BENCHMARK(BM_TreeParse)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
