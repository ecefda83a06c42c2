#include "flow_input/interpolate_section.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include "model/err_sub.hpp"
#include "support/termination.hpp"

namespace zephra {

namespace {

constexpr const char* kTag = "interpolate_section";

// Ends the run with a message.
[[noreturn]] void fail(const std::string& text) {
    err_sub(kTag, text, -1);
    terminate_run();  // a fatal report does not return
}

// A profile seen with 1-based point indices.
struct Profile {
    std::span<const double> sta;
    std::span<const double> z;
    double s(int k) const { return sta[static_cast<std::size_t>(k - 1)]; }
    double v(int k) const { return z[static_cast<std::size_t>(k - 1)]; }
    int points() const { return static_cast<int>(std::min(sta.size(), z.size())); }
};

// Every breakpoint of a list must address a point of its profile.
void check_breakpoints(const char* which, std::span<const std::int32_t> bp, int nbp,
                       const Profile& p) {
    if (static_cast<std::size_t>(nbp) > bp.size())
        fail(std::string("ERROR: the breakpoint list of section ") + which + " holds " +
             std::to_string(bp.size()) + " entries, fewer than its count " + std::to_string(nbp));
    for (int j = 1; j <= nbp; ++j) {
        const int k = bp[static_cast<std::size_t>(j - 1)];
        if (k < 1 || k > p.points())
            fail(std::string("ERROR: breakpoint ") + std::to_string(j) + " of section " + which +
                 " is point " + std::to_string(k) + ", outside its profile of " +
                 std::to_string(p.points()) + " points");
    }
}

// Proportional position of a point `offset` from the start of a segment of
// the given width; a segment of zero width puts every point on its start.
double fraction(double offset, double width) { return width == 0.0 ? 0.0 : offset / width; }

// Value of profile P at station x inside the segment lo..hi.  The search
// pointer p moves forward to the first point up to hi whose station exceeds
// x and stays there for the next, larger x; beyond hi the value of hi.
double value_at(const Profile& P, int hi, double x, int& p) {
    while (p <= hi && !(P.s(p) > x)) ++p;
    if (p > hi) return P.v(hi);
    const double width = P.s(p) - P.s(p - 1);
    if (width == 0.0) return P.v(p - 1);  // coincident points: take the point itself
    return P.v(p - 1) + (P.v(p) - P.v(p - 1)) * (x - P.s(p - 1)) / width;
}

}  // namespace

void interpolate_section(double r, std::span<const double> sta_a, std::span<const double> sta_b,
                         std::span<double> sta_out, std::span<const double> z_a,
                         std::span<const double> z_b, std::span<double> z_out, int& count_out,
                         int nbp, std::span<const std::int32_t> bp_a,
                         std::span<const std::int32_t> bp_b, double tol, int maxpts) {
    if (maxpts < 0 || static_cast<std::size_t>(maxpts) > sta_out.size() ||
        static_cast<std::size_t>(maxpts) > z_out.size())
        fail("ERROR: the merged profile arrays hold fewer than maxpts = " + std::to_string(maxpts) +
             " points");
    if (nbp < 1) fail("ERROR: at least one breakpoint is needed, found " + std::to_string(nbp));
    const Profile A{sta_a, z_a};
    const Profile B{sta_b, z_b};
    check_breakpoints("A", bp_a, nbp, A);
    check_breakpoints("B", bp_b, nbp, B);

    std::fill_n(sta_out.begin(), maxpts, 0.0);
    std::fill_n(z_out.begin(), maxpts, 0.0);

    int k = 0;  // points in the result
    auto out_sta = [&](int n) -> double& { return sta_out[static_cast<std::size_t>(n - 1)]; };
    auto out_z = [&](int n) -> double& { return z_out[static_cast<std::size_t>(n - 1)]; };
    // Puts a point at position pos (1 .. k + 1), moving the later ones up.
    auto put = [&](int pos, double st, double z) {
        if (k >= maxpts)
            fail("ERROR: the merged cross section has more points than maxpts = " +
                 std::to_string(maxpts));
        for (int n = k; n >= pos; --n) {
            out_sta(n + 1) = out_sta(n);
            out_z(n + 1) = out_z(n);
        }
        out_sta(pos) = st;
        out_z(pos) = z;
        ++k;
    };
    auto bp = [](std::span<const std::int32_t> list, int j) {
        return static_cast<int>(list[static_cast<std::size_t>(j - 1)]);
    };

    for (int j = 1; j < nbp; ++j) {
        const int a0 = bp(bp_a, j), a1 = bp(bp_a, j + 1);
        const int b0 = bp(bp_b, j), b1 = bp(bp_b, j + 1);
        const double dA = A.s(a1) - A.s(a0);
        const double dB = B.s(b1) - B.s(b0);

        // Start breakpoint of the segment.
        put(k + 1, r * A.s(a0) + (1.0 - r) * B.s(b0), r * A.v(a0) + (1.0 - r) * B.v(b0));

        // Interior points of B, carried into A's segment.
        int p = a0 + 1;
        for (int m = b0 + 1; m <= b1 - 1; ++m) {
            const double s = A.s(a0) + fraction(B.s(m) - B.s(b0), dB) * dA;
            const double za = value_at(A, a1, s, p);
            put(k + 1, (1.0 - r) * B.s(m) + r * s, (1.0 - r) * B.v(m) + r * za);
        }

        // Interior points of A, carried into B's segment and sorted in.
        const double w = ((1.0 - r) * dB + r * dA) * tol;
        int q = b0 + 1;
        for (int pa = a0 + 1; pa <= a1 - 1; ++pa) {
            const double t = B.s(b0) + fraction(A.s(pa) - A.s(a0), dA) * dB;
            const double zb = value_at(B, b1, t, q);
            const double st = (1.0 - r) * t + r * A.s(pa);
            const double z = r * A.v(pa) + (1.0 - r) * zb;
            bool near = false;
            for (int n = 1; n <= k && !near; ++n) near = std::abs(out_sta(n) - st) < w;
            if (near) continue;
            int pos = k + 1;
            for (int n = 2; n <= k; ++n) {
                if (out_sta(n) - st > w) {
                    pos = n;
                    break;
                }
            }
            put(pos, st, z);
        }
    }

    // End breakpoint of the last segment.
    const int aN = bp(bp_a, nbp), bN = bp(bp_b, nbp);
    put(k + 1, r * A.s(aN) + (1.0 - r) * B.s(bN), r * A.v(aN) + (1.0 - r) * B.v(bN));
    count_out = k;
}

}  // namespace zephra
