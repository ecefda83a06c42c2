/*
 * Holds the table of allowed values for items of records in the main, groundwater, vegetation and
 * temperature inputs, and the checks that turn a breach into the words of a report. Entries are
 * built by constexpr makers that set the bounds and then narrowed by modifiers that widen the
 * items covered or add conditions under which an entry applies. range_problem checks one record's
 * values against every matching entry and returns the first report, or an empty string when all
 * hold. order_problem and direction_problem check a column's value against the row before, with
 * the earlier rows' values supplied by the caller.
 */
#include "support/value_ranges.hpp"

#include <cmath>
#include <cstdio>

namespace zephra {

namespace {

// An infinite lo or hi is an open end: holds passes it (-kInf >= -kInf is true), and range_text
// leaves it out because it is not finite.
constexpr double kInf = std::numeric_limits<double>::infinity();

// Magnitude beyond which the vegetation library's lengths, rates and ages
// would overflow its sums (the main input refuses the same for its
// stations and elevations).
constexpr double kBig = 1e15;

// The entries are built by these, then narrowed by the modifiers below.
constexpr ValueRange between(InputFile f, std::string_view key, int item, std::string_view what,
                             double lo, double hi) {
    // last = item makes the entry cover its one item until to_end, through or every_other widen
    // it; fields not set here keep ValueRange's defaults.
    ValueRange r;
    r.file = f;
    r.key = key;
    r.item = item;
    r.last = item;
    r.what = what;
    r.lo = lo;
    r.hi = hi;
    return r;
}
constexpr ValueRange at_least(InputFile f, std::string_view key, int item, std::string_view what,
                              double lo) {
    return between(f, key, item, what, lo, kInf);
}
constexpr ValueRange above(InputFile f, std::string_view key, int item, std::string_view what,
                           double lo) {
    // An exclusive lower bound: 0 fails above(..., 0) but passes at_least(..., 0).
    ValueRange r = between(f, key, item, what, lo, kInf);
    r.lo_open = true;
    return r;
}
// A column that must not fall from row to row.
constexpr ValueRange rising(InputFile f, std::string_view key, int item, std::string_view what) {
    // With infinite lo and hi the range check passes any finite value; the order of the rows is
    // checked only by order_problem.
    ValueRange r = between(f, key, item, what, -kInf, kInf);
    r.rising = true;
    return r;
}
// An item that must not lie below another item of its record.
constexpr ValueRange not_below(InputFile f, std::string_view key, int item,
                               std::string_view what, int other) {
    // The comparison with the other item is made in range_problem, and only when that item is
    // among the values given.
    ValueRange r = between(f, key, item, what, -kInf, kInf);
    r.not_below_item = other;
    return r;
}

constexpr ValueRange to_end(ValueRange r) {
    // last = -1 lifts the upper item limit in covers: to_end on XFL item 1 covers items 1, 2, 3
    // and on.
    r.last = -1;
    return r;
}
constexpr ValueRange through(ValueRange r, int last) {
    r.last = last;
    return r;
}
constexpr ValueRange every_other(ValueRange r) {
    // Covers item, item + 2, item + 4 and on: VIV item 2 covers 2, 4, 6, not 3 or 5.
    r.last = -1;
    r.step = 2;
    return r;
}
constexpr ValueRange open_ends(ValueRange r) {
    r.lo_open = true;
    r.hi_open = true;
    return r;
}
constexpr ValueRange open_top(ValueRange r) {
    r.hi_open = true;
    return r;
}
constexpr ValueRange open_bottom(ValueRange r) {
    r.lo_open = true;
    return r;
}
constexpr ValueRange with_rising(ValueRange r) {
    r.rising = true;
    return r;
}
constexpr ValueRange in_units(ValueRange r, UnitSystem u) {
    r.units = u;
    return r;
}
constexpr ValueRange of_count(ValueRange r, int n) {
    // The entry then applies only to records of exactly n items: CER items 1 to 4 have entries for
    // 4-item records, and in an 8-item record only items 5 and 8 have entries.
    r.count = n;
    return r;
}
// Applies only while the item before is above 0: a planting density to a
// kind planted at an age above 0, an overflow section's length to a
// section whose crest (above 0) makes it present.
constexpr ValueRange when_given(ValueRange r) {
    // The value 1 names the item just before, k - 1: for VIV the age at k - 1 gates the planting
    // density at k.
    r.when_positive_before = 1;
    return r;
}
// Applies only while item `item` of the record is 0 (truncated).
constexpr ValueRange when_zero(ValueRange r, int item) {
    // range_problem truncates that item's value before comparing, so 0.7 counts as 0 here.
    r.when_zero_item = item;
    return r;
}
// Applies only while item `item` of the record is not 0.
constexpr ValueRange when_nonzero(ValueRange r, int item) {
    // No truncation here: 0.3 counts as not 0.
    r.when_nonzero_item = item;
    return r;
}
// Applies in steady runs only.
constexpr ValueRange in_steady_runs(ValueRange r) {
    r.steady_only = true;
    return r;
}
// An item bounded by another value (another item, another record or the
// section's geometry).
constexpr ValueRange bounded_by(InputFile f, std::string_view key, int item,
                                std::string_view what, Bound b) {
    // lo and hi stay infinite; the bound comes from bound_value, and range_text gives it in the
    // words of bound_text.
    ValueRange r = between(f, key, item, what, -kInf, kInf);
    r.bound = b;
    return r;
}
// A column whose rows keep the direction of its first two.
constexpr ValueRange one_way(InputFile f, std::string_view key, int item,
                             std::string_view what) {
    // direction_problem compares each row with the one before, in the direction that the caller's
    // first two rows set.
    ValueRange r = between(f, key, item, what, -kInf, kInf);
    r.one_way = true;
    return r;
}
// What a row of the column is called in its report ("point", "section").
constexpr ValueRange rows_called(ValueRange r, std::string_view word) {
    r.row = word;
    return r;
}

constexpr InputFile M = InputFile::main;
constexpr InputFile G = InputFile::groundwater;
constexpr InputFile V = InputFile::vegetation;
constexpr InputFile T = InputFile::temperature;
constexpr UnitSystem SI = UnitSystem::si;
constexpr UnitSystem EN = UnitSystem::english;

// The table.  Items not named here take any value (or are checked where
// they are read, with a message of their own).
const ValueRange kRanges[] = {
    // Run control.
    between(M, "YSL", 2, "sediment routing method", 0, 3),
    above(M, "YSL", 3, "water-surface tolerance", 0),
    between(M, "YSL", 4, "implicit weight theta", 0, 1),
    above(M, "YSL", 5, "location factor", 0),
    not_below(M, "YTM", 1, "end time of the run", 4),
    at_least(M, "YTM", 3, "smallest discharge of a steady run", 0),
    between(M, "YTM", 7, "month of the start date", 1, 12),
    between(M, "YTM", 8, "day of the start date", 1, 31),
    bounded_by(M, "YTM", 8, "day of the start date", Bound::days_of_month),
    between(M, "YTM", 9, "hour of the start", 0, 24),
    rising(M, "YDT", 1, "time from which the row holds"),
    at_least(M, "YDT", 3, "output interval of the result files", 0),
    at_least(M, "YDT", 4, "output interval of the monitor plots", 0),

    // River ends.
    in_steady_runs(at_least(M, "U02", 2, "discharge of a steady run", 0)),
    rising(M, "D03", 2, "stage"),
    bounded_by(M, "D04", 1, "crest elevation", Bound::lowest_point),
    at_least(M, "D04", 2, "discharge coefficient", 0),
    at_least(M, "D04", 3, "crest length", 0),
    at_least(M, "D09", 1, "power-law multiplier", 0),
    at_least(M, "D09", 2, "power-law exponent", 0),
    at_least(M, "D12", 1, "largest change of the release per hour", 0),
    at_least(M, "D12", 2, "storage volume to fill in the spring", 0),
    between(M, "DLA", 1, "day of the year", 1, 366),
    not_below(M, "DLA", 3, "highest stage", 2),
    at_least(M, "DLA", 4, "smallest release", 0),
    at_least(M, "DLA", 5, "largest release", 0),
    not_below(M, "DLA", 5, "largest release", 4),
    at_least(M, "DLB", 2, "discharge of the gated outlets", 0),
    at_least(M, "DLB", 3, "discharge of the ungated outlets", 0),

    // Internal structures.
    rising(M, "I01", 1, "time"),
    rising(M, "I02", 1, "time"),
    rising(M, "I03", 1, "discharge"),
    bounded_by(M, "I04", 1, "weir crest", Bound::lowest_point),
    at_least(M, "I04", 2, "weir coefficient", 0),
    at_least(M, "I04", 3, "crest length", 0),
    at_least(M, "I06", 1, "discharge coefficient of the pressure flow", 0),
    when_given(at_least(M, "I06", 3, "crest length of the first overflow section", 0)),
    when_given(at_least(M, "I06", 6, "crest length of the second overflow section", 0)),
    rising(M, "I6A", 1, "elevation of the bridge opening"),
    at_least(M, "I6A", 2, "width of the bridge opening", 0),
    above(M, "I08", 1, "gate discharge coefficient", 0),
    above(M, "I08", 2, "gate width", 0),
    when_nonzero(when_zero(above(M, "I08", 3, "trunnion height of the radial formula", 0), 10), 5),
    at_least(M, "I08", 8, "weir coefficient of the flow over the sill", 0),
    rising(M, "I8A", 1, "time"),
    not_below(M, "I8B", 1, "water-surface elevation above which the gate opens", 2),
    at_least(M, "I8B", 3, "opening rate", 0),
    at_least(M, "I8B", 4, "closing rate", 0),
    not_below(M, "I8B", 5, "largest opening", 6),
    at_least(M, "I8B", 7, "opening at the start", 0),
    at_least(M, "I13", 1, "final bottom width of the breach", 0),
    bounded_by(M, "I13", 2, "final bottom elevation of the breach", Bound::lowest_point),
    not_below(M, "I13", 3, "bottom elevation at which the breach starts", 2),
    at_least(M, "I13", 6, "discharge coefficient of the flow over the dam", 0),
    at_least(M, "I13", 9, "duration of the breach mechanism", 0),
    at_least(M, "IBG", 2, "discharge released by the intact dam", 0),
    at_least(M, "IBG", 3, "flow width over the dam", 0),
    at_least(M, "IBS", 1, "crest width of the embankment", 0),
    through(at_least(M, "IBS", 2, "slope of the embankment", 0), 3),
    at_least(M, "IBS", 6, "critical shear stress of the material", 0),
    at_least(M, "IBS", 7, "erodibility coefficient of the material", 0),
    at_least(M, "IBS", 8, "grain size of the material", 0),
    at_least(M, "IBS", 10, "headcut advance coefficient", 0),
    at_least(M, "IBZ", 1, "width of the core at the crest", 0),
    at_least(M, "IBZ", 2, "slope of the core", 0),
    at_least(M, "IBZ", 6, "critical shear stress of the core", 0),
    at_least(M, "IBZ", 7, "erodibility coefficient of the core", 0),
    at_least(M, "IBZ", 8, "grain size of the core", 0),
    at_least(M, "IBZ", 10, "headcut advance coefficient of the core", 0),

    // Cross sections.
    rows_called(one_way(M, "XST", 1, "location along the river"), "section"),
    through(at_least(M, "XST", 2, "overbank reach length", 0), 3),
    rows_called(to_end(rising(M, "XSP", 1, "station")), "point"),
    open_ends(between(M, "XSK", 1, "skew angle in degrees", -90, 90)),
    to_end(at_least(M, "XFL", 1, "loss coefficient", 0)),

    // Sediment: general records.
    above(M, "YST", 3, "sediment sub-steps per flow step", 0),
    at_least(M, "YST", 4, "steps between bank-failure checks", 0),
    at_least(M, "YST", 5, "smallest layer thickness multiple", 0),
    above(M, "YST", 6, "largest layer thickness multiple", 0),
    at_least(M, "YST", 7, "largest number of bed layers", 0),
    through(above(M, "YSP", 1, "size limit", 0), 3),
    not_below(M, "YSP", 2, "silt/sand limit", 1),
    not_below(M, "YSP", 3, "sand/gravel limit", 2),
    between(M, "YSP", 4, "largest volumetric concentration", 0, 1),
    open_bottom(between(M, "YSP", 5, "specific gravity of the sediment", 1, 25)),
    through(above(M, "YSG", 1, "class diameter", 0), 2),
    not_below(M, "YSG", 2, "upper diameter of the class", 1),
    at_least(M, "YSG", 3, "unit weight of the deposit", 0),
    bounded_by(M, "YSG", 3, "unit weight of the deposit", Bound::grain_unit_weight),

    // Sediment loads and their gradations.
    at_least(M, "US1", 1, "multiplier of the capacity", 0),
    at_least(M, "US2", 1, "load coefficient a", 0),
    rising(M, "US3", 1, "water discharge"),
    at_least(M, "US3", 2, "total load", 0),
    rising(M, "US4", 1, "time"),
    at_least(M, "US4", 2, "total load", 0),
    rising(M, "US5", 1, "time"),
    to_end(at_least(M, "US5", 2, "load of a class", 0)),
    to_end(at_least(M, "USS", 2, "share of a class", 0)),
    at_least(M, "LS2", 1, "load coefficient a", 0),
    rising(M, "LS3", 1, "lateral discharge"),
    at_least(M, "LS3", 2, "total load", 0),
    at_least(M, "LS4", 2, "total load", 0),
    to_end(at_least(M, "LS5", 2, "load of a class", 0)),
    to_end(at_least(M, "LSS", 2, "fraction of a class", 0)),

    // Initial bed, water temperature, dredging, active layer.
    to_end(at_least(M, "BTT", 1, "layer thickness", 0)),
    to_end(at_least(M, "BPL", 1, "mass fraction of a class", 0)),
    rising(M, "TMP", 1, "time"),
    in_units(between(M, "TMP", 2, "water temperature in degrees C", 0, 100), SI),
    in_units(between(M, "TMP", 2, "water temperature in degrees F", 32, 212), EN),
    at_least(M, "DST", 4, "bottom width of the cut", 0),
    at_least(M, "DST", 5, "side slope of the cut", 0),
    above(M, "SB1", 1, "active-layer coefficient", 0),

    // Adaptation, cohesive sediment, bedrock.
    through(open_top(between(M, "SAT", 1, "angle of repose in degrees", 0, 90)), 2),
    through(at_least(M, "SAT", 3, "adaptation coefficient", 0), 4),
    at_least(M, "SAT", 5, "non-equilibrium coefficient", 0),
    through(at_least(M, "SAT", 7, "diffusion coefficient", 0), 8),
    through(above(M, "CSD", 1, "shear stress of deposition", 0), 2),
    at_least(M, "CSD", 3, "concentration where partial deposition stops", 0),
    between(M, "CSD", 4, "cohesive fraction of the bed", 0, 1),
    of_count(at_least(M, "CER", 1, "critical shear stress of surface erosion", 0), 4),
    of_count(at_least(M, "CER", 2, "surface-erosion rate", 0), 4),
    of_count(above(M, "CER", 3, "critical shear stress of mass erosion", 0), 4),
    of_count(at_least(M, "CER", 4, "mass-erosion rate", 0), 4),
    of_count(at_least(M, "CER", 5, "surface-erosion rate", 0), 8),
    of_count(at_least(M, "CER", 8, "mass-erosion rate", 0), 8),
    to_end(at_least(M, "CF1", 1, "settling table value", 0)),
    through(above(M, "CSC", 1, "dry density", 0), 3),
    through(bounded_by(M, "CSC", 1, "dry density", Bound::grain_density), 3),
    to_end(above(M, "CDI", 1, "initial dry density of a layer", 0)),
    to_end(bounded_by(M, "CDI", 1, "initial dry density of a layer", Bound::grain_density)),
    through(at_least(M, "RSH", 1, "bedrock scour parameter", 0), 5),
    to_end(at_least(M, "RPL", 1, "fraction of a class", 0)),

    // groundwater.txt.
    between(G, "GHC", 1, "groundwater zone", 1, 40),
    through(at_least(G, "GHC", 2, "lateral diffusion coefficient", 0), 3),
    at_least(G, "GHC", 4, "height of the capillary fringe", 0),
    at_least(G, "GHC", 6, "largest depth of the groundwater below the water surface", 0),

    // vegetation.txt.
    through(between(V, "VPM", 1, "interval in days", 0, kBig), 2),
    at_least(V, "LEV", 1, "kind planted on the levees", 0),
    every_other(between(V, "VIV", 2, "initial age in years", 0, 5000)),
    every_other(when_given(above(V, "VIV", 3, "planting density of a planted kind", 0))),
    every_other(between(V, "VIV", 3, "planting density", -kInf, 1.01)),
    to_end(between(V, "MDY", 1, "day of the year", 1, 366)),
    between(V, "MDD", 1, "degree-day threshold", 0, kBig),
    between(V, "MDD", 2, "base temperature in degrees C", -90, 60),
    between(V, "MDD", 3, "length of the release window in days", 0, kBig),
    through(between(V, "MPR", 1, "number of days", 0, kBig), 2),
    between(V, "MPR", 3, "height above the water that counts as wet", 0, kBig),
    between(V, "MPR", 4, "depth of the water level below the bed", -kBig, kBig),
    through(between(V, "MPW", 1, "depth, distance or days of the seed", 0, kBig), 3),
    with_rising(between(V, "MLT", 1, "age", 0, kBig)),
    to_end(between(V, "MLT", 2, "monthly growth rate", 0, kBig)),
    between(V, "MEL", 1, "height above the water", 0, kBig),
    with_rising(between(V, "GST", 1, "age", 0, kBig)),
    to_end(between(V, "GST", 2, "monthly growth rate", 0, kBig)),
    between(V, "GSM", 1, "plant height", 0, kBig),
    with_rising(between(V, "GCP", 1, "age", 0, kBig)),
    to_end(between(V, "GCP", 2, "monthly growth rate", 0, kBig)),
    between(V, "GCM", 1, "largest canopy radius", 0, kBig),
    with_rising(between(V, "GRT", 1, "age", 0, kBig)),
    to_end(between(V, "GRT", 2, "monthly growth rate", 0, kBig)),
    between(V, "GRS", 1, "distance of the root tip from the water", -kBig, kBig),
    between(V, "GRS", 2, "largest root depth", 0, kBig),
    with_rising(between(V, "RAM", 1, "age", 0, kBig)),
    with_rising(between(V, "CMP", 1, "age", 0, kBig)),
    to_end(between(V, "CMP", 2, "age beyond which a kind wins", 0, kBig)),
    between(V, "CSH", 1, "age", 0, kBig),
    with_rising(between(V, "SVC", 1, "age", 0, kBig)),
    between(V, "SVC", 2, "critical velocity", 0, kBig),
    with_rising(between(V, "DTM", 1, "age", 0, kBig)),
    between(V, "DTM", 2, "days under water tolerated", 0, kBig),
    between(V, "DTM", 3, "height the water may reach", 0, kBig),
    with_rising(between(V, "YTM", 1, "age", 0, kBig)),
    between(V, "YTM", 2, "days of drought tolerated", 0, kBig),
    between(V, "YTM", 3, "distance above the capillary fringe", -kBig, kBig),
    with_rising(between(V, "YWT", 1, "rate of fall of the water level", -kBig, kBig)),
    to_end(between(V, "YWT", 2, "drying-stress rate", -kBig, kBig)),
    between(V, "ATM", 1, "age limit", 0, kBig),

    // temperature.txt.
    in_units(between(T, "TMP", 2, "air temperature in degrees C", -90, 60), SI),
    in_units(between(T, "TMP", 2, "air temperature in degrees F", -130, 140), EN),
};

// UnitSystem::any applies in both systems, si entries only when si is true and english ones only
// when it is false, so TMP item 2 of the main file is held to 0 to 100 in SI runs and to 32 to 212
// otherwise.
bool unit_applies(UnitSystem u, bool si) {
    return u == UnitSystem::any || (u == UnitSystem::si) == si;
}

// For example "stage (D03 item 2)".
std::string where(std::string_view what, std::string_view key, int item) {
    return std::string(what) + " (" + std::string(key) + " item " + std::to_string(item) + ")";
}

// Days of a month, February's by the calendar of the start date's day
// number: Julian up to 1582, Gregorian after (a year before 1 counts back
// from 1 BC, which is a leap year).
int days_of_month(int month, int year) {
    // month must be 1 to 12; bound_value checks that before calling.
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month != 2) return kDays[month - 1];
    // Years before 1 are shifted up by one, so year -1 becomes 0, which divides by 4: a leap year.
    const long long y = year < 0 ? static_cast<long long>(year) + 1 : year;
    // Up to 1582 every fourth year is leap (1500 is); after it a century is leap only when
    // divisible by 400, so February 1900 has 28 days and February 2000 has 29.
    const bool leap = year > 1582 ? (y % 4 == 0 && (y % 100 != 0 || y % 400 == 0)) : y % 4 == 0;
    return leap ? 29 : 28;
}

// The bound the entry takes from beyond its own lo and hi (NaN when it has
// none or its value is not known); sets `why` to the words that name it in
// a report.
double bound_value(const ValueRange& r, const RangeContext& c, double year, double month,
                   std::string& why) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    switch (r.bound) {
        case Bound::none: return kNaN;
        case Bound::days_of_month: {
            // The negated tests also catch NaN, an item not given, and keep the cast to int in
            // range; then the entry gets no bound.
            if (!(month >= 1 && month <= 12) || !(std::abs(year) < 1e9)) return kNaN;
            const int m = static_cast<int>(month), y = static_cast<int>(year);
            // Month 2 of 1900 gives 28 and the words ", the days of month 2 of 1900".
            why = ", the days of month " + std::to_string(m) + " of " + std::to_string(y);
            return days_of_month(m, y);
        }
        case Bound::grain_unit_weight:
            why = ", the unit weight of its grains (YSP item 5 times the water's)";
            return c.grain_unit_weight;
        case Bound::grain_density:
            why = ", the density of its grains (YSP item 5 times the water's)";
            return c.grain_density;
        // why stays unset here; the lowest-point report in range_problem has words of its own.
        case Bound::lowest_point: return c.lowest_point;
    }
    return kNaN;
}

