/*
 * Declares the tag strings and, as compile-time constants, the lengths of those that get cut off
 * by position.
 */
#pragma once

#include <QString>

// The tags of the internal message format.
namespace textconvertor {

extern QString const openMessageTag;
extern QString const closeMessageTag;
extern QString const openParagraphTag;
extern QString const closePagaraphTag;
extern QString const breakLineTag;
extern QString const tabTag;
extern QString const openCodeTag;
extern QString const closeCodeTag;
extern QString const openLinkTag;
extern QString const closeLinkTag;
extern QString const linkTag;
extern QString const openSmileTag;
extern QString const openSmileTagPart;
extern QString const closeSmileTag;

// These lengths must change together with the literals in the definitions: "<link>" has 6
// characters, "</link>" 7 and "</sm>" 5.
constexpr int openLinkTagLength = 6;
constexpr int closeLinkTagLenght = 7;
constexpr int closeSmileTagLength = 5;

} // namespace textconvertor
