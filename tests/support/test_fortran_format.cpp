// Formatted and list-directed writing.  The expected texts are gfortran's
// output for the same format and values; the cross-check at the end compares
// with a live gfortran for a few thousand random cases when it is installed.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/farray.hpp"
#include "support/fortran_format.hpp"

#include <unistd.h>

namespace zephra::fio {
namespace {

struct Case {
    const char* fmt;
    std::vector<FItem> items;
    const char* expected;
};

void check_table(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        std::string got;
        try {
            got = format(c.fmt, c.items);
        } catch (const std::exception& e) {
            ADD_FAILURE() << c.fmt << " threw: " << e.what();
            continue;
        }
        EXPECT_EQ(got, c.expected) << "format " << c.fmt;
    }
}

const double inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();

TEST(FortranFormat, FixedPointRoundingAndLayout) {
    check_table({
        // exact ties round to even, other values to nearest of their binary value
        {"(f5.1)", {0.25}, "  0.2"},
        {"(f5.1)", {0.35}, "  0.3"},
        {"(f3.0)", {2.5}, " 2."},
        {"(f3.0)", {3.5}, " 4."},
        {"(f5.2)", {0.125}, " 0.12"},
        {"(f5.2)", {0.375}, " 0.38"},
        {"(f10.3)", {-12.3456}, "   -12.346"},
        // negative values that round to zero keep their sign, and so does -0
        {"(f5.2)", {-0.001}, "-0.00"},
        {"(f5.2)", {-0.0}, "-0.00"},
        // "0" before the point only when there is room; required with no decimals
        {"(f4.2)", {0.5}, "0.50"},
        {"(f3.2)", {0.5}, ".50"},
        {"(f4.2)", {-0.5}, "-.50"},
        {"(f5.2)", {-0.5}, "-0.50"},
        {"(f4.0)", {0.4}, "  0."},
        {"(f2.0)", {0.4}, "0."},
        {"(f1.0)", {0.4}, "*"},
        {"(f3.0)", {-0.4}, "-0."},
        {"(f2.0)", {-0.4}, "**"},
        // overflow after rounding
        {"(f5.1)", {999.96}, "*****"},
        {"(f6.1)", {999.96}, "1000.0"},
        {"(f10.3)", {1e300}, "**********"},
        // minimal width
        {"(f0.3)", {1.5}, "1.500"},
        {"(f0.3)", {-0.5}, "-.500"},
        {"(f0.3)", {0.0}, ".000"},
        {"(f0.0)", {0.4}, "0."},
        {"(f0.1)", {123.45}, "123.5"},
        // scale factor multiplies the value, exactly in decimal
        {"(2pf12.4)", {1.5}, "    150.0000"},
        {"(-2pf12.4)", {1.5}, "      0.0150"},
        {"(-3pf8.1)", {12355.0}, "    12.4"},
        {"(-3pf8.1)", {12345.0}, "    12.3"},
        {"(3pf6.4)", {5.0}, "******"},
        // sign control
        {"(sp,f8.2,ss,f8.2)", {1.5, 1.5}, "   +1.50    1.50"},
        {"(sp,f0.4)", {0.5}, "+.5000"},
        // single precision is written from its exact value
        {"(f12.9)", {0.1f}, " 0.100000001"},
    });
}

// Values whose shortest decimal form lies on a rounding tie while the
// binary value does not, carries to a new leading digit, and values past
// the digits a double holds exactly: each is rounded from its exact value.
TEST(FortranFormat, RoundingFollowsTheExactValueNotItsShortestForm) {
    check_table({
        {"(f5.2)", {2.675}, " 2.67"},        // 2.67499999999999982...
        {"(f5.2)", {1.005}, " 1.00"},        // 1.00499999999999989...
        {"(f5.3)", {0.0005}, "0.001"},       // 0.00050000000000000001...
        {"(f4.1)", {0.45}, " 0.5"},          // 0.45000000000000001...
        {"(f4.1)", {0.15}, " 0.1"},          // 0.14999999999999999...
        {"(f8.5)", {2.5e-5}, " 0.00003"},    // 0.0000250000000000000012...
        {"(f3.0)", {0.6}, " 1."},            // carry out of no kept digit
        {"(f4.1)", {0.96}, " 1.0"},
        {"(f5.1)", {99.96}, "100.0"},
        {"(f6.3)", {9.9999999e-3}, " 0.010"},
        {"(f22.17)", {0.1}, "   0.10000000000000001"},  // more digits than the shortest form
        {"(e10.3)", {1.0005}, " 0.100E+01"},
        {"(e11.4)", {1.0015}, " 0.1002E+01"},
        {"(es10.2)", {9.995}, "  9.99E+00"},   // 9.99499999999999957...
        {"(es24.16)", {0.1}, "  1.0000000000000001E-01"},
        {"(g12.4)", {0.0005}, "  0.5000E-03"},
        {"(es12.4)", {4.9406564584124654e-324}, "  4.9407-324"},  // a subnormal
    });
}

// Against the C++ library's exact conversion at a given precision, over
// random values of every magnitude a field shows.
TEST(FortranFormat, DigitsMatchExactConversionOnRandomValues) {
    std::mt19937_64 gen(20261213);
    std::uniform_real_distribution<double> mant(1.0, 10.0);
    std::uniform_int_distribution<int> expo(-12, 14);
    std::uniform_int_distribution<int> prec(0, 14);
    int bad = 0;
    for (int t = 0; t < 40000 && bad < 10; ++t) {
        double x = mant(gen) * std::pow(10.0, expo(gen));
        // Short decimals: ties in their shortest form.
        if (t % 3 == 0) x = std::round(x * 1000.0) / 1000.0;
        if (t % 2 == 0) x = -x;
        const int d = prec(gen);
        char buf[128];
        // Fixed point, right-justified in 40 columns.
        auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, d);
        std::string want(buf, r.ptr);
        if (d == 0) want += '.';
        want.insert(0, 40 - want.size(), ' ');
        const std::string fmt_f = "(f40." + std::to_string(d) + ")";
        std::string got = format(fmt_f, {FItem(x)});
        if (got != want) {
            ++bad;
            ADD_FAILURE() << fmt_f << " " << x << ": [" << got << "] want [" << want << "]";
        }
        // Scientific, d + 1 significant digits.
        r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, d);
        want.assign(buf, r.ptr);
        const std::size_t e = want.find('e');
        want[e] = 'E';
        if (d == 0) want.insert(e, 1, '.');
        want.insert(0, 40 - want.size(), ' ');
        const std::string fmt_e = "(es40." + std::to_string(d) + ")";
        got = format(fmt_e, {FItem(x)});
        if (got != want) {
            ++bad;
            ADD_FAILURE() << fmt_e << " " << x << ": [" << got << "] want [" << want << "]";
        }
    }
    EXPECT_EQ(bad, 0);
}

