#include "run/time_loop.hpp"

#include "support/units.hpp"

namespace zephra {

// Only the start of the loop is built yet: the result files are rewritten
// from their start, and no step is taken.
void time_loop(const std::string&, const std::string&, int, std::span<const int> out_units,
               int n_out_units, int, int, int& status, int) {
    for (int k = 0; k < n_out_units && k < static_cast<int>(out_units.size()); ++k)
        units().rewind(out_units[k]);
    status = 0;
}

}  // namespace zephra
