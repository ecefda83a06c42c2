#include "flow_input/value_check.hpp"

#include <string>

#include "model/model_state.hpp"

namespace zephra {

RangeContext range_context() {
    const ModelState& s = state();
    RangeContext c;
    c.si_units = s.l_si_units;
    c.steady = s.isolve == 1;
    // The specific gravity is 0 until the sediment records set it.
    if (s.sg > 0.0) {
        c.grain_unit_weight = s.sg * s.gamma_w;
        // Dry densities in English units are given in lb/ft3 and divided by
        // 32.16 into the mass density that the solids fraction takes.
        c.grain_density = s.sg * s.rho_water * (s.l_si_units ? 1.0 : 32.16);
    }
    return c;
}

void check_values(const RecordReader& rd, std::string_view key, std::span<const double> values,
                  InputFile file, int first_item, int count) {
    const std::string problem =
        range_problem(file, key, values, range_context(), first_item, count);
    if (!problem.empty()) rd.refuse(problem);
}

void check_values(const RecordReader& rd, std::string_view key,
                  std::initializer_list<double> values, InputFile file) {
    check_values(rd, key, std::span<const double>(values.begin(), values.size()), file);
}

void check_row_order(const RecordReader& rd, std::string_view key, int item, double previous,
                     double value, InputFile file) {
    const std::string problem = order_problem(file, key, item, previous, value);
    if (!problem.empty()) rd.refuse(problem);
}

}  // namespace zephra