TEST(FortranFormat, ExponentForms) {
    check_table({
        {"(e10.3)", {1.5}, " 0.150E+01"},
        {"(e9.3)", {-1.5}, "-.150E+01"},
        {"(e10.3)", {-1.5}, "-0.150E+01"},
        {"(e8.4)", {1.5}, "********"},
        {"(e10.3)", {0.0}, " 0.000E+00"},
        {"(e12.4)", {0.99996}, "  0.1000E+01"},
        // a three-digit exponent drops the E
        {"(e10.3)", {1.5e100}, " 0.150+101"},
        {"(e10.3)", {1.5e-100}, " 0.150E-99"},
        {"(e10.3)", {1.5e-101}, " 0.150-100"},
        {"(d12.4)", {1.5e200}, "  0.1500+201"},
        {"(d12.4)", {1.5}, "  0.1500D+01"},
        // explicit exponent digits, and exponents that do not fit
        {"(e12.3e4)", {1.5e-100}, " 0.150E-0099"},
        {"(e12.3e1)", {1.5e-100}, "************"},
        {"(e12.3e1)", {1.5}, "    0.150E+1"},
        // scale factor: k digits before the point, or -k zeros after it
        {"(1pe12.4)", {1.5}, "  1.5000E+00"},
        {"(2pe12.4)", {1.5}, "  15.000E-01"},
        {"(-2pe12.4)", {1.5}, "  0.0015E+03"},
        {"(5pe12.4)", {5.0}, "  50000.E-04"},
        {"(1pe12.4)", {0.0}, "  0.0000E+00"},
        {"(2pe12.4)", {-0.0}, " -00.000E+00"},
        {"(1pe12.4,f8.3,e12.4)", {1.5, 1.5, 1.5}, "  1.5000E+00  15.000  1.5000E+00"},
        {"(1p,2e12.4,0p,e12.4)", {1.5, 1.5, 1.5}, "  1.5000E+00  1.5000E+00  0.1500E+01"},
        // ES and EN
        {"(es10.3)", {1.5}, " 1.500E+00"},
        {"(es10.3)", {0.0}, " 0.000E+00"},
        {"(es12.4)", {-0.0}, " -0.0000E+00"},
        {"(es12.4)", {9.99996}, "  1.0000E+01"},
        {"(es12.0)", {1.5}, "      2.E+00"},
        {"(en12.3)", {999.96}, " 999.960E+00"},
        {"(en12.3)", {12345.6}, "  12.346E+03"},
        {"(en12.3)", {0.0123}, "  12.300E-03"},
        {"(en12.3)", {0.0}, "   0.000E+00"},
        {"(en10.1)", {999.96}, "   1.0E+03"},
        {"(sp,e12.4,es12.4)", {1.5, 1.5}, " +0.1500E+01 +1.5000E+00"},
        {"(sp,e10.4)", {1.5}, "+.1500E+01"},
        // minimal width
        {"(e0.3)", {1.5}, "0.150E+1"},
        {"(e0.4)", {1.5e-200}, "0.1500E-199"},
        {"(es0.4)", {-1.5e-200}, "-1.5000E-200"},
        {"(en0.4)", {-1.5e-200}, "-15.0000E-201"},
        {"(e0.4)", {0.0}, "0.0000"},
        {"(es0.3)", {5.388619118179852}, "5.389"},
    });
}

