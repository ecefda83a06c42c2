/* KAVU, the riparian-vegetation library: its boundary with the program.
 *
 * The program calls MAIN_VEG_KAVU once per time step with 28 arguments, all
 * by reference.  Logicals are 4-byte integers (true when the lowest bit is
 * set; the library stores 1).  Arrays are the caller's own storage, 1-based
 * and column-major: element (j, i) of an array of first extent maxpts is
 * p[(j - 1) + (i - 1) * maxpts]; loc_rr and sect_rr have the first extent
 * KAVU_MAX_RR_ZONES.  The records the library reads of the cross sections
 * and of their hydraulic properties come as the plain structs below, which
 * the caller fills: xc holds nxc records, xc_prop 4 per section (the three
 * sub-sections, then the whole section), 4 * nxc in all.
 *
 * The library never ends the process.  A fatal report inside it ends the
 * call at once and is kept; KAVU_LAST_ERROR tells the caller, which ends the
 * run through its own error path.  Warnings let the call go on; the caller
 * takes them with KAVU_WARNING after the call.
 */
#ifndef KAVU_H
#define KAVU_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(KAVU_BUILDING)
#define KAVU_EXPORT __attribute__((visibility("default")))
#else
#define KAVU_EXPORT
#endif

#define KAVU_MAX_RR_ZONES 60

typedef int32_t kavu_logical;

/* What the library reads of one cross section. */
typedef struct kavu_cross_section {
    double xt;        /* location along the river */
    double len_ch;    /* channel reach length to the next section */
    double cvlen_ch;  /* control lengths of the channel, */
    double cvlen_l;   /* the left overbank */
    double cvlen_r;   /* and the right overbank */
    int32_t lob_point; /* left and right bank point */
    int32_t rob_point;
    int32_t nlevee;   /* levee stretches; levee_1(n), levee_2(n) are the */
    int32_t maxarea;  /* start and end station of stretch n, n <= maxarea */
    const double* levee_1;
    const double* levee_2;
} kavu_cross_section;

/* What the library reads of the hydraulic properties of one part. */
typedef struct kavu_hyd_prop {
    int32_t istat; /* 0 with flow, -1 dry */
    int32_t reserved;
    double q;      /* discharge */
    double z;      /* water-surface elevation */
    double vel;    /* mean velocity */
} kavu_hyd_prop;

#define KAVU_ENTRY_ARGS                                                                        \
    const kavu_logical *l_si_units, kavu_logical *veg_first, const int32_t *nriv,              \
        const int32_t *nxc, const int32_t *maxpts, const int32_t *nsta, const int32_t *npt,    \
        const int32_t *locriv, const double *loc_rr, const double *sect_rr,                    \
        const int32_t *num_rr, const double *tt, const int32_t *start_julday,                  \
        const double *start_hour, const kavu_cross_section *xc, const kavu_hyd_prop *xc_prop,  \
        const double *crosloc, const double *bottom, double *rr, const double *wpm,            \
        const double *velk, const double *z_gw, const double *z_cap, const int32_t *gw_zone,   \
        const double *x_gis, const double *y_gis, const int32_t *plot_xs,                      \
        const int32_t *nplot_xs

/* The entry point, and the same routine under its module-qualified name. */
KAVU_EXPORT void MAIN_VEG_KAVU(KAVU_ENTRY_ARGS);
KAVU_EXPORT void veg_main_mod_mp_main_veg(KAVU_ENTRY_ARGS);

/* 1 when the last call of the entry ended on a fatal report, 0 otherwise.
 * With 1, *tag and *text point at the reporting routine's name and the
 * message (valid until the next call of the entry). */
KAVU_EXPORT int32_t KAVU_LAST_ERROR(const char **tag, const char **text);

/* The warnings of the last call of the entry, in the order they were made:
 * for k from 1 to their number, 1 with *tag and *text pointing at the k-th
 * warning's routine and message (valid until the next call of the entry);
 * 0 for any other k. */
KAVU_EXPORT int32_t KAVU_WARNING(int32_t k, const char **tag, const char **text);

#ifdef __cplusplus
}
#endif

#endif
