// A complete set of vegetation inputs for the library's tests, and a call
// of its entry on a one-section model.
#pragma once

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

}  // namespace kavu_test