// The words of range_text for a bound.
std::string_view bound_text(Bound b) {
    switch (b) {
        case Bound::none: return {};
        case Bound::days_of_month: return "at most the days of its month";
        case Bound::grain_unit_weight: return "at most the unit weight of its grains";
        case Bound::grain_density: return "at most the density of its grains";
        case Bound::lowest_point: return "not below the lowest point of its section";
    }
    return {};
}

}  // namespace

// n is the record's item count; order_problem and direction_problem pass 0, which no entry with a
// count matches. The VIV density entry from item 3 with step 2 covers k = 5, as (5 - 3) % 2 == 0,
// but not k = 4.
bool ValueRange::covers(int k, int n) const {
    if (count != 0 && n != count) return false;
    if (k < item || (last >= 0 && k > last)) return false;
    return (k - item) % step == 0;
}

// NaN fails both comparisons and never holds; +inf passes an entry whose hi is kInf and closed, as
// inf <= inf.
bool ValueRange::holds(double v) const {
    const bool low = lo_open ? v > lo : v >= lo;
    const bool high = hi_open ? v < hi : v <= hi;
    return low && high;
}

std::span<const ValueRange> value_ranges() { return kRanges; }

std::string value_text(double v) {
    char buf[40];
    // %.15g prints 0.1 as 0.1 rather than its binary expansion, and 1e15 as 1e+15; 40 bytes hold
    // any double written this way.
    std::snprintf(buf, sizeof buf, "%.15g", v);
    return buf;
}

