#pragma once

#include <QElapsedTimer>
#include <QRectF>

// Tells when something a driver watches has come to rest: the same place
// for a while, across the polls that ask.
class CStillness
{
public:
    bool settled(QRectF const& a_place);

private:
    QRectF m_lastPlace;
    QElapsedTimer m_still;
};
