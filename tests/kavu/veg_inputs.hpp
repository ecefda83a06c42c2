// A complete set of vegetation inputs for the library's tests, and a call
// of its entry on a one-section model.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "kavu.h"

namespace kavu_test {

// Two kinds: the first with every method and table, releasing seed in date
// windows; the second with seed dispersal by water, releasing seed by
// degree days.
inline const std::string kVegetation =
    "VPM 1.0 10.0\n"
    "VNM 2 2\n"
    "LEV 1\n"
    "VIN polyz.shp\n"
    "VIT vegcode\n"
    "VIV Willow 1.0 0.5 0.0 0.0\n"
    "VIV Poplar 0.0 0.0 2.0 1.01\n"
    "VVN Sandbar willow\n"
    "MMT 1\n"
    "MDY 100 120 200 210\n"
    "MPR 1 10 0.5 0.2\n"
    "MLT 0 1 1 1 1 1 1 1 1 1 1 1 1\n"
    "MEL 0.3\n"
    "GMT 1\n"
    "GST 0 1 1 1 1 1 1 1 1 1 1 1 1\n"
    "GSM 3.0\n"
    "GCP 0 1 1 1 1 1 1 1 1 1 1 1 1\n"
    "GCM 2.0\n"
    "GRT 0 1 1 1 1 1 1 1 1 1 1 1 2\n"
    "GRS 0.1 2.0\n"
    "RMT 1\n"
    "RAM 0 0.03\n"
    "RAM 5 0.08\n"
    "CMT 1\n"
    "CID 7\n"
    "CMP 0 1 2\n"
    "CSH 1.0\n"
    "SMT 1\n"
    "SID 1\n"
    "SVC 0 1.5\n"
    "BMT 1\n"
    "BID 2\n"
    "BDP 0.5\n"
    "DMT 1\n"
    "DID 3\n"
    "DTM 0 10 0.5\n"
    "YMT 3\n"
    "YID 4\n"
    "YTM 0.5 20 0.3\n"
    "YWT 0.1 1.0 2.0\n"
    "YMN T T T T T T T T T T F F\n"
    "IMT 0\n"
    "AMT 1\n"
    "AID 6\n"
    "ATM 50\n"
    "* second kind\n"
    "MMT 2\n"
    "MDD 100 5 30\n"
    "MPR 1 10 0.5 0.2\n"
    "MPW 0.5 100 3\n"
    "MEL 0.3\n"
    "GMT 0\n"
    "RMT 0\n"
    "CMT 0\n"
    "SMT 0\n"
    "BMT 0\n"
    "DMT 0\n"
    "YMT 0\n"
    "IMT 0\n"
    "AMT 0\n"
    "END\n";

inline const std::string kTemperature =
    "* daily mean\n"
    "TMP 0 5.5\n"
    "TMP 24 12\n"
    "END\n"
    "text after the end\n";

// A model of one section with two points.
struct OneSection {
    kavu_logical si = 1;
    int32_t nriv = 1, nxc = 1, maxpts = 2, nsta = 1, npt = 2, locriv = 1;
    std::vector<double> loc_rr = std::vector<double>(KAVU_MAX_RR_ZONES, 0.0);
    std::vector<double> sect_rr = std::vector<double>(KAVU_MAX_RR_ZONES, 0.0);
    int32_t num_rr = 1;
    int32_t julday = 2451545;
    double start_hour = 0.0;
    kavu_cross_section xc{};
    kavu_hyd_prop prop[4]{};
    double crosloc[2] = {0.0, 10.0}, bottom[2] = {1.0, 1.0}, rr[2] = {0.03, 0.03};
    double wpm[2] = {1.0, 1.0}, velk[2] = {0.5, 0.5}, z_gw[2] = {2.0, 2.0},
           z_cap[2] = {2.5, 2.5};
    int32_t gw_zone = 1;
    double x_gis[2] = {0.5, 3.5}, y_gis[2] = {0.5, 0.5};
    int32_t plot_xs = 1, nplot_xs = 0;

    OneSection() {
        prop[3].z = 2.0;
        prop[3].q = 10.0;
    }