std::string range_text(const ValueRange& r) {
    const bool has_lo = std::isfinite(r.lo);
    const bool has_hi = std::isfinite(r.hi);
    const std::string lo = value_text(r.lo);
    const std::string hi = value_text(r.hi);
    std::string text;
    // Examples: 0 and 1, both closed, give "0 to 1"; open_ends over -90 and 90 gives "above -90,
    // below 90"; open_bottom over 1 and 25 gives "above 1, at most 25".
    if (has_lo && has_hi) {
        if (!r.lo_open && !r.hi_open)
            text = lo + " to " + hi;
        else
            text = (r.lo_open ? "above " + lo : lo + " or more") + ", " +
                   (r.hi_open ? "below " + hi : "at most " + hi);
    } else if (has_lo) {
        text = r.lo_open ? "above " + lo : lo + " or more";
    } else if (has_hi) {
        text = r.hi_open ? "below " + hi : hi + " or less";
    }
    const std::string_view b = bound_text(r.bound);
    // A bounded_by entry, with no finite lo or hi, gets the bound's words alone, such as "at most
    // the days of its month".
    if (!b.empty()) text += (text.empty() ? "" : ", ") + std::string(b);
    return text;
}

std::string range_problem(InputFile file, std::string_view key, std::span<const double> values,
                          bool si_units, int first_item, int count) {
    // Only si_units is set; the other members keep RangeContext's defaults.
    RangeContext context;
    context.si_units = si_units;
    return range_problem(file, key, values, context, first_item, count);
}

