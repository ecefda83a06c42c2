// The sand-gravel mixture rules: which keyword selects which rule, and
// which rate each rule gives a sand or gravel class in a fine or coarse
// mixture.
#include <gtest/gtest.h>

#include <string>

#include "transport/transport_equations.hpp"

namespace {

using namespace zephra;

TEST(MixtureRules, KeywordsSelectTheirRule) {
    struct Case {
        const char* ised;
        const char* prefix;
        int rule;
    };
    const Case cases[] = {
        {"PARKER1 ", "PARKER", 1},   {"PARKER2 ", "PARKER", 2},   {"PARKER3 ", "PARKER", 3},
        {"PARKER4 ", "PARKER", 4},   {"PARKERC ", "PARKER", 5},   {"WILCOCK1", "WILCOCK", 1},
        {"WILCOCK3", "WILCOCK", 3},  {"WILCOCKC", "WILCOCK", 5},  {"GAEUMAN2", "GAEUMAN", 2},
        {"GAEUMAN4", "GAEUMAN", 4},  {"GAEUMANC", "GAEUMAN", 5},  {"PARKERA ", "PARKER", 0},
        {"WILCOCK ", "WILCOCK", 0},  {"PARKER1 ", "WILCOCK", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(mixture_rule(c.ised, c.prefix), c.rule) << c.ised;
}

TEST(MixtureRules, EachRuleTakesItsRate) {
    // Rates told apart by value: sand (Engelund-Hansen) 1, gravel 2,
    // combined 3.
    constexpr double E = 1.0, G = 2.0, C = 3.0;
    struct Case {
        int rule;
        bool sand, fine_mix;
        double rate;
    };
    const Case cases[] = {
        // Rule 1: by the mixture alone.
        {1, true, true, E}, {1, false, true, E}, {1, true, false, G}, {1, false, false, G},
        // Rule 2: sand, or any class of a fine mixture, by Engelund-Hansen.
        {2, true, true, E}, {2, false, true, E}, {2, true, false, E}, {2, false, false, G},
        // Rule 3: gravel by the gravel rate; sand by Engelund-Hansen in a
        // fine mixture, by the combined rate in a coarse one.
        {3, true, true, E}, {3, false, true, G}, {3, true, false, C}, {3, false, false, G},
        // Rule 4: by the class alone.
        {4, true, true, E}, {4, false, true, G}, {4, true, false, E}, {4, false, false, G},
        // Rule C: the combined rate always.
        {5, true, true, C}, {5, false, false, C},
        {0, true, true, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mixture_rate(c.rule, c.sand, c.fine_mix, E, G, C), c.rate)
            << "rule " << c.rule << " sand " << c.sand << " fine " << c.fine_mix;
}

}  // namespace
