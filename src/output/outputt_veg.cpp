/*
 * Writes one output time's block to each result file. It first records the initial geometry when
 * nstep is 0, then refreshes zba so the profile lines show the current bed. Sediment files come
 * last.
 */
#include "output/outputt_veg.hpp"

#include "output/result_files.hpp"
#include "output/sediment_results.hpp"
#include "model/model_state.hpp"
#include "support/units.hpp"

namespace zephra {

void outputt_veg(const FArray<double, 2>& /*z_gw*/, std::int32_t /*istep0*/, std::int32_t nstep,
                 double tt, double /*dt*/, std::span<const int> out_units, int /*ras_unit*/,
                 const FArray<hyd_prop4, 1>& xc_prop, const FArray<std::int32_t, 1>& /*plot_xs*/,
                 std::int32_t out_flag, std::int32_t /*idebug*/) {
    if (out_flag <= 0) return;

    // The snapshot is taken before the first write, so later blocks can compare against the
    // geometry at nstep 0.
    if (nstep == 0) record_initial_geometry(xc_prop);
    update_zba(xc_prop);

    const int profile = out_units[0];
    const int geometry = out_units[1];
    const int volume = out_units[2];
    const int material = out_units[3];
    const int balance = out_units[4];
    write_profile(profile, nstep, tt, xc_prop);
    write_geometry(geometry, nstep, tt);
    write_volume(volume, nstep, tt);
    write_material_volume(material, nstep, tt);
    write_mass_balance(balance, nstep, tt);
    // Whether write_geometry found a block due or not, all five units are flushed.
    for (const int u : {profile, geometry, volume, material, balance}) units().flush_soon(u);

    write_sediment_results(nstep, tt, out_units);
}

}  // namespace zephra