    // Calls entry (MAIN_VEG_KAVU, its second name, or the library's own
    // routine) as the program does.
    template <class Entry>
    void call(Entry entry, kavu_logical& first, double tt) {
        entry(&si, &first, &nriv, &nxc, &maxpts, &nsta, &npt, &locriv, loc_rr.data(),
              sect_rr.data(), &num_rr, &tt, &julday, &start_hour, &xc, prop, crosloc, bottom, rr,
              wpm, velk, z_gw, z_cap, &gw_zone, x_gis, y_gis, &plot_xs, &nplot_xs);
    }
};

// A model of one river whose sections all have the same stations, for
// calls of the entry over many steps: the per-point arrays (bed, water
// table, capillary fringe, map coordinates, roughness) are set by the test
// between calls through at().  Every section's water surface is wse.
struct Reach {
    kavu_logical si = 1, first = 0;
    int32_t nriv = 1, nxc, maxpts, nsta, locriv = 1;
    int32_t julday = 2451545;  // 1 January 2000
    double start_hour = 0.0;
    std::vector<int32_t> npt, num_rr, gw_zone, plot_xs;
    std::vector<double> loc_rr, sect_rr;
    std::vector<double> crosloc, bottom, rr, wpm, velk, z_gw, z_cap, x_gis, y_gis;
    std::vector<kavu_cross_section> xc;
    std::vector<kavu_hyd_prop> prop;
    int32_t nplot_xs = 0;

    Reach(int nsec, const std::vector<double>& stations, double wse)
        : nxc(nsec), maxpts(static_cast<int32_t>(stations.size())), nsta(nsec) {
        const auto ns = static_cast<std::size_t>(nsec);
        npt.assign(ns, maxpts);
        num_rr.assign(ns, 0);
        gw_zone.assign(ns, 1);
        plot_xs.assign(ns, 0);
        loc_rr.assign(ns * KAVU_MAX_RR_ZONES, 0.0);
        sect_rr.assign(ns * KAVU_MAX_RR_ZONES, 0.0);
        for (int i = 0; i < nsec; ++i)
            crosloc.insert(crosloc.end(), stations.begin(), stations.end());
        const std::size_t n = crosloc.size();
        bottom.assign(n, 0.0);
        rr.assign(n, 0.03);
        wpm.assign(n, 1.0);
        velk.assign(n, 0.0);
        z_gw.assign(n, wse);
        z_cap.assign(n, wse);
        x_gis.assign(n, 0.0);
        y_gis.assign(n, 0.0);
        xc.assign(ns, kavu_cross_section{});
        for (auto& x : xc) x.cvlen_ch = x.cvlen_l = x.cvlen_r = 1.0;
        prop.assign(4 * ns, kavu_hyd_prop{});
        for (int i = 0; i < nsec; ++i) prop[static_cast<std::size_t>(4 * i + 3)].z = wse;
    }

    // Element (k, i) of a per-point array: point k of section i.
    double& at(std::vector<double>& v, int k, int i) {
        return v[static_cast<std::size_t>((k - 1) + (i - 1) * maxpts)];
    }
    // Zone j of section i starts at station s.
    void zone(int j, int i, double s) {
        loc_rr[static_cast<std::size_t>((j - 1) + (i - 1) * KAVU_MAX_RR_ZONES)] = s;
        int32_t& n = num_rr[static_cast<std::size_t>(i - 1)];
        n = std::max(n, j);
    }

    // The program's call at model time tt (hours).
    void call(double tt) {
        MAIN_VEG_KAVU(&si, &first, &nriv, &nxc, &maxpts, &nsta, npt.data(), &locriv,
                      loc_rr.data(), sect_rr.data(), num_rr.data(), &tt, &julday, &start_hour,
                      xc.data(), prop.data(), crosloc.data(), bottom.data(), rr.data(),
                      wpm.data(), velk.data(), z_gw.data(), z_cap.data(), gw_zone.data(),
                      x_gis.data(), y_gis.data(), plot_xs.data(), &nplot_xs);
    }
};

}  // namespace kavu_test
