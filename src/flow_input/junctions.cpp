#include "flow_input/junctions.hpp"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <span>
#include <string>
#include <vector>

#include "model/bc_codes.hpp"
#include "model/err_sub.hpp"
#include "model/model_state.hpp"
#include "support/termination.hpp"

namespace zephra {

namespace {

// The ends of the rivers, numbered from 0: 2r - 2 is river r's upstream
// end, 2r - 1 its downstream end.
int up_end(int r) { return 2 * r - 2; }
int down_end(int r) { return 2 * r - 1; }
int river_of(int end) { return end / 2 + 1; }
bool is_up(int end) { return end % 2 == 0; }

bool is_junction(const series_type& bc) { return bc.bc_type == bc_code::junction; }

std::span<const std::int32_t> list_of(const series_type& bc) {
    if (!is_junction(bc) || !bc.jriv.allocated()) return {};
    const int n = std::clamp(bc.npts, 0, bc.jriv.extent(1));
    return {bc.jriv.data(), static_cast<std::size_t>(n)};
}

std::string numbers(const std::vector<int>& rivers) {
    std::string s;
    for (std::size_t k = 0; k < rivers.size(); ++k)
        s += (k == 0 ? "" : ", ") + std::to_string(rivers[k]);
    return s;
}

std::string rivers_text(const std::vector<int>& rivers, const char* one, const char* many) {
    return (rivers.size() == 1 ? "river " : "rivers ") + numbers(rivers) + " " +
           (rivers.size() == 1 ? one : many);
}

[[noreturn]] void refuse(const std::string& text) {
    err_sub("read_flow", "junction lists disagree: " + text, -1);
    terminate_run(1);  // not reached: a fatal report ends the run
}

class Network {
public:
    Network(const FArray<int, 1>& up_line, const FArray<int, 1>& down_line)
        : s_(state()), up_line_(up_line), down_line_(down_line), parent_(2 * s_.nriv) {
        std::iota(parent_.begin(), parent_.end(), 0);
    }

    void check() {
        // Every entry on its own, river by river, joining the ends it names.
        for (int r = 1; r <= s_.nriv; ++r) {
            check_list(r, true);
            check_list(r, false);
        }
        // Then every junction as a whole, in the order of its first river.
        std::vector<bool> done(parent_.size(), false);
        for (int end = 0; end < static_cast<int>(parent_.size()); ++end) {
            const int root = find(end);
            if (!at_junction(end) || done[static_cast<std::size_t>(root)]) continue;
            done[static_cast<std::size_t>(root)] = true;
            check_junction(root);
        }
    }

private:
    const series_type& bc_of(int end) const {
        return is_up(end) ? s_.us_bc(river_of(end)) : s_.ds_bc(river_of(end));
    }
    bool at_junction(int end) const { return is_junction(bc_of(end)); }

    // "river 3 (U00, line 200)": the river of an end and the record that
    // gives its condition.
    std::string where(int end) const {
        const int r = river_of(end);
        const char* key = is_up(end) ? (at_junction(end) ? "U00" : "UFB")
                                     : (at_junction(end) ? "D00" : "DFB");
        const int line = is_up(end) ? up_line_(r) : down_line_(r);
        return "river " + std::to_string(r) + " (" + key + ", line " + std::to_string(line) + ")";
    }

    // The end that entry e of river r's list (upstream or downstream) names.
    // A positive entry of a downstream list names a river flowing in; a
    // river whose U00 names r as flowing in starts at that junction whatever
    // the sign r gives it, and so does one that has no junction at its
    // downstream end but has one at its upstream end.
    int named_end(int r, bool up, int e) const {
        const int other = std::abs(e);
        if (e < 0) return up_end(other);
        if (up) return down_end(other);
        const series_type& below = s_.us_bc(other);
        const auto names_r = list_of(below);
        if (std::find(names_r.begin(), names_r.end(), r) != names_r.end()) return up_end(other);
        if (!is_junction(s_.ds_bc(other)) && is_junction(below)) return up_end(other);
        return down_end(other);
    }

