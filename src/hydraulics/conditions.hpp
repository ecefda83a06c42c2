// The relations of every boundary-condition type with the flow solvers, one
// entry per type code: relations(bc_type) is the one place that picks the
// relations by type.  Each structure defines its relations in its own file
// (weir.cpp, radial_gate.cpp, bridge.cpp, dam_break.cpp, reservoir.cpp) and
// the series types (stage, flow, rating, power law, normal depth, culvert)
// in boundary_series.cpp.  A solver calls the relation it needs and reports
// an empty one (or an unavailable outcome) in its own words.
//
// Junctions are topology, not relations: each solver ties rivers together
// itself and never asks relations() about bc_code::junction.
#pragma once

#include <optional>

#include "hydraulics/section_geometry.hpp"
#include "hydraulics/section_properties.hpp"
#include "hydraulics/unsteady_rows.hpp"
#include "model/model_state.hpp"

namespace zephra {

// Outcome of a steady relation.
enum class Relation {
    applied,         // the relation set the stage or the row
    energy,          // no relation of its own here: the energy equation holds
    unavailable,     // the type has no such relation at this point
    steady_refused,  // a lateral structure, or a flow condition downstream,
                     // which steady flow cannot take
};

// The steady relation of a weir or gate of kind other than 0 (inline): a
// lateral one (kind 1) is refused by the steady solution (isolve below 2),
// and otherwise, like any other kind, left to the energy equation.  Empty
// for an inline structure, which sets the stage by its own relation.
inline std::optional<Relation> not_inline_relation(int kind, int isolve) {
    if (kind == 1 && isolve < 2) return Relation::steady_refused;
    if (kind != 0) return Relation::energy;
    return std::nullopt;
}

// Standard step: the upstream water surface that the internal condition of
// section i sets, into u(4).z.  d is section i + 1.
struct StepStageCall {
    int i;
    int istep;
    hyd_prop4& u;
    const hyd_prop4& d;
    double tt;
    const SectionGeometry& geo;
    series_type& bc;
    int isolve;
    double conv_tol;
    const char* tag;  // the solver's routine tag of warnings
    int& status;
};

// Network solver: the row of the internal condition between section k (A,
// discharge at m) and k + 1 (B).  The row reads
//   q_coef dQ_k + z_coef dz_k + zd_coef dz_(k+1) = -b,
// and the coefficients not flagged are not written.
struct NetworkRowCall {
    int k;
    const hyd_prop& A;
    const hyd_prop& B;
    series_type& bc;
    double tt;
    int isolve;
    const SectionGeometry& geo;
};
struct NetworkRow {
    double b = 0.0;
    double z_coef = 1.0;
    double q_coef = 0.0;
    double zd_coef = 0.0;
    bool has_q = false;
    bool has_zd = false;
};

// Steady driver: the water surface at a river's downstream end for the
// discharge q.
struct DownstreamStageCall {
    const series_type& bc;
    double q;
    double tt;
    double grav;
    int isolve;
    double z_init;  // the last section's initial water surface
};

// Unsteady solver: the condition row at slot i of river r (sections f..l),
// Q_i + dQ_i = qb + d1*dA_(i-1) + d2*dA_i, or a lateral withdrawal qb.
struct UnsteadyRowCall {
    const UnsteadyRowArgs& g;
    UnsteadyWork& w;
    const series_type& rec;
    series_type* state_rec;  // the record that keeps a structure's state
    int r;
    int i;
    int f;
    int l;
    bool upstream_end;
    double z_ref;  // water surface and top width of the reference section
    double b_ref;
    double s;    // direction of the flow arriving at the row
    double t_e;  // hours, middle of the step
    double dts;  // seconds
    int& status;
};
struct UnsteadyRow {
    double qb = 0.0;
    double d1 = 0.0;
    double d2 = 0.0;
    double dq = 0.0;       // slope of qb against the row's own discharge
    bool lateral = false;  // withdrawn beside the river, no row of its own
};

// Runs body(coef) on a copy of the structure's slots in use, then puts them
// back into the record that keeps its state, when there is one.
template <class Body>
void on_slot_copy(const UnsteadyRowCall& c, Body&& body) {
    FFixed<double, 180> coef{};
    for (int k = 1; k <= coef_slots_in_use; ++k) coef(k) = c.rec.coef(k);
    body(coef);
    if (c.state_rec)
        for (int k = 1; k <= coef_slots_in_use; ++k) c.state_rec->coef(k) = coef(k);
}

// The relations of one type; an empty one is not available for it.
struct ConditionRelations {
    Relation (*step_stage)(const StepStageCall&) = nullptr;
    Relation (*network_row)(const NetworkRowCall&, NetworkRow&) = nullptr;
    Relation (*downstream_stage)(const DownstreamStageCall&, double& zd) = nullptr;
    void (*unsteady_row)(const UnsteadyRowCall&, UnsteadyRow&) = nullptr;
};

// The relations of type code bc_type; every field empty for a code without
// any (junction, unused codes, codes outside 0..13).
const ConditionRelations& relations(int bc_type);

// The steady driver's downstream stage of the flow-type conditions (flow
// series, controlled outlet, reservoir): the initial water surface, in an
// unsteady run's initial solution only.
Relation fixed_flow_downstream_stage(const DownstreamStageCall& c, double& zd);

// The relations each type defines beside its computation.
extern const ConditionRelations stage_relations;
extern const ConditionRelations flow_relations;
extern const ConditionRelations rating_table_relations;
extern const ConditionRelations normal_depth_relations;
extern const ConditionRelations culvert_relations;
extern const ConditionRelations power_law_relations;
extern const ConditionRelations weir_relations;
extern const ConditionRelations bridge_relations;
extern const ConditionRelations radial_gate_relations;
extern const ConditionRelations controlled_outlet_relations;
extern const ConditionRelations reservoir_relations;
extern const ConditionRelations dam_breach_relations;

}  // namespace zephra
