// Restart records: the run state reached at a time step saved to a binary
// file and loaded back into the model state of a run of the same model.
// No run calls them yet.
#pragma once

#include <cstdint>
#include <string>

namespace zephra {

// Writes the restart records of step `step` at time tt (hours) to the file
// `path`, replacing what it held.  With debug > 0 the trace lines go to the
// echo file.
void hotstartwrite(std::int32_t step, double tt, const std::string& path, int debug);

// Reads the restart records of the file `path` into the model state and
// gives the step and time they were written at.  A file that cannot be
// opened, was written for a model of other sizes, or is damaged ends the
// run, the state untouched.
void hotstartread(const std::string& path, std::int32_t& step, double& tt, int debug);

}  // namespace zephra