std::string range_problem(InputFile file, std::string_view key, std::span<const double> values,
                          const RangeContext& context, int first_item, int count) {
    // count when given, else the number of the last item given: first_item 2 with three values
    // covers items 2 to 4 and gives n = 4, so covers matches entries of count 4.
    const int n = count > 0 ? count : first_item - 1 + static_cast<int>(values.size());
    auto value_of = [&](int k) { return values[static_cast<std::size_t>(k - first_item)]; };
    auto given = [&](int k) { return k >= first_item && k < first_item + static_cast<int>(values.size()); };
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    // Items outside values read as NaN, for which bound_value gives no bound.
    auto item_or_nan = [&](int k) { return given(k) ? value_of(k) : kNaN; };
    // Only the given items are checked; items counted in n but not given are not.
    for (int k = first_item; given(k); ++k) {
        const double v = value_of(k);
        // Entries are tried in table order and the first failure is the report: YTM item 8 = 40
        // reports the range 1 to 31, an entry listed before the days-of-month bound.
        for (const ValueRange& r : kRanges) {
            // A key used in two files, such as YTM or TMP, is told apart by r.file.
            if (r.file != file || r.key != key || !unit_applies(r.units, context.si_units) ||
                !r.covers(k, n))
                continue;
            if (r.when_positive_before != 0) {
                const int b = k - r.when_positive_before;
                // A missing or NaN item before skips the entry, since !(x > 0.0) holds for NaN.
                if (!given(b) || !(value_of(b) > 0.0)) continue;
            }
            // I08 item 3, for example, is checked only when item 10 truncates to 0 and item 5 is
            // not 0.
            if (r.when_zero_item != 0 &&
                !(given(r.when_zero_item) && std::trunc(value_of(r.when_zero_item)) == 0.0))
                continue;
            if (r.when_nonzero_item != 0 &&
                !(given(r.when_nonzero_item) && value_of(r.when_nonzero_item) != 0.0))
                continue;
            if (r.steady_only && !context.steady) continue;
            if (!r.holds(v))
                return where(r.what, key, k) + " = " + value_text(v) + " must be " + range_text(r);
            // YSP item 3 = 0.05 with item 2 = 0.0625 gives "sand/gravel limit (YSP item 3) = 0.05
            // must not be below YSP item 2 (0.0625)".
            if (r.not_below_item != 0 && given(r.not_below_item) && v < value_of(r.not_below_item))
                return where(r.what, key, k) + " = " + value_text(v) + " must not be below " +
                       std::string(key) + " item " + std::to_string(r.not_below_item) + " (" +
                       value_text(value_of(r.not_below_item)) + ")";
            std::string why;
            // Items 6 and 7 go in as year and month for every entry; only the days-of-month bound
            // reads them.
            const double b = bound_value(r, context, item_or_nan(6), item_or_nan(7), why);
            // NaN means no bound or one not known: the entry is passed, not failed.
            if (std::isnan(b)) continue;
            // lowest_point is a lower bound; each other bound is an upper one.
            if (r.bound == Bound::lowest_point) {
                if (v < b)
                    return where(r.what, key, k) + " = " + value_text(v) +
                           " lies below the lowest point " + value_text(b) +
                           " of its cross section";
            } else if (v > b) {
                std::string report =
                    where(r.what, key, k) + " = " + value_text(v) + " must be at most " +
                    value_text(b) + why;
                // A day count gives no porosity; the grain bounds add 1 - v / b.
                if (r.bound != Bound::days_of_month) {
                    char porosity[40];
                    // Only v above b reaches this, so the porosity is negative: v = 30 against b =
                    // 26 prints -0.154.
                    std::snprintf(porosity, sizeof porosity, "%.3g", 1.0 - v / b);
                    report += "; it gives a porosity of " + std::string(porosity);
                }
                return report;
            }
        }
    }
    // Empty when each entry that applied held.
    return {};
}

