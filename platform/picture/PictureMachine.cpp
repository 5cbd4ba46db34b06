/*
 * Answers the time from the host's clocks: local wall time for dates, a steady count for
 * intervals.
 */
#include "PictureMachine.h"

#include <chrono>
#include <ctime>

namespace platform {

DateTime PictureMachine::now() {
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    // tm counts months from 0, so January's 0 becomes 1.
    return DateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, 0};
}

uint64_t PictureMachine::millis() {
    using namespace std::chrono;
    // The start is arbitrary, so only differences mean anything.
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace platform
