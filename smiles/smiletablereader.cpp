/*
 * Turns a smile-table file into records. loadSmilesSchema() opens, parses and checks the file and
 * returns its document element; loadSmile() then builds a smile from one child element, with its
 * instances and specifies. Errors are raised only by loadSmilesSchema(), as new objects that the
 * catcher must delete; the record readers take what they find and refuse nothing.
 */
#include "smiletablereader.h"

#include "smiletableerrors.h"
#include "tags.h"
#include <weftline/logger/log.h>
#include <weftline/serialize/xml.h>

#include <QDomDocument>
#include <QFile>

namespace NSmiles {

namespace {

// A missing child comes back as a null element, whose text() is empty, so no check is needed.
QString firstChildText(QDomElement const& a_element, QString const& a_tag)
{
    return a_element.firstChildElement(a_tag).text();
}

// Reads what Smile and Specify have in common, so a new shared field belongs here. Instances keep
// their order in the file, and other elements between them are skipped.
template <class Record> void readRecord(QDomElement const& a_element, Record& a_record)
{
    a_record.name = firstChildText(a_element, NTags::nameTag);
    a_record.alt = a_element.attribute(NTags::altAttr);
    a_record.main = firstChildText(a_element, NTags::mainTag);
    for (QDomElement instance = a_element.firstChildElement(NTags::instanceTag); !instance.isNull();
         instance = instance.nextSiblingElement(NTags::instanceTag))
        a_record.instances.append(loadInstance(instance));
}

} // namespace

QDomElement loadSmilesSchema(QString const& a_path)
{
    LOG_DEBUG << L"load smile table " << a_path.toStdWString();
    QFile file(a_path);
    if (!file.open(QIODevice::ReadOnly)) {
        LOG_ERROR << L"load smile table file error: " << a_path.toStdWString();
        throw new smileTableReadError();
    }
    // Bounded, so that a file nested too deep for the DOM parser's stack is
    // refused like any other broken XML.
    QDomDocument document;
    QString message;
    if (!NSerialize::setBoundedContent(document, file.readAll(), &message)) {
        LOG_ERROR << L"parse smile table: " << message.toStdWString();
        throw new smileTableXmlParseError();
    }
    QDomElement const root = document.documentElement();
    // A null document element has an empty tag name, so it is refused here too.
    if (root.tagName() != NTags::smilesTag) {
        LOG_ERROR << L"first tag must be 'smiles'";
        throw new smileTableInvalieError();
    }
    return root;
}

textconvertor::Smile loadSmile(QDomElement const& a_element)
{
    textconvertor::Smile smile;
    readRecord(a_element, smile);
    for (QDomElement specify = a_element.firstChildElement(NTags::specifyTag); !specify.isNull();
         specify = specify.nextSiblingElement(NTags::specifyTag))
        smile.specifies.append(loadSpecify(specify));
    LOG_TRACE << L"loaded smile: " << smile.name.toStdWString();
    return smile;
}

// Specifies go one level deep: a "specify" inside another one is not read.
textconvertor::Specify loadSpecify(QDomElement const& a_element)
{
    textconvertor::Specify specify;
    readRecord(a_element, specify);
    return specify;
}

textconvertor::Instance loadInstance(QDomElement const& a_element)
{
    // The braces fill Instance by position: the code, its alternative text, then the pattern flag.
    return textconvertor::Instance { a_element.text(), a_element.attribute(NTags::altAttr),
        a_element.attribute(NTags::regExpAttr) == QLatin1String("1") };
}

} // namespace NSmiles
