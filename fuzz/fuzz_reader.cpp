// Fuzz targets of the input path: one input file is opened as a run (flow
// and geometry records, sediment records, section interpolation, set-up of
// the time loop) as the program does, but in this process and in a scratch
// folder.  Built with ZEPHRA_FUZZ_FIRST_STEP (fuzz_first_step) the run also
// makes its first step and ends, results written; without it (fuzz_reader)
// the opening alone, many times faster, is fuzzed.
//
// A fatal report ends the input through the termination exception, as it
// ends the program; any other exception, a hang or a sanitizer report is a
// finding.  A run that ends normally must leave no Inf or NaN in its
// profile and geometry results.
#include <malloc.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "model/allocate_arrays.hpp"
#include "model/model_state.hpp"
#include "run/run.hpp"
#include "support/termination.hpp"
#include "support/units.hpp"

namespace {

using namespace zephra;

#ifdef ZEPHRA_FUZZ_FIRST_STEP
// The check of the results after a normal end (fuzz_first_step only).
std::string file_text(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// The words of a text, split at blanks, commas and '='.
std::set<std::string> words(const std::string& text) {
    std::set<std::string> out;
    std::string w;
    for (const char c : text + ' ') {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ',' || c == '=') {
            if (!w.empty()) out.insert(w);
            w.clear();
        } else {
            w += c;
        }
    }
    return out;
}

// A field written for an infinity or a NaN, not a name the input gave (a
// section may be called "NaN" or "Inf").
bool holds_non_finite(const std::string& path, const std::set<std::string>& input_words) {
    for (const std::string& w : words(file_text(path))) {
        const bool non_finite = w == "NaN" || w == "Inf" || w == "+Inf" || w == "-Inf" || w == "Infinity" ||
                                w == "+Infinity" || w == "-Infinity";
        if (non_finite && input_words.count(w) == 0) return true;
    }
    return false;
}
#endif

// Everything one input leaves behind goes, so that the next starts afresh.
void reset_run() {
    units().close_all();
    deallocate_arrays();
    reset_state();
}

void run_input(const std::uint8_t* data, std::size_t size) {
    {
        std::ofstream in("fuzz.dat", std::ios::binary | std::ios::trunc);
        in.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::filesystem::remove("fuzz_HEC_RAS_GEOMETRY.g01");
    Run run;
    run.open("fuzz.dat");
#ifdef ZEPHRA_FUZZ_FIRST_STEP
    // The first step, then the end of the run with its final outputs.
    run.step();
    run.close();
    units().close_all();

    // A normal end: no result may be non-finite.
    const std::set<std::string> input_words = words(file_text("fuzz.dat"));
    if (holds_non_finite("fuzz_OUT_Profile.DAT", input_words) ||
        holds_non_finite("fuzz_HEC_RAS_GEOMETRY.g01", input_words)) {
        std::fprintf(stderr, "non-finite result after a normal end\n");
        std::abort();
    }
#endif
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A scratch folder of this process; the screen output goes nowhere.
    const char* base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp";
    const auto dir = std::filesystem::path(base) / ("zephra_fuzz_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    static std::filesystem::path scratch;
    scratch = dir;
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(scratch, ec);
    });
    if (!std::freopen("/dev/null", "w", stdout)) std::abort();
    // Inputs may ask for huge states; the fuzzer's memory is limited.
    zephra::set_memory_budget(std::uint64_t{64} << 20);
    // Every input takes its model arrays anew: keep freed memory in the
    // process rather than handing it back to the system and faulting it in
    // again for the next input (no effect under the address sanitizer,
    // whose allocator maps large blocks itself).
    mallopt(M_MMAP_THRESHOLD, 32 << 20);  // the largest it takes
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        run_input(data, size);
    } catch (const zephra::RunTerminated&) {
        // The fatal path: a report was written and the run ended.
    } catch (const std::bad_alloc&) {
        // The program ends this through its fatal path too.
    }
    reset_run();
    return 0;
}
