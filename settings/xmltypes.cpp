/*
 * Holds the tag names of the XML value format: the XML-RPC kinds, further kinds for Qt types such
 * as points and key sequences, and the elements that structure them. CParser compares tags with
 * these strings exactly, so changing one makes documents with the old tag unreadable.
 */
#include <zyl/settings/xmltypes.h>

namespace NXml {

namespace types {
QString const Int = QStringLiteral("int");
QString const String = QStringLiteral("string");
QString const Bool = QStringLiteral("boolean");
QString const Double = QStringLiteral("double");
QString const Struct = QStringLiteral("struct");
QString const Array = QStringLiteral("array");
QString const Nil = QStringLiteral("nil");
QString const KeySequence = QStringLiteral("key-sequence");
QString const Color = QStringLiteral("color");
QString const Point = QStringLiteral("point");
namespace PointMember {
QString const Horizontal = QStringLiteral("horizontal");
QString const Vertical = QStringLiteral("vertical");
} // namespace PointMember
QString const Size = QStringLiteral("size");
namespace SizeMember {
QString const Width = QStringLiteral("width");
QString const Height = QStringLiteral("height");
} // namespace SizeMember
QString const Rect = QStringLiteral("rect");
namespace RectMemeber {
// These two have to stay equal to types::Point and types::Size: the parser hands a rect's children
// to the same dispatch that reads standalone points and sizes.
QString const LeftTopPoint = QStringLiteral("point");
QString const Size = QStringLiteral("size");
} // namespace RectMemeber
QString const byteArray = QStringLiteral("rbytes");
QString const Date = QStringLiteral("dateTime.iso8601");
} // namespace types

QString const member = QStringLiteral("member");
QString const name = QStringLiteral("name");
QString const value = QStringLiteral("value");
QString const data = QStringLiteral("data");

} // namespace NXml
