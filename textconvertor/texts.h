#pragma once

#include <QString>

// One text each, tagged with the format it is written in.
namespace text {

struct Internal
{
    QString value;
};

struct Plain
{
    QString value;
};

struct Html
{
    QString value;
};

struct Rtf
{
    QString value;
};

} // namespace text

namespace textconvertor {

class CSmileConvertor;

// Conversions between the typed texts; each instance lives with its reader.
// A null convertor recognises no smile.
template <class Target, class Source> Target convert(Source const& a_source, CSmileConvertor const* a_smiles);

} // namespace textconvertor
