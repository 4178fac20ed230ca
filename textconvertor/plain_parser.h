#pragma once

#include "texts.h"

#include <QList>
#include <QPair>
#include <QString>

namespace textconvertor {

class CSmileConvertor;

template <>
text::Internal convert<text::Internal, text::Plain>(text::Plain const& a_source, CSmileConvertor const* a_smiles);

// Reads plain text into the internal format: links, smile codes, code blocks
// in "{{{" and "}}}", line breaks and tabulators; everything else escaped.
class ParsePlaintText
{
public:
    ParsePlaintText(CSmileConvertor const* a_smiles, QString const& a_source);

    // A whole message: "<mm>", at most one paragraph, "</mm>".
    void parse();
    // A fragment without message or paragraph tags, for the other readers.
    void simpleParse(bool a_keepCodes);

    QString const& result() const { return m_result; }

private:
    enum PieceKind
    {
        textPiece = 0,
        breakPiece,
        endPiece,
        codeOpenPiece,
        codeClosePiece
    };
    using Piece = QPair<QString, int>;
    using Range = QPair<int, int>;

    void beginParse(bool a_noMessage);
    void endParse(bool a_noMessage);
    Piece getNextToken();
    Piece getLinkFromString();
    Piece getSmileFromString();
    Piece textRun();
    int nextMarkedPosition();
    void findLinks();
    void findSmiles();
    void openMessage();
    void closeMessages();
    void openParagraphIfNeed();
    void closeParagraphIfNeed();
    void addBreakersIfNeed();
    void openCode();
    void closeCode();
    void closeCodeIfNeed();

    bool m_withoutCode = false;
    CSmileConvertor const* m_smiles = nullptr;
    QString m_source;
    QString m_result;
    int m_position = 0;
    int m_pendingBreaks = 0;
    bool m_paragraphOpen = false;
    bool m_codeOpen = false;
    QList<Range> m_links;
    int m_nextLink = 0;
    QList<QPair<Range, QString>> m_smileMatches;
    int m_nextSmile = 0;
};

} // namespace textconvertor
