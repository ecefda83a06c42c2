// Base-level change and dredging are not built yet: the time loop refuses a
// run that gives a base-level rate or a dredging operation, so this call has
// nothing to change.
#include "bed/base_level.hpp"

namespace zephra {

void base_level(std::int32_t&, int, int, int, const FArray<std::int32_t, 1>&,
                const FArray<std::int32_t, 1>&, const FArray<std::int32_t, 1>&, int, double, double,
                FArray<double, 2>&, FArray<double, 2>&, const FArray<double, 1>&,
                FArray<bed_rock_type, 1>&, FArray<dredge_record, 1>&, FArray<series_type, 1>&,
                FArray<series_type, 1>&, FArray<series_type, 1>&, const FArray<std::int32_t, 1>&) {}

}  // namespace zephra
