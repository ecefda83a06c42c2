// vegetation.txt: the header, the initial-vegetation rows and one block of
// records per vegetation kind, each record echoed to veg_err.dat.
#include <algorithm>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "support/fortran_format.hpp"
#include "support/list_read.hpp"
#include "support/text.hpp"
#include "support/value_ranges.hpp"
#include "veg_main.hpp"

namespace kavu {

namespace {

// Tag under which every fatal report of this file is raised, except the competition-table report
// and the VNM count report.
constexpr const char* kTag = "read_vegData";

namespace fio = zephra::fio;

// The echo format of a line: line number, 3 blanks, key, then body with
// count repeats of desc (at least 1: a format stops at its first unused
// descriptor).
std::string echo_format(int count, std::string_view desc) {
    // A count of 0 or below still gives one descriptor. For example, echo_format(3, "f12.3") gives
    // "(i7,3x,a3,3f12.3)" and echo_format(0, "i12") gives "(i7,3x,a3,1i12)".
    return "(i7,3x,a3," + std::to_string(std::max(count, 1)) + std::string(desc) + ")";
}

// Reading vegetation.txt one data line at a time.
class Reader {
public:
    // The 500-column blank line is the buffer shape that commchk fills.
    Reader(int unit_in, int unit_echo) : in_(unit_in), echo_(unit_echo), line_(500, ' ') {}

    // Skips and echoes comment lines; lineno_ and nitems_ follow the line now held.
    void next() { commchk(line_, lineno_, nitems_, in_, echo_); }
    // Moves the unit back one record and takes back its line number, so the next call to next()
    // returns the same line under the same number. Tables use it to leave their ending line for
    // the following record.
    void step_back() {
        lib().units.backspace(in_);
        --lineno_;
    }
    // Matches only the first three columns, so any line starting with the key counts.
    bool is(std::string_view key) const { return line_.compare(0, 3, key) == 0; }
    std::string key() const { return line_.substr(0, 3); }
    const std::string& line() const { return line_; }
    int lineno() const { return lineno_; }
    int nitems() const { return nitems_; }
    int echo_unit() const { return echo_; }

    void write_echo(const std::string& text) { lib().units.write_line(echo_, text); }

    // Refuses the first value of the current record of key (items
    // first_item onward, of a record of count items; 0: as many as given)
    // that lies outside the range of its item.
    void check(std::string_view key, std::span<const double> values, int first_item = 1,
               int count = 0) const {
        const std::string problem =
            zephra::range_problem(zephra::InputFile::vegetation, key, values, lib().si_units,
                                  first_item, count);
        if (!problem.empty()) data_err_value(kTag, key, problem, line_, lineno_, echo_);
    }
    // Refuses item `item` of the current row of a table of key when it falls
    // below the previous row's value.
    void check_order(std::string_view key, int item, double previous, double value) const {
        const std::string problem =
            zephra::order_problem(zephra::InputFile::vegetation, key, item, previous, value);
        if (!problem.empty()) data_err_value(kTag, key, problem, line_, lineno_, echo_);
    }

    // Reads the items of the current line, echoes them by the edit
    // descriptors of body and checks key, count, read status and the
    // ranges of the values.
    template <class... A>
    void check_items(std::string_view key, int nexp, std::string_view body, A&&... a) {
        const int ios = fio::list_read_finite(data_part(line_), a...);
        // The echo is written before data_err_num, so the echo file shows the record even when it
        // is then refused.
        write_echo(fio::format("(i7,3x,a3," + std::string(body) + ")", lineno_, this->key(), a...));
        data_err_num(key, nexp, nitems_, ios, line_, lineno_, echo_);
        // The range check runs only when every target is arithmetic (integers, reals and bools).
        // Bools reach it as 0 or 1.
        if constexpr ((std::is_arithmetic_v<std::remove_cvref_t<A>> && ...)) {
            const double values[] = {static_cast<double>(a)...};
            check(key, values);
        }
    }

    // The next line as a record of key with nexp items.
    template <class... A>
    void record(std::string_view key, int nexp, std::string_view body, A&&... a) {
        next();
        check_items(key, nexp, body, std::forward<A>(a)...);
    }

