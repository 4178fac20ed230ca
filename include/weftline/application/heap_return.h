#pragma once

// A large pass (a contact list's load, its first layout) frees much heap
// that glibc keeps resident for later. Asks for the free pages to be given
// back to the system once, when the calling thread's event loop next goes
// idle; asks made before then are one. Elsewhere than glibc it does nothing.
namespace heapReturn {

void whenIdle();

} // namespace heapReturn