    void check_list(int r, bool up) {
        const int own = up ? up_end(r) : down_end(r);
        const auto list = list_of(bc_of(own));
        for (std::size_t k = 0; k < list.size(); ++k) {
            const int e = list[k];
            if (std::abs(e) == r)
                refuse(where(own) + " names river " + std::to_string(r) + " itself");
            for (std::size_t j = 0; j < k; ++j)
                if (std::abs(list[j]) == std::abs(e))
                    refuse(where(own) + " names river " + std::to_string(std::abs(e)) + " twice");
            const int named = named_end(r, up, e);
            if (!at_junction(named)) {
                refuse(where(own) + " names river " + std::to_string(std::abs(e)) + " as " +
                       (is_up(named) ? "starting" : "ending") + " at its " +
                       (up ? "upstream" : "downstream") + " junction, but " + where(named) +
                       (is_up(named) ? " does not start" : " does not end") + " at a junction");
            }
            join(own, named);
        }
    }

    // Whether the list of `end` names the end `other`.
    bool names(int end, int other) const {
        const int r = river_of(end);
        for (const int e : list_of(bc_of(end)))
            if (named_end(r, is_up(end), e) == other) return true;
        return false;
    }

    void check_junction(int root) {
        std::vector<int> in, out;  // rivers ending and starting there
        for (int end = 0; end < static_cast<int>(parent_.size()); ++end) {
            if (find(end) != root) continue;
            (is_up(end) ? out : in).push_back(river_of(end));
        }
        std::string what = "where ";
        if (!in.empty()) what += rivers_text(in, "ends", "end");
        if (!in.empty() && !out.empty()) what += " and ";
        if (!out.empty()) what += rivers_text(out, "starts", "start");
        const std::string at = "at the junction " + what + ": ";

        auto records = [&] {
            std::string t;
            for (const int r : in) t += (t.empty() ? "" : ", ") + where(down_end(r));
            for (const int r : out) t += (t.empty() ? "" : ", ") + where(up_end(r));
            return t;
        };
        for (const int r : in)
            if (std::find(out.begin(), out.end(), r) != out.end())
                refuse(at + "river " + std::to_string(r) + " both ends and starts there (" +
                       records() + ")");
        if (out.empty()) refuse(at + "no river starts there (" + records() + ")");
        if (in.empty()) refuse(at + "no river ends there (" + records() + ")");

        const int last_in = *std::max_element(in.begin(), in.end());
        const int first_out = *std::min_element(out.begin(), out.end());
        if (last_in > first_out)
            refuse(at + where(down_end(last_in)) + " flows in, " + where(up_end(first_out)) +
                   " flows out: every river flowing into a junction needs a smaller number than "
                   "the rivers flowing out of it");

        // A river flowing out must name every other river at the junction.
        const auto u00_names = [&](int r, const auto& other_end, int other, bool ends) {
            if (names(up_end(r), other_end)) return;
            refuse(at + where(up_end(r)) + " does not name river " + std::to_string(other) +
                   " (as " + (ends ? "" : "-") + std::to_string(other) + "), which " +
                   (ends ? "ends there: " : "starts there too: ") + where(other_end) +
                   "; a U00 list names every other river at the junction, positive when it "
                   "ends there, negative when it starts there");
        };
        for (const int r : out) {
            for (const int other : in) u00_names(r, down_end(other), other, true);
            for (const int other : out)
                if (other != r) u00_names(r, up_end(other), other, false);
        }
        for (const int r : in)
            for (const int other : out)
                if (!names(down_end(r), up_end(other)))
                    refuse(at + where(down_end(r)) + " does not name river " +
                           std::to_string(other) + " (as -" + std::to_string(other) +
                           "), which starts there: " + where(up_end(other)) +
                           "; a D00 list names every river that starts at the junction");
    }

    int find(int e) {
        while (parent_[static_cast<std::size_t>(e)] != e) {
            auto& p = parent_[static_cast<std::size_t>(e)];
            p = parent_[static_cast<std::size_t>(p)];
            e = p;
        }
        return e;
    }
    void join(int a, int b) {
        a = find(a);
        b = find(b);
        if (a != b) parent_[static_cast<std::size_t>(std::max(a, b))] = std::min(a, b);
    }

    const ModelState& s_;
    const FArray<int, 1>& up_line_;
    const FArray<int, 1>& down_line_;
    std::vector<int> parent_;  // union of the ends named together
};

}  // namespace

void check_junctions(const FArray<int, 1>& up_line, const FArray<int, 1>& down_line) {
    Network(up_line, down_line).check();
}

}  // namespace zephra