std::string order_problem(InputFile file, std::string_view key, int item, double previous,
                          double value) {
    for (const ValueRange& r : kRanges) {
        // Only entries made by rising or with_rising count, and n = 0 leaves out entries with a
        // count.
        if (r.file != file || r.key != key || !r.rising || !r.covers(item, 0)) continue;
        // Equal values pass; a NaN on either side fails the test and is reported.
        if (!(value >= previous))
            return where(r.what, key, item) + " = " + value_text(value) +
                   " must not be below the previous " + std::string(r.row) + "'s " +
                   value_text(previous);
    }
    return {};
}

std::string direction_problem(InputFile file, std::string_view key, int item, double first,
                              double second, double previous, double value) {
    for (const ValueRange& r : kRanges) {
        if (r.file != file || r.key != key || !r.one_way || !r.covers(item, 0)) continue;
        // Equal first and second rows count as rising, and each row must move strictly on: with
        // rows running from 100 to 90, a value of 80 after 85 passes, while 85 or 90 after 85 is
        // reported, as is a NaN.
        const bool falling = second < first;
        if (falling ? value < previous : value > previous) continue;
        return where(r.what, key, item) + " = " + value_text(value) + " turns back: the " +
               std::string(r.row) + "s run from " + value_text(first) + " to " +
               value_text(second) + ", so it must lie " + (falling ? "below" : "above") +
               " the previous " + std::string(r.row) + "'s " + value_text(previous);
    }
    return {};
}

}  // namespace zephra
