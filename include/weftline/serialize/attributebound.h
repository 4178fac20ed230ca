#pragma once

#include <QIODevice>
#include <QString>

#include <memory>

namespace NSerialize {

// The most attributes a start tag of XML read through setBoundedContent or
// a CAttributeBoundDevice may have: far beyond any document of ours (a few
// at most), and few enough for the stream reader, which compares each
// attribute of a tag with every one before it (16,384 hold it for 0.6 s).
constexpr int kMaxXmlAttributes = 256;

// Counts the attributes of each start tag on the raw text, before a reader
// parses it: outside comments, CDATA sections, processing instructions and
// declarations, an "=" outside quotes within a start tag is one.
class CAttributeCount
{
public:
    // The count of a_text's leading characters within the bound: a_size
    // when the text so far keeps to it, else up to the attribute past it.
    // Once past, nothing more is taken.
    qint64 take(char const* a_text, qint64 a_size);
    qint64 take(QChar const* a_text, qint64 a_size);
    bool isExceeded() const { return m_exceeded; }
    // Within a comment, CDATA section, processing instruction or
    // declaration: the stream reader scans such a piece again from its start
    // each time its data breaks off inside it.
    bool isWithinSection() const;

    // The reader's error for a text past the bound.
    static QString refusal();

private:
    template <typename Char> qint64 takeText(Char const* a_text, qint64 a_size);
    void takeCharacter(char16_t a_char);
    void takeDeclarationCharacter(char16_t a_char);

    enum class State
    {
        Text,
        Open,
        Bang,
        StartTag,
        Quoted,
        EndTag,
        Comment,
        CData,
        Instruction,
        Declaration,
        DeclarationQuoted,
        DeclarationComment,
    };
    State m_state = State::Text;
    char16_t m_quote = 0;
    // Of a comment, CDATA section or instruction: the closing characters
    // met in a row; of a declaration, those of a comment's opening.
    int m_run = 0;
    // Of a declaration: the depth of its brackets.
    int m_depth = 0;
    int m_attributes = 0;
    bool m_exceeded = false;
};

// A read-only sequential device over another, which ends before the
// attribute of a start tag past kMaxXmlAttributes: a reader on it meets a
// premature end there, and isExceeded() tells why. The count is by the
// characters the reader reads: bytes of UTF-8 pass as they are; of another
// encoding (a byte order mark or zero bytes of UTF-16 or -32, a declaration
// of another) the device gives the text as the DOM parser decodes it, in
// UTF-8 after a byte order mark and with the declaration blanked out, so
// that the reader reads no other text than the one counted. The source
// must outlive it and be open for reading.
class CAttributeBoundDevice : public QIODevice
{
public:
    explicit CAttributeBoundDevice(QIODevice& a_source);
    ~CAttributeBoundDevice() override;

    bool isSequential() const override { return true; }
    bool atEnd() const override;
    bool isExceeded() const { return m_count.isExceeded(); }
    bool isWithinSection() const { return m_count.isWithinSection(); }

protected:
    qint64 readData(char* a_data, qint64 a_size) override;
    qint64 writeData(char const* a_data, qint64 a_size) override;

private:
    class CDecodedText;

    // Reads the source's head and chooses between its bytes and its text.
    void begin();
    qint64 readPassed(char* a_data, qint64 a_size);

    QIODevice& m_source;
    CAttributeCount m_count;
    bool m_begun = false;
    bool m_failed = false;
    // Counted bytes not yet read: the head, or the text's UTF-8.
    QByteArray m_pending;
    qint64 m_pendingAt = 0;
    // Null while the source's bytes pass as they are.
    std::unique_ptr<CDecodedText> m_text;
};

} // namespace NSerialize
