#include "sediment_input/read_sed.hpp"

namespace zephra {

// Not built yet: reads nothing.
void read_sed(int, int, int&, bool&) {}

}  // namespace zephra
