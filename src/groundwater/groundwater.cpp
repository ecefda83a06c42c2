// The groundwater model is not built yet: it runs only with the vegetation
// model, which the time loop refuses, and this call changes nothing.
#include "groundwater/groundwater.hpp"

namespace zephra {

void ground_water(bool, std::int32_t&, int, const FArray<std::int32_t, 1>&,
                  const FArray<std::int32_t, 1>&, const FArray<std::int32_t, 1>&,
                  const FArray<xc_type, 1>&, const FArray<hyd_prop4, 1>&, double,
                  const FArray<double, 2>&, const FArray<double, 2>&, const FArray<double, 3>&,
                  const FArray<point_flag, 2>&, FArray<double, 2>&, FArray<double, 2>&,
                  FArray<std::int32_t, 1>&) {}

}  // namespace zephra
