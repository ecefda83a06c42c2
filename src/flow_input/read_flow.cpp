#include "flow_input/read_flow.hpp"

namespace zephra {

// Not built yet: reads nothing.
void read_flow(int, int, int&, const std::string&, bool&) {}

}  // namespace zephra
