/*
 * Gives the flow solvers one view of the model state's section arrays and evaluates a single
 * section at a trial water surface. evaluate() calls locate() first, so the dry, dead, pdead and
 * block flags passed to section_properties() are the ones find_bottom() set at the same p(4).z.
 * The flag arrays and wpm are written by these calls.
 */
#include "hydraulics/section_geometry.hpp"

#include <algorithm>
#include <span>

#include "hydraulics/find_bottom.hpp"

namespace zephra {

namespace {

// Column i of the first stream tube's plane of wpm (maxpts, nxc, maxtube).
std::span<double> wpm_column(FArray<double, 3>& wpm, int i) {
    // With no point rows, an empty span is returned without calling ptr().
    if (wpm.extent(1) == 0) return {};
    return {wpm.ptr(1, i, 1), static_cast<std::size_t>(wpm.extent(1))};
}

}  // namespace

SectionGeometry SectionGeometry::of_state(ModelState& s, int maxit, int idebug) {
    // Only references to s's arrays are stored, so the geometry must not outlive s.
    return {.xc = s.xc,
            .crosloc = s.crosloc,
            .bottom = s.bottom,
            .rr = s.rr,
            .wpm = s.wpm,
            .dead = s.dead,
            .pdead = s.pdead,
            .dry = s.dry,
            .block = s.block,
            .fixed_e = s.fixed_e,
            .fixed_d = s.fixed_d,
            .crosmin = s.crosmin,
            .crosmax = s.crosmax,
            .crosmin2 = s.crosmin2,
            .crosmax2 = s.crosmax2,
            .botmin = s.botmin,
            .botmax = s.botmax,
            .npt = s.npt,
            .floodplain_option = s.floodplain_option,
            .manning_k = s.manning_k,
            .maxit = maxit,
            .idebug = idebug};
}

void SectionGeometry::locate(int i, hyd_prop4& p) const {
    find_bottom(i, npt(i), p(4).z, column(bottom, i), column(crosloc, i), p(4).sta_zb, p(4).zb,
                floodplain_option, xc(i), column(dead, i), column(pdead, i), column(dry, i),
                column(block, i), column(fixed_e, i), column(fixed_d, i), crosmin(i), crosmax(i),
                crosmin2(i), crosmax2(i), botmin(i), botmax(i));
}

void SectionGeometry::evaluate(int i, hyd_prop4& p) const {
    locate(i, p);
    const int n = npt(i);
    // Receives section_properties' status, which is not read here.
    int st = 0;
    // The first and last point stations bound the flow; max keeps index 1 when npt is 0.
    section_properties(xc(i), p, column(bottom, i), column(crosloc, i), column(dry, i),
                       column(dead, i), column(pdead, i), column(block, i), crosloc(1, i),
                       crosloc(std::max(n, 1), i), wpm_column(wpm, i), column(rr, i), manning_k,
                       maxit, n, st, idebug);
}

}  // namespace zephra
