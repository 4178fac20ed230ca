// The rich-text document writer and reader: the input as an internal text
// (well formed or not) and as plain text read into one, each written into a
// document and read back.
#include "support/input.h"
#include "support/smiles.h"

#include "document_reader.h"
#include "document_writer.h"
#include "plain_parser.h"

#include <QTextCursor>
#include <QTextDocument>

namespace {

void writeAndRead(QString const& a_internal)
{
    QTextDocument document;
    textconvertor::insertInternal(QTextCursor(&document), a_internal);
    textconvertor::ParseQTextDocument reader(&fuzz::smiles(), &document, true);
    reader.parse();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* a_data, std::size_t a_size)
{
    QString const text = fuzz::utf8(a_data, a_size);
    writeAndRead(text);
    writeAndRead(textconvertor::convert<text::Internal, text::Plain>(text::Plain { text }, &fuzz::smiles()).value);
    return 0;
}
