// Time series of the chosen cross sections.
#include "output/output_xc_veg.hpp"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "model/model_state.hpp"
#include "model/run_scratch.hpp"
#include "output/result_files.hpp"
#include "support/fortran_format.hpp"
#include "support/units.hpp"

namespace zephra {
namespace {

using fio::FItem;

// The column line is a lead string, then tag and four-digit number pairs; for example, section 7
// gives ",q0007".
constexpr std::string_view kNamesLayout = "(a,50(a,i4.4))";
// The data line is the time, then groups of five E16.7 fields with three-digit exponents.
constexpr std::string_view kDataLayout = "(e15.7,200(5e16.7e3,1x))";

// The sections named by the last column line of the file.  A data line for
// other sections first gets a column line of its own.
struct LabelledSections {
    // This lives in run scratch, so it survives from one call to the next.
    std::vector<std::int32_t> sections;
};

std::vector<std::int32_t>& labelled_sections() {
    return run_scratch().area<LabelledSections>().sections;
}

// For section 7 with nf = 2, this adds ",q0007,z0007,zba0007,conc0007,conc_0001,conc_0002". The
// class columns carry the class number, not the section number.
void write_column_names(int unit, std::span<const std::int32_t> chosen, int nf) {
    std::vector<FItem> items{FItem(" t")};
    for (const std::int32_t sec : chosen) {
        for (const char* tag : {",q", ",z", ",zba", ",conc"}) {
            items.emplace_back(tag);
            items.emplace_back(sec);
        }
        for (int m = 1; m <= nf; ++m) {
            items.emplace_back(",conc_");
            items.emplace_back(m);
        }
    }
    units().write(unit, kNamesLayout, items);
    labelled_sections().assign(chosen.begin(), chosen.end());
}

}  // namespace

void output_xc_veg(std::int32_t /*istep0*/, std::int32_t istep, double tt, double /*dt*/,
                   std::span<const int> out_units, int /*ras_unit*/,
                   const FArray<hyd_prop4, 1>& xc_prop, const FArray<std::int32_t, 1>& plot_xs,
                   std::int32_t /*out_flag*/, std::int32_t /*idebug*/) {
    const ModelState& s = state();
    const int unit = out_units[11];
    // A negative nplot_xs counts as none, and the empty span never touches plot_xs(1).
    const int nplot = std::max(0, static_cast<int>(s.nplot_xs));
    const std::span<const std::int32_t> chosen(nplot > 0 ? &plot_xs(1) : nullptr,
                                               static_cast<std::size_t>(nplot));

    if (istep == 0) {
        static constexpr std::array<std::string_view, 7> head{
            "# XC Time Series Data",
            "# t=time(hr)",
            "# q         = discharge (cfs or m^3/s)",
            "# z         = current water surface elevation (ft or m)",
            "# zba       = average bed elevation of the main channel (ft or m)",
            "# conc      = total concentration (mg/l)",
            "# conc_m    = concentration for size class m (mg/l)",
        };
        for (std::string_view l : head) units().write_line(unit, l);
        write_column_names(unit, chosen, s.nf);
    } else if (!std::ranges::equal(chosen, labelled_sections())) {
        write_column_names(unit, chosen, s.nf);
    }

    // Multiplying by 1e6 and sg turns the stored concentrations into mg/l.
    const double to_mgl = 1.0e6 * s.sg;
    std::vector<FItem> items{FItem(tt)};
    for (const std::int32_t i : chosen) {
        const hyd_prop& whole = xc_prop(i)(4);
        // With isolve 2 to 4, a river's last section reports the discharge of the slot after it.
        items.emplace_back(xc_prop(reported_slot(i))(4).q);
        items.emplace_back(whole.z);
        items.emplace_back(s.zba(i));
        // This slot is reserved so the total precedes the class values; it is filled in after the
        // loop.
        const std::size_t total_at = items.size();
        items.emplace_back(0.0);
        double total = 0.0;
        for (int m = 1; m <= s.nf; ++m) {
            // Only tube 1 is read, for every class m.
            const double c = to_mgl * s.rel_sed_conc(i, 1, m) * s.conc(i, 1, m);
            total += c;
            items.emplace_back(c);
        }
        items[total_at] = FItem(total);
    }
    units().write(unit, kDataLayout, items);
    // The flush is asked for at each line, so a stopped run still keeps whole lines.
    units().flush_soon(unit);
}

}  // namespace zephra
