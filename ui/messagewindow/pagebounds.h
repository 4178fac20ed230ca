#pragma once

#include <QtGlobal>

// The conversation page keeps the latest messages so that a flood costs no
// more than this in characters of their HTML (QtWebKit holds about 8 bytes
// a character); one message longer than all of it is shown cut.
constexpr qint64 kPageCharacters = 2000000;
