// The whole life of a run: start-up, command line, run files, the calls of
// the readers, the interpolation and the time loop, and the end.
#pragma once

#include <string>
#include <string_view>

#include "run/run.hpp"

namespace zephra {

// Returns the process exit status: 0 after a normal end, non-zero after a
// fatal report.
int zephra_main(int argc, char** argv);

// The start-up banner.
void intro(std::string_view version);

// Splits a typed name at its last "/" or "\": the folder part (separator
// included, empty when none) and the file part.
void split_folder(std::string_view name, std::string& folder, std::string& file);

}  // namespace zephra
