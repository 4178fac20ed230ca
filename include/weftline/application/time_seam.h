#pragma once

#include <chrono>

// Every timer whose interval is a fixed constant is armed through here, so
// that tests can run the program's intervals faster: the constants stay
// named where they are used (constexpr std::chrono::milliseconds kX{7000})
// and the timer gets timeSeam::scaled(kX).
namespace timeSeam {

// The interval times the current scale, rounded; an interval above zero
// never becomes zero. The scale is 1 unless a test changed it.
std::chrono::milliseconds scaled(std::chrono::milliseconds a_interval);

double scale();
// A scale of zero or less is refused: timers would fire at once.
void setScale(double a_scale);

// Sets the scale for its own lifetime and puts the previous one back.
class CScopedScale
{
public:
    explicit CScopedScale(double a_scale);
    ~CScopedScale();
    CScopedScale(CScopedScale const&) = delete;
    CScopedScale& operator=(CScopedScale const&) = delete;

private:
    double m_previous;
};

} // namespace timeSeam