TEST(FortranFormat, GeneralFormSwitchesAtRoundedBoundaries) {
    check_table({
        {"(g14.6)", {123.456}, "   123.456    "},
        {"(g14.6)", {0.0}, "   0.00000    "},
        {"(g14.6)", {0.1}, "  0.100000    "},
        // below 0.1 unless rounding to 6 digits reaches 0.1
        {"(g14.6)", {0.09999996}, "  0.100000    "},
        {"(g14.6)", {0.0999999}, "  0.999999E-01"},
        // below 10**6 unless rounding reaches it
        {"(g14.6)", {999999.4}, "   999999.    "},
        {"(g14.6)", {999999.5}, "  0.100000E+07"},
        {"(g14.6)", {-1e6}, " -0.100000E+07"},
        {"(g10.3)", {99.95}, "  100.    "},
        {"(g10.3)", {99.949}, "  99.9    "},
        {"(g10.3)", {0.09995}, " 0.999E-01"},
        {"(g11.4)", {1234.5}, "  1234.    "},
        {"(g11.4)", {12345.0}, " 0.1234E+05"},
        {"(g16.9)", {3.14159265358979}, "  3.14159265    "},
        {"(g16.9)", {1.0e-3}, " 0.100000000E-02"},
        // exponent digits set the trailing blanks of the fixed form
        {"(g14.6e3)", {1e6}, " 0.100000E+007"},
        {"(g14.6e3)", {100.0}, "  100.000     "},
        {"(g10.4e1)", {5.0}, "  5.000   "},
        {"(g12.4e1)", {1e-20}, "************"},
        // the scale factor acts on the exponent form only
        {"(1pg14.6)", {100.0}, "   100.000    "},
        {"(1pg14.6)", {1e7}, "  1.000000E+07"},
        {"(1p,g12.4)", {0.05}, "  5.0000E-02"},
        {"(-1p,g12.4)", {0.05}, "  0.0500E+00"},
        {"(-1p,g12.4)", {5.0}, "   5.000    "},
        // a fixed form that does not fit its w - 4 columns fills all w with stars
        {"(g5.1)", {100.0}, "*****"},
        {"(g6.3)", {100.0}, "******"},
        {"(g7.3)", {100.0}, "*******"},
        {"(g6.2)", {0.5}, "******"},
        {"(g7.2)", {0.5}, ".50    "},
        {"(g7.2)", {-0.5}, "*******"},
        {"(g10.1)", {0.0}, "    0.    "},
        {"(g6.2)", {0.0}, ".0    "},
        {"(g5.2)", {0.0}, "*****"},
        // G of other types is I, L or A
        {"(g10.3)", {5}, "         5"},
        {"(g10.3)", {true}, "         T"},
        {"(g10.3)", {"abc"}, "       abc"},
        // G0
        {"(g0)", {5}, "5"},
        {"(g0)", {-7}, "-7"},
        {"(g0)", {1.5}, "1.5000000000000000"},
        {"(g0)", {-0.05}, "-0.50000000000000003E-1"},
        {"(g0)", {1.5f}, "1.50000000"},
        {"(g0)", {true}, "T"},
        {"(g0)", {"abc"}, "abc"},
        {"(g0.3)", {1.5}, "1.50"},
        {"(g0.4)", {12345.678}, "0.1235E+5"},
        {"(g0.4)", {0.5}, "0.5000"},
        {"(g0.4)", {0.0}, "0.000"},
        {"(g0.4)", {1000.0}, "1000."},
    });
}

