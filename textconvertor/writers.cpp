/*
 * Turns internal text into plain text, RTF or HTML by running the matching writer over it in one
 * pass. Each call builds its own writer, so nothing carries over between conversions.
 */
#include "html_writer.h"
#include "plain_writer.h"
#include "rtf_writer.h"
#include "simple_html_policy.h"
#include "step_parsing_convert.h"
#include <zyl/textconvertor/writers.h>

namespace textconvertor {

namespace {

template <class Writer> QString written(QString const& a_internal, CSmileConvertor const* a_smiles)
{
    StepParsingConvert<Writer> writer(a_internal);
    writer.setSmiles(a_smiles);
    writer.convert();
    return writer.result();
}

} // namespace

QString internalToPlain(QString const& a_internal, CSmileConvertor const* a_smiles)
{
    return written<ConvertToPlainHelper>(a_internal, a_smiles);
}

QString internalToRtf(QString const& a_internal, CSmileConvertor const* a_smiles)
{
    return written<ConvertToRtfHelper>(a_internal, a_smiles);
}

QString internalToHtml(QString const& a_internal, CSmileConvertor const* a_smiles)
{
    ConvertToHtml<SimpleReplacmentForHtml> writer(a_internal);
    // The HTML writer keeps its smiles in its policy, so it can't go through the shared helper,
    // which sets them on the writer.
    writer.policy().setSmiles(a_smiles);
    writer.convert();
    return writer.result();
}

} // namespace textconvertor
