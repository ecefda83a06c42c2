// Active layer and stream-tube averages of the bed-layer stacks.
#include "bed/tube_ave.hpp"

#include <algorithm>

#include "model/err_sub.hpp"
#include "support/termination.hpp"
#include "support/units.hpp"

namespace zephra {

namespace {

// The names compared with iactive(r) are padded with blanks to eight characters, and the
// comparison is exact, so an unpadded "FIXED" matches neither method.
constexpr const char* k_fixed = "FIXED   ";
constexpr const char* k_dmax = "DMAX    ";

// Only bit 0 of a point flag is read; any other bits are ignored.
bool set(point_flag f) { return (f & 1) != 0; }

// Called by both tube_ave and active_layer when a river's iactive holds neither method name.
[[noreturn]] void no_such_method() {
    err_sub("active_layer", " No such active layer method", -1);
    terminate_run(1);  // not reached: the fatal report ends the run
}

}  // namespace

void tube_ave(FArray<double, 3>& zlayn, FArray<double, 3>& zlay, const FArray<double, 4>& pnn_mass,
              FArray<double, 4>& pn, const FArray<double, 4>& etan, FArray<double, 4>& eta,
              const FArray<double, 3>& /*wpm*/, const FArray<double, 2>& crosloc,
              const FArray<double, 2>& bottom, const FArray<double, 1>& botmin,
              FArray<double, 2>& zact, FArray<double, 3>& eta_tube, FArray<double, 3>& pn_tube,
              FArray<double, 2>& zact_nom, FArray<double, 2>& wid_wet, FArray<double, 2>& wid_ero,
              FArray<double, 2>& wid_dep, const FArray<xc_type, 1>& xc,
              const FArray<sed_parm_record, 1>& sed_parm, const FArray<point_flag, 2>& fixed_e,
              const FArray<point_flag, 2>& fixed_d, const FArray<bed_rock_type, 1>& bed_rock,
              const FArray<double, 1>& d, const FArray<point_flag, 2>& dead,
              const FArray<point_flag, 2>& dry, const FArray<std::int32_t, 1>& npt,
              const FArray<std::int32_t, 1>& nsta, const FArray<std::int32_t, 1>& nstube,
              int /*nxc*/, int maxpts, int /*maxtube*/, int /*maxlay*/,
              const FArray<std::int32_t, 1>& nlay, int nf, const FArray<std::int32_t, 1>& locriv,
              int nriv, const FArray<std::string, 1>& iactive, int idebug) {
    // Every tube output below is built with +=, so all nine arrays are zeroed on each call; zlayn,
    // pnn_mass and etan are the point inputs.
    if (idebug > 0) units().write_list(2, "entry TUBE_AVE");
    zlay.fill(0.0);
    pn.fill(0.0);
    eta.fill(0.0);
    zact.fill(0.0);
    pn_tube.fill(0.0);
    eta_tube.fill(0.0);
    wid_wet.fill(0.0);
    wid_ero.fill(0.0);
    wid_dep.fill(0.0);

    // Nominal active-layer thickness by the river's method.
    for (int r = 1; r <= nriv; ++r) {
        // A river's sections are the consecutive indices locriv(r) .. locriv(r)+nsta(r)-1; for
        // example, locriv 11 and nsta 5 give sections 11..15.
        const int i0 = locriv(r), i1 = locriv(r) + nsta(r) - 1;
        // Under FIXED, every point's top-layer thickness zlayn(k,i,1), for k up to maxpts, is
        // overwritten with tube 1's thickness before the averaging below reads it.
        if (iactive(r) == k_fixed) {
            for (int i = i0; i <= i1; ++i)
                for (int j = 1; j <= nstube(r); ++j) zact(i, j) = sed_parm(i).active_coef;
            for (int i = i0; i <= i1; ++i)
                for (int k = 1; k <= maxpts; ++k) zlayn(k, i, 1) = zact(i, 1);
        } else if (iactive(r) == k_dmax) {
            // DMAX scales with d(nf), the last size class; for example, active_coef 2 and d(nf)
            // 0.064 give 0.128 for every tube of the section.
            for (int i = i0; i <= i1; ++i)
                for (int j = 1; j <= nstube(r); ++j) zact(i, j) = sed_parm(i).active_coef * d(nf);
        } else {
            no_such_method();
        }
    }
    // zact_nom keeps the nominal thickness before the erodible-depth limit below can lower zact;
    // zact_nom must hold at least as many elements as zact.
    std::copy(zact.begin(), zact.end(), zact_nom.begin());

    // Tube stacks: width-weighted means of the point stacks.
    for (int r = 1; r <= nriv; ++r) {
        for (int j = 1; j <= nstube(r); ++j) {
            for (int i = locriv(r); i <= locriv(r) + nsta(r) - 1; ++i) {
                const int np = npt(i);
                const int nl = nlay(i);
                const bed_rock_type& rock = bed_rock(i);
                // A point's width is half the distance between its neighbours (clamped at the
                // ends) times cos_skew; stations 0, 4 and 10 with cos_skew 1 give widths 2, 5 and
                // 3, which sum to the section width 10.
                auto weight = [&](int k) {
                    return xc(i).cos_skew * 0.5 *
                           (crosloc(std::min(k + 1, np), i) - crosloc(std::max(k - 1, 1), i));
                };
                // A point is wet only if it is neither dry nor dead.
                auto wet = [&](int k) { return !set(dry(k, i)) && !set(dead(k, i)); };
                // Adds w times each of layers 1..nlay(i) of point k (its thickness and every
                // class's pnn_mass and etan) to the tube sums.
                auto add_point = [&](int k, double w) {
                    for (int n = 1; n <= nl; ++n) {
                        zlay(i, j, n) += w * zlayn(k, i, n);
                        for (int m = 1; m <= nf; ++m) {
                            pn(i, j, n, m) += w * pnn_mass(k, i, n, m);
                            eta(i, j, n, m) += w * etan(k, i, n, m);
                        }
                    }
                };
                // Turns the sums into means over width W and clips thickness at zero; each layer's
                // pn is then rescaled to sum to 1 when its sum is nonzero, while eta is only
                // divided by W.
                auto normalise = [&](double W) {
                    for (int n = 1; n <= nl; ++n) {
                        if (W > 0.0) {
                            zlay(i, j, n) = std::max(zlay(i, j, n) / W, 0.0);
                            double sum = 0.0;
                            for (int m = 1; m <= nf; ++m) {
                                pn(i, j, n, m) /= W;
                                eta(i, j, n, m) /= W;
                                sum += pn(i, j, n, m);
                            }
                            if (sum != 0.0)
                                for (int m = 1; m <= nf; ++m) pn(i, j, n, m) /= sum;
                        } else {
                            // No width at all (a section of equal stations):
                            // an empty stack rather than a division by zero.
                            zlay(i, j, n) = 0.0;
                            for (int m = 1; m <= nf; ++m) pn(i, j, n, m) = eta(i, j, n, m) = 0.0;
                        }
                    }
                };

                // S sums width times the depth each erodible point can give, capped at the nominal
                // zact, for the mean available depth below.
                double S = 0.0;
                for (int k = 1; k <= np; ++k) {
                    if (!wet(k)) continue;
                    const double w = weight(k);
                    wid_wet(i, j) += w;
                    // Only erodible points (wet, not on exposed rock, not fixed_e) enter the stack
                    // here; the depositional width counts any wet point that is not fixed_d.
                    if (!rock.on_rock(k) && !set(fixed_e(k, i))) {
                        wid_ero(i, j) += w;
                        double lower = botmin(i);
                        // With bed rock present, the floor is the higher of botmin and the point's
                        // rock elevation.
                        if (rock.l_rock) lower = std::max(lower, rock.rock_z(k));
                        const double depth = std::max(0.0, bottom(k, i) - lower);
                        S += std::min(zact(i, j), depth) * w;
                        add_point(k, w);
                    }
                    if (!set(fixed_d(k, i))) wid_dep(i, j) += w;
                }
                // Example: nominal zact 0.1 and two erodible points of width 1 with depths 0.05
                // and 0.3 give S = 0.05 + 0.1 = 0.15, so zact becomes min(0.1, 0.075) = 0.075.
                if (wid_ero(i, j) > 1e-10) {
                    normalise(wid_ero(i, j));
                    zact(i, j) = std::min(zact(i, j), S / wid_ero(i, j));
                    continue;
                }
                // No erodible width: the wet points, else all points, and no
                // active layer.
                double W2 = 0.0;
                for (int k = 1; k <= np; ++k) {
                    if (!wet(k)) continue;
                    W2 += weight(k);
                    add_point(k, weight(k));
                }
                // If the wet width is also at most 1e-10, every point is added to the same sums,
                // dry and dead ones included, and W2 grows by their widths.
                if (W2 <= 1e-10) {
                    for (int k = 1; k <= np; ++k) {
                        W2 += weight(k);
                        add_point(k, weight(k));
                    }
                }
                normalise(W2);
                // A zero zact makes the gradation step below take the top layer of this tube.
                zact(i, j) = 0.0;
            }
        }
    }

    // Active-layer gradation.
    for (int r = 1; r <= nriv; ++r) {
        const bool dmax = iactive(r) == k_dmax;
        for (int j = 1; j <= nstube(r); ++j) {
            for (int i = locriv(r); i <= locriv(r) + nsta(r) - 1; ++i) {
                const double za = zact(i, j);
                // The gradation is a thickness-weighted mean from the top down to depth za: za 0.3
                // over layers 0.2 and 0.5 weighs them 0.2 and 0.1, then stops because c = 0.7
                // exceeds za.
                if (dmax && za >= 1e-10) {
                    if (nlay(i) > 0) {
                        double c = 0.0;
                        int n = 1;
                        do {
                            const double t = std::min(za - c, zlay(i, j, n));
                            c += zlay(i, j, n);
                            for (int m = 1; m <= nf; ++m) {
                                pn_tube(i, j, m) += t * pn(i, j, n, m);
                                eta_tube(i, j, m) += t * eta(i, j, n, m);
                            }
                            ++n;
                        } while (n <= nlay(i) && c + 1e-10 <= za);
                    }
                    // Dividing by za, which is at least 1e-10 here, turns the weighted sums into
                    // means.
                    for (int m = 1; m <= nf; ++m) {
                        pn_tube(i, j, m) /= za;
                        eta_tube(i, j, m) /= za;
                    }
                } else {
                    // "FIXED", or no active layer: the top layer.
                    for (int m = 1; m <= nf; ++m) {
                        // FIXED rivers, and tubes with no active layer, copy the top layer's
                        // fractions and eta unchanged.
                        pn_tube(i, j, m) = pn(i, j, 1, m);
                        eta_tube(i, j, m) = eta(i, j, 1, m);
                    }
                }
            }
        }
    }
    if (idebug > 0) units().write_list(2, "exit  TUBE_AVE");
}

// Runs tube_ave on the model state's arrays, with the caller's zact, zact_nom and widths in place
// of the state's.
void tube_ave_of_state(FArray<double, 2>& zact, FArray<double, 2>& zact_nom,
                       FArray<double, 2>& wid_wet, FArray<double, 2>& wid_ero,
                       FArray<double, 2>& wid_dep, int idebug) {
    ModelState& s = state();
    tube_ave(s.zlayn, s.zlay, s.pnn_mass, s.pn, s.etan, s.eta, s.wpm, s.crosloc, s.bottom, s.botmin,
             zact, s.eta_tube, s.pn_tube, zact_nom, wid_wet, wid_ero, wid_dep, s.xc, s.sed_parm,
             s.fixed_e, s.fixed_d, s.bed_rock, s.d, s.dead, s.dry, s.npt, s.nsta, s.nstube, s.nxc,
             s.maxpts, s.maxtube, s.maxlay, s.nlay, s.nf, s.locriv, s.nriv, s.iactive, idebug);
}

// Computes only the nominal thickness, with DMAX scaled by coef(i) rather than sed_parm; rivers
// before one with an unknown method are already written when the run ends.
void active_layer(FArray<double, 2>& zact_nom, const FArray<double, 2>& thick,
                  const FArray<double, 1>& coef, const FArray<double, 1>& d, int nf,
                  const FArray<std::int32_t, 1>& nsta, const FArray<std::int32_t, 1>& nstube,
                  const FArray<std::int32_t, 1>& locriv, int nriv,
                  const FArray<std::string, 1>& iactive, int idebug) {
    if (idebug > 0) units().write_list(2, "entry ACTIVE_LAYER");
    for (int r = 1; r <= nriv; ++r) {
        const bool fixed = iactive(r) == k_fixed;
        // The method is checked before any section of this river is written.
        if (!fixed && iactive(r) != k_dmax) no_such_method();
        for (int i = locriv(r); i <= locriv(r) + nsta(r) - 1; ++i)
            for (int j = 1; j <= nstube(r); ++j)
                zact_nom(i, j) = fixed ? thick(i, j) : d(nf) * coef(i);
    }
    if (idebug > 0) units().write_list(2, "exit  ACTIVE_LAYER");
}

}  // namespace zephra
