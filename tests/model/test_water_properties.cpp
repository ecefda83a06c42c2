/*
 * Checks water density and kinematic viscosity computed from temperature, in SI units (°C) or US
 * units (°F). The pure function water_property_values takes gravity as an argument and is compared
 * against hand-computed values to a relative 1e-13. Further checks show that gravity leaves SI
 * results untouched and divides the US density. water_properties writes the results into the
 * shared model state using the state's own grav.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "model/model_state.hpp"
#include "model/water_properties.hpp"

namespace zephra {
namespace {

// rho and nu are the expected outputs at the given temperature. US rows use °F, with grav 32.2.
struct WaterCase {
    double temperature;
    bool si;
    double rho;  // computed by hand from the polynomial with the
    double nu;   // single-precision coefficients, grav 32.2 for US units
};

constexpr WaterCase water_cases[] = {
    {0.0, true, 999.8425903320312, 1.7920000345839071e-06},
    {4.0, true, 999.9749545117006, 1.5742276723218506e-06},
    {10.0, true, 999.702077861274, 1.3185196297175327e-06},
    {20.0, true, 998.2063158297947, 1.0167952942839723e-06},
    {30.0, true, 995.651130355318, 8.108964325797093e-07},
    {-5.0, true, 999.2622689484435, 2.140915791235631e-06},
    {68.0, false, 1.9353423009107387, 1.0938684156026065e-05},
    {32.0, false, 1.9385147425291307, 1.927833704197556e-05},
    {50.0, false, 1.938242314150198, 1.4184634669417034e-05},
    {100.0, false, 1.9253468887837004, 7.447647601840629e-06},
    {39.2, false, 1.9387713728388944, 1.6935541887348266e-05},
};

TEST(WaterProperties, DensityAndViscosityInBothUnitSystems) {
    for (const auto& c : water_cases) {
        SCOPED_TRACE(::testing::Message() << c.temperature << (c.si ? " C" : " F"));
        const WaterPropertyValues w = water_property_values(c.temperature, c.si, 32.2);
        // 1e-13 relative: tight enough to tell single- from double-precision
        // coefficients (those differ in the 8th digit).
        EXPECT_NEAR(w.rho, c.rho, std::abs(c.rho) * 1e-13);
        EXPECT_NEAR(w.nu, c.nu, std::abs(c.nu) * 1e-13);
    }
}

TEST(WaterProperties, FreezingPointGivesTheWidenedLeadingCoefficients) {
    const WaterPropertyValues si = water_property_values(0.0, true, 9.81);
    // At 0 °C only the leading polynomial terms remain, so the results equal the widened
    // single-precision constants exactly.
    EXPECT_EQ(si.rho, 999.84259033203125);
    EXPECT_EQ(si.nu, 1.7920000345839071e-6);

    const WaterPropertyValues us = water_property_values(32.0, false, 32.2);
    EXPECT_EQ(us.nu, 1.7920000345839071e-6 * 10.758000373840332);
    // 32 °F is 0 °C, so the US values are the SI ones times the conversion factors, with density
    // also divided by grav.
    EXPECT_EQ(us.rho, 999.84259033203125 * 0.062430001795291901 / 32.2);
}

TEST(WaterProperties, SIDoesNotUseGravity) {
    const WaterPropertyValues a = water_property_values(15.0, true, 9.81);
    const WaterPropertyValues b = water_property_values(15.0, true, 32.2);
    EXPECT_EQ(a.rho, b.rho);
    EXPECT_EQ(a.nu, b.nu);
}

TEST(WaterProperties, USDensityScalesWithOneOverGravity) {
    const WaterPropertyValues a = water_property_values(60.0, false, 32.2);
    const WaterPropertyValues b = water_property_values(60.0, false, 16.1);
    // Density goes as 1/grav, so halving grav from 32.2 to 16.1 doubles rho. Viscosity does not
    // depend on grav.
    EXPECT_DOUBLE_EQ(b.rho, 2.0 * a.rho);
    EXPECT_EQ(a.nu, b.nu);
}

struct WaterPropertiesState : ::testing::Test {
    void SetUp() override { reset_state(); }
    void TearDown() override { reset_state(); }
};

TEST_F(WaterPropertiesState, StoresIntoTheModelStateWithItsGravity) {
    ModelState& s = state();
    s.grav = 32.2;
    // The -1 presets show that both fields are written.
    s.rho_water = s.nu_water = -1.0;
    water_properties(68.0, false);
    EXPECT_NEAR(s.rho_water, 1.9353423009107387, 1e-13);
    EXPECT_NEAR(s.nu_water, 1.0938684156026065e-05, 1e-18);

    s.grav = 9.81;
    water_properties(20.0, true);
    EXPECT_NEAR(s.rho_water, 998.2063158297947, 1e-10);
    EXPECT_NEAR(s.nu_water, 1.0167952942839723e-06, 1e-19);
    EXPECT_EQ(s.grav, 9.81);  // read, not written
}

}  // namespace
}  // namespace zephra
