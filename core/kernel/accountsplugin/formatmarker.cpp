/*
 * Adds, finds and takes out the marker element that tells which format a contact list is stored
 * in. Both addFormatTag functions append it on saving. For a parsed document, detectFormat only
 * looks, and removeFormatTag then takes the marker out; for a node tree, takeFormatTag does both
 * at once. In either case markedFormat judges the marker's text.
 */
#include "formatmarker.h"

#include "tags.h"

#include <weftline/logger/log.h>

#include <QDomElement>

namespace NAccountsPlugins {

namespace {

// Both addFormatTag functions write this text and markedFormat compares with it: if it changed,
// lists already saved would be read as otherMarkedFormat.
QString const kPlainMark = QStringLiteral("p_xml");
QString const kOldRoot = QStringLiteral("xml");

// The root's only element child in the old format, blanks and comments
// aside; anything else is not a format this program reads.
ContactListFormat detectOldFormat(QDomElement const& a_root)
{
    LOG_TRACE << L"Возможно, это старый формат сохранения";
    bool first = true;
    for (QDomElement child = a_root.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        if (!first) {
            LOG_TRACE << L"Найдено более одного элемента после xml, значит не знаю что за формат";
            return unrecognisedFormat;
        }
        if (child.tagName() != NTags::zylAccountTag) {
            LOG_TRACE << L"После xml найден узел, отличный от zyl_account";
            return unrecognisedFormat;
        }
        first = false;
    }
    return oldFormat;
}

} // namespace

void addFormatTag(QDomDocument& a_document)
{
    QDomElement root = a_document.documentElement();
    if (root.isNull())
        return;
    QDomElement marker = a_document.createElement(NTags::clFormatTag);
    marker.appendChild(a_document.createTextNode(kPlainMark));
    root.appendChild(marker);
}

void addFormatTag(NSerialize::CFlatTree& a_tree)
{
    a_tree.appendToRoot(NTags::clFormatTag, kPlainMark);
}

void removeFormatTag(QDomDocument& a_document)
{
    QDomElement root = a_document.documentElement();
    QDomElement marker = root.firstChildElement(NTags::clFormatTag);
    while (!marker.isNull()) {
        // Read before the removal, because a node taken out of the tree has no next sibling to go
        // on from.
        QDomElement const next = marker.nextSiblingElement(NTags::clFormatTag);
        root.removeChild(marker);
        marker = next;
    }
}

ContactListFormat detectFormat(QDomDocument const& a_document)
{
    LOG_INFO << L"Определение формата. Пока что определяем только текущий формат";
    QDomElement const root = a_document.documentElement();
    QDomElement const marker = root.firstChildElement(NTags::clFormatTag);
    // The marker is asked before the root's name: an "xml" root with a "p_xml" marker is
    // plainFormat, and only an unmarked root is tried as the old format.
    if (!marker.isNull())
        return markedFormat(marker.text());
    LOG_TRACE << L"Корневой элемент " << root.tagName().toStdWString();
    if (root.tagName() != kOldRoot)
        return unrecognisedFormat;
    return detectOldFormat(root);
}

ContactListFormat markedFormat(QString const& a_marker)
{
    return a_marker == kPlainMark ? plainFormat : otherMarkedFormat;
}

ContactListFormat takeFormatTag(NSerialize::CNode& a_root)
{
    NSerialize::CNodePtr const marker = a_root.value(NTags::clFormatTag);
    // The old format is not tried here, unlike in detectFormat.
    if (!marker)
        return unrecognisedFormat;
    a_root.remove(NTags::clFormatTag);
    return markedFormat(marker->text());
}

} // namespace NAccountsPlugins
