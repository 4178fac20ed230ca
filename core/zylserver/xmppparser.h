#pragma once

#include <QByteArray>
#include <QDomDocument>
#include <QDomElement>
#include <QString>
#include <QStringList>

// QtXml's SAX classes are deprecated in Qt 5.15 but still shipped; only they
// can be fed a character at a time and suspended when the data runs out.
// Their warnings are silenced in the reader's own files.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <QXmlAttributes>

#include <memory>

namespace XMPP {

// Reads the service's XML stream as it arrives in chunks of bytes: the
// opening of the root element, each complete first-level element (a
// stanza), the closing of the root and parse errors. It never waits: when
// the bytes so far do not complete an event, readNext answers a null event.
class Parser
{
public:
    // The largest contact list the program keeps, and the characters a
    // contact may take in the service's answer with its stored copy: about
    // 360 bytes a contact as the copy is kept, some 580 characters once its
    // markup is escaped for the JSON and the stanza; the rest is room.
    static constexpr int kLargestList = 100000;
    static constexpr int kCharactersAContact = 1024;
    // The most characters read towards one event: a stanza, markup included,
    // or the text between two. The service's largest answer is its copy of
    // the largest list; a peer past the bound would grow the reader, the
    // tree and the event's text without end, so the stream ends with an
    // Error and pastBound() tells why.
    static constexpr int kMaxEventLength = kLargestList * kCharactersAContact;
    // The bound a parser takes when made: kMaxEventLength, unless a test
    // lowers it for its scope, so that its cases need not feed a hundred
    // megabytes. GUI thread only.
    static int maxEventLength();
    class CScopedBound
    {
    public:
        explicit CScopedBound(int a_length);
        ~CScopedBound();
        CScopedBound(CScopedBound const&) = delete;
        CScopedBound& operator=(CScopedBound const&) = delete;

    private:
        int m_previous;
    };

    class Event
    {
    public:
        enum Type
        {
            DocumentOpen,
            DocumentClose,
            Element,
            Error
        };

        Event();
        Event(Event const& a_other);
        Event& operator=(Event const& a_other);
        ~Event();

        bool isNull() const { return !m_record; }
        // -1 for the null event.
        int type() const;

        // Defined for events that are not null.
        QString namespaceURI() const;
        QString localName() const;
        QString qName() const;
        QXmlAttributes atts() const;
        // The URI of a namespace prefix declared on the root element.
        QString nsprefix(QString const& a_prefix) const;
        QDomElement element() const;
        // The text decoded for this event, markup included.
        QString actualString() const;

        void setDocumentOpen(QString const& a_namespaceURI, QString const& a_localName, QString const& a_qName,
            QXmlAttributes const& a_atts, QStringList const& a_prefixNames, QStringList const& a_prefixUris);
        void setDocumentClose(QString const& a_namespaceURI, QString const& a_localName, QString const& a_qName);
        void setElement(QDomElement const& a_element);
        void setError();
        void setActualString(QString const& a_text);

    private:
        struct Record;
        Record& record();

        std::unique_ptr<Record> m_record;
    };

    Parser();
    ~Parser();
    Parser(Parser const&) = delete;
    Parser& operator=(Parser const&) = delete;

    // Drops every queued event and undecoded byte and starts afresh.
    void reset();
    // Call once per received chunk, then readNext until it answers a null
    // event or an Error; past kMaxEventLength every call answers an Error.
    void appendData(QByteArray const& a_data);
    Event readNext();
    // The stream ended because an event grew past kMaxEventLength.
    bool pastBound() const;
    // The bytes received and not yet decoded.
    QByteArray unprocessed() const;
    QString encoding() const;

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace XMPP

#pragma GCC diagnostic pop
