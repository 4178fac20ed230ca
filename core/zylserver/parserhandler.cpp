/*
 * Builds a DOM element for each child of the stream's root and queues it as an event, with further
 * events for the root's opening and closing tags. m_depth, the number of open elements, decides
 * which: at 0 the root is next, at 1 a stanza, above that a node inside one. queue() gives an
 * event the text consumed from the input, and popEvent() lets the input go on. A callback that
 * returns false stops the reader.
 */
#include "parserhandler.h"

#include "streaminput.h"

// Deprecated in Qt 5.15; see xmppparser.h.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace XMPP {

ParserHandler::ParserHandler(StreamInput* a_input, QDomDocument* a_document, bool a_invertHasAttribute)
    : m_input(a_input)
    , m_document(a_document)
    , m_invertHasAttribute(a_invertHasAttribute)
{
}

bool ParserHandler::startDocument()
{
    m_depth = 0;
    return true;
}

bool ParserHandler::endDocument()
{
    return true;
}

bool ParserHandler::startPrefixMapping(QString const& a_prefix, QString const& a_uri)
{
    // SAX reports a declaration before the startElement it belongs to, so depth 0 means the root's
    // own; those of inner elements are not collected.
    if (m_depth == 0) {
        m_prefixNames.append(a_prefix);
        m_prefixUris.append(a_uri);
    }
    return true;
}

bool ParserHandler::startElement(
    QString const& a_namespaceURI, QString const& a_localName, QString const& a_qName, QXmlAttributes const& a_atts)
{
    // The stanza's own element counts as node 1, so 65536 nodes pass and the next is refused.
    if (m_depth == 1)
        m_nodes = 0;
    // The root counts towards the depth: with 256 elements open, itself included, another is
    // refused.
    if (m_depth >= kMaxDepth || (m_depth >= 1 && ++m_nodes > kMaxNodes)) {
        m_pastBound = true;
        return false;
    }
    if (m_depth == 0) {
        QXmlAttributes atts;
        for (int i = 0; i < a_atts.count(); ++i) {
            // Of two attributes with the same namespace and local name the first is kept.
            if (atts.index(a_atts.uri(i), a_atts.localName(i)) < 0)
                atts.append(a_atts.qName(i), a_atts.uri(i), a_atts.localName(i), a_atts.value(i));
        }
        Parser::Event event;
        event.setDocumentOpen(a_namespaceURI, a_localName, a_qName, atts, m_prefixNames, m_prefixUris);
        m_prefixNames.clear();
        m_prefixUris.clear();
        queue(event);
    } else {
        QDomElement element = m_document->createElementNS(a_namespaceURI, a_qName);
        for (int i = 0; i < a_atts.count(); ++i) {
            QString const uri = a_atts.uri(i);
            if (!hasAttribute(element, uri, a_atts.localName(i)))
                element.setAttributeNS(uri, a_atts.qName(i), a_atts.value(i));
        }
        if (m_depth == 1) {
            m_topElement = element;
        } else {
            m_currentElement.appendChild(element);
        }
        m_currentElement = element;
    }
    ++m_depth;
    return true;
}

bool ParserHandler::endElement(QString const& a_namespaceURI, QString const& a_localName, QString const& a_qName)
{
    // Lowered first, so that m_depth has the value startElement tested for this same element: 0
    // for the root, 1 for a stanza.
    --m_depth;
    if (m_depth == 0) {
        Parser::Event event;
        event.setDocumentClose(a_namespaceURI, a_localName, a_qName);
        queue(event);
    } else if (m_depth == 1) {
        Parser::Event event;
        event.setElement(m_topElement);
        queue(event);
        m_topElement = QDomElement();
        m_currentElement = QDomElement();
    } else {
        m_currentElement = m_currentElement.parentNode().toElement();
    }
    // This comes after queue(), so that a stanza that is a single empty tag already has its event
    // when the ">" is added.
    if (m_input->lastChar() == QLatin1Char('/'))
        absorbClosingBracket();
    return true;
}

bool ParserHandler::characters(QString const& a_text)
{
    // Text between stanzas is dropped.
    if (m_depth >= 1 && !a_text.isEmpty() && !m_currentElement.isNull()) {
        if (++m_nodes > kMaxNodes) {
            m_pastBound = true;
            return false;
        }
        m_currentElement.appendChild(m_document->createTextNode(a_text));
    }
    return true;
}

// The peek decodes the ">" (so that it is neither unprocessed nor given to
// the next event) and leaves it for the reader, which reads it normally.
void ParserHandler::absorbClosingBracket()
{
    // The ">" may not have arrived yet; awaitingBracket() then stays true until a later call finds
    // it.
    if (m_input->readChar(true) == QXmlInputSource::EndOfData) {
        m_awaitingBracket = true;
        return;
    }
    m_awaitingBracket = false;
    // With no event queued the empty tag is a nested one, and its ">" stays in the consumed text
    // for the stanza's event.
    if (!m_events.empty()) {
        Parser::Event& first = m_events.front();
        first.setActualString(first.actualString() + QLatin1Char('>'));
        m_input->clearConsumed();
    }
}

Parser::Event ParserHandler::popEvent()
{
    // An event must be queued, which hasEvent() tells: front() of an empty deque is undefined.
    Parser::Event event = m_events.front();
    m_events.pop_front();
    m_input->setPaused(false);
    return event;
}

void ParserHandler::queue(Parser::Event a_event)
{
    a_event.setActualString(m_input->takeConsumed());
    m_events.push_back(a_event);
    m_input->setPaused(true);
}

bool ParserHandler::hasAttribute(QDomElement const& a_element, QString const& a_uri, QString const& a_localName) const
{
    if (a_uri.isEmpty())
        return a_element.hasAttribute(a_localName);
    // The flag turns round the answer for namespaced attributes alone; those without a namespace
    // are looked up by plain name above.
    return a_element.hasAttributeNS(a_uri, a_localName) != m_invertHasAttribute;
}

} // namespace XMPP
