#include "sediment/sum_sed.hpp"

#include "model/model_state.hpp"

namespace zephra {

void sum_sed(const SedStepWork& w, double dts, double dts_sec) {
    ModelState& s = state();
    const SedimentArrays& a = w.a;
    // Volume rate of solids to tons (or metric tons) per day, and to the
    // tons that pass in the sub-step.
    const double K = s.sg * s.gamma_w / s.ton_rate;
    const double L = dts * K / 24.0;
    const bool unsteady = s.sed_method >= 2;

    for (int r = 1; r <= s.nriv; ++r) {
        const int first = s.locriv(r), last = first + s.nsta(r) - 1, nt = s.nstube(r);

        for (int m = 1; m <= s.nf; ++m)
            for (int j = 1; j <= nt; ++j) {
                s.sumin(j, m, r) += a.load_us(j, m, r) * dts_sec;
                s.sumex(j, m, r) += a.ds_vol(j, m, r);
                double lat = 0.0;
                for (int i = first; i <= last; ++i) lat += a.lat_sed(i, j, m);
                s.sumlt(j, m, r) += lat * dts_sec;
            }

        for (int m = 1; m <= s.nf; ++m)
            for (int j = 1; j <= nt; ++j)
                for (int i = first; i <= last; ++i) {
                    const double bank = a.bank_sed(i, j, m) * dts_sec;
                    s.cum_ss_mat(i, j, m) += a.dvol_mat(i, j, m) + bank;
                    s.cum_ss(i, j, m) += a.dvol_bulk(i, j, m) + bulk_volume(bank, s.eta_tube(i, j, m));
                    const double Q = a.tube_prop(i, j).q;
                    const double rel = unsteady ? s.rel_sed_conc(i, j, m) : 1.0;
                    s.cum_ssed_load(i, j, m) += s.conc(i, j, m) * L * Q * rel;
                    s.pcti_load(i, j, m) = a.cap_conc(i, j, m) * K * s.pn(i, j, 1, m) * Q * rel;
                }

        // Bank erosion and the section's bulk change, kept in the main tube.
        // The eroded bedrock is solid: its volume, split among the classes
        // as the rock supplied them, is taken out of the class terms once
        // and counted without pores.
        const int jm = nt < 3 ? 1 : 2;
        for (int i = first; i <= last; ++i) {
            const bed_rock_record& rock = s.bed_rock(i);
            const double R = rock.rock_eros_dt;
            double t = R;
            for (int m = 1; m <= s.nf; ++m) {
                const double rock_share =
                    R != 0.0 && rock.rock_frac.allocated() ? R * rock.rock_frac(m) : 0.0;
                t += bulk_volume(a.bank_sed(i, jm, m) * dts_sec - rock_share, s.eta_tube(i, jm, m));
            }
            s.cum_ssum(i, jm) += a.dvol_bulk_tube(i, jm) + t;
            s.cum_bank_eros(i, jm) += t;
        }

        for (int j = 1; j <= nt; ++j)
            for (int i = first; i <= last; ++i) {
                double bank = 0.0;
                for (int m = 1; m <= s.nf; ++m) bank += a.bank_sed(i, j, m) * dts_sec;
                s.cum_ssum_mat(i, j) += a.dvol_mat_tube(i, j) + bank;
                s.cum_ssumCT(i, j) += w.consol_change(i, j);
                s.cum_ssumM_mat(i, j) += a.dvol_mat_tube(i, j) * w.main_frac(i);
                s.cum_ssumM(i, j) += a.dvol_bulk_tube(i, j) * w.main_frac(i);
            }
    }
}

}  // namespace zephra
