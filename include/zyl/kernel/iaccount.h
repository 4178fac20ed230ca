#pragma once

#include <zyl/kernel/italker.h>

// One of the user's protocol accounts: one uin on one network. Its id() is
// the network, "://" and the uin.
class IAccount : public virtual ITalker
{
};
