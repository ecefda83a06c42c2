// Type codes of a boundary condition (series_type::bc_type).  One code space
// serves the upstream (us_bc), downstream (ds_bc) and internal (in_bc)
// records; which codes each position accepts is the flow reader's business.
#pragma once

#include <cstdint>

namespace zephra {

namespace bc_code {
enum Code : std::int32_t {
    junction = 0,           // the river joins others (jriv lists them)
    stage = 1,              // water-surface elevation against time
    flow = 2,               // discharge against time
    rating_table = 3,       // water-surface elevation against discharge
    weir = 4,               // crest in coef (weir_slots.hpp)
    normal_depth = 5,       // internal only
    bridge = 6,             // opening table and overflow sections (bridge_slots.hpp)
    culvert = 7,            // refused everywhere
    radial_gate = 8,        // gate_slots.hpp
    power_law = 9,          // z = a*Q^b + c (power_law_slots.hpp)
    unused = 10,            // refused everywhere
    controlled_outlet = 11, // release schedule with a maximum rating curve (ds_bc2)
    reservoir = 12,         // reservoir operation (reservoir_slots.hpp)
    dam_breach = 13,        // breach_slots.hpp
};
}  // namespace bc_code

}  // namespace zephra
