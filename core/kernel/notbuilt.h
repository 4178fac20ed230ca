#pragma once

#include <weftline/reference/asserter.h>

// The body of a kernel operation whose class is laid down but not yet
// built: reaching it fails the release assertion "not built".
#define ZYL_NOT_BUILT() ZYL_ASSERT_FAIL("not built")
