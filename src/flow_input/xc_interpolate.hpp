// Interpolation of the intermediate cross sections.
#pragma once

namespace zephra {

void xc_interpolate();

}  // namespace zephra
