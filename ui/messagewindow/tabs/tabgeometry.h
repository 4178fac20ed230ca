#pragma once

// Measures and timings of the tab bar.
namespace NTabGeometry {

// Tab lines stand this far apart; a tab is drawn this high.
constexpr int kLineHeight = 27;
constexpr int kTabHeight = 28;
constexpr int kAquaTabHeight = 30;
// Below the lowest tab line: the information strip.
constexpr int kStripHeight = 40;
// Room kept at the right for the contact picture.
constexpr int kPictureRoom = 66;
constexpr int kPictureSize = 63;
// The bar is never narrower than this; a wider widest tab widens it.
constexpr int kMinimumWidth = 300;
constexpr int kWidestTabWithinMinimum = 233;
constexpr int kWidthBeyondWidestTab = 67;
// Tabs shorten their caption to this width.
constexpr int kCaptionWidth = 400;
constexpr int kCaptionPixelSize = 11;

constexpr int kMoveMs = 250;
constexpr int kTypingMs = 550;
constexpr int kBounceMs = 500;
constexpr int kDemoMs = 15000;
constexpr int kFrames = 100;

} // namespace NTabGeometry
