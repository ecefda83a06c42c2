// The exported names of the library.  No exception and no report leaves
// the library: a fatal report ends the call and is kept for KAVU_LAST_ERROR,
// the warnings of the call for KAVU_WARNING.
#include <new>
#include <string>
#include <vector>

#include "kavu.h"
#include "veg_main.hpp"

namespace {

struct LastError {
    bool set = false;
    std::string tag;
    std::string text;
};

// A function-local static, built on first use and shared by every entry call.
LastError& last_error() {
    static LastError e;
    return e;
}

void keep(std::string tag, std::string text) {
    LastError& e = last_error();
    e.set = true;
    e.tag = std::move(tag);
    e.text = std::move(text);
}

// The kept error and the warnings are cleared first, so both queries describe this call alone and
// the pointers they handed out before no longer hold.
void run_entry(KAVU_ENTRY_ARGS) {
    last_error().set = false;
    kavu::call_warnings().clear();
    // Every exception is caught here, since none may cross the C boundary: a Stop keeps its own
    // routine and message, and anything else is kept under main_veg.
    try {
        // The outcome of the latest entry call; set is cleared at the start of each call, so
        // KAVU_LAST_ERROR never reports an earlier call's failure.
        kavu::main_veg(l_si_units, veg_first, nriv, nxc, maxpts, nsta, npt, locriv, loc_rr,
                       sect_rr, num_rr, tt, start_julday, start_hour, xc, xc_prop, crosloc, bottom,
                       rr, wpm, velk, z_gw, z_cap, gw_zone, x_gis, y_gis, plot_xs, nplot_xs);
    } catch (const kavu::Stop& s) {
        keep(s.tag, s.text);
    } catch (const std::bad_alloc&) {
        keep("main_veg", "could not allocate memory");
    } catch (...) {
        keep("main_veg", "unexpected failure inside the vegetation library");
    }
    // Output is flushed even after a failure, inside its own try, so an error while flushing is
    // dropped rather than thrown to the caller.
    try {
        kavu::lib().units.flush_all();
    } catch (...) {
    }
}

}  // namespace

extern "C" {

void MAIN_VEG_KAVU(KAVU_ENTRY_ARGS) {
    run_entry(l_si_units, veg_first, nriv, nxc, maxpts, nsta, npt, locriv, loc_rr, sect_rr,
              num_rr, tt, start_julday, start_hour, xc, xc_prop, crosloc, bottom, rr, wpm, velk,
              z_gw, z_cap, gw_zone, x_gis, y_gis, plot_xs, nplot_xs);
}

void veg_main_mod_mp_main_veg(KAVU_ENTRY_ARGS) {
    run_entry(l_si_units, veg_first, nriv, nxc, maxpts, nsta, npt, locriv, loc_rr, sect_rr,
              num_rr, tt, start_julday, start_hour, xc, xc_prop, crosloc, bottom, rr, wpm, velk,
              z_gw, z_cap, gw_zone, x_gis, y_gis, plot_xs, nplot_xs);
}

int32_t KAVU_LAST_ERROR(const char** tag, const char** text) {
    const LastError& e = last_error();
    if (!e.set) return 0;
    if (tag) *tag = e.tag.c_str();
    if (text) *text = e.text.c_str();
    return 1;
}

int32_t KAVU_WARNING(int32_t k, const char** tag, const char** text) {
    const std::vector<kavu::Warning>& w = kavu::call_warnings();
    // k is 1-based: with two warnings, k = 1 and 2 give 1, while k = 0 or k = 3 give 0.
    if (k < 1 || static_cast<std::size_t>(k) > w.size()) return 0;
    const kavu::Warning& r = w[static_cast<std::size_t>(k - 1)];
    if (tag) *tag = r.tag.c_str();
    if (text) *text = r.text.c_str();
    return 1;
}

}  // extern "C"
