/*
 * Program entry: hands the command line to zephra_main and returns its result as the exit status.
 */
#include "run/main_program.hpp"

int main(int argc, char** argv) { return zephra::zephra_main(argc, argv); }
