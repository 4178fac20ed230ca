#pragma once

#include <QHash>
#include <QPair>
#include <QString>

namespace textconvertor {

// Splits an internal text into its tokens, one at a time.
class ConvertorGramaParser
{
public:
    enum TokenType
    {
        endToken = 0,
        openMessageToken,
        closeMessageToken,
        openParagraphToken,
        closeParagraphToken,
        openCodeToken,
        closeCodeToken,
        breakLineToken,
        tabToken,
        textToken,
        smileToken,
        linkToken,
        otherTagToken
    };
    using Token = QPair<TokenType, QString>;

    explicit ConvertorGramaParser(QString const& a_text = QString());

    Token getNextToken();
    // The rest of the text, undecoded, as one text token.
    Token getFailToken();

    QString const& text() const { return m_text; }
    void setPosition(int a_position) { m_position = a_position; }

private:
    Token elementToken(TokenType a_type, QString const& a_closeTag);

    QString m_text;
    int m_position = 0;
};

QHash<QString, ConvertorGramaParser::Token> buildTokenHash();

// The token of one tag text (from "<" through ">").
ConvertorGramaParser::Token getToken(QString const& a_tag);

} // namespace textconvertor
