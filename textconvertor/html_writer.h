#pragma once

#include "html_replace.h"
#include "smile_element.h"
#include "tags.h"

namespace textconvertor {

// Writes an internal text as HTML by replacement over the whole text; the
// policy decides what blanks, tabulators, message and code tags, smiles and
// links become. Only the format's own tags get through to the policy.
template <class Policy> class ConvertToHtml
{
public:
    explicit ConvertToHtml(QString const& a_internal)
        : m_source(a_internal)
    {
    }

    Policy& policy() { return m_policy; }
    QString const& result() const { return m_result; }

    void convert()
    {
        if (!m_source.startsWith(openMessageTag))
            return;
        m_result = _replaceTagAndSpace(sanitizedInternal(m_source), m_policy.replaceSpace(false),
            m_policy.replaceSpace(true), m_policy.replaceTab(false), m_policy.replaceTab(true));
        // One pass each: a replacement is never searched again.
        m_result = replaceElements(
            m_result, openSmileTagPart, closeSmileTag, openSmileTagPart.size() + 1, [this](QString const& a_element) {
                auto const smile = parseSmileForData(a_element);
                return m_policy.replaceSmile(smile.first, smile.second);
            });
        replaceLinks();
        m_result.replace(openMessageTag, m_policy.replaceMM(true));
        m_result.replace(closeMessageTag, m_policy.replaceMM(false));
        m_result.replace(openCodeTag, m_policy.replaceCode(true));
        m_result.replace(closeCodeTag, m_policy.replaceCode(false));
        m_result = m_policy.end(m_result);
    }

    void replaceLinks()
    {
        m_result
            = replaceElements(m_result, openLinkTag, closeLinkTag, openLinkTagLength, [this](QString const& a_element) {
                  return m_policy.replaceLink(
                      a_element.mid(openLinkTagLength, a_element.size() - openLinkTagLength - closeLinkTagLenght));
              });
    }

private:
    Policy m_policy;
    QString m_source;
    QString m_result;
};

} // namespace textconvertor