    // The next line as a record of key holding one text of len characters,
    // read into text (blank-padded) and echoed without trailing blanks.
    void text_record(std::string_view key, std::string& text, int len) {
        // Blank-padding to len makes the stored text exactly len characters, whatever the line
        // holds.
        text.assign(static_cast<std::size_t>(len), ' ');
        next();
        const int ios =
            fio::list_read_finite(data_part(line_), fio::fixed_char(text, text.size()));
        write_echo(fio::format("(i7,3x,a3,3x,a)", lineno_, this->key(), trim_right(text)));
        data_err_num(key, 1, nitems_, ios, line_, lineno_, echo_);
    }

    // Reads n reals of the current line into row, echoes them with desc
    // and checks the record.
    void real_row(std::string_view key, int n, std::string_view desc, std::vector<double>& row) {
        // A negative n gives an empty row; otherwise n slots, each filled in order by the list
        // reader.
        row.assign(static_cast<std::size_t>(std::max(n, 0)), 0.0);
        fio::ListReader rd(data_part(line_), fio::RealValues::finite);
        for (double& v : row) rd.read(v);
        write_echo(fio::format(echo_format(n, desc), lineno_, key_of_line(), row));
        // The reader's status is taken after all n reads, so one bad item anywhere fails the
        // record.
        data_err_num(key, n, nitems_, rd.status(), line_, lineno_, echo_);
        check(key, row);
    }

    // A table of key: consecutive lines of that key, n values each, at most
    // cap rows.  The line that ends the table is read again next.
    template <int R, int C>
    void table(std::string_view key, int n, Table<R, C>& t, std::string_view desc = "f12.3") {
        std::vector<double> row;
        // Table rows are 1-based, and rows counts the filled ones; it is reset so a table is never
        // merged with earlier contents.
        t.rows = 0;
        for (;;) {
            next();
            if (!is(key)) {
                step_back();
                return;
            }
            // The row count is checked before the row is added, so row R + 1 stops the run.
            if (t.rows >= R)
                err_sub(kTag, "too many " + std::string(key) + " records, at most " +
                                  std::to_string(R) + " rows, line " + std::to_string(lineno_));
            real_row(key, n, desc, row);
            // Only the first item is ordered: each row's item 1 must not be below the previous
            // row's item 1.
            if (t.rows > 0) check_order(key, 1, t(t.rows, 1), row[0]);
            ++t.rows;
            // Only the first C items are stored; callers pass n no larger than C.
            for (int c = 1; c <= std::min(n, C); ++c)
                t(t.rows, c) = row[static_cast<std::size_t>(c - 1)];
        }
    }

    // The line, without trailing blanks, for a message.
    std::string trimmed() const { return trim_right(line_); }

private:
    // Same three columns as key(), used in the real_row echo.
    std::string key_of_line() const { return line_.substr(0, 3); }

