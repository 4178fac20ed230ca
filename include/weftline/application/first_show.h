#pragma once

#include <functional>

// Work that can wait for the user's first look at the contact list (the
// avatar requests of a list of thousands) waits for it while the list is
// still to be shown: the list's build, its layout at rest and its paint
// come first. Without a list to show the work runs at once. GUI thread only.
namespace firstShow {

// The program will show the contact list: work asked for from now on waits
// for shown().
void expect();
// The list's layout is at rest: the work waiting runs in a later turn of
// the event loop, behind the paint the layout asked for; work asked for
// afterwards runs at once.
void shown();
// Runs the work now, or once the list has been shown.
void afterwards(std::function<void()> a_work);

} // namespace firstShow
