#pragma once

#include <weftline/reference/ref_counter.h>

#include <QString>

namespace textconvertor {
class CSmileConvertor;
}

// A loaded smile table; the rest of the system uses only its convertor.
class ISmileTable : public NReference::CRefCounter
{
public:
    // Not supported: fails with the assertion "no case assert".
    virtual QString allToInternal(QString const& a_text) const = 0;
    virtual QString allFromInternalToPlaint(QString const& a_text) const = 0;
    virtual QString allToDisplayHtml(QString const& a_text) const = 0;
    // Owned by the table, fully built when the table is handed out.
    virtual textconvertor::CSmileConvertor const* smileConvertor() const = 0;
};