    // in_ is the vegetation.txt unit and echo_ the veg_err.dat unit.
    int in_;
    int echo_;
    std::string line_;
    // lineno_ starts at 0; commchk advances it for each line it reads.
    int lineno_ = 0;
    int nitems_ = 0;
};

// Every method number that names no method ends here, with the offending line shown.
[[noreturn]] void no_such(const char* what, const Reader& rd) {
    err_sub(kTag, std::string("No such ") + what + " simulation method at : " + rd.trimmed());
}

// Counts the VIV lines: plain lines whose first three characters are "VIV",
// up to the first line that starts with "END".
int count_viv(int unit_in) {
    // Reads raw lines, not through commchk, so comment lines are not skipped. The unit is rewound
    // before and after the count, so the Reader starts at the top of the file.
    zephra::UnitTable& u = lib().units;
    u.rewind(unit_in);
    int n = 0;
    std::string raw;
    while (u.read_line(unit_in, raw) == 0) {
        if (raw.compare(0, 3, "VIV") == 0) ++n;
        if (raw.compare(0, 3, "END") == 0) break;
    }
    u.rewind(unit_in);
    return n;
}

// Reads L.n_viv consecutive lines as VIV rows. Each row is a 30-character code, then an age and a
// density for each of the num_veg_kinds kinds.
void read_viv_rows(Reader& rd, VegLibrary& L) {
    const int nk = L.num_veg_kinds;
    for (int i = 0; i < L.n_viv; ++i) {
        rd.next();
        // The per-row capacity check runs only when there is at least one row to read.
        if (nk > kMaxVivKinds)
            err_sub(kTag, "ERROR at record VIV, at most " + std::to_string(kMaxVivKinds) +
                              " vegetation kinds per row, line " + std::to_string(rd.lineno()));
        viv_row& row = L.viv_entry[static_cast<std::size_t>(i)];
        row.code.assign(30, ' ');
        fio::ListReader in(data_part(rd.line()), fio::RealValues::finite);
        in.read(fio::fixed_char(row.code, 30));
        for (int k = 0; k < nk; ++k) {
            in.read(row.age[static_cast<std::size_t>(k)]);
            in.read(row.density[static_cast<std::size_t>(k)]);
        }
        std::vector<double> pairs;
        for (int k = 0; k < nk; ++k) {
            pairs.push_back(row.age[static_cast<std::size_t>(k)]);
            pairs.push_back(row.density[static_cast<std::size_t>(k)]);
        }
        rd.write_echo(fio::format("(i7,3x,a3,3x,a30," + std::to_string(std::max(2 * nk, 1)) +
                                      "f10.3)",
                                  rd.lineno(), rd.key(), row.code, pairs));
        // The expected count is the code plus two values per kind. For example, 3 kinds give 7
        // items.
        data_err_num("VIV", 2 * nk + 1, rd.nitems(), in.status(), rd.line(), rd.lineno(),
                     rd.echo_unit());
        // Codes are compared as 30-character blank-padded strings against every earlier row.
        for (int j = 0; j < i; ++j) {
            if (L.viv_entry[static_cast<std::size_t>(j)].code == row.code) {
                rd.write_echo(fio::list_write(
                    "ERROR at record VIV, duplicate vegetation code, line number = ",
                    rd.lineno()));
                err_sub(kTag, "ERROR at record VIV, duplicate vegetation code");
            }
        }
        // Range checks cover items 2 to 2·nk+1, the pairs, of a record of 2·nk+1 items; the code
        // itself is not range checked.
        rd.check("VIV", pairs, 2, 2 * nk + 1);
    }
}

// Reads one kind's block in fixed order: optional name, then germination, growth, roughness,
// competition, scour, burial, drowning, drying, ice and age. Each part starts with its method
// record, and that method number picks which records follow.
void read_kind(Reader& rd, VegLibrary& L, veg_kind_type& k) {
    // Name.
    rd.next();
    if (rd.is("VVN")) {
        rd.write_echo(fio::format("(i7,3x,a)", rd.lineno(), rd.line()));
        // The name is the text after the key, stripped of leading blanks and cut or padded to 30
        // characters.
        std::string name(zephra::after_key(rd.line()));
        const std::size_t lead = name.find_first_not_of(' ');
        name = lead == std::string::npos ? std::string() : name.substr(lead);
        name.resize(30, ' ');
        k.name = name;
    } else {
        k.name = "NoName";
        k.name.resize(30, ' ');
        // A missing VVN line is left to be read again as the MMT record.
        rd.step_back();
    }

    // Germination.
    rd.record("MMT", 1, "i12", k.germ_method);
    // Methods 1 and 2 both need a date source (MDY or MDD) and MPR. Method 2 also reads MPW, and
    // both then read the MLT table and MEL.
    if (k.germ_method == 1 || k.germ_method == 2) {
        rd.next();
        if (rd.is("MDY")) {
            k.release_day_method = 0;
            // Items are taken as start/end day pairs. With 5 items, pairs is 2 and 4 days are
            // read, so data_err_num sees 5 items where 4 are expected.
            const int pairs = rd.nitems() / 2;
            if (pairs > kMaxWindows)
                err_sub(kTag, "too many date windows in MDY record, at most " +
                                  std::to_string(kMaxWindows) + ", line " +
                                  std::to_string(rd.lineno()));
            std::vector<std::int32_t> days(static_cast<std::size_t>(2 * pairs), 0);
            fio::ListReader in(data_part(rd.line()), fio::RealValues::finite);
            for (auto& d : days) in.read(d);
            rd.write_echo(
                fio::format(echo_format(2 * pairs, "i12"), rd.lineno(), rd.key(), days));
            data_err_num("MDY", 2 * pairs, rd.nitems(), in.status(), rd.line(), rd.lineno(),
                         rd.echo_unit());
            rd.check("MDY", std::vector<double>(days.begin(), days.end()));
            k.n_window = pairs;
            for (int w = 0; w < pairs; ++w) {
                k.window_start[static_cast<std::size_t>(w)] = days[static_cast<std::size_t>(2 * w)];
                k.window_end[static_cast<std::size_t>(w)] =
                    days[static_cast<std::size_t>(2 * w + 1)];
            }
        } else if (rd.is("MDD")) {
            k.release_day_method = 1;
            rd.check_items("MDD", 3, "3f12.3", k.dd_par[0], k.dd_par[1], k.dd_par[2]);
        } else {
            // A line that is neither MDY nor MDD goes to data_err_num under the combined key.
            data_err_num("MDY/MDD", 0, rd.nitems(), 0, rd.line(), rd.lineno(), rd.echo_unit());
        }
        rd.record("MPR", 4, "2i12,2f12.3", k.mpr_i1, k.mpr_i2, k.mpr_r3, k.mpr_r4);
    } else if (k.germ_method != 0) {
        no_such("germination", rd);
    }
    if (k.germ_method == 2) rd.record("MPW", 3, "3f12.3", k.mpw_par[0], k.mpw_par[1], k.mpw_par[2]);
    if (k.germ_method == 1 || k.germ_method == 2) {
        rd.table("MLT", 13, k.mlt_table);
        rd.record("MEL", 1, "f12.3", k.mel_r1);
    }

    // Growth.
    rd.record("GMT", 1, "i12", k.growth_method);
    if (k.growth_method == 1) {
        rd.table("GST", 13, k.gst_table);
        rd.record("GSM", 1, "f12.3", k.gsm_r1);
        rd.table("GCP", 13, k.gcp_table);
        rd.record("GCM", 1, "f12.3", k.gcm_r1);
        rd.table("GRT", 13, k.grt_table);
        rd.record("GRS", 2, "2f12.3", k.grs_r1, k.grs_r2);
    } else if (k.growth_method != 0) {
        no_such("growth", rd);
    }

    // Roughness.
    rd.record("RMT", 1, "i12", k.rough_method);
    if (k.rough_method == 1) {
        rd.next();
        // At least one RAM row must follow RMT 1; the line is then put back so the loop reads it
        // as the first row.
        if (!rd.is("RAM")) err_sub(kTag, "Expecting RAM record");
        rd.step_back();
        std::vector<double> row;
        k.ram_table.rows = 0;
        for (;;) {
            rd.next();
            if (!rd.is("RAM")) {
                rd.step_back();
                break;
            }
            if (k.ram_table.rows >= kMaxTable)
                err_sub(kTag, "too much RAM record, please increase MAXTABLE");
            rd.real_row("RAM", 2, "f12.3", row);
            if (k.ram_table.rows > 0)
                rd.check_order("RAM", 1, k.ram_table(k.ram_table.rows, 1), row[0]);
            // The hydraulics takes an n below 0.01 as 0.01: a row of n 0 or
            // below would change the result unseen.
            if (!(row[1] > 0.0))
                err_sub(kTag, "ERROR at record RAM, Manning n must be above 0 for vegetation kind " +
                                  std::to_string(&k - L.veg_kind.data() + 1) + " (" +
                                  trim_right(k.name) + "): " + rd.trimmed() + ", line " +
                                  std::to_string(rd.lineno()));
            ++k.ram_table.rows;
            k.ram_table(k.ram_table.rows, 1) = row[0];
            k.ram_table(k.ram_table.rows, 2) = row[1];
        }
    } else if (k.rough_method != 0) {
        no_such("vegetation roughness", rd);
    }

    // Competition.
    rd.record("CMT", 1, "i12", k.comp_method);
    // Without the CID record the kind keeps its default death id from veg_kind_type. The same
    // holds for the SID, BID, DID, YID, IID and AID records below.
    if (k.comp_method != 0) rd.record("CID", 1, "i12", k.comp_death_id);
    if (k.comp_method == 1) {
        // The CMP table has one age column plus one column per kind, so num_veg_kinds + 1 must fit
        // kCmpColumns.
        if (L.num_veg_kinds + 1 > kCmpColumns)
            err_sub(kTag, "competition needs at most " + std::to_string(kCmpColumns - 1) +
                              " vegetation kinds, line " + std::to_string(rd.lineno()));
        rd.table("CMP", 1 + L.num_veg_kinds, k.cmp_table);
        if (k.cmp_table.rows == 0) {
            // Reads the line that ended the empty table, only to show it in the report.
            rd.next();
            err_sub("read_veg: no CMP record", rd.trimmed());
        }
        rd.record("CSH", 1, "f12.3", k.csh_r1);
    } else if (k.comp_method != 0) {
        no_such("competition", rd);
    }

    // Scour.
    rd.record("SMT", 1, "i12", k.scour_method);
    if (k.scour_method != 0) rd.record("SID", 1, "i12", k.scour_death_id);
    // The scour table is printed with two decimals and holds up to kMaxScourRows rows.
    if (k.scour_method == 1) rd.table("SVC", 2, k.svc_table, "f12.2");
    else if (k.scour_method != 0) no_such("scouring", rd);

    // Burial.
    rd.record("BMT", 1, "i12", k.burial_method);
    if (k.burial_method != 0) rd.record("BID", 1, "i12", k.burial_death_id);
    if (k.burial_method == 1) rd.record("BDP", 1, "f12.3", k.bdp_r1);
    else if (k.burial_method != 0) no_such("burial", rd);

    // Drowning.
    rd.record("DMT", 1, "i12", k.drown_method);
    if (k.drown_method != 0) rd.record("DID", 1, "i12", k.drown_death_id);
    if (k.drown_method == 1) rd.table("DTM", 3, k.dtm_table);
    else if (k.drown_method != 0) no_such("drowning", rd);

    // Drying.
    rd.record("YMT", 1, "i12", k.dry_method);
    if (k.dry_method != 0) rd.record("YID", 1, "i12", k.dry_death_id);
    // Drying method 1 reads YTM, 2 reads YWT, and 3 reads both; all three then read YMN.
    if (k.dry_method < 0 || k.dry_method > 3) no_such("drying", rd);
    if (k.dry_method == 1 || k.dry_method == 3) {
        rd.table("YTM", 3, k.ytm_table);
        if (k.ytm_table.rows == 0) {
            rd.next();
            data_err_num("YTM", 3, rd.nitems(), 0, rd.line(), rd.lineno(), rd.echo_unit());
        }
        // Since the rows ascend in item 1, the first row's item 1 is the smallest YTM age.
        k.ytm_age_min = k.ytm_table(1, 1);
    }
    if (k.dry_method == 2 || k.dry_method == 3) {
        // Item 1 is the lookup value of the row, then one rate per zone.
        std::vector<double> row;
        k.ywt_table.rows = 0;
        // The row holds a lookup value plus one rate per zone. For example, 2 zones give 3 items.
        const int n = 1 + L.n_gw_zone;
        for (;;) {
            rd.next();
            if (!rd.is("YWT")) {
                rd.step_back();
                break;
            }
            if (k.ywt_table.rows >= kMaxTable)
                err_sub(kTag, "too many YWT records, at most " + std::to_string(kMaxTable) +
                                  " rows, line " + std::to_string(rd.lineno()));
            rd.real_row("YWT", n, "f12.3", row);
            if (k.ywt_table.rows > 0)
                rd.check_order("YWT", 1, k.ywt_x[static_cast<std::size_t>(k.ywt_table.rows - 1)],
                               row[0]);
            const int r = ++k.ywt_table.rows;
            k.ywt_x[static_cast<std::size_t>(r - 1)] = row[0];
            for (int z = 1; z <= L.n_gw_zone; ++z)
                k.ywt_table(r, z) = row[static_cast<std::size_t>(z)];
        }
    }
    if (k.dry_method >= 1 && k.dry_method <= 3) {
        // The YMN line holds one logical per month.
        rd.next();
        std::array<bool, 12>& m = k.dry_month;
        rd.check_items("YMN", 12, "12l12", m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8],
                       m[9], m[10], m[11]);
    }

