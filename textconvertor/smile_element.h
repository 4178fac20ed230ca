#pragma once

#include <zyl/textconvertor/smile_type.h>

#include <QPair>
#include <QString>

namespace textconvertor {

// Splits a smile element into its attribute text (from "sm" to the opening
// tag's ">") and its identity (name and variant); false when it is malformed
// or names no smile.
bool splitSmileElement(QString const& a_element, QString* a_attributes, Type* a_type);

// Reads one smile element: its identity (with the v attribute as `text`) and
// its a attribute, both still escaped; all empty when the element is malformed.
QPair<Type, QString> parseSmileForData(QString const& a_element);

// Composes a smile element; the alternative text and the code are escaped here.
QString makeZylFormat(Type const& a_type, QString const& a_alt, QString const& a_code);

} // namespace textconvertor
