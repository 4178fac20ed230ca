/*
 * Keeps the release log and the watch flag that recorded objects share.
 */
#include "services.h"

std::vector<std::string>& releaseLog()
{
    static std::vector<std::string> log;
    return log;
}

bool g_watchReleases = false;
