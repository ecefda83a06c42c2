// The counting allocation functions of this test program.
#include "common/alloc_counter_impl.hpp"
