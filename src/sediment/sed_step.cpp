// Sediment routing is not built yet: the time loop refuses a run that
// switches it on, and this step changes nothing.
#include "sediment/sed_step.hpp"

namespace zephra {

void ssolve(FArray<double, 1>&, FArray<double, 1>&, const FArray<hyd_prop4, 1>&,
            const FArray<hyd_prop4, 1>&, double, double, std::int32_t, std::int32_t& sed_status,
            std::int32_t, std::int32_t) {
    sed_status = 0;
}

}  // namespace zephra
