// Density and kinematic viscosity of water from its temperature.
#pragma once

namespace zephra {

struct WaterPropertyValues {
    double rho = 0.0;  // density: kg/m3 (SI) or slug/ft3 (US customary)
    double nu = 0.0;   // kinematic viscosity: m2/s (SI) or ft2/s (US customary)
};

// temperature: degrees Celsius when si_units, else degrees Fahrenheit.
// grav: gravitational acceleration of the unit system (divides the US
// customary density into slugs).  No range of temperatures is enforced.
WaterPropertyValues water_property_values(double temperature, bool si_units, double grav);

// Sets rho_water and nu_water of the model state for a water temperature,
// reading its grav.
void water_properties(double temperature, bool l_si_units);

}  // namespace zephra
