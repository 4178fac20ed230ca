#pragma once

#include <QTextDocument>

namespace textconvertor {

// A rich-text document that loads no resource: style sheets, imports and
// images named by received HTML are neither read from the disk nor fetched,
// so that reading a message never touches a file of the user, a device or
// the network.
class CResourcelessDocument : public QTextDocument
{
public:
    using QTextDocument::QTextDocument;

protected:
    QVariant loadResource(int a_type, QUrl const& a_name) override;
};

} // namespace textconvertor
