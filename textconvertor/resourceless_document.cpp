/*
 * Answers each resource request with an empty QVariant, whatever type or address is asked for.
 */
#include "resourceless_document.h"

namespace textconvertor {

QVariant CResourcelessDocument::loadResource(int, QUrl const&)
{
    return QVariant();
}

} // namespace textconvertor
