// The time loop of a run.
#pragma once

#include <span>
#include <string>

namespace zephra {

void time_loop(const std::string& hot_read_name, const std::string& ras_name, int unit_echo,
               std::span<const int> out_units, int n_out_units, int ras_unit, int hot_unit,
               int& status, int idebug);

}  // namespace zephra
