// The vegetation result files: every plant (veg_out.txt), areas per kind
// and section (veg_sum_out.dat, veg_age_out.dat), point profiles of the
// plotted sections (veg_Ele_out.dat), the roughness zones (veg_Man_out.dat)
// and the map table (veg_GIS_out.dat).
#include <cmath>
#include <string>
#include <vector>

#include "veg_steps.hpp"

namespace kavu {

namespace {

using zephra::fio::FItem;

// Writes the vegetation results at an output interval: output_veg decides whether an interval has
// passed, writes the explanatory and column headers once, then calls one writer per file, each
// reading plant states through plants_at and section geometry and water levels through the Model.
// The six unit numbers are consecutive and kNames lists the files in the same order, so output_veg
// can loop from kOut to kGis and name a failed file by unit minus kOut. veg_out.txt and
// veg_GIS_out.dat are rewound on each output, while the others add rows after earlier ones. The
// summary and age files take their per-point areas from section_areas.
constexpr int kOut = 112, kSum = 113, kAge = 114, kEle = 115, kMan = 116, kGis = 117;
// Indexed by unit minus kOut, so this order must follow the unit numbers above.
const char* const kNames[] = {"veg_out.txt",     "veg_sum_out.dat", "veg_age_out.dat",
                              "veg_Ele_out.dat", "veg_Man_out.dat", "veg_GIS_out.dat"};

// Writes each string of the list as a line of its own on the unit, in list order.
void lines(zephra::UnitTable& u, int unit, std::initializer_list<const char*> text) {
    for (const char* t : text) u.write_line(unit, t);
}

// Explanatory lines written once at the top of veg_sum_out.dat, ahead of its comma-separated
// column header.
const char* const kSumHeader[] = {
    "#time=time in hour",
    "#m_veg=vegetaion type",
    "#i_xc=cross section index",
    "#total_area: total area (ft2 in English and m2 in metric) of this cross section ",
    "#veg_area: total area (ft2 in English and m2 in metric) of this vegetation ",
    "#total_area: total area (ft2 in English and m2 in metric) of this cross section ",
    "#scour_area: mortality area (ft2 in English and m2 in metric) of this vegetation due to "
    "scour",
    "#bury_area: mortality area (ft2 in English and m2 in metric) of this vegetation due to bury",
    "#drown_area: mortality area (ft2 in English and m2 in metric) of this vegetation due to "
    "drowning",
    "#dry_area: mortality area (ft2 in English and m2 in metric) of this vegetation due to dry",
    "#comp_area: mortality area (ft2 in English and m2 in metric) of this vegetation due to "
    "compitetion",
    "#min_ele: min bed elevation (ft in English and m in metric) where no vegetation is available",
    "#max_ele: max bed elevation (ft in English and m in metric) where no vegetation is available",
    "#a0to1ft: area (ft in English and m in metric) of this vegetation >0 and <=1 ft height",
    "#a1to2ft: area (ft in English and m in metric) of this vegetation >1 and <=2 ft height",
    "#a2to4ft: area (ft in English and m in metric) of this vegetation >2 and <=4 ft height",
    "#a4to6ft: area (ft in English and m in metric) of this vegetation >4 and <=6 ft height",
    "#a6to8ft: area (ft in English and m in metric) of this vegetation >6 and <=8 ft height",
    "#a8to10ft: area (ft in English and m in metric) of this vegetation >8 and <=10 ft height",
    "#a10to12ft: area (ft in English and m in metric) of this vegetation >10 and <=12 ft height",
    "#a12to14ft: area (ft in English and m in metric) of this vegetation >12 and <=14 ft height",
    "#a44to16ft: area (ft in English and m in metric) of this vegetation >14 and <=16 ft height",
    "#a16ft: area (ft in English and m in metric) of this vegetation >16 ft height"};

// Explanatory lines written once at the top of veg_age_out.dat; the age classes match the grouping
// of c in write_sum_age.
const char* const kAgeHeader[] = {
    "#time=time in hour",
    "#m_veg=vegetaion type",
    "#i_xc=cross section index",
    "#a0to1: area(ft2 in English and m2 in metric) of vegetation > age 0 and <=age 1",
    "#a1to2: area(ft2 in English and m2 in metric) of vegetation > age 1 and <=age 2",
    "#a2to3: area(ft2 in English and m2 in metric) of vegetation > age 2 and <=age 3",
    "#a3to4: area(ft2 in English and m2 in metric) of vegetation > age 3 and <=age 4",
    "#a4to5: area(ft2 in English and m2 in metric) of vegetation > age 4 and <=age 5",
    "#a5to10: area(ft2 in English and m2 in metric) of vegetation > age 5 and <=age 10",
    "#a10to20: area(ft2 in English and m2 in metric) of vegetation > age 10 and <=age 20",
    "#a20to30: area(ft2 in English and m2 in metric) of vegetation > age 20 and <=age 30",
    "#a30: area(ft2 in English and m2 in metric) of vegetation > age 30",
    "#aAll: total area(ft2 in English and m2 in metric) of this vegetation"};

// Writes the fixed top lines of the summary, age, profile and roughness files; output_veg calls it
// only on the first output, before any data row. veg_Man_out.dat gets its table of input roughness
// here whether or not L.l_roughness later adds rows to it.
void write_headers(VegLibrary& L, const Model& M) {
    zephra::UnitTable& u = L.units;
    for (const char* t : kSumHeader) u.write_line(kSum, t);
    u.write(kSum, "(a13,2a7,30a13)", "time,", "m_veg,", "i_xc,", "total_area,", "veg_area,",
            "scour_area,", "bury_area,", "drown_area,", "dry_area,", "comp_area,", "min_ele,",
            "max_ele,", "a0to1ft,", "a1to2ft,", "a2to4ft,", "a4to6ft,", "a6to8ft,", "a8to10ft,",
            "a10to12ft,", "a12to16ft,", "a16ft");
    for (const char* t : kAgeHeader) u.write_line(kAge, t);
    u.write(kAge, "(a13,2a6,20a13)", "time,", "m_veg,", "i_xc,", "a0to1,", "a1to2,", "a2to3,",
            "a3to4,", "a4to5,", "a5to10,", "a10to20,", "a20to30,", "a30,", "aAll");
    lines(u, kEle,
          {"time=time in hour", "m_veg=vegetaion type", "i_xc=cross section index",
           "k= point index in this section", "x: x cordinate (ft or m)",
           "y: y cordinate (ft or m)", "sta: station (ft or m)", "ele: bed elevation (ft or m)",
           "z_gw: water or ground water elevation (ft or m)", "age: age of vegetation",
           "#CrowEle=Root Crown Elevation (ft or m)",
           "#TopPEle=Top Plant Elevation = Root Crown Elevation + Plant Height (ft or m)",
           "#BotREle=Bottom Root Elevation = Root Crown Elevation - Root Depth (ft or m)"});
    // Eight fixed labels, then four per vegetation kind, each split into label, kind number and
    // closing parenthesis so that one (2x,a8,i2,a1) group prints one label; with 3 kinds that
    // makes 12 groups.
    std::vector<FItem> items{"time", "i_xc", "k", "x", "y", "sta", "ele", "z_gw"};
    for (int m = 1; m <= L.num_veg_kinds; ++m)
        for (const char* lab : {"   age(", "crowEle(", "TopPEle(", "BotREle("}) {
            items.emplace_back(lab);
            items.emplace_back(m);
            items.emplace_back(")");
        }
    u.write_line(kEle, zephra::fio::format("(a12,2a5,5a12,80(2x,a8,i2,a1))", items));
    u.write_line(kMan, "Initial input value");
    u.write(kMan, "(3a10)", "i_xc", "loc_rr", "sect_rr");
    // One row per section: the section index, then a location and a roughness for each zone; the
    // first argument of the callback is not used.
    M.each_section([&](int, int i) {
        std::vector<FItem> row{i};
        // Zones beyond KAVU_MAX_RR_ZONES are not written even when num_rr reports more.
        for (int j = 1; j <= std::min(M.num_rr(i), KAVU_MAX_RR_ZONES); ++j) {
            row.emplace_back(M.loc_rr(j, i));
            row.emplace_back(M.sect_rr(j, i));
        }
        u.write_line(kMan, zephra::fio::format("(i10,300f10.4)", row));
    });
}

// Width, length and area of every point of section i; the total area uses
// the channel control length.
struct Areas {
    // Area of each point, at index k-1 for point k.
    std::vector<double> a;
    // Sum of the point widths times the channel length cvlen_ch.
    double total = 0.0;
};

// Gives each point half the station distance between its neighbours (at an end, between itself and
// its one neighbour), so the widths add up to the full span: stations 0, 10, 30 give widths 5, 15,
// 10, total 30. A width is multiplied by the left overbank length for k below lob_point, the right
// one for k above rob_point and the channel length in between. A one-point section gets zero area;
// a negative count gives an empty vector.
Areas section_areas(const Model& M, int i) {
    Areas r;
    const int n = M.npt(i);
    const kavu_cross_section& x = M.xc(i);
    r.a.assign(static_cast<std::size_t>(std::max(n, 0)), 0.0);
    double wsum = 0.0;
    for (int k = 1; k <= n && n > 1; ++k) {
        const int lo = std::max(k - 1, 1), hi = std::min(k + 1, n);
        const double w = 0.5 * std::abs(M.crosloc(hi, i) - M.crosloc(lo, i));
        const double len = k < x.lob_point ? x.cvlen_l : k > x.rob_point ? x.cvlen_r : x.cvlen_ch;
        r.a[static_cast<std::size_t>(k - 1)] = w * len;
        wsum += w;
    }
    r.total = wsum * x.cvlen_ch;
    return r;
}

// Four-letter code of a death id for the map table; the kind's ids are tested in this order, so if
// two share a value the first wins, and an id matching none gives NONE.
const char* code_of(std::int32_t id, const veg_kind_type& k) {
    if (id == kLiving) return "LIVE";
    if (id == k.scour_death_id) return "SCOR";
    if (id == k.drown_death_id) return "DRON";
    if (id == k.dry_death_id) return "DRYG";
    if (id == k.comp_death_id) return "COMP";
    if (id == k.burial_death_id) return "BURY";
    return "NONE";
}

// Writes one line per plant with its death id, coordinates, bed and water levels and plant size.
// The unit is rewound first, so each output is written from the top of the file rather than after
// the previous one.
void write_out_txt(VegLibrary& L, const Model& M) {
    zephra::UnitTable& u = L.units;
    u.rewind(kOut);
    lines(u, kOut,
          {"#time=time in hour", "#m_veg=vegetaion type",
           "#dth_id=vegation death ID, 999 (no dead), 1(scour), 2(burial),3(drowning),4(dry),"
           "5(ice),6(age), and 7(competition) ",
           "#x: x cordinate (ft or m)", "#y: y cordinate (ft or m)", "#sta: station (ft or m)",
           "#ele: bed elevation (ft or m)", "#gw_ele: water or ground water elevation (ft or m)",
           "#cap_ele: elevation of ground water + capillary fringe (ft or m)",
           "#crown_ele: crown elevation (ft or m)",
           "#plant_height: height of plan above root crown (ft or m)",
           "#root_depth: depth of root below root crown (ft or m)",
           "#age: age of vegetation (ft or m)"});
    u.write(kOut, "(a13,3a7,2a15,40a13)", "time,", "m_veg,", "i_xc,", "dth_id,", "x,", "y,",
            "sta,", "ele,", "gw_ele,", "cap_ele,", "crown_ele,", "plant_height,", "root_depth,",
            "age");
    // Kind is the outer loop, so every point of kind 1 comes before any of kind 2; plants_at gives
    // a point's plants indexed by kind minus one.
    for (int m = 1; m <= L.num_veg_kinds; ++m)
        M.each_section([&](int, int i) {
            for (int k = 1; k <= M.npt(i); ++k) {
                const plant_type& p = plants_at(L, k, i)[m - 1];
                u.write(kOut, "(e13.6,3(',',i6),2(',',f14.2),8(',',e13.6))", M.tt, m, i, p.dth_id,
                        M.x_gis(k, i), M.y_gis(k, i), M.crosloc(k, i), M.bottom(k, i),
                        M.z_gw(k, i), M.z_cap(k, i), p.crown_ele, p.plant_height, p.root_depth,
                        p.age);
            }
        });
}

// For each river, kind and section of that river writes one row to the summary file and one to the
// age file. A point counts by its area from section_areas: a living plant adds to the living area,
// a height class and an age class, a dead one to the area of its cause of death.
void write_sum_age(VegLibrary& L, const Model& M) {
    zephra::UnitTable& u = L.units;
    for (int r = 1; r <= M.nriv; ++r)
        for (int m = 1; m <= L.num_veg_kinds; ++m) {
            const veg_kind_type& kd = L.veg_kind[static_cast<std::size_t>(m - 1)];
            // Sections of river r are the nsta(r) consecutive indices starting at locriv(r).
            for (int i = M.locriv(r); i <= M.locriv(r) + M.nsta(r) - 1; ++i) {
                const Areas ar = section_areas(M, i);
                double veg = 0.0, scour = 0.0, bury = 0.0, drown = 0.0, dry = 0.0, comp = 0.0;
                // Bed range of the living points; these sentinels are written unchanged when no
                // point of the kind is living.
                double zmin = 1e10, zmax = -1e10;
                // Index 0 of both is unused: b[j] holds the living area with h in (j-1, j] and
                // c[j] the living area with age in [j-1, j).
                double b[17] = {}, c[31] = {};
                for (int k = 1; k <= M.npt(i); ++k) {
                    const plant_type& p = plants_at(L, k, i)[m - 1];
                    const double a = ar.a[static_cast<std::size_t>(k - 1)];
                    const double bed = M.bottom(k, i);
                    // Only the five causes below have columns; a dead plant with any other id adds
                    // to no area.
                    if (p.dth_id == kLiving) {
                        veg += a;
                        zmin = std::min(zmin, bed);
                        zmax = std::max(zmax, bed);
                        // h is the bed elevation above the section's z_init value; bed 103.5 over
                        // z_init 100 gives h 3.5, counted in b[4] and reported in the 2-to-4
                        // column as b[3] + b[4].
                        const double h = bed - L.z_init[static_cast<std::size_t>(i - 1)];
                        for (int j = 1; j <= 16; ++j)
                            if (j - 1 < h && h <= j) b[j] += a;
                        // Ages are binned closed below and open above, unlike h: an age of exactly
                        // 1 lands in c[2].
                        for (int j = 1; j <= 30; ++j)
                            if (j - 1 <= p.age && p.age < j) c[j] += a;
                    } else if (p.dth_id == kd.scour_death_id) {
                        scour += a;
                    } else if (p.dth_id == kd.drown_death_id) {
                        drown += a;
                    } else if (p.dth_id == kd.dry_death_id) {
                        dry += a;
                    } else if (p.dth_id == kd.comp_death_id) {
                        comp += a;
                    } else if (p.dth_id == kd.burial_death_id) {
                        bury += a;
                    }
                }
                // Living area in no bin, with h at or below 0 or above 16, or with age outside 0
                // to 30, is reported as veg minus the bin sum in the last column.
                double bsum = 0.0, csum = 0.0;
                for (int j = 1; j <= 16; ++j) bsum += b[j];
                for (int j = 1; j <= 30; ++j) csum += c[j];
                // The 16 height bins become 9 columns: 0-1, 1-2, pairs of bins up to 12, then
                // 12-16, then the remainder.
                u.write(kSum, "(e13.6,2(',',i6),30(',',e13.6))", M.tt, m, i, ar.total, veg,
                        scour, bury, drown, dry, comp, zmin, zmax, b[1], b[2], b[3] + b[4],
                        b[5] + b[6], b[7] + b[8], b[9] + b[10], b[11] + b[12],
                        b[13] + b[14] + b[15] + b[16], veg - bsum);
                // Ages 5 to 10, 10 to 20 and 20 to 30 are summed from c[6..10], c[11..20] and
                // c[21..30].
                double c5 = 0.0, c10 = 0.0, c20 = 0.0;
                for (int j = 6; j <= 10; ++j) c5 += c[j];
                for (int j = 11; j <= 20; ++j) c10 += c[j];
                for (int j = 21; j <= 30; ++j) c20 += c[j];
                u.write(kAge, "(e13.6,2(',',i5),30(',',e13.6))", M.tt, m, i, c[1], c[2], c[3],
                        c[4], c[5], c5, c10, c20, veg - csum, veg);
            }
        }
}

// Writes a point profile for each section listed in plot_xs after earlier outputs; indices outside
// 1..nxc are skipped without a message.
void write_ele(VegLibrary& L, const Model& M) {
    zephra::UnitTable& u = L.units;
    for (int p = 1; p <= M.nplot_xs; ++p) {
        const int i = M.plot_xs(p);
        if (i < 1 || i > M.nxc) continue;
        for (int k = 1; k <= M.npt(i); ++k) {
            // Eight fixed values, then per kind its age, crown elevation, top (crown plus height)
            // and root bottom (crown minus depth).
            std::vector<FItem> row{M.tt,          i,          k,
                                   M.x_gis(k, i), M.y_gis(k, i), M.crosloc(k, i),
                                   M.bottom(k, i), M.z_gw(k, i)};
            const plant_type* pl = plants_at(L, k, i);
            for (int m = 0; m < L.num_veg_kinds; ++m) {
                row.emplace_back(pl[m].age);
                row.emplace_back(pl[m].crown_ele);
                row.emplace_back(pl[m].crown_ele + pl[m].plant_height);
                row.emplace_back(pl[m].crown_ele - pl[m].root_depth);
            }
            u.write_line(kEle, zephra::fio::format("(f12.2,2i5,5f12.2,20(4f13.2))", row));
        }
    }
}

// Adds a tt line and one row per section with each zone's location and present roughness;
// output_veg calls it only when L.l_roughness is set.
void write_man(VegLibrary& L, const Model& M) {
    zephra::UnitTable& u = L.units;
    u.write(kMan, "(a,f14.2)", "tt=", M.tt);
    u.write(kMan, "(3a10)", "i_xc", "loc_rr", "sect_rr");
    M.each_section([&](int, int i) {
        std::vector<FItem> row{i};
        // rr_zone_pt holds KAVU_MAX_RR_ZONES entries per section: zone 2 of section 3, with 10
        // zones per section, is entry 1 + 2*10 = 21.
        for (int j = 1; j <= std::min(M.num_rr(i), KAVU_MAX_RR_ZONES); ++j) {
            row.emplace_back(M.loc_rr(j, i));
            // The roughness now at the zone's first point; the input value
            // before the zones are mapped and for a zone without a point.
            const int kf = L.roughness_ready
                               ? L.rr_zone_pt[static_cast<std::size_t>(j - 1) +
                                              static_cast<std::size_t>(i - 1) * KAVU_MAX_RR_ZONES]
                               : 0;
            row.emplace_back(kf > 0 ? M.rr(kf, i) : M.sect_rr(j, i));
        }
        u.write_line(kMan, zephra::fio::format("(i10,300f10.4)", row));
    });
}

// Rewinds and writes the map table: one row per point with its position, whether any kind lives
// there, the age of each kind and the codes of each kind's initial and current death ids.
void write_gis(VegLibrary& L, const Model& M) {
    zephra::UnitTable& u = L.units;
    const int n = L.num_veg_kinds;
    u.rewind(kGis);
    std::vector<FItem> head{"time,", "i_xc,", "k,", "x,", "y"};
    // Labels veg0 to vegn: veg0 heads the living-flag column and veg1..vegn the ages, so the
    // header has as many columns as each row.
    for (int j = 0; j <= n; ++j) {
        head.emplace_back(",veg");
        head.emplace_back(j);
    }
    for (const char* lab : {",DII", ",DID"})
        for (int j = 1; j <= n; ++j) {
            head.emplace_back(lab);
            head.emplace_back(j);
        }
    u.write_line(kGis, zephra::fio::format("(a13,2a6,2a16,60(2x,a4,i2))", head));
    // Built at run time because the repeat counts follow the number of kinds; with 3 kinds it ends
    // l7,3(',',f7.2),3(',',a7),3(',',a7)). With no kinds the groups are left out rather than given
    // a repeat count of 0.
    std::string fmt = "(f12.2,',',2(i5,','),2(f15.2,','),l7";
    if (n > 0) {
        const std::string c = std::to_string(n);
        fmt += "," + c + "(',',f7.2)," + c + "(',',a7)," + c + "(',',a7)";
    }
    fmt += ")";
    M.each_section([&](int, int i) {
        for (int k = 1; k <= M.npt(i); ++k) {
            const plant_type* pl = plants_at(L, k, i);
            bool any = false;
            // True when at least one kind has a living plant at the point.
            for (int m = 0; m < n; ++m) any = any || pl[m].dth_id == kLiving;
            std::vector<FItem> row{M.tt, i, k, M.x_gis(k, i), M.y_gis(k, i), any};
            for (int m = 0; m < n; ++m) row.emplace_back(pl[m].age);
            for (int m = 0; m < n; ++m)
                row.emplace_back(code_of(pl[m].init_dth_id, L.veg_kind[static_cast<std::size_t>(m)]));
            for (int m = 0; m < n; ++m)
                row.emplace_back(code_of(pl[m].dth_id, L.veg_kind[static_cast<std::size_t>(m)]));
            u.write_line(kGis, zephra::fio::format(fmt, row));
        }
    });
}

}  // namespace

// Writes every result file once an output interval has passed since the last output, and always on
// the first call. The elapsed time is (tt - t_out_last)/24, so with tt in hours dt_veg_out is
// compared in days. The 0.9999 factor lets an interval reached only up to rounding count: with
// dt_veg_out 1, last output at 0 and tt 23.999, the elapsed 0.99996 exceeds 0.9999 and output is
// written.
void output_veg(VegLibrary& L, const Model& M) {
    const double e = (M.tt - L.t_out_last) / 24.0;
    const double limit = static_cast<double>(0.9999f) * L.dt_veg_out;
    if (L.headers_written && e <= limit) return;
    // Headers go first so the first data rows follow them.
    if (!L.headers_written) write_headers(L, M);
    write_out_txt(L, M);
    write_sum_age(L, M);
    write_ele(L, M);
    if (L.l_roughness) write_man(L, M);
    write_gis(L, M);
    // Set only after the first full write, so later calls skip write_headers.
    L.headers_written = true;
    L.t_out_last = M.tt;
    // Write failures are checked once after all files are written, each reported through err_sub
    // with the file name from kNames.
    for (int unit = kOut; unit <= kGis; ++unit)
        if (L.units.write_failed(unit))
            err_sub("output_veg",
                    std::string("could not write the result file ") + kNames[unit - kOut]);
}

}  // namespace kavu
