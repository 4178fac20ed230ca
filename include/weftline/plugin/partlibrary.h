#pragma once

#include <QString>

// The entry point of a library that the program or a plug-in loads when it
// first needs it, so that what the library links stays out of memory until
// then: the copy already in the process (a program that links it, as the
// tests do), else the file of that name in the folder. Null, with the
// reason logged, when neither can be had.
void* partLibraryEntry(QString const& a_folder, char const* a_fileName, char const* a_entry);
