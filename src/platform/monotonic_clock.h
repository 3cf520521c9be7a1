#pragma once
// Wall time on the monotonic clock, in seconds: what the sound card's render
// stamps and the frame's beat clock are both measured with. A test may drive
// it (a null source restores the real clock).

#include <functional>

namespace bb::platform {

double MonotonicSeconds();
void SetMonotonicSource(std::function<double()> source);

}  // namespace bb::platform