TEST(FortranFormat, InfinityAndNaN) {
    check_table({
        {"(f10.3)", {inf}, "  Infinity"},
        {"(f3.3)", {inf}, "Inf"},
        {"(f8.3)", {inf}, "Infinity"},
        {"(f4.3)", {-inf}, "-Inf"},
        {"(f8.3)", {-inf}, "    -Inf"},
        {"(f9.3)", {-inf}, "-Infinity"},
        {"(sp,f8.3)", {inf}, "    +Inf"},
        {"(f10.3)", {nan}, "       NaN"},
        {"(f2.3)", {nan}, "**"},
        {"(e10.3)", {inf}, "  Infinity"},
        {"(g12.4)", {-inf}, "   -Infinity"},
    });
}

TEST(FortranFormat, IntegerLogicalAndText) {
    check_table({
        {"(i5)", {42}, "   42"},
        {"(i3)", {1000}, "***"},
        {"(i3)", {-100}, "***"},
        {"(i4)", {-100}, "-100"},
        {"(i5.3)", {7}, "  007"},
        {"(i5.3)", {-7}, " -007"},
        {"(i5.0)", {0}, "     "},
        {"(i5.0)", {1}, "    1"},
        {"(i0)", {-42}, "-42"},
        {"(i0)", {0}, "0"},
        {"(i0.3)", {5}, "005"},
        {"(sp,i5,s,i5)", {15, 15}, "  +15   15"},
        {"(sp,i3)", {0}, " +0"},
        {"(i20)", {std::numeric_limits<long long>::min()}, "-9223372036854775808"},
        {"(i12)", {4000000000u}, "  4000000000"},
        {"(l3,l1)", {true, false}, "  TF"},
        {"(a3)", {"abcdef"}, "abc"},
        {"(a8)", {"abc"}, "     abc"},
        {"(a,a)", {"ab", std::string("cd")}, "abcd"},
        {"(a)", {""}, ""},
        {"(a2)", {'x'}, " x"},
    });
}

TEST(FortranFormat, PositioningLiteralsAndRecords) {
    check_table({
        // pending X and T movements write nothing at the end of a record
        {"(a,5x)", {"ab"}, "ab"},
        {"(a,t10)", {"ab"}, "ab"},
        {"(a,5x,a)", {"ab", "c"}, "ab     c"},
        {"(a,t10,a)", {"ab", "c"}, "ab       c"},
        {"(a,t15,\"\")", {"abcdefgh"}, "abcdefgh      "},
        // leftward tabs overwrite
        {"(a,t2,a)", {"abcdef", "X"}, "aXcdef"},
        {"(a,tl3,a)", {"abcdef", "X"}, "abcXef"},
        {"(a,tl30,a)", {"abcdef", "X"}, "Xbcdef"},
        {"(a,tr3,a)", {"abcdef", "X"}, "abcdef   X"},
        {"(t5,a,t1,a)", {"abcdef", "X"}, "X   abcdef"},
        {"(a,t2,a,a)", {"abcdef", "X", "Y"}, "aXYdef"},
        {"(a,t2,a,tl1,a)", {"abcdef", "X", "Y"}, "aYcdef"},
        {"(a,t20,a,t10,a,tl1,a)", {"ab", "X", "Y", "Z"}, "ab       Z         X"},
        // gfortran counts TL from the last write and keeps pending movements,
        // and a T with a movement pending lands on the larger of the two
        {"(a,10x,tl5,a)", {"ab", "X"}, "ab        X"},
        {"(a,t20,tl15,a)", {"ab", "X"}, "ab               X"},
        {"(a,2x,tl1,a)", {"ab", "X"}, "ab X"},
        {"(t5,tl2,a)", {"X"}, "  X"},
        {"(a,3x,t2,a)", {"abcdef", "X"}, "abcXef"},
        {"(a,t10,t5,a)", {"ab", "X"}, "ab     X"},
        {"(a,3x,tl5,a)", {"abcdef", "X"}, "abcdXf"},
        // literals: both quotes, doubled quotes, commas optional
        {"('it''s',\"say \"\"hi\"\"\")", {}, "it'ssay \"hi\""},
        {"(1x'text'i3)", {4}, " text  4"},
        {"( 1X , I 5 ,  2 X , A )", {12, "ab"}, "    12  ab"},
        {"(I3,A2)", {1, "ab"}, "  1ab"},
        // records
        {"(i3,\"a\"/\"b\",i3)", {1, 2}, "  1a\nb  2"},
        {"(i3/)", {1}, "  1\n"},
        {"(/i3)", {1}, "\n  1"},
        {"(i3//i3)", {1, 2}, "  1\n\n  2"},
        {"(i3,2/i3)", {1, 2}, "  1\n\n  2"},
        {"(a,5x/a)", {"ab", "c"}, "ab\nc"},
        {"(sp,i3/i3)", {1, 2}, " +1\n +2"},
    });
}