    // Ice: no method exists.
    rd.record("IMT", 1, "i12", k.ice_method);
    // Any nonzero ice method still reads its IID record before the run stops.
    if (k.ice_method != 0) {
        rd.record("IID", 1, "i12", k.ice_death_id);
        no_such("ice", rd);
    }

    // Age.
    rd.record("AMT", 1, "i12", k.age_method);
    if (k.age_method != 0) rd.record("AID", 1, "i12", k.age_death_id);
    if (k.age_method == 1) rd.record("ATM", 1, "f12.3", k.atm_r1);
    else if (k.age_method != 0) no_such("age", rd);
}

}  // namespace

// The order of steps is fixed. First the VIV lines are counted to size viv_entry. Then come the
// VPM and VNM header, optional LEV, the shapefile name (VIN) and field (VIT), and the VIV rows.
// Then read_ENV loads the polygons, each kind block is read, and the final line must be END.
void read_vegData(int unit_in, int unit_echo, double& dt_veg, double& dt_veg_out,
                  std::int32_t& n_viv, int debug) {
    VegLibrary& L = lib();
    // Both steps start at 0, so they hold 0 if the VPM read fails to fill them.
    dt_veg = 0.0;
    dt_veg_out = 0.0;

    n_viv = count_viv(unit_in);
    L.n_viv = n_viv;
    L.viv_entry.assign(static_cast<std::size_t>(std::max(n_viv, 0)), viv_row{});

    Reader rd(unit_in, unit_echo);
    rd.record("VPM", 2, "2f12.3", dt_veg, dt_veg_out);
    // Keeps the kind count held before VNM overwrites it.
    const std::int32_t counted = L.num_veg_kinds;
    rd.record("VNM", 2, "2i12", L.num_veg_kinds, L.n_gw_zone);
    // A negative kind count is fatal, reported under the main_veg tag.
    if (L.num_veg_kinds < 0)
        err_sub("main_veg", "Error reading num_veg_kinds in vegetation input file");
    if (L.n_gw_zone < 0 || L.n_gw_zone > kMaxGwZones)
        err_sub(kTag, "the number of groundwater zones in VNM must be 0 to " +
                          std::to_string(kMaxGwZones));
    // The kind table holds the kinds this record names, whatever the first
    // look at the file found.
    if (L.num_veg_kinds != counted)
        L.veg_kind.assign(static_cast<std::size_t>(L.num_veg_kinds), veg_kind_type{});

    L.lev_flag = 0;
    rd.next();
    if (rd.is("LEV")) {
        rd.check_items("LEV", 1, "i12", L.lev_flag);
        // The kind named by LEV may not be above the kind count.
        if (L.lev_flag > L.num_veg_kinds)
            err_sub(kTag, "LEV names kind " + std::to_string(L.lev_flag) + " but there are " +
                              std::to_string(L.num_veg_kinds) + " vegetation kinds");
    } else {
        rd.step_back();
    }
    // The shapefile base name is kept as 220 blank-padded characters and the field name as 30.
    rd.text_record("VIN", L.veg_shapefile, 220);
    rd.text_record("VIT", L.veg_shape_field, 30);
    // The field name is upper-cased, matching the form read_ENV takes.
    L.veg_shape_field = to_upper(L.veg_shape_field);

    read_viv_rows(rd, L);
    // Runs after the VIV rows are read and before the kind blocks.
    read_ENV(L.veg_shapefile, L.veg_shape_field, debug);

    for (int m = 0; m < L.num_veg_kinds; ++m)
        read_kind(rd, L, L.veg_kind[static_cast<std::size_t>(m)]);

    // After the last kind block the next data line must be END, with no items; commchk also
    // returns END at the end of the file.
    rd.next();
    rd.write_echo(fio::format("(i7,3x,a3)", rd.lineno(), rd.key()));
    data_err_num("END", 0, rd.nitems(), 0, rd.line(), rd.lineno(), unit_echo);
    // The input unit is closed here.
    lib().units.close(unit_in);
}

}  // namespace kavu
