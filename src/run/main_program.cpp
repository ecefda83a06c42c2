#include "run/main_program.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <new>
#include <string>

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

#include "console/console.hpp"
#include "model/allocate_arrays.hpp"
#include "model/err_sub.hpp"
#include "model/wall_clock.hpp"
#include "run/run.hpp"
#include "support/fortran_format.hpp"
#include "support/termination.hpp"
#include "support/text.hpp"
#include "support/units.hpp"

namespace zephra {

namespace {

constexpr std::size_t kNameLen = 300;  // length of a file-name text
constexpr std::size_t kMsgLen = 500;   // length of the message buffer

bool file_exists(const std::string& name) {
    std::error_code ec;
    return !name.empty() && std::filesystem::exists(name, ec) &&
           !std::filesystem::is_directory(name, ec);
}

// Denormal results flushed to zero and denormal operands read as zero.
void set_float_mode() {
#if defined(__x86_64__) || defined(__i386__)
    _mm_setcsr(_mm_getcsr() | 0x8040u);
#endif
}

// A typed or given name as a 300-character text holds it: the first 300
// characters are kept, then the leading blanks are removed.
std::string name_text(std::string_view typed) {
    return trim_left(typed.substr(0, std::min(typed.size(), kNameLen)));
}

// Takes a name from an argument: at most 300 characters, leading blanks
// removed, and its folder part made the working directory.
std::string name_from_argument(const char* arg) {
    std::string name = name_text(arg);
    std::string folder, file;
    split_folder(name, folder, file);
    if (!folder.empty()) {
        std::error_code ec;
        std::filesystem::current_path(folder, ec);  // a failure leaves the directory as it is
        name = file;
    }
    return name;
}

std::string not_found_message(const std::string& name) {
    return pad(" FILE NOT FOUND: " + pad(name, kNameLen) + " EXITING....", kMsgLen);
}

int run(int argc, char** argv) {
    set_float_mode();
    intro(pad(zephra_version, 10));

    std::int16_t previous = 0, setting = 0;
    cursor(previous, setting, true);

    std::string input_file;
    const int nargs = argc - 1;
    if (nargs <= 0) {
        for (int attempt = 1; attempt <= 10; ++attempt) {
            screen_write("Enter the INPUT file name: ");
            std::string typed;
            keyboard_line(typed);
            input_file = trim_right(name_text(typed));
            if (file_exists(input_file)) break;
            screen_line("  <<ERROR>> FILE NOT FOUND: " + pad(input_file, kNameLen));
            screen_line("");
        }
    } else if (nargs == 1) {
        input_file = trim_right(name_from_argument(argv[1]));
        if (!file_exists(input_file)) {
            screen_line(" FILE NOT FOUND: " + pad(input_file, 30) + " EXITING....");
            err_sub("Main program", not_found_message(input_file), -1);
        }
        screen_line("INPUT file name: " + input_file);
    } else if (nargs == 2) {
        input_file = trim_right(name_from_argument(argv[2]));
        if (!file_exists(input_file)) err_sub("main", not_found_message(input_file), -1);
        screen_line("INPUT file name: " + input_file);
        std::string option = pad(std::string(argv[1]).substr(0, 2), 2);
        option = pad(trim_left(option), 2);
        screen_line(" Command Line Option: " + option);
        if (option == "-e") {
            int result = 0;
            set_window_exit(result);
        } else {
            err_sub("main", "wrong argument in command-line", -1);
        }
    } else {
        err_sub("main", "too many arguments in command-line", -1);
    }

    const ClockReading start = wall_clock();

    Run model_run;
    model_run.open(input_file);
    while (model_run.step()) {
    }
    model_run.close();

    const ClockReading end = wall_clock();
    double minutes = 0.0;
    time_diff(end, start, minutes);
    screen_line(fio::format("(a26,f11.3)", "Time of simulation (min) =", minutes));
    return 0;
}

}  // namespace

void intro(std::string_view version) {
    const std::string stars(80, '*');
    auto centred = [](std::string_view text) {
        const std::size_t inner = 78;
        const std::size_t left = text.size() < inner ? (inner - text.size()) / 2 : 0;
        std::string line(80, ' ');
        line.front() = '*';
        line.replace(1 + left, std::min(text.size(), inner), text.substr(0, inner));
        line.back() = '*';
        return line;
    };
    screen_line(stars);
    screen_line("*" + std::string(29, ' ') + "ZEPHRA VERSION " + pad(version, 10) + " " +
                std::string(23, ' ') + "*");
    screen_line(centred("ONE-DIMENSIONAL RIVER HYDRAULICS AND SEDIMENT TRANSPORT MODEL"));
    screen_line(centred("WITH THE KAVU RIPARIAN VEGETATION LIBRARY"));
    screen_line(stars);
    screen_line("");
}

void split_folder(std::string_view name, std::string& folder, std::string& file) {
    const auto p = name.find_last_of("/\\");
    if (p == std::string_view::npos) {
        folder.clear();
        file = std::string(name);
    } else {
        folder = std::string(name.substr(0, p + 1));
        file = std::string(name.substr(p + 1));
    }
}

int zephra_main(int argc, char** argv) {
    int exit_status = 0;
    try {
        exit_status = run(argc, argv);
    } catch (const RunTerminated& t) {
        exit_status = t.exit_status == 0 ? 1 : t.exit_status;
    } catch (const std::bad_alloc&) {
        // Memory ran out: the model state goes first, so that the report can
        // be made; then a fatal report like any other, in the error file when
        // it is open.  When even that finds no memory, the screen gets a
        // fixed text.
        deallocate_arrays();
        try {
            err_sub("main", "not enough memory: an allocation failed", -1);
        } catch (const RunTerminated&) {
        } catch (const std::bad_alloc&) {
            std::fputs("ERROR in: main: not enough memory: an allocation failed\n", stdout);
        }
        exit_status = 1;
    } catch (const std::exception& e) {
        screen_line(std::string("ERROR in: main: unexpected failure: ") + e.what());
        exit_status = 2;
    }
    // Whatever the end, every line written so far reaches its file.
    units().close_all();
    console_end();
    return exit_status;
}

}  // namespace zephra