TEST(FortranFormat, GroupsRepeatsAndReversion) {
    check_table({
        {"(3i3)", {1, 2, 3}, "  1  2  3"},
        {"(2(1x,a,i2))", {"a", 1, "b", 2}, " a 1 b 2"},
        {"(a,2(i2,2(\"-\",i1)))", {"x", 1, 2, 3, 4, 5, 6}, "x 1-2-3 4-5-6"},
        // output stops at the first data descriptor without an item, or at ':'
        {"(a,3(i2,:,\",\"),\"end\")", {"x", 1, 2}, "x 1, 2"},
        {"(a,3(i2,\",\"),\"end\")", {"x", 1, 2}, "x 1, 2,"},
        {"(a,3(i2,\",\"),\"end\")", {"x", 1, 2, 3}, "x 1, 2, 3,end"},
        {"(\"hello\",i3,\" world\")", {}, "hello"},
        {"(\"hello\",i3,\" world\")", {5}, "hello  5 world"},
        {"(i3,\"a\"/\"b\",i3)", {1}, "  1a\nb"},
        {"(i3)", {}, ""},
        // reversion: a new record from the last top-level group, with its repeat
        {"(i5)", {1, 2, 3}, "    1\n    2\n    3"},
        {"(i5,i5)", {1, 2, 3}, "    1    2\n    3"},
        {"(1x,i5,2(i3,i2))", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, "     1  2 3  4 5\n  6 7  8 9\n 1011"},
        {"(1x,i5,2(i3,(i2,i1)))",
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13},
         "     1  2 34  5 67\n  8 9* 1112*"},
        {"(a,2(i2),'|')", {"x", 1, 2, 3, 4, 5}, "x 1 2|\n 3 4|\n 5"},
        // scale factor and sign mode survive reversion
        {"(1pe12.4)", {1.5, 2.5}, "  1.5000E+00\n  2.5000E+00"},
    });
}

TEST(FortranFormat, ListDirected) {
    EXPECT_EQ(list_write(1, 2, -3), "           1           2          -3");
    EXPECT_EQ(list_write(123456789012LL, 5), "         123456789012           5");
    EXPECT_EQ(list_write(123456789, -123456789, std::numeric_limits<int>::min()),
              "   123456789  -123456789 -2147483648");
    EXPECT_EQ(list_write(1.0, 0.1, -2.5),
              "   1.0000000000000000       0.10000000000000001       -2.5000000000000000     ");
    EXPECT_EQ(list_write(0.0, -0.0), "   0.0000000000000000       -0.0000000000000000     ");
    EXPECT_EQ(list_write(1e15, 1e16, 1e17),
              "   1000000000000000.0        10000000000000000.        1.0000000000000000E+017");
    EXPECT_EQ(list_write(0.09999999999999999, 1e-100, 1e300, -1e-300),
              "   9.9999999999999992E-002   1.0000000000000000E-100   1.0000000000000001E+300  "
              "-1.0000000000000000E-300");
    EXPECT_EQ(list_write(5e-324, 1.7976931348623157e308),
              "   4.9406564584124654E-324   1.7976931348623157E+308");
    EXPECT_EQ(list_write(1.0f, 0.1f, -2.5f, 0.0f, 1e7f, 1e8f, 1e9f, 1e-2f, 1e30f),
              "   1.00000000      0.100000001      -2.50000000       0.00000000       10000000.0       "
              "100000000.       1.00000000E+09   9.99999978E-03   1.00000002E+30");
    EXPECT_EQ(list_write(3.0f / 7.0f, 123456.7f, 3.4e38f, -1e-40f),
              "  0.428571433       123456.703       3.39999995E+38  -9.99994610E-41");
    EXPECT_EQ(list_write(inf, -inf, nan),
              "                  Infinity                 -Infinity                       NaN");
    EXPECT_EQ(list_write(static_cast<float>(inf)), "         Infinity");
    EXPECT_EQ(list_write(true, false, 1), " T F           1");
    // texts: written as they are; adjacent texts get no separating blank
    EXPECT_EQ(list_write("abc", 1), " abc           1");
    EXPECT_EQ(list_write(1, "abc"), "           1 abc");
    EXPECT_EQ(list_write("a", "b", "c d"), " abc d");
    EXPECT_EQ(list_write("a", 1, "b", true, "c", 1.5, "d"), " a           1 b T c   1.5000000000000000      d");
    EXPECT_EQ(list_write(1.0, "x", 2.0f), "   1.0000000000000000      x   2.00000000    ");
    EXPECT_EQ(list_write(), "");
    EXPECT_EQ(list_write(""), " ");
}

