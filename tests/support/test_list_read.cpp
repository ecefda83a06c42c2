/*
 * Checks ListReader and the list_read helpers, which read a record of blank-, tab- or
 * comma-separated items into typed variables and report a status. Most tests are tables of Case
 * run by check_cases. check_cases passes each one to read_items, which reads into variables
 * holding sentinel values and renders each result as text, with "~" for a variable the read left
 * alone. The gfortran test writes the same lines to a Fortran program, runs it and compares each
 * printed line with the line reader_line builds from ListReader. That test is skipped when
 * gfortran is not on PATH.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <stdlib.h>  // mkdtemp
#include <vector>

#include "support/list_read.hpp"

namespace zephra::fio {
namespace {

// Item types of a case, one letter per item:
//   i int, k long long, r double, s float, c std::string, f character(len=5),
//   l bool.
// Values are written as text: numbers in shortest round-trip form, logicals
// as T/F, texts as they are; "~" marks a variable the read left unchanged.
struct Outcome {
    // Holds reader.status() taken after every item was attempted, so it is the status left after
    // the last read, not the first.
    int status = 0;
    // One entry per letter of the types string, in the same order, including an empty entry for an
    // unknown letter.
    std::vector<std::string> values;
};

template <class T>
std::string shortest(T v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof(buf), v);
    return std::string(buf, r.ptr);
}

// Reads `text` into fresh variables of the given types.  A logical is read
// twice, starting from false and from true, to tell "unchanged" apart.
Outcome read_items(std::string_view text, std::string_view types) {
    // Only out[0] is returned; out[1] exists so logicals read from a true start can be compared
    // with the same items read from a false start.
    Outcome out[2];
    for (int pass = 0; pass < 2; ++pass) {
        // A fresh reader on each pass makes both passes consume the same text from its start.
        ListReader reader(text);
        for (char t : types) {
            std::string v;
            switch (t) {
            case 'i': {
                // -777 is the "unchanged" sentinel, so a read that really stored -777 would show
                // as "~"; no table reads that value.
                int x = -777;
                reader.read(x);
                v = x == -777 ? "~" : std::to_string(x);
                break;
            }
            case 'k': {
                long long x = -777;
                reader.read(x);
                v = x == -777 ? "~" : std::to_string(x);
                break;
            }
            case 'r': {
                // -7.25 is exact in binary for both double and float, so the equality test against
                // the sentinel is exact.
                double x = -7.25;
                reader.read(x);
                v = x == -7.25 ? "~" : shortest(x);
                break;
            }
            case 's': {
                float x = -7.25f;
                reader.read(x);
                v = x == -7.25f ? "~" : shortest(x);
                break;
            }
            case 'c': {
                std::string x = "init";
                reader.read(x);
                v = x == "init" ? "~" : x;
                break;
            }
            case 'f': {
                std::string x = "init";
                // The second argument gives a fixed length of 5. The FixedLengthTexts cases show
                // longer text is cut and shorter text is padded with blanks.
                reader.read(x, 5);
                v = x == "init" ? "~" : x;
                break;
            }
            case 'l': {
                // Pass 0 starts the logical at false and pass 1 at true; a logical has no spare
                // value to act as a sentinel.
                bool x = pass == 1;
                reader.read(x);
                v = x ? "T" : "F";
                break;
            }
            default:
                // v stays empty and is still pushed, so later values keep their positions.
                ADD_FAILURE() << "unknown item type " << t;
            }
            out[pass].values.push_back(v);
        }
        // The status is taken once after all items, so it reflects the reader's sticky state
        // rather than one item.
        out[pass].status = reader.status();
    }
    // A logical that stayed false in the first pass and true in the second was
    // not assigned.
    for (std::size_t j = 0; j < types.size(); ++j)
        if (types[j] == 'l' && out[0].values[j] == "F" && out[1].values[j] == "T")
            out[0].values[j] = "~";
    // For example, "a,,T" read as "clc" gives F in pass 0 and T in pass 1 for the null middle
    // item, so it is reported as "~".
    return out[0];
}

// One table row: the record text, the item type letters, the expected status and the expected
// rendered values.
struct Case {
    const char* text;
    const char* types;
    int status;
    std::vector<std::string> values;
};

// SCOPED_TRACE tags every failure with the case's text and types, and EXPECT rather than ASSERT
// lets later cases still run after one fails.
void check_cases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "text [" << c.text << "] types " << c.types);
        const Outcome got = read_items(c.text, c.types);
        EXPECT_EQ(got.status, c.status);
        EXPECT_EQ(got.values, c.values);
    }
}

// kStatusBadValue and kStatusEnd are used under these short names so the table rows stay on one
// line.
constexpr int kBad = kStatusBadValue;
constexpr int kEnd = kStatusEnd;

TEST(ListRead, SeparatorsAreBlanksTabsAndCommas) {
    check_cases({
        {"1 2 3", "iii", 0, {"1", "2", "3"}},
        {"1,2,3", "iii", 0, {"1", "2", "3"}},
        {"1\t2\t\t3", "iii", 0, {"1", "2", "3"}},
        {"  1 ,  2,3  ", "iii", 0, {"1", "2", "3"}},
        {"1 , 2\t,\t3", "iii", 0, {"1", "2", "3"}},
        {"\t 1.5 ,x", "rc", 0, {"1.5", "x"}},
        {"1;2", "ii", 0, {"1", "2"}},  // gfortran takes a semicolon for a comma
    });
}

// A null value is a comma with only blanks before it since the last separator, or a count with a
// star and nothing after it. For example, "2*,5" leaves two items unchanged before the third gets
// 5.
TEST(ListRead, NullValuesLeaveVariablesUnchanged) {
    check_cases({
        {"1,,3", "iii", 0, {"1", "~", "3"}},
        {"1, ,3", "iii", 0, {"1", "~", "3"}},
        {"1 , , 3", "iii", 0, {"1", "~", "3"}},
        {",2", "ii", 0, {"~", "2"}},
        {"  , 2", "ii", 0, {"~", "2"}},
        {",,x,,", "ccc", 0, {"~", "~", "x"}},
        {"a,,T", "clc", 0, {"a", "~", "T"}},
        {",", "i", 0, {"~"}},
        {"2*,5", "iii", 0, {"~", "~", "5"}},
        {"3* 4", "iiii", 0, {"~", "~", "~", "4"}},
    });
}

// A slash stops the read with status 0, not kEnd, and every item after it keeps its value. A slash
// inside quotes is text, and a pending repeat is still used up after the slash.
TEST(ListRead, SlashEndsTheReadWithStatusZero) {
    check_cases({
        {"1 / 2", "ii", 0, {"1", "~"}},
        {"1/2", "ii", 0, {"1", "~"}},
        {"/", "ii", 0, {"~", "~"}},
        {"1,/", "iii", 0, {"1", "~", "~"}},
        {"a/b c", "cc", 0, {"a", "~"}},
        {"'a/b' c", "cc", 0, {"a/b", "c"}},
        {"t/ 5", "li", 0, {"T", "~"}},
        {"2*7/ 5", "iii", 0, {"7", "7", "~"}},  // a repeat outlives the slash
    });
}

// The count before a star must be positive, since "0*3" is kBad. A repeated value fails when it
// reaches an item of a different type or kind: with "2*5" into "ik" the int gets 5 and the long
// long is a bad value.
TEST(ListRead, RepeatCounts) {
    check_cases({
        {"3*5", "iii", 0, {"5", "5", "5"}},
        {"2*1.5 7", "rri", 0, {"1.5", "1.5", "7"}},
        {"2*-1 4", "iii", 0, {"-1", "-1", "4"}},
        {"1*4 5", "ii", 0, {"4", "5"}},
        {"2*'a b' c", "ccc", 0, {"a b", "a b", "c"}},
        {"2*abc", "cc", 0, {"abc", "abc"}},
        {"2*T f", "lll", 0, {"T", "T", "F"}},
        {"2*nan 1", "rrr", 0, {"nan", "nan", "1"}},
        {"0*3", "i", kBad, {"~"}},
        {"3*", "iii", 0, {"~", "~", "~"}},
        // A repeated value goes only into variables of its own type and kind.
        {"2*5", "ik", kBad, {"5", "~"}},
        {"2*5", "ir", kBad, {"5", "~"}},
        {"2*5", "ic", kBad, {"5", "~"}},
        {"2*1.5", "rs", kBad, {"1.5", "~"}},
        {"2**3", "ii", kBad, {"~", "~"}},
    });
}

// A doubled quote of the opening kind stands for one quote, and the other quote kind is plain
// text. A quote left open takes the rest of the record, but text right after a closing quote is a
// bad value.
TEST(ListRead, QuotedTexts) {
    check_cases({
        {"'it''s'", "c", 0, {"it's"}},
        {"\"say \"\"hi\"\"\"", "c", 0, {"say \"hi\""}},
        {"\"a'b\" 'c\"d'", "cc", 0, {"a'b", "c\"d"}},
        {"'' x", "cc", 0, {"", "x"}},
        {"'a, b / c'", "c", 0, {"a, b / c"}},
        {"'ab',5", "ci", 0, {"ab", "5"}},
        {"'abc", "c", 0, {"abc"}},      // an open quote runs to the end of the record
        {"'ab'c", "c", kBad, {"~"}},    // a closing quote must be followed by a separator
        {"'a'b 1", "ci", kBad, {"~", "~"}},
    });
}

TEST(ListRead, UnquotedTextsEndAtASeparator) {
    check_cases({
        {"abc def", "cc", 0, {"abc", "def"}},
        {"abc,def", "cc", 0, {"abc", "def"}},
        {"12abc", "c", 0, {"12abc"}},
        {"ab'c", "c", 0, {"ab'c"}},
        {"x!y", "c", 0, {"x!y"}},
        {"1.5 T", "cc", 0, {"1.5", "T"}},
        {"River_A\t12", "ci", 0, {"River_A", "12"}},
    });
}

// With length 5, "ab" becomes "ab   " and "abcdefgh" becomes "abcde". In "2*abcdefg" the same
// repeated text is cut for the fixed item and kept whole for the plain string.
TEST(ListRead, FixedLengthTextsAreCutOrPadded) {
    check_cases({
        {"abcdefgh", "f", 0, {"abcde"}},
        {"ab", "f", 0, {"ab   "}},
        {"'a b'", "f", 0, {"a b  "}},
        {"''", "f", 0, {"     "}},
        {"2*abcdefg", "fc", 0, {"abcde", "abcdefg"}},
        {",", "f", 0, {"~"}},
    });
}

// int takes the 32-bit range and long long the 64-bit range, and one past either end is kBad. Any
// text with a fraction, an exponent or trailing letters is rejected for an integer. With "1 1.5 3"
// the third item stays unchanged because the status sticks.
TEST(ListRead, Integers) {
    check_cases({
        {"+7 -0 007", "iii", 0, {"7", "0", "7"}},
        {"2147483647 -2147483648", "ii", 0, {"2147483647", "-2147483648"}},
        {"2147483648", "i", kBad, {"~"}},
        {"-2147483649", "i", kBad, {"~"}},
        {"2147483648", "k", 0, {"2147483648"}},
        {"9223372036854775807 -9223372036854775808", "kk", 0,
         {"9223372036854775807", "-9223372036854775808"}},
        {"9223372036854775808", "k", kBad, {"~"}},
        {"1.5", "i", kBad, {"~"}},
        {"abc", "i", kBad, {"~"}},
        {"12abc", "i", kBad, {"~"}},
        {"1e3", "i", kBad, {"~"}},
        {"+", "i", kBad, {"~"}},
        {"- 5", "i", kBad, {"~"}},
        {"1 1.5 3", "iii", kBad, {"1", "~", "~"}},  // items before the error keep their values
    });
}

// An exponent may be written with e, d or q, or with its sign alone, as in "1+3" for 1000. Values
// beyond the range become infinity or zero rather than errors, e.g. 1e-400 reads as 0.
TEST(ListRead, RealsInEveryNotation) {
    check_cases({
        {"1 1. .5 -1.5e3", "rrrr", 0, {"1", "1", "0.5", "-1500"}},
        {"1.5E+03 1.5d3 1.5D-3 2.5q2", "rrrr", 0, {"1500", "1500", "0.0015", "250"}},
        {"1+3 1.5-3 -2+2", "rrr", 0, {"1000", "0.0015", "-200"}},  // exponent without letter
        {"3 +.25 -0", "rrr", 0, {"3", "0.25", "-0"}},
        {"inf -Infinity NaN", "rrr", 0, {"inf", "-inf", "nan"}},
        {"nan(abc) +INF -nan", "rrr", 0, {"nan", "inf", "-nan"}},
        {"1e400 -1e400 1e-400", "rrr", 0, {"inf", "-inf", "0"}},
        {"1.5 3.25e2", "ss", 0, {"1.5", "325"}},
        {"0.1", "s", 0, {"0.1"}},
    });
}

// A mantissa with no digit, like "." or "-.e5", is still bad, but the variable is set to 0.
TEST(ListRead, BadRealsAreErrors) {
    check_cases({
        {"abc", "r", kBad, {"~"}},
        {"12abc", "r", kBad, {"~"}},
        {"1e", "r", kBad, {"~"}},
        {"1e+", "r", kBad, {"~"}},
        {"1.5.3", "r", kBad, {"~"}},
        {"1.5e3x", "r", kBad, {"~"}},
        {"infx", "r", kBad, {"~"}},
        {"infin", "r", kBad, {"~"}},
        {"nan(x", "r", kBad, {"~"}},
        {"-", "r", kBad, {"~"}},
        {"1.5*2", "r", kBad, {"~"}},
        // gfortran stores the 0 of its failed conversion when no digit was given.
        {".", "r", kBad, {"0"}},
        {"-.e5", "r", kBad, {"0"}},
    });
}

// A real(4) is rounded once from the decimal text, not through real(8): the
// text lies just above the midpoint between 1 and the next float, while its
// nearest double is the midpoint itself.
TEST(ListRead, SinglePrecisionRoundsFromTheText) {
    const char* text = "1.000000059604644775390625000000001";
    float f = 0.0f;
    double d = 0.0;
    EXPECT_EQ(ListReader(text).read(f), 0);
    EXPECT_EQ(ListReader(text).read(d), 0);
    // std::nextafter(1.0f, 2.0f) is the float just above 1, the value correct rounding of the text
    // yields.
    EXPECT_EQ(f, std::nextafter(1.0f, 2.0f));
    // Casting the midpoint double to float rounds ties to even, which gives 1.0f, so reading
    // through a double would land one float lower.
    EXPECT_EQ(static_cast<float>(d), 1.0f);
}

// A logical may start with a dot. Its first letter, T or F in either case, decides the value and
// the rest up to a separator is skipped, so ".Tabc" is true while "1" and "." are bad.
TEST(ListRead, Logicals) {
    check_cases({
        {"T F t f", "llll", 0, {"T", "F", "T", "F"}},
        {".TRUE. .false. .Tabc true", "llll", 0, {"T", "F", "T", "T"}},
        {"False,.t,5", "lli", 0, {"F", "T", "5"}},
        {"x", "l", kBad, {"~"}},
        {"1", "l", kBad, {"~"}},
        {".", "l", kBad, {"~"}},
        {".x", "l", kBad, {"~"}},
    });
}

// When the record runs out before every item is filled, the status is kEnd and the items already
// read keep their values. A trailing comma does not make the next item a null.
TEST(ListRead, EndOfRecordBeforeAllItems) {
    check_cases({
        {"", "i", kEnd, {"~"}},
        {"   ", "i", kEnd, {"~"}},
        {"\t", "c", kEnd, {"~"}},
        {"", "l", kEnd, {"~"}},
        {"1 2", "iii", kEnd, {"1", "2", "~"}},
        {"1 2 ", "iir", kEnd, {"1", "2", "~"}},
        {"1,", "ii", kEnd, {"1", "~"}},
        {",", "ii", kEnd, {"~", "~"}},
        {"'abc", "cc", kEnd, {"abc", "~"}},
        {"T", "ll", kEnd, {"T", "~"}},
    });
}

TEST(ListRead, ARecordOfMixedItems) {
    check_cases({
        {"'Reach 1'  12  2.5e-1  T  main", "cirlc", 0, {"Reach 1", "12", "0.25", "T", "main"}},
        {"XS1, 105.25, 3, .F., Left", "crilf", 0, {"XS1", "105.25", "3", "F", "Left "}},
    });
}

// After a failure or an end, each later read returns the same status and leaves its target
// untouched, strings included.
TEST(ListRead, StatusIsStickyAfterAFailure) {
    ListReader reader("x 5 6");
    int a = 1, b = 2;
    EXPECT_EQ(reader.read(a), kBad);
    EXPECT_EQ(reader.read(b), kBad);
    EXPECT_EQ(reader.status(), kBad);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);

    ListReader ended("7");
    EXPECT_EQ(ended.read(a), 0);
    EXPECT_EQ(ended.read(b), kEnd);
    std::string s = "keep";
    EXPECT_EQ(ended.read(s), kEnd);
    EXPECT_EQ(a, 7);
    EXPECT_EQ(s, "keep");
}

// list_read reads all its arguments from one record and returns the final status. fixed_char(name,
// 4) gives name a fixed length of 4, and items before a failure or an end are still assigned, as n
// = 4 and n = 9 show.
TEST(ListRead, ListReadTakesAllItemsAndFixedTexts) {
    std::string name = "?";
    std::string label = "?";
    double x = 0.0;
    int n = 0;
    bool flag = false;
    EXPECT_EQ(list_read("'Main stem' 2.5 3 T lbl", fixed_char(name, 4), x, n, flag, label), 0);
    EXPECT_EQ(name, "Main");
    EXPECT_EQ(x, 2.5);
    EXPECT_EQ(n, 3);
    EXPECT_TRUE(flag);
    EXPECT_EQ(label, "lbl");

    EXPECT_EQ(list_read("4 oops", n, x), kBad);
    EXPECT_EQ(n, 4);
    EXPECT_EQ(list_read("9", n, x), kEnd);
    EXPECT_EQ(n, 9);
}

// ---------------------------------------------------------------------------
// Cross-check with gfortran: the same lines read by a Fortran program.

struct FortranLine {
    // Each letter of combo picks one variable of the Fortran subroutine with the same name, read
    // in that order.
    const char* combo;  // I integer, R real(8), C character(len=20), L logical
    const char* text;
};

// Each line becomes three lines of cases.txt, holding the combo, the text length and the text in
// hex. The Fortran program reads them back in that order.
const FortranLine kFortranLines[] = {
    {"IRCL", "1 2.5 abc T"},
    {"IRCL", "  -12,,'quoted, text' .false."},
    {"IRCL", ",3 x"},
    {"IRCL", "7/ 1 2 3"},
    {"IRCL", "2*4"},
    {"IRCL", "1 2 3*"},
    {"IRCL", "1\t2.5e-3\t\"dq\"\"x\"\tF"},
    {"IRCL", "1, 2, , t"},
    {"IRCL", "1 2 'abc'def T"},
    {"IRCL", "1 2 'unterminated"},
    {"IRCL", "1.5 2 a T"},
    {"IRCL", "12abc 2 a T"},
    {"IRCL", "1 2+3 a T"},
    {"IRCL", "1 1.5d3 ab/cd T"},
    {"IRCL", "1 .5 a .Tabc"},
    {"IRCL", "1 -Infinity a tx"},
    {"IRCL", "1 nan(q) a f"},
    {"IRCL", "1 abc a T"},
    {"IRCL", "1 2 a x"},
    {"IRCL", "2147483648 1 a T"},
    {"IRCL", "-2147483648 1 a T"},
    {"IRCL", "1 2 0123456789012345678901234 T"},
    {"IRCL", "1 2 a"},
    {"IRCL", ""},
    {"IRCL", "   "},
    {"IRCL", "1,"},
    {"IRCL", "1 2,"},
    {"IRCL", "1 2 c,"},
    {"IRCL", ", , , ,"},
    {"IRCL", "1 2 'a''b' T"},
    {"IRCL", "1 2 3*x"},
    {"IRCL", "1 . a T"},
    {"IRCL", "1 1e a T"},
    {"IRCL", "1 2 a tx=5"},
    {"IRCL", "1; 2; a; T"},
    {"IRCL", "1 2 a T extra items"},
    {"RRRR", "1 1. .5 -1.5e3"},
    {"RRRR", "1.5E+03 1.5d3 1.5D-3 2.5q2"},
    {"RRRR", "1+3 1.5-3 -2+2 +.25"},
    {"RRRR", "3*2.5 7"},
    {"RRRR", "2* 1e400 -1e-400"},
    {"RRRR", "inf INF +infinity nan()"},
    {"RRRR", "0.1 0.2 0.3 123456789012345678901234567890"},
    {"RRRR", "1.0e-310 4.9e-324 1.7976931348623157e308 2.2250738585072014e-308"},
    {"RRRR", "1,,2,,"},
    {"RRRR", "1 2 1.5.3 4"},
    {"IIII", "+7 -0 007 2*9"},
    {"IIII", "1 2*3/"},
    {"IIII", "0*3"},
    {"IIII", "1 - 2"},
    {"CCCC", "abc \"d e\" 'f''g' h"},
    {"CCCC", "2*'r s' 12abc x!y"},
    {"CCCC", "a,,b"},
    {"CCCC", "'' \"\" ' ' x"},
    {"LLLL", "T F .true. .FALSE."},
    {"LLLL", "t f .t. .f."},
    {"LLLL", "2*T 2*f"},
    {"LLLL", "True False 1 T"},
    {"LLLL", ". T F T"},
};

// The Fortran program reads each case as its combo, the length of the text
// and the text in hexadecimal (so blanks and TABs survive), and prints the
// status and the values: integers in decimal, reals as their bit patterns,
// texts in hexadecimal, logicals as T, F or U (unchanged).
const char* const kFortranProgram = R"(program cross
  implicit none
  character(len=400) :: hex
  character(len=200) :: txt
  character(len=8) :: combo
  integer :: n, k, ich, u, ios
  open(newunit=u, file='cases.txt', status='old')
  do
    read(u, '(a)', iostat=ios) combo
    if (ios /= 0) exit
    read(u, *) n
    read(u, '(a)') hex
    do k = 1, n
      read(hex(2*k-1:2*k), '(z2)') ich
      txt(k:k) = achar(ich)
    end do
    select case (trim(combo))
    case ('IRCL'); call ircl(txt(1:n))
    case ('RRRR'); call rrrr(txt(1:n))
    case ('IIII'); call iiii(txt(1:n))
    case ('CCCC'); call cccc(txt(1:n))
    case ('LLLL'); call llll(txt(1:n))
    end select
  end do
contains
  subroutine pi(v)
    integer :: v
    write(*,'(1x,i0)',advance='no') v
  end subroutine
  subroutine pr(v)
    real(8) :: v
    write(*,'(1x,z16.16)',advance='no') transfer(v, 0_8)
  end subroutine
  subroutine pc(v)
    character(*) :: v
    integer :: k
    write(*,'(1x)',advance='no')
    do k = 1, len(v)
      write(*,'(z2.2)',advance='no') iachar(v(k:k))
    end do
  end subroutine
  subroutine pl(v, w)
    logical :: v, w
    if (.not. v .and. w) then
      write(*,'(a)',advance='no') ' U'
    else if (v) then
      write(*,'(a)',advance='no') ' T'
    else
      write(*,'(a)',advance='no') ' F'
    end if
  end subroutine
  subroutine ircl(s)
    character(*), intent(in) :: s
    integer :: i, ios
    real(8) :: r
    character(len=20) :: c
    logical :: l, w
    l = .true.
    read(s, *, iostat=ios) i, r, c, l
    w = l
    i = -777; r = -7.25d0; c = 'init'; l = .false.
    read(s, *, iostat=ios) i, r, c, l
    write(*,'(i0)',advance='no') ios
    call pi(i); call pr(r); call pc(c); call pl(l, w)
    write(*,'(a)') ''
  end subroutine
  subroutine rrrr(s)
    character(*), intent(in) :: s
    integer :: ios
    real(8) :: a(4)
    a = -7.25d0
    read(s, *, iostat=ios) a(1), a(2), a(3), a(4)
    write(*,'(i0)',advance='no') ios
    call pr(a(1)); call pr(a(2)); call pr(a(3)); call pr(a(4))
    write(*,'(a)') ''
  end subroutine
  subroutine iiii(s)
    character(*), intent(in) :: s
    integer :: ios
    integer :: a(4)
    a = -777
    read(s, *, iostat=ios) a(1), a(2), a(3), a(4)
    write(*,'(i0)',advance='no') ios
    call pi(a(1)); call pi(a(2)); call pi(a(3)); call pi(a(4))
    write(*,'(a)') ''
  end subroutine
  subroutine cccc(s)
    character(*), intent(in) :: s
    integer :: ios
    character(len=20) :: a(4)
    a = 'init'
    read(s, *, iostat=ios) a(1), a(2), a(3), a(4)
    write(*,'(i0)',advance='no') ios
    call pc(a(1)); call pc(a(2)); call pc(a(3)); call pc(a(4))
    write(*,'(a)') ''
  end subroutine
  subroutine llll(s)
    character(*), intent(in) :: s
    integer :: ios
    logical :: a(4), w(4)
    a = .true.
    read(s, *, iostat=ios) a(1), a(2), a(3), a(4)
    w = a
    a = .false.
    read(s, *, iostat=ios) a(1), a(2), a(3), a(4)
    write(*,'(i0)',advance='no') ios
    call pl(a(1), w(1)); call pl(a(2), w(2)); call pl(a(3), w(3)); call pl(a(4), w(4))
    write(*,'(a)') ''
  end subroutine
end program
)";

// Writes each byte as two uppercase hex digits, so "A b" becomes "412062". buf holds the two
// digits and the terminator, and iterating as unsigned char keeps bytes above 127 in the range 00
// to FF.
std::string hex_of(std::string_view s) {
    std::string out;
    char buf[3];
    for (unsigned char ch : s) {
        std::snprintf(buf, sizeof(buf), "%02X", ch);
        out += buf;
    }
    return out;
}

// The line the Fortran program prints for one case, made with ListReader.
std::string reader_line(const FortranLine& line) {
    std::ostringstream out;
    // Indexed by item position k; every combo has four letters, which fits these four slots.
    bool logical_unchanged[4] = {false, false, false, false};
    // First pass: logicals start true, to find the ones left unchanged.
    {
        // Like the first read in the Fortran subroutines, this pass starts logicals at true and
        // keeps only their final values. A logical still true here was either set to true or left
        // unchanged.
        ListReader reader(line.text);
        int k = 0;
        for (const char* t = line.combo; *t; ++t, ++k) {
            int i = 0;
            double r = 0;
            std::string c;
            bool l = true;
            switch (*t) {
            case 'I': reader.read(i); break;
            case 'R': reader.read(r); break;
            case 'C': reader.read(c, 20); break;
            case 'L':
                reader.read(l);
                logical_unchanged[k] = l;
                break;
            }
        }
    }
    // This second pass uses the Fortran sentinels -777, -7.25, 'init' and false. For a logical,
    // true prints T; false with a first-pass true means it was not assigned and prints U;
    // otherwise F, as in the Fortran pl.
    ListReader reader(line.text);
    std::ostringstream items;
    int k = 0;
    for (const char* t = line.combo; *t; ++t, ++k) {
        switch (*t) {
        case 'I': {
            int i = -777;
            reader.read(i);
            items << ' ' << i;
            break;
        }
        case 'R': {
            double r = -7.25;
            reader.read(r);
            // memcpy copies the double's bit pattern, matching transfer(v, 0_8); " %016llX" gives
            // the same 16 uppercase hex digits as z16.16 in 18 bytes plus the terminator.
            unsigned long long bits;
            std::memcpy(&bits, &r, sizeof bits);
            char buf[20];
            std::snprintf(buf, sizeof(buf), " %016llX", bits);
            items << buf;
            break;
        }
        case 'C': {
            // A Fortran character(len=20) assigned 'init' is padded with 16 blanks, so the string
            // starts that way and the hex of all 20 bytes can match.
            std::string c = "init" + std::string(16, ' ');
            reader.read(c, 20);
            items << ' ' << hex_of(c);
            break;
        }
        case 'L': {
            bool l = false;
            reader.read(l);
            items << (l ? " T" : (logical_unchanged[k] ? " U" : " F"));
            break;
        }
        }
    }
    // The status comes first and then the items, as the Fortran line prints ios before them. A
    // match therefore needs status() to equal gfortran's iostat numbers.
    out << reader.status() << items.str();
    return out.str();
}

TEST(ListRead, AgreesWithGfortran) {
    // The shell's command -v tells whether gfortran can be found; without it the test is skipped,
    // not failed.
    if (std::system("command -v gfortran >/dev/null 2>&1") != 0) GTEST_SKIP() << "gfortran not on PATH";
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "zephra_list_read_XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in place, which is why the path is built in a writable
    // std::string and dir is taken from it afterward.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern;
    {
        // The inner block closes both streams, so the files are complete on disk before the shell
        // command compiles and runs the program.
        std::ofstream(dir / "cross.f90") << kFortranProgram;
        std::ofstream cases(dir / "cases.txt");
        for (const FortranLine& line : kFortranLines)
            cases << line.combo << '\n' << std::strlen(line.text) << '\n' << hex_of(line.text) << '\n';
    }
    // The && chain stops at the first failing step. The compiler's messages go to build.log and
    // the program's lines to out.txt, one per case in table order.
    const std::string cmd = "cd '" + dir.string() + "' && gfortran -o cross cross.f90 >build.log 2>&1 && ./cross >out.txt";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << "building or running the Fortran program in " << dir;

    std::ifstream in(dir / "out.txt");
    std::string expected;
    for (const FortranLine& line : kFortranLines) {
        // ASSERT stops the test if the program printed fewer lines than there are cases, because
        // later lines would no longer match their cases.
        ASSERT_TRUE(std::getline(in, expected)) << "missing output for [" << line.text << "]";
        EXPECT_EQ(reader_line(line), expected) << "combo " << line.combo << " text [" << line.text << "]";
    }
    // Only reached when no ASSERT failed, so after a failure the directory named in the message is
    // left for inspection.
    fs::remove_all(dir);
}

}  // namespace
}  // namespace zephra::fio

// The model's input takes only finite reals; a plain list-directed read
// takes what gfortran takes.
TEST(ListRead, FiniteRealsOnlyWhenAsked) {
    // A plain list_read takes NaN and infinity, while list_read_finite turns them into
    // kStatusBadValue for both double and float, even when they come through a repeat count.
    for (const char* text : {"nan", "inf", "-Infinity", "2*nan"}) {
        SCOPED_TRACE(text);
        double a = 1.0;
        float f = 1.0f;
        EXPECT_EQ(zephra::fio::list_read(text, a), 0);
        EXPECT_EQ(zephra::fio::list_read_finite(text, a), zephra::fio::kStatusBadValue);
        EXPECT_EQ(zephra::fio::list_read_finite(text, f), zephra::fio::kStatusBadValue);
    }
    double a = 0.0, b = 0.0;
    // 1e300 is finite and accepted. 1e999 overflows, which a plain read stores as infinity, so the
    // finite read reports a bad value.
    EXPECT_EQ(zephra::fio::list_read_finite("1.5, 1e300", a, b), 0);
    EXPECT_EQ(b, 1e300);
    EXPECT_EQ(zephra::fio::list_read_finite("1.5, 1e999", a, b), zephra::fio::kStatusBadValue);
}
