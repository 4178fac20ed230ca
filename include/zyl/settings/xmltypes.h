#pragma once

#include <QString>

// Element names of the typed XML values: the XML-RPC value model plus the
// kinds the settings add (key sequences, colours, geometry, raw bytes).
namespace NXml {

namespace types {
extern QString const Int;
extern QString const String;
extern QString const Bool;
extern QString const Double;
extern QString const Struct;
extern QString const Array;
extern QString const Nil;
extern QString const KeySequence;
extern QString const Color;
extern QString const Point;
namespace PointMember {
extern QString const Horizontal;
extern QString const Vertical;
} // namespace PointMember
extern QString const Size;
namespace SizeMember {
extern QString const Width;
extern QString const Height;
} // namespace SizeMember
extern QString const Rect;
namespace RectMemeber {
extern QString const LeftTopPoint;
extern QString const Size;
} // namespace RectMemeber
extern QString const byteArray;
extern QString const Date;
} // namespace types

extern QString const member;
extern QString const name;
extern QString const value;
extern QString const data;

} // namespace NXml
