/*
 * Turns the bytes of an XML stream into events by driving a QXmlSimpleReader that suspends
 * whenever its input runs dry. appendData feeds the input; readNext resumes the reader, whose
 * callbacks leave events with the handler, and hands these out one at a time. Reader, handler,
 * input and DOM document are made together in Private::create() and replaced together by reset(),
 * which also lifts the state of having passed the bound. Until then a parser past its bound
 * answers every readNext with an Error.
 */
#include "xmppparser.h"

#include "parserhandler.h"
#include "streaminput.h"

#include <weftline/logger/log.h>

// Deprecated in Qt 5.15; see xmppparser.h.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <QXmlSimpleReader>
#include <utility>

namespace XMPP {

struct Parser::Event::Record
{
    // Error is the starting type, so an event that has only been given its text by setActualString
    // counts as an Error.
    int type = Error;
    QString namespaceURI;
    QString localName;
    QString qName;
    QXmlAttributes atts;
    QDomElement element;
    // Keeps the element's document alive: an element does not hold it, and
    // an event may outlive the parser that made it.
    QDomDocument document;
    QString actualString;
    QStringList prefixNames;
    QStringList prefixUris;
};

Parser::Event::Event() = default;

// Each copy owns its record, but QDomElement and QDomDocument are shared handles: a change made to
// the tree through one copy shows in the other.
Parser::Event::Event(Event const& a_other)
    : m_record(a_other.m_record ? std::make_unique<Record>(*a_other.m_record) : nullptr)
{
}

Parser::Event& Parser::Event::operator=(Event const& a_other)
{
    if (this != &a_other)
        m_record = a_other.m_record ? std::make_unique<Record>(*a_other.m_record) : nullptr;
    return *this;
}

Parser::Event::~Event() = default;

int Parser::Event::type() const
{
    return m_record ? m_record->type : -1;
}

QString Parser::Event::namespaceURI() const
{
    return m_record->namespaceURI;
}

QString Parser::Event::localName() const
{
    return m_record->localName;
}

QString Parser::Event::qName() const
{
    return m_record->qName;
}

QXmlAttributes Parser::Event::atts() const
{
    return m_record->atts;
}

QString Parser::Event::nsprefix(QString const& a_prefix) const
{
    // The two lists run in parallel: with names (a, b) and URIs (u, v), "b" is found at 1 and
    // gives v. A prefix declared twice gives its first URI, an unknown one a null string.
    int const index = m_record->prefixNames.indexOf(a_prefix);
    return index < 0 ? QString() : m_record->prefixUris.value(index);
}

QDomElement Parser::Event::element() const
{
    return m_record->element;
}

QString Parser::Event::actualString() const
{
    return m_record->actualString;
}

// The setters all come through here, so the first one called turns a null event into a real one,
// and a later one keeps the fields it does not set itself.
Parser::Event::Record& Parser::Event::record()
{
    if (!m_record)
        m_record = std::make_unique<Record>();
    return *m_record;
}

void Parser::Event::setDocumentOpen(QString const& a_namespaceURI, QString const& a_localName, QString const& a_qName,
    QXmlAttributes const& a_atts, QStringList const& a_prefixNames, QStringList const& a_prefixUris)
{
    Record& r = record();
    r.type = DocumentOpen;
    r.namespaceURI = a_namespaceURI;
    r.localName = a_localName;
    r.qName = a_qName;
    r.atts = a_atts;
    r.prefixNames = a_prefixNames;
    r.prefixUris = a_prefixUris;
}

void Parser::Event::setDocumentClose(QString const& a_namespaceURI, QString const& a_localName, QString const& a_qName)
{
    Record& r = record();
    r.type = DocumentClose;
    r.namespaceURI = a_namespaceURI;
    r.localName = a_localName;
    r.qName = a_qName;
}

void Parser::Event::setElement(QDomElement const& a_element)
{
    Record& r = record();
    r.type = Element;
    r.element = a_element;
    r.document = a_element.ownerDocument();
}

void Parser::Event::setError()
{
    record().type = Error;
}

void Parser::Event::setActualString(QString const& a_text)
{
    record().actualString = a_text;
}

namespace {

// Whether this DOM answers a namespaced has-attribute question the wrong way
// round; asked once per process, the handler then inverts every answer.
bool invertedHasAttribute(QDomDocument& a_document)
{
    // The fresh element has no attributes, so the right answer is false and a true one shows the
    // inversion. Only the document of the first call is asked; later ones get the stored answer.
    static bool const inverted = [&a_document] {
        QString const name = QStringLiteral("somename");
        QString const uri = QStringLiteral("someuri");
        return a_document.createElementNS(uri, name).hasAttributeNS(uri, name);
    }();
    return inverted;
}

} // namespace

namespace {
int gMaxEventLength = Parser::kMaxEventLength;
} // namespace

int Parser::maxEventLength()
{
    return gMaxEventLength;
}

// Scopes may nest but must end in reverse order, since each puts back the value it found.
Parser::CScopedBound::CScopedBound(int a_length)
    : m_previous(std::exchange(gMaxEventLength, a_length))
{
}

Parser::CScopedBound::~CScopedBound()
{
    gMaxEventLength = m_previous;
}

class Parser::Private
{
public:
    ~Private() { release(); }

