// The operator's status line.
#pragma once

#include <cstdint>

namespace doorkit {

// The status line on statusRow (local screen only) and the text window kept clear of it.
void drawStatusLine();

// The two running counts in their columns, as the guard over the caller keeps them:
// the idle time after "KP:" (in the warning colour in the last minute before the limit),
// and the time left after "TL:" (overdue once it has run out). Nothing without a status row.
void showIdleCount(int32_t idleSeconds, bool lastMinute);
void showTimeLeft(int32_t timeLeft);

}  // namespace doorkit