TEST(FortranFormat, RangesAreWrittenElementByElement) {
    std::vector<double> v{1.0, 2.5, -3.0};
    EXPECT_EQ(format("(a,3f6.2)", "v=", v), "v=  1.00  2.50 -3.00");
    FArray<int, 1> a;
    a.allocate(4);
    for (int i = 1; i <= 4; ++i) a(i) = 10 * i;
    EXPECT_EQ(format("(2i4)", a), "  10  20\n  30  40");
    EXPECT_EQ(list_write("n", std::vector<int>{1, 2}), " n           1           2");
}

TEST(FortranFormat, ItemsOwnTextsBuiltFromTemporaries) {
    std::vector<FItem> items;
    for (int i = 0; i < 3; ++i) items.emplace_back(std::string(20, static_cast<char>('a' + i)));
    std::vector<FItem> copy = items;  // copies keep their own text
    items.clear();
    EXPECT_EQ(format("(3a3)", copy), "aaabbbccc");
}

TEST(FortranFormat, CacheIsKeyedByTextNotByAddress) {
    std::string f = "(i3)";
    EXPECT_EQ(format(f, 1), "  1");
    f[2] = '5';
    EXPECT_EQ(format(f, 1), "    1");
    // many distinct formats, then the first ones again
    for (int w = 1; w <= 1500; ++w) format("(i" + std::to_string(w) + ")", 0);
    EXPECT_EQ(format("(i2)", 7), " 7");
    EXPECT_EQ(format(f, 1), "    1");
}

TEST(FortranFormat, ProgrammingErrorsThrow) {
    const std::vector<Case> bad = {
        {"(f8.2)", {3}, ""},         // integer with F
        {"(i5)", {3.0}, ""},         // real with I
        {"(e10.3)", {3}, ""},        // integer with E
        {"(a)", {3}, ""},            // integer with A
        {"(i3)", {"x"}, ""},         // text with I
        {"(l2)", {1}, ""},           // integer with L
        {"(f8.2)", {true}, ""},      // logical with F
        {"(g10)", {1.5}, ""},        // real with Gw (no d)
        {"(e12.0)", {1.5}, ""},      // no significant digit left
        {"(-4pe12.4)", {1.5}, ""},   // scale factor out of range
        {"(6pe12.4)", {1.5}, ""},    // scale factor out of range
        {"(g12.0)", {1.5}, ""},      // G with no digits
        {"('a')", {1}, ""},          // items but no data descriptor
        {"(i3,2('x'))", {1, 2}, ""}, // reversion group without data descriptor
        {"i3", {1}, ""},             // no parentheses
        {"(i3", {1}, ""},            // unclosed
        {"(i3))", {1}, ""},          // text after the end
        {"(f8)", {1.5}, ""},         // F without decimals
        {"(q5)", {1}, ""},           // unknown descriptor
        {"('abc)", {}, ""},          // unterminated literal
        {"(0i3)", {1}, ""},          // zero repeat
        {"(a0)", {"x"}, ""},         // zero width A
        {"(3t5,a)", {"x"}, ""},      // repeat on T
        {"(t0,a)", {"x"}, ""},       // T position 0
        {"(i2.3)", {1}, ""},         // more minimum digits than width
    };
    for (const Case& c : bad) {
        EXPECT_THROW(format(c.fmt, c.items), std::logic_error) << c.fmt;
    }
}

// ---------------------------------------------------------------------------
// Cross-check with gfortran

bool have_gfortran() { return std::system("command -v gfortran >/dev/null 2>&1") == 0; }

