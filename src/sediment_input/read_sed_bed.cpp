// Initial bed of one river: the thickness of every layer (BTT group) and
// the gradation of every layer (BP0, BP1 or BP2, then the BPL records),
// spread to every stream tube and point of the river's sections.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "flow_input/read_help.hpp"
#include "sediment_input/read_sed_parts.hpp"

namespace zephra {

using namespace sed_input;

namespace {

// Thickness of the bottom layer, which is never given.
constexpr double kBottomThickness = 9999999.0;

// How the gradations are placed: at every section, at listed section
// numbers, or at listed locations.
enum class Form { sections, numbers, locations };

// The BTT group: thickness of layers 1 to nlay - 1 of every section.
void read_thicknesses(RecordReader& rd, SedInput& si, int nlay) {
    ModelState& s = state();
    const int r = si.r;
    int m = nlay - 1;
    read_help(rd, "BTT", si.xyz, si.xt, s.xfactor, si.first, si.last, s.nxc, s.nsta(r), m,
              nullptr, InputFile::main);
    for (int i = si.first; i <= si.last; ++i)
        for (int n = 1; n < nlay; ++n) {
            for (int j = 1; j <= s.zlay.extent(2); ++j) s.zlay(i, j, n) = si.xyz(i, n);
            for (int p = 1; p <= s.zlayn.extent(1); ++p) s.zlayn(p, i, n) = si.xyz(i, n);
        }
}

// BP1 or BP2 records (one or more): section numbers within the river or
// locations along it.  Returns the number of entries; their locations are
// in si.bgsta.
int read_entry_list(RecordReader& rd, SedInput& si, Form form) {
    ModelState& s = state();
    const std::string key = form == Form::numbers ? "BP1" : "BP2";
    const int nsec = s.nsta(si.r);
    int count = 0;
    std::vector<int> line_of;  // line of each entry's record
    for (;;) {
        rd.next();
        if (!rd.is(key)) break;
        rd.set_key(key);
        const int k = rd.nitems();
        if (count + k > s.nxc)
            fatal(message("too many ", key,
                          " records, limit number to number of xc for each river"),
                  rd.lineno());
        fio::ListReader in(rd.data(), fio::RealValues::finite);
        if (form == Form::numbers) {
            for (int e = 1; e <= k; ++e) in.read(si.itsta(count + e));
            data_err_num(key, k, k, in.status(), rd.line(), rd.lineno(), rd.unit_echo());
            // Every number must name a section of the river.
            for (int e = 1; e <= k; ++e)
                if (si.itsta(count + e) > nsec || si.itsta(count + e) < 1) rd.fail();
            std::vector<int> row(&si.itsta(count + 1), &si.itsta(count + 1) + k);
            rd.echo("50i12:/(15x,50i12)", row);
            for (int e = 1; e <= k; ++e)
                si.bgsta(count + e) = si.xt(si.first + si.itsta(count + e) - 1);
        } else {
            for (int e = 1; e <= k; ++e) in.read(si.bgsta(count + e));
            data_err_num(key, k, k, in.status(), rd.line(), rd.lineno(), rd.unit_echo());
            std::vector<double> row(&si.bgsta(count + 1), &si.bgsta(count + 1) + k);
            echo_row(rd, "f12.4", row);
            for (int e = 1; e <= k; ++e) si.bgsta(count + e) *= s.xfactor;
        }
        line_of.insert(line_of.end(), static_cast<std::size_t>(k), rd.lineno());
        count += k;
    }
    if (count == 0) data_err(key, rd.line(), rd.lineno(), rd.unit_echo());
    rd.step_back();
    // Two entries at one place would make the blend between them divide
    // by zero.
    for (int b = 2; b <= count; ++b)
        for (int a = 1; a < b; ++a)
            if (si.bgsta(a) == si.bgsta(b))
                fatal(message("two entries of ", key, " records have the same location, line:"),
                      line_of[static_cast<std::size_t>(b - 1)]);
    return count;
}

// Number of BPL records from here to the river's TMP record, by reading
// ahead; the input is then put back where it was.
int count_gradation_records(RecordReader& rd) {
    int count = 0;
    int read = 0;
    std::string raw;
    for (;;) {
        ++read;
        const int ios = rd.next_raw(raw);
        if (ios < 0) end_of_file_err("TMP", rd.lineno() - 1, rd.unit_echo());
        if (ios != 0) fatal(message("Error reading file at line:"), rd.lineno());
        const std::string key = to_upper(raw.substr(0, std::min<std::size_t>(3, raw.size())));
        if (key == "TMP") break;
        if (key == "BPL") ++count;
    }
    for (int k = 0; k < read; ++k) rd.step_back();
    return count;
}

// One BPL record into row[0..nf-1], normalised to sum 1.
void read_gradation(RecordReader& rd, std::span<double* const> row) {
    rd.mandatory("BPL", static_cast<int>(row.size()));
    read_values(rd, row);
    double sum = 0.0;
    std::vector<double> given;
    for (double* v : row) {
        sum += *v;
        given.push_back(*v);
    }
    if (!in_band(sum, 0.95f, 1.05f, 95.0, 105.0))
        fatal(message("Bed sediment fractions do not add up to 100 or 1, record: ", "BPL",
                      ", line: "),
              rd.lineno());
    check_values(rd, "BPL", given);
    std::vector<double> values;
    for (double* v : row) {
        *v /= sum;
        values.push_back(*v);
    }
    echo_row(rd, "f12.4", values);
}

// Gradation of layer n at every section of the river from the K entries at
// locations bgsta and gradations ptmp: linear in location between two
// entries (the last pair holding the section wins), the nearer end entry's
// beyond them.
void place_gradations(SedInput& si, int n, int K) {
    ModelState& s = state();
    auto put = [&](int i, auto&& value) {
        for (int m = 1; m <= s.nf; ++m) s.pnn_mass(1, i, n, m) = value(m);
    };
    const int low = si.bgsta(1) <= si.bgsta(K) ? 1 : K;
    const int high = low == 1 ? K : 1;
    for (int i = si.first; i <= si.last; ++i) {
        if (K == 1) {
            put(i, [&](int m) { return si.ptmp(1, m); });
            continue;
        }
        const double x = si.xt(i);
        for (int k = 1; k < K; ++k) {
            const double a = si.bgsta(k), b = si.bgsta(k + 1);
            if (std::min(a, b) <= x && x <= std::max(a, b)) {
                const double w = (x - a) / (b - a);
                put(i, [&](int m) { return (1.0 - w) * si.ptmp(k, m) + w * si.ptmp(k + 1, m); });
            }
        }
        if (x < si.bgsta(low)) put(i, [&](int m) { return si.ptmp(low, m); });
        if (x > si.bgsta(high)) put(i, [&](int m) { return si.ptmp(high, m); });
    }
}

void echo_layer_head(const RecordReader& rd, const char* fmt, int n) {
    units().write(rd.unit_echo(), fmt, "layer=", n);
}

// The gradation of the river's sections in layer n (first point slot).
std::vector<double> gradation_of(int i, int n) {
    const ModelState& s = state();
    std::vector<double> v;
    for (int m = 1; m <= s.nf; ++m) v.push_back(s.pnn_mass(1, i, n, m));
    return v;
}

}  // namespace

void set_bed_defaults() {
    ModelState& s = state();
    const double thin = s.d(s.nf);
    s.zlay.fill(thin);
    s.zlayn.fill(thin);
    const int nlay = s.nlay(1);
    for (int i = 1; i <= s.zlay.extent(1); ++i) {
        for (int j = 1; j <= s.zlay.extent(2); ++j) s.zlay(i, j, nlay) = kBottomThickness;
        for (int p = 1; p <= s.zlayn.extent(1); ++p) s.zlayn(p, i, nlay) = kBottomThickness;
    }
}

void read_initial_bed(RecordReader& rd, SedInput& si) {
    ModelState& s = state();
    const int r = si.r;
    const int nlay = s.nlay(1);
    const int nf = s.nf;

    read_thicknesses(rd, si, nlay);

    // Where the gradations are given.
    rd.next();
    Form form = Form::sections;
    int entries = s.nsta(r);
    int header_line = rd.lineno();
    if (rd.is("BP0")) {
        rd.set_key("BP0");
        check_record(rd, "BP0", 0);
        echo_key(rd);
    } else if (rd.is("BP1") || rd.is("BP2")) {
        form = rd.is("BP1") ? Form::numbers : Form::locations;
        rd.step_back();
        entries = read_entry_list(rd, si, form);
        header_line = rd.lineno();
    } else {
        data_err("BP0 or BP1 or BP2", rd.line(), rd.lineno(), rd.unit_echo());
    }

    // Every entry needs one BPL record per layer.
    const int count = count_gradation_records(rd);
    if (count / entries != nlay)
        fatal(message("wrong number of ", "BPL", " records, line:"), header_line);

    std::vector<double*> row(static_cast<std::size_t>(nf));
    for (int n = 1; n <= nlay; ++n) {
        if (form != Form::sections) echo_layer_head(rd, "(40x,a,i4)", n);
        for (int k = 1; k <= entries; ++k) {
            const int i = si.first + k - 1;
            for (int m = 1; m <= nf; ++m)
                row[static_cast<std::size_t>(m - 1)] =
                    form == Form::sections ? &s.pnn_mass(1, i, n, m) : &si.ptmp(k, m);
            read_gradation(rd, row);
        }
        if (form == Form::sections) {
            echo_layer_head(rd, "(40x,a,i3)", n);
            for (int i = si.first; i <= si.last; ++i) {
                units().write(rd.unit_echo(), "(40x,a)", "i,(pnn_mass(1,ii,n,m),m=1,nf)");
                units().write(rd.unit_echo(), "(40x,i12,50f12.4:/(52x,50f12.4))",
                              i, gradation_of(i, n));
            }
        } else {
            place_gradations(si, n, entries);
        }
    }
    for (int n = 1; n <= nlay; ++n) {
        echo_layer_head(rd, "(40x,a,i4)", n);
        for (int i = si.first; i <= si.last; ++i)
            units().write(rd.unit_echo(), "(40x,i3,100f10.4:/(43x,100f10.4))",
                          i, gradation_of(i, n));
    }

    // Every tube and point of a section starts with the section's bed.
    for (int i = si.first; i <= si.last; ++i)
        for (int n = 1; n <= nlay; ++n) {
            double sum = 0.0;
            for (int m = 1; m <= nf; ++m) sum += s.pnn_mass(1, i, n, m);
            if (!(sum > 0.0))
                fatal(message("bed sediment fractions of a section add up to zero, record: ",
                              "BPL", ", line:"),
                      header_line);
            for (int m = 1; m <= nf; ++m) {
                const double v = s.pnn_mass(1, i, n, m) / sum;
                for (int p = 1; p <= s.pnn_mass.extent(1); ++p) s.pnn_mass(p, i, n, m) = v;
                for (int j = 1; j <= s.pn.extent(2); ++j) s.pn(i, j, n, m) = v;
            }
        }
    for (int m = 1; m <= nf; ++m)
        for (int j = 1; j <= s.pn_tube.extent(2); ++j)
            for (int i = 1; i <= s.pn_tube.extent(1); ++i) s.pn_tube(i, j, m) = s.pn(i, j, 1, m);
}

}  // namespace zephra
