#include <zyl/network/timescale.h>

#include <QtGlobal>

namespace NZylNetwork {

namespace {

double g_timeScale = 1.0;

} // namespace

void setTimeScale(double a_scale)
{
    g_timeScale = a_scale;
}

int scaledInterval(int a_milliseconds)
{
    return qMax(0, qRound(a_milliseconds * g_timeScale));
}

} // namespace NZylNetwork