const char* kCrossCheckProgram = R"(program xcheck
  implicit none
  character(len=1) :: kind
  character(len=60) :: fmt
  integer(8) :: b8
  integer(4) :: b4
  real(8) :: x
  real(4) :: s
  integer :: ios
  open(10, file='cases.txt', status='old', action='read')
  open(11, file='gfortran.txt', status='replace', action='write')
  do
    read(10, '(a1,1x,i20,1x,a60)', iostat=ios) kind, b8, fmt
    if (ios /= 0) exit
    select case (kind)
    case ('d')
      x = transfer(b8, x)
      if (fmt == '*') then
        write(11, *) x
      else
        write(11, fmt) x
      end if
    case ('s')
      b4 = int(b8, 4)
      s = transfer(b4, s)
      if (fmt == '*') then
        write(11, *) s
      else
        write(11, fmt) s
      end if
    case ('i')
      b4 = int(b8, 4)
      if (fmt == '*') then
        write(11, *) b4
      else
        write(11, fmt) b4
      end if
    case ('j')
      if (fmt == '*') then
        write(11, *) b8
      else
        write(11, fmt) b8
      end if
    end select
  end do
end program xcheck
)";

struct XCase {
    char kind;  // d: real(8), s: real(4), i: integer(4), j: integer(8)
    double x = 0;
    float s = 0;
    long long i = 0;
    std::string fmt;
};

std::vector<XCase> cross_check_cases() {
    std::mt19937_64 rng(20240611);
    std::uniform_real_distribution<double> mant(1.0, 10.0);
    std::vector<double> values = {0.0,    -0.0,     0.1,     0.25,     0.5,       1.5,      2.5,
                                  0.125,  0.375,    0.09999995, 0.0999999, 0.09999996, 999999.4, 999999.5,
                                  99.95,  99.949,   1e6,     1e-3,     1234.5,    12345.0,  0.05,
                                  9.99995, 9.99996, 0.99996, 1e15,     1e16,      1e17,     5e-324,
                                  1e-310, 1.7976931348623157e308,     0.3,       2.0 / 3.0, 1.0 / 7.0};
    // values with a binary tie at some decimal place (k / 2**n)
    for (int n = 0; n < 40; ++n) {
        const double k = static_cast<double>(rng() % 100000);
        values.push_back(std::ldexp(k, -static_cast<int>(rng() % 12)) * ((rng() & 1) ? 1 : -1));
    }
    // decimal halves, which are not ties in binary: (k + 0.5) / 10**n
    for (int n = 0; n < 40; ++n) {
        const double k = static_cast<double>(rng() % 1000);
        values.push_back((k + 0.5) / std::pow(10.0, static_cast<double>(rng() % 5)));
    }
    // ordinary magnitudes for fixed-point fields
    for (int n = 0; n < 250; ++n) {
        const int e = static_cast<int>(rng() % 21) - 8;
        values.push_back(mant(rng) * std::pow(10.0, e) * ((rng() & 1) ? 1 : -1));
    }
    // the whole range for exponent forms and list-directed output
    std::vector<double> wide;
    for (int n = 0; n < 150; ++n) {
        const int e = static_cast<int>(rng() % 601) - 300;
        wide.push_back(mant(rng) * std::pow(10.0, e) * ((rng() & 1) ? 1 : -1));
    }
    const char* fixed_formats[] = {"(f10.3)", "(f8.2)",  "(f6.1)",  "(f12.5)",    "(f5.0)",     "(f4.2)",
                                   "(f0.3)",  "(f9.4)",  "(g14.6)", "(g10.3)",    "(g12.4e3)",  "(g16.9)",
                                   "(g11.4)", "(g8.1)",  "(1pg12.4)", "(2pf10.3)", "(-1pf10.4)", "(sp,f9.2)",
                                   "(en12.3)", "(e12.4)", "(es12.4)", "(f3.1)",    "(f5.3)",     "(e8.2)",
                                   "(es8.1)", "(g8.2)", "(g9.3)",   "(sp,e11.3)", "(sp,g12.4)", "(f7.0)"};
    const char* exp_formats[] = {"(e12.4)", "(e10.3)",  "(e15.7e3)", "(es12.4)", "(es9.2)",  "(1pe12.4)",
                                 "(-1pe12.4)", "(3pe13.4)", "(d14.6)",  "(en12.3)", "(g14.6)", "(e9.2e1)",
                                 "(g0)", "(g0.5)", "(e0.4)", "(es0.3)", "(en0.2)",
                                 "*"};
    std::vector<XCase> cases;
    for (double v : values)
        for (const char* f : fixed_formats) cases.push_back({'d', v, 0, 0, f});
    for (double v : values) cases.push_back({'d', v, 0, 0, "*"});
    for (double v : wide)
        for (const char* f : exp_formats) cases.push_back({'d', v, 0, 0, f});
    cases.push_back({'d', std::numeric_limits<double>::infinity(), 0, 0, "(f10.3)"});
    cases.push_back({'d', -std::numeric_limits<double>::infinity(), 0, 0, "(g14.6)"});
    cases.push_back({'d', std::numeric_limits<double>::quiet_NaN(), 0, 0, "(e12.4)"});
    cases.push_back({'d', -std::numeric_limits<double>::infinity(), 0, 0, "*"});

    // real(4): list-directed and a few fields
    std::vector<float> singles = {0.0f, 0.1f, 1.0f, 3.0f / 7.0f, 1e7f, 1e8f, 1e9f, 99999999.0f, 1e-40f};
    for (int n = 0; n < 200; ++n) {
        const int e = static_cast<int>(rng() % 70) - 35;
        singles.push_back(static_cast<float>(mant(rng) * std::pow(10.0, e) * ((rng() & 1) ? 1 : -1)));
    }
    for (float s : singles)
        for (const char* f : {"*", "(f12.4)", "(g14.6)", "(e14.7)"}) cases.push_back({'s', 0, s, 0, f});

    // integers
    std::vector<long long> ints = {0, 1, -1, 9, 10, -10, 99999, -99999, 2147483647, -2147483647};
    for (int n = 0; n < 60; ++n) {
        const long long m = static_cast<long long>(rng() % 2000000001ULL) - 1000000000LL;
        ints.push_back(m / static_cast<long long>(std::pow(10.0, static_cast<double>(rng() % 9))));
    }
    for (long long i : ints)
        for (const char* f : {"*", "(i6)", "(i4.3)", "(sp,i5)", "(i0)", "(i8.0)"}) cases.push_back({'i', 0, 0, i, f});
    for (long long j : {0LL, -9223372036854775807LL, 123456789012345LL}) cases.push_back({'j', 0, 0, j, "*"});
    return cases;
}

