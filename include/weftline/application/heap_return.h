#pragma once

// A large pass (a contact list's load, its first layout) frees much heap
// that glibc keeps resident for later. Asks for the free pages to be given
// back to the system once, when the calling thread's event loop next goes
// idle; asks made before then are one. Giving back a large heap holds the
// thread for tens of milliseconds, so it waits until the user's last input
// is a few seconds old: a keystroke never meets it while the user types.
// Elsewhere than glibc it does nothing.
namespace heapReturn {

void whenIdle();

// How many times the heap has been given back in this process.
int givenBack();

} // namespace heapReturn
