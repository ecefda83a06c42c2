// Calendar dates and Julian day numbers.  Day 0 is 1 January 4713 BC of the
// Julian calendar; dates before 15 October 1582 (day 2299161) are Julian,
// later ones Gregorian.  Years before the common era are negative (-1 is
// 1 BC); there is no year zero.
#pragma once

namespace zephra {

// Julian day number of a calendar date.  Month and day are not checked:
// 31 January plus one day is 1 February.  Year 0, or a date whose number
// does not fit a 4-byte integer, ends the run through err_sub.
int julday(int month, int day, int year);

// Calendar date of a Julian day number, and its day of the year (1 for
// 1 January).  The year is never 0.
struct CalendarDate {
    int month = 0;
    int day = 0;
    int year = 0;
    int day_of_year = 0;
};
CalendarDate caldat(int julian);
void caldat(int julian, int& month, int& day, int& year, int& day_of_year);

}  // namespace zephra