TEST(FortranFormat, MatchesGfortranOnRandomValues) {
    if (!have_gfortran()) GTEST_SKIP() << "gfortran is not installed";
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("zephra_fio_xcheck_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    {
        std::ofstream(dir / "xcheck.f90") << kCrossCheckProgram;
    }
    const std::vector<XCase> cases = cross_check_cases();
    {
        std::ofstream in(dir / "cases.txt");
        char line[128];
        for (const XCase& c : cases) {
            long long bits = 0;
            if (c.kind == 'd') {
                std::memcpy(&bits, &c.x, sizeof bits);
            } else if (c.kind == 's') {
                std::int32_t b4 = 0;
                std::memcpy(&b4, &c.s, sizeof b4);
                bits = b4;
            } else {
                bits = c.i;
            }
            std::snprintf(line, sizeof line, "%c %20lld %s\n", c.kind, bits, c.fmt.c_str());
            in << line;
        }
    }
    const std::string cmd = "cd '" + dir.string() + "' && gfortran -O0 -o xcheck xcheck.f90 && ./xcheck";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << "could not build or run the gfortran reference in " << dir;

    std::ifstream ref(dir / "gfortran.txt");
    std::string expected;
    int mismatches = 0;
    for (const XCase& c : cases) {
        ASSERT_TRUE(std::getline(ref, expected)) << "gfortran wrote fewer lines than cases";
        std::string got;
        FItem item = c.kind == 'd' ? FItem(c.x) : c.kind == 's' ? FItem(c.s) : c.kind == 'i' ? FItem(static_cast<int>(c.i)) : FItem(c.i);
        got = c.fmt == "*" ? list_write(std::span<const FItem>(&item, 1)) : format(c.fmt, std::span<const FItem>(&item, 1));
        if (got != expected && ++mismatches <= 30) {
            char val[64];
            std::snprintf(val, sizeof val, "%.17g", c.kind == 's' ? static_cast<double>(c.s) : c.kind == 'd' ? c.x : static_cast<double>(c.i));
            ADD_FAILURE() << "format " << c.fmt << " value " << val << "\n  gfortran: [" << expected << "]\n  ours:     ["
                          << got << "]";
        }
    }
    EXPECT_EQ(mismatches, 0) << "of " << cases.size() << " cases";
    fs::remove_all(dir);
}

}  // namespace
}  // namespace zephra::fio
