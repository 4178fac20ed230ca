#pragma once

#include <QStringList>

// The resident set of this process in kB, as /proc tells it; -1 when it
// cannot be read.
long residentKb();

// The same of another process.
long residentKbOf(qint64 a_pid);

// The peak resident set of this process in kB (VmHWM); -1 when it cannot be
// read.
long peakResidentKb();

// The share of this process's resident set that files back (RssFile): the
// code and data of the libraries it maps, clean pages shared with others.
long fileBackedKb();

// The proportional set of this process in kB: its resident pages, each
// shared page counted as its share among the processes that map it.
long proportionalKb();

// The same of another process.
long proportionalKbOf(qint64 a_pid);

// The resident and proportional sets of this process in kB less the pages
// of the mapped files whose names start with one of the prefixes (a test's
// own libraries); -1 each when /proc cannot be read.
struct MemoryWithout
{
    long residentKb = -1;
    long proportionalKb = -1;
};
MemoryWithout memoryWithout(QStringList const& a_fileNamePrefixes);

// The allocator's heap of this process in kB: what is in use (the blocks
// mapped on their own included), and what was freed and stays inside the
// heap, resident until whole pages of it are given back to the system; -1
// each elsewhere than glibc.
struct HeapUse
{
    long inUseKb = -1;
    long freeKb = -1;
};
HeapUse heapUse();
