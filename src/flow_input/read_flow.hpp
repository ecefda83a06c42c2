// Reader of the flow and geometry records of the input file.
#pragma once

#include <string>

namespace zephra {

void read_flow(int unit_in, int unit_echo, int& lineno, const std::string& version,
               bool& l_station_first);

}  // namespace zephra
