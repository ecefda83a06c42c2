// The sediment step calls these routines for every section, tube and
// sub-step: after the first call has sized the work storage, they
// allocate nothing.
#include <gtest/gtest.h>

#include <string>

#include "common/alloc_counter.hpp"
#include "common/sediment_tube.hpp"
#include "transport/erosion_vel.hpp"
#include "transport/getbeta.hpp"
#include "transport/transport_capacity.hpp"

namespace {

using namespace zephra;

TEST(NoAllocation, CapacityChainOfOneTube) {
    struct Keyword {
        const char* kw;
        double c1, c2, c3;
    };
    const Keyword keywords[] = {{"ENGELUND", 0.035, 0.8, 1}, {"ACKERS", 0.039, 0, 1},
                                {"WILCOCK", 0.021, 0.33, 1}, {"PARKERA", 0.0386, 0.905, 1},
                                {"WU", 0.03, 0.6, 1},        {"HYPER", 2.5, 0.62, 1}};
    for (const Keyword& k : keywords) {
        zephra_test::SedimentTube t = zephra_test::build_sediment_tube(8, k.kw, k.c1, k.c2, k.c3);
        auto chain = [&] {
            getbeta_of_state(1, 1, t.P, t.ws, t.frac_susp, 0);
            transport_capacity_of_state(1, 1, 1, t.P, t.ws, t.cap);
            erosion_vel_of_state(1, 1, t.P, t.ws, t.cap, t.frac_susp, t.ero, t.dep, 60.0);
        };
        chain();  // sizes the work storage
        const long before = zephra_test::allocation_count();
        chain();
        EXPECT_EQ(zephra_test::allocation_count(), before) << k.kw;
        EXPECT_GT(t.cap[4], 0.0) << k.kw;
        EXPECT_GT(t.ero[4], 0.0) << k.kw;
    }
    reset_state();
}

}  // namespace
