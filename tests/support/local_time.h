// local_time.h - one fixed moment of local time, for the tests of names
// made from the date and time (F12's screenshots).
#pragma once

#include <ctime>

// 2026-12-24 12:34:56 local time.
inline std::time_t Christmas()
{
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 11;
    t.tm_mday = 24;
    t.tm_hour = 12;
    t.tm_min = 34;
    t.tm_sec = 56;
    t.tm_isdst = -1;
    return std::mktime(&t);
}
