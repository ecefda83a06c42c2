// The program's side of the KAVU vegetation library: the records the
// library reads are copied into the library's plain layout, the entry point
// is called with the caller's arrays, the library's warnings reach the
// error file and its fatal report ends the run, both through err_sub.
#include "vegetation/veg_kavu.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "kavu.h"
#include "model/err_sub.hpp"
#include "model/run_scratch.hpp"

namespace zephra {

namespace {

// The library's view of the section records and of their hydraulic
// properties, refreshed at every call (a work area of the run).
struct KavuRecords {
    std::vector<kavu_cross_section> xc;
    std::vector<kavu_hyd_prop> prop;  // 4 per section
};

KavuRecords& records() { return run_scratch().area<KavuRecords>(); }

template <class T, int R>
const T* data_or_null(const FArray<T, R>& a) {
    return a.allocated() && a.size() > 0 ? a.data() : nullptr;
}

}  // namespace

void MAIN_VEG_KAVU(bool l_si_units, std::int32_t& veg_first, int nriv, int nxc, int maxpts,
                   const FArray<std::int32_t, 1>& nsta, const FArray<std::int32_t, 1>& npt,
                   const FArray<std::int32_t, 1>& locriv, const FArray<double, 2>& loc_rr,
                   const FArray<double, 2>& sect_rr, const FArray<std::int32_t, 1>& num_rr,
                   double tt, int start_julday, double start_hour, const FArray<xc_type, 1>& xc,
                   const FArray<hyd_prop4, 1>& xc_prop, const FArray<double, 2>& crosloc,
                   const FArray<double, 2>& bottom, FArray<double, 2>& rr,
                   const FArray<double, 3>& wpm, const FArray<double, 2>& velk,
                   const FArray<double, 2>& z_gw, const FArray<double, 2>& z_cap,
                   const FArray<std::int32_t, 1>& gw_zone, const FArray<double, 2>& x_gis,
                   const FArray<double, 2>& y_gis, const FArray<std::int32_t, 1>& plot_xs,
                   int nplot_xs) {
    if (loc_rr.allocated() && loc_rr.extent(1) != KAVU_MAX_RR_ZONES)
        err_sub("MAIN_VEG_KAVU", "the roughness-zone tables do not have the library's layout", -1);
    KavuRecords& k = records();
    const int n = std::max(nxc, 0);
    k.xc.resize(static_cast<std::size_t>(n));
    k.prop.resize(static_cast<std::size_t>(4 * n));
    for (int i = 1; i <= n; ++i) {
        const xc_type& x = xc(i);
        kavu_cross_section& c = k.xc[static_cast<std::size_t>(i - 1)];
        c.xt = x.xt;
        c.len_ch = x.len_ch;
        c.cvlen_ch = x.cvlen_ch;
        c.cvlen_l = x.cvlen_l;
        c.cvlen_r = x.cvlen_r;
        c.lob_point = x.lob_point;
        c.rob_point = x.rob_point;
        c.maxarea = std::min(x.levee_1.allocated() ? x.levee_1.extent(1) : 0,
                             x.levee_2.allocated() ? x.levee_2.extent(1) : 0);
        c.nlevee = std::clamp(x.nlevee, 0, c.maxarea);
        c.levee_1 = c.maxarea > 0 ? x.levee_1.data() : nullptr;
        c.levee_2 = c.maxarea > 0 ? x.levee_2.data() : nullptr;
        for (int part = 1; part <= 4; ++part) {
            const hyd_prop& h = xc_prop(i)(part);
            kavu_hyd_prop& p = k.prop[static_cast<std::size_t>(4 * (i - 1) + part - 1)];
            p.istat = h.istat;
            p.reserved = 0;
            p.q = h.q;
            p.z = h.z;
            p.vel = h.vel;
        }
    }

    const kavu_logical si = l_si_units ? 1 : 0;
    const std::int32_t nriv4 = nriv, nxc4 = nxc, maxpts4 = maxpts;
    const std::int32_t julday4 = start_julday, nplot4 = nplot_xs;
    // The first tube of wpm is its first maxpts x nxc values.
    const double* wpm1 =
        wpm.allocated() && wpm.size() >= static_cast<std::size_t>(n) * std::max(maxpts, 0) &&
                wpm.size() > 0
            ? wpm.data()
            : nullptr;
    ::MAIN_VEG_KAVU(&si, &veg_first, &nriv4, &nxc4, &maxpts4, data_or_null(nsta),
                    data_or_null(npt), data_or_null(locriv), data_or_null(loc_rr),
                    data_or_null(sect_rr), data_or_null(num_rr), &tt, &julday4, &start_hour,
                    k.xc.data(), k.prop.data(), data_or_null(crosloc), data_or_null(bottom),
                    rr.allocated() && rr.size() > 0 ? rr.data() : nullptr, wpm1,
                    data_or_null(velk), data_or_null(z_gw), data_or_null(z_cap),
                    data_or_null(gw_zone), data_or_null(x_gis), data_or_null(y_gis),
                    data_or_null(plot_xs), &nplot4);

    const char* tag = nullptr;
    const char* text = nullptr;
    // The library's warnings go to the error file, then its fatal report
    // ends the run.
    for (std::int32_t k = 1; KAVU_WARNING(k, &tag, &text) != 0; ++k)
        err_sub(tag ? tag : "MAIN_VEG_KAVU", text ? text : "", 0);
    if (KAVU_LAST_ERROR(&tag, &text) != 0)
        err_sub(tag ? tag : "MAIN_VEG_KAVU", text ? text : "", -1);
}

}  // namespace zephra