    // Users go before what they use.
    void release()
    {
        reader.reset();
        handler.reset();
        input.reset();
        document.reset();
    }

    void create()
    {
        release();
        tooLong = false;
        document = std::make_unique<QDomDocument>();
        input = std::make_unique<StreamInput>();
        // Copied here so that a bound changed later reaches this parser only at its next reset().
        bound = maxEventLength();
        input->setConsumedLimit(bound);
        handler = std::make_unique<ParserHandler>(input.get(), document.get(), invertedHasAttribute(*document));
        reader = std::make_unique<QXmlSimpleReader>();
        reader->setContentHandler(handler.get());
        // The paused input answers end-of-data at once: the reader reports
        // the start of the document and suspends.
        input->setPaused(true);
        reader->parse(input.get(), true);
        input->setPaused(false);
    }

    std::unique_ptr<QDomDocument> document;
    std::unique_ptr<StreamInput> input;
    std::unique_ptr<ParserHandler> handler;
    std::unique_ptr<QXmlSimpleReader> reader;
    bool tooLong = false;
    int bound = kMaxEventLength;
};

Parser::Parser()
    : d(std::make_unique<Private>())
{
    d->create();
}

Parser::~Parser() = default;

void Parser::reset()
{
    d->create();
}

void Parser::appendData(QByteArray const& a_data)
{
    d->input->appendBytes(a_data);
    d->input->processBuf();
    if (d->handler->awaitingBracket())
        d->handler->absorbClosingBracket();
}

// The order of the checks matters. Events already queued are handed out before the reader is
// resumed, as one run may complete several stanzas, and the length is looked at only when the run
// gave no event to hand out.
Parser::Event Parser::readNext()
{
    Event error;
    error.setError();
    if (d->tooLong)
        return error;
    // The null event is answered even if one is queued: it is held back until the handler has its
    // bracket, which appendData lets it absorb.
    if (d->handler->awaitingBracket())
        return Event();
    if (d->handler->hasEvent())
        return d->handler->popEvent();
    if (!d->reader->parseContinue())
        return error;
    if (d->handler->hasEvent() && !d->handler->awaitingBracket())
        return d->handler->popEvent();
    // Reaching the bound exactly is still allowed: with a bound of 10, a consumed length of 10
    // gives a null event and 11 ends the stream.
    if (d->input->consumedLength() > d->bound) {
        LOG_WARN << L"[stream] a stanza past " << d->bound << L" characters: the stream ends";
        d->tooLong = true;
        return error;
    }
    return Event();
}

bool Parser::pastBound() const
{
    return d->tooLong || (d->handler && d->handler->pastBound());
}

QByteArray Parser::unprocessed() const
{
    return d->input->unprocessed();
}

QString Parser::encoding() const
{
    return d->input->encoding();
}

} // namespace XMPP
