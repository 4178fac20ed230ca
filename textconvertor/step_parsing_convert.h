/*
 * Drives a writer over text in the internal format. The parser cuts the text into tokens, and each
 * token becomes one callback on the writer, with paired open and close tokens folded into a bool.
 * The writer is the base class, so its callbacks are bound at compile time and its result is read
 * from the same object.
 */
#pragma once

#include "grama_parser.h"
#include "smile_element.h"
#include "tags.h"

namespace textconvertor {

// Feeds one token to a writer's callbacks; tags outside the table call nothing.
template <class Writer> void dispatchToken(Writer& a_writer, ConvertorGramaParser::Token const& a_token)
{
    using P = ConvertorGramaParser;
    switch (a_token.first) {
    case P::openMessageToken:
    case P::closeMessageToken:
        a_writer.message(a_token.first == P::openMessageToken);
        break;
    case P::openParagraphToken:
    case P::closeParagraphToken:
        a_writer.paragraph(a_token.first == P::openParagraphToken);
        break;
    case P::openCodeToken:
    case P::closeCodeToken:
        a_writer.code(a_token.first == P::openCodeToken);
        break;
    case P::breakLineToken:
        a_writer.breaklinke();
        break;
    case P::tabToken:
        a_writer.tab();
        break;
    case P::textToken:
        a_writer.text(a_token.second);
        break;
    case P::smileToken: {
        auto const smile = parseSmileForData(a_token.second);
        a_writer.smile(smile.first, smile.second);
        break;
    }
    case P::linkToken:
        // The token still carries its tags, so both are cut off by length: "<link>abc</link>" has
        // 16 characters, and mid(6, 16 - 6 - 7) leaves "abc".
        a_writer.link(
            a_token.second.mid(openLinkTagLength, a_token.second.size() - openLinkTagLength - closeLinkTagLenght));
        break;
    case P::endToken:
    case P::otherTagToken:
        break;
    }
}

// Runs a writer over a whole internal text; the output stays in the writer.
template <class Writer> class StepParsingConvert : public Writer
{
public:
    explicit StepParsingConvert(QString const& a_internal)
        : m_parser(a_internal)
    {
    }

    void convert()
    {
        // The writer's beginParse comes before the first token and endParse after the last;
        // endToken itself is never dispatched.
        Writer::beginParse();
        m_parser.setPosition(0);
        for (auto token = m_parser.getNextToken(); token.first != ConvertorGramaParser::endToken;
             token = m_parser.getNextToken())
            dispatchToken<Writer>(*this, token);
        Writer::endParse();
    }

private:
    ConvertorGramaParser m_parser;
};

} // namespace textconvertor
