#pragma once

#include "texts.h"

#include <QPair>
#include <QString>

namespace textconvertor {

class CSmileConvertor;

template <>
text::Internal convert<text::Internal, text::Rtf>(text::Rtf const& a_source, CSmileConvertor const* a_smiles);

// The output side of the RTF reader: collects plain pieces and writes
// paragraphs, breaks and tabulators of the internal format.
class RtfCollect
{
public:
    explicit RtfCollect(CSmileConvertor const* a_smiles);

    void begin();
    void end();
    void appendText(QString const& a_text) { m_part += a_text; }
    void appendPart();
    void appendTag(QString const& a_tag);
    void tab();
    void breakline();
    void paragraph();
    void unicode(int a_code);
    void ASCII(char a_byte);
    void code(bool) { }

    QString const& result() const { return m_result; }

private:
    bool m_paragraphNeeded = true;
    bool m_paragraphOpen = false;
    int m_codeDepth = 0;
    QString m_result;
    QString m_part;
    CSmileConvertor const* m_smiles = nullptr;
};

// The input side: reads one group of RTF (the whole text for the first).
class ParseRtfBlock
{
public:
    enum TokenKind
    {
        groupToken = 0,
        textToken,
        commandToken,
        endToken
    };
    using Token = QPair<int, QString>;

    // a_depth counts the groups around this one.
    ParseRtfBlock(QString const& a_text, RtfCollect* a_collector, int a_depth = 0);

    void parse();
    void parseBlock(QString const& a_group);
    void parseCommand(QString const& a_command);
    Token getToken();
    void code() { m_code = true; }
    void beginBlock() { }
    void endBlock() { }

private:
    Token groupAt();
    Token controlAt();

    QString m_text;
    int m_position = 0;
    RtfCollect* m_collector = nullptr;
    int m_depth = 0;
    bool m_code = false;
};

class ParseRtf
{
public:
    ParseRtf(QString const& a_rtf, CSmileConvertor const* a_smiles);

    void parse();
    QString const& result() const { return m_result; }

private:
    QString m_rtf;
    QString m_result;
    CSmileConvertor const* m_smiles = nullptr;
};

} // namespace textconvertor
