#include "flow_input/xc_interpolate.hpp"

namespace zephra {

// Not built yet: leaves the sections as read.
void xc_interpolate() {}

}  // namespace zephra
