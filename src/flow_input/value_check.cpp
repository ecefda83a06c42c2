#include "flow_input/value_check.hpp"

#include <string>

#include "model/model_state.hpp"

namespace zephra {

void check_values(const RecordReader& rd, std::string_view key, std::span<const double> values,
                  InputFile file, int first_item, int count) {
    const std::string problem =
        range_problem(file, key, values, state().l_si_units, first_item, count);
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
