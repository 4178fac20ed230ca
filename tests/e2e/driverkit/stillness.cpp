#include "stillness.h"

namespace {

// Longer than a frame of any slide the program animates.
constexpr qint64 kSettledMs = 200;

} // namespace

bool CStillness::settled(QRectF const& a_place)
{
    if (!m_still.isValid() || a_place != m_lastPlace) {
        m_lastPlace = a_place;
        m_still.start();
        return false;
    }
    return m_still.elapsed() > kSettledMs;
}
