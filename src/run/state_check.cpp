/*
 * Scans the model state for values that are not finite and ends the run at the first one.
 * check_state_finite first walks every section of every river, checking the 15 listed hydraulic
 * quantities in all four parts of each property record. It then walks each array of kCheckedArrays
 * in storage order. Each array entry gives its values as a flat span and a function that maps a
 * position to a section number, and report finds that section's river before the fatal report.
 */
#include "run/state_check.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "model/err_sub.hpp"
#include "support/fortran_format.hpp"
#include "support/termination.hpp"

namespace zephra {

namespace {

// The quantities of a hydraulic property record that the results show.
struct PropField {
    const char* what;
    // The member pointer lets one loop read every listed field of a record.
    double hyd_prop::*member;
};
constexpr PropField kPropFields[] = {
    {"discharge", &hyd_prop::q},          {"water surface", &hyd_prop::z},
    {"critical water surface", &hyd_prop::zc},
    {"normal water surface", &hyd_prop::zn},
    {"velocity", &hyd_prop::vel},         {"top width", &hyd_prop::topw},
    {"flow area", &hyd_prop::area},       {"conveyance", &hyd_prop::conv},
    {"hydraulic radius", &hyd_prop::hydrad},
    {"bed shear stress", &hyd_prop::tau}, {"friction slope", &hyd_prop::fslope},
    {"wetted perimeter", &hyd_prop::wetper},
    {"energy coefficient", &hyd_prop::alpha},
    {"main-channel bed", &hyd_prop::zb},  {"lateral inflow", &hyd_prop::qlatf}};

// Indexed by part-1 for parts 1 to 4, the fourth being the whole section.
const char* const kPartNames[4] = {"left overbank", "main channel", "right overbank", "section"};

template <class T, int R>
std::span<const double> all_of(const FArray<T, R>& a) {
    // Unallocated or empty arrays give an empty span and are skipped by the scan.
    if (!a.allocated() || a.size() == 0) return {};
    // The span covers size() elements from the first one, so the array's storage must be
    // contiguous.
    return {&*a.begin(), static_cast<std::size_t>(a.size())};
}

// Arrays of (point, section): the section is the second index.
int section_by_column(const ModelState& s, std::size_t k) {
    // The point index varies fastest: with maxpts 20, position 45 is in section 45/20+1 = 3. The
    // max with 1 keeps a zero maxpts from dividing by zero.
    return static_cast<int>(k / static_cast<std::size_t>(std::max(s.maxpts, 1))) + 1;
}

// Arrays of (section, ...): the section is the first index.
int section_first(const ModelState& s, std::size_t k) {
    // The section index varies fastest: with nxc 10, position 23 is in section 23%10+1 = 4.
    return static_cast<int>(k % static_cast<std::size_t>(std::max(s.nxc, 1))) + 1;
}

const CheckedArray kCheckedArrays[] = {
    {"bed elevation of a point", [](const ModelState& s) { return all_of(s.bottom); },
     section_by_column},
    {"station of a point", [](const ModelState& s) { return all_of(s.crosloc); },
     section_by_column},
    {"map x coordinate of a point", [](const ModelState& s) { return all_of(s.x_gis); },
     section_by_column},
    {"map y coordinate of a point", [](const ModelState& s) { return all_of(s.y_gis); },
     section_by_column},
    {"sediment concentration", [](const ModelState& s) { return all_of(s.conc); }, section_first},
    {"bed layer thickness", [](const ModelState& s) { return all_of(s.zlay); }, section_first},
    {"bed fraction of a size class", [](const ModelState& s) { return all_of(s.pn); },
     section_first},
    {"solids fraction of a size class", [](const ModelState& s) { return all_of(s.eta); },
     section_first},
    {"bed material volume change", [](const ModelState& s) { return all_of(s.cum_ss_mat); },
     section_first},
    {"bed volume change", [](const ModelState& s) { return all_of(s.cum_ssum); }, section_first},
    {"sediment load", [](const ModelState& s) { return all_of(s.cum_ssed_load); },
     section_first},
    {"transport capacity", [](const ModelState& s) { return all_of(s.pcti_load); },
     section_first},
};

[[noreturn]] void report(const char* after_what, std::int32_t istep, double tt,
                         const std::string& what, int section) {
    const ModelState& s = state();
    // River stays 0 when no river holds the section, and the last matching river is kept.
    int river = 0;
    for (int r = 1; r <= s.nriv; ++r)
        if (section >= s.locriv(r) && section < s.locriv(r) + s.nsta(r)) river = r;
    // A level -1 report, with tt and the section as its two values.
    err_sub("time_loop",
            fio::format("(a,a,a,i0,a,a,a,i0,a,i0,a)", "the solution is not finite after the ",
                        after_what, " (time step ", istep, "): ", what, " at cross section ", section,
                        " of river ", river, "; tt, xc ="),
            -1, 2, tt, section);
    // Keeps the [[noreturn]] promise even if err_sub returned.
    terminate_run(1);  // not reached: a fatal report ends the run
}

}  // namespace

std::span<const CheckedArray> checked_arrays() { return kCheckedArrays; }

void check_state_finite(const FArray<hyd_prop4, 1>& xc_prop, const char* after_what,
                        std::int32_t istep, double tt) {
    const ModelState& s = state();
    for (int r = 1; r <= s.nriv; ++r) {
        for (int i = s.locriv(r); i < s.locriv(r) + s.nsta(r); ++i) {
            // Sections outside xc_prop's extent are skipped rather than read.
            if (i < 1 || i > xc_prop.extent(1)) continue;
            for (int part = 1; part <= 4; ++part) {
                const hyd_prop& p = xc_prop(i)(part);
                for (const PropField& f : kPropFields) {
                    if (std::isfinite(p.*f.member)) continue;
                    report(after_what, istep, tt,
                           std::string(f.what) + " (" + kPartNames[part - 1] + ")", i);
                }
            }
        }
    }
    // The arrays come after every section property, so a non-finite property is reported before
    // any array value.
    for (const CheckedArray& a : kCheckedArrays) {
        const std::span<const double> v = a.values(s);
        for (std::size_t k = 0; k < v.size(); ++k)
            if (!std::isfinite(v[k])) report(after_what, istep, tt, a.what, a.section_of(s, k));
    }
}

}  // namespace zephra
