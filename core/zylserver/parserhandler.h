#pragma once

#include "xmppparser.h"

#include <QDomDocument>
#include <QDomElement>
#include <QStringList>

// Deprecated in Qt 5.15; see xmppparser.h.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <QXmlDefaultHandler>

#include <deque>

namespace XMPP {

class StreamInput;

// Turns the SAX reader's callbacks into the parser's events. It pauses the
// input after each event, so that the reader suspends until the event has
// been taken.
class ParserHandler : public QXmlDefaultHandler
{
public:
    // Deeper elements are refused: the SAX reader descends into each one
    // by recursion, and a peer could nest until the stack runs out.
    static constexpr int kMaxDepth = 256;
    // The most elements and text nodes of one stanza: the service's answers
    // carry a few, their data as text. The length bound alone would let a
    // peer fill it with tens of millions of tiny elements, each a node of
    // the tree many times its size.
    static constexpr int kMaxNodes = 64 * 1024;

    ParserHandler(StreamInput* a_input, QDomDocument* a_document, bool a_invertHasAttribute);

    bool startDocument() override;
    bool endDocument() override;
    bool startPrefixMapping(QString const& a_prefix, QString const& a_uri) override;
    bool startElement(QString const& a_namespaceURI, QString const& a_localName, QString const& a_qName,
        QXmlAttributes const& a_atts) override;
    bool endElement(QString const& a_namespaceURI, QString const& a_localName, QString const& a_qName) override;
    bool characters(QString const& a_text) override;

    // The reader reports an empty-element tag on its "/": the ">" that
    // follows still belongs to the event.
    void absorbClosingBracket();
    bool awaitingBracket() const { return m_awaitingBracket; }
    // A stanza passed kMaxDepth or kMaxNodes.
    bool pastBound() const { return m_pastBound; }
    bool hasEvent() const { return !m_events.empty(); }
    Parser::Event popEvent();

private:
    void queue(Parser::Event a_event);
    bool hasAttribute(QDomElement const& a_element, QString const& a_uri, QString const& a_localName) const;

    StreamInput* m_input;
    QDomDocument* m_document;
    bool m_invertHasAttribute;
    int m_depth = 0;
    // Of the stanza being built.
    int m_nodes = 0;
    QStringList m_prefixNames;
    QStringList m_prefixUris;
    QDomElement m_topElement;
    QDomElement m_currentElement;
    std::deque<Parser::Event> m_events;
    bool m_awaitingBracket = false;
    bool m_pastBound = false;
};

} // namespace XMPP

#pragma GCC diagnostic pop
