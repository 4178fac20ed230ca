#pragma once

#include <cstddef>
#include <memory>

// Memory that the quit's end would free only for the process to end: a
// large tree kept here is left to the system with the process's pages,
// instead of a walk over each of its nodes (at 100,000 contacts half a
// second after the last file was written). Only what holds no file, socket
// or other resource to close belongs here.
namespace processEnd {

void keepUnfreed(std::shared_ptr<void const> a_memory);
// For the tests: how many were kept so far.
std::size_t keptCount();

} // namespace processEnd
