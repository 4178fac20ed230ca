#pragma once

#include <QString>
#include <QtGlobal>

// Measures and names that several pop-ups share.
namespace NPopup {

// Between a card and the pop-up's edges, in pixels.
inline constexpr int kCardMargin = 2;
// How opaque a pop-up that waits for an answer gets when it has faded in.
inline constexpr qreal kAnswerOpacity = 0.9;
// The link in a request's text that opens its sender's information.
inline QString const kUserInfoLink = QStringLiteral("userInfo");

} // namespace NPopup
