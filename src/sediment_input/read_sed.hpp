// Reader of the sediment records that follow the flow records.
#pragma once

namespace zephra {

void read_sed(int unit_in, int unit_echo, int& lineno, bool& l_station_first);

}  // namespace zephra
