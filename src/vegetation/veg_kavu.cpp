// The vegetation library is not built yet: the time loop refuses a run that
// switches it on, and this call changes nothing.
#include "vegetation/veg_kavu.hpp"

namespace zephra {

void MAIN_VEG_KAVU(bool, std::int32_t&, int, int, int, const FArray<std::int32_t, 1>&,
                   const FArray<std::int32_t, 1>&, const FArray<std::int32_t, 1>&,
                   const FArray<double, 2>&, const FArray<double, 2>&,
                   const FArray<std::int32_t, 1>&, double, int, double, const FArray<xc_type, 1>&,
                   const FArray<hyd_prop4, 1>&, const FArray<double, 2>&, const FArray<double, 2>&,
                   FArray<double, 2>&, const FArray<double, 3>&, const FArray<double, 2>&,
                   const FArray<double, 2>&, const FArray<double, 2>&,
                   const FArray<std::int32_t, 1>&, const FArray<double, 2>&,
                   const FArray<double, 2>&, const FArray<std::int32_t, 1>&, int) {}

}  // namespace zephra
