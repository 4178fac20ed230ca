#pragma once

// The resident set of this process in kB, as /proc tells it; -1 when it
// cannot be read.
long residentKb();
