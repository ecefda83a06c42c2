// The one dispatch from a type code to its relations.

#include "hydraulics/conditions.hpp"

#include "model/bc_codes.hpp"

namespace zephra {

// Maps a boundary-condition type code to its relations with a switch, returning a reference to
// that type's table or, for any other code, to a function-local static record whose four function
// pointers are all null. Every returned object outlives the call, and callers must test each
// pointer for null before calling it.
const ConditionRelations& relations(int bc_type) {
    static constexpr ConditionRelations none{};
    switch (bc_type) {
        case bc_code::stage: return stage_relations;
        case bc_code::flow: return flow_relations;
        case bc_code::rating_table: return rating_table_relations;
        case bc_code::weir: return weir_relations;
        case bc_code::normal_depth: return normal_depth_relations;
        case bc_code::bridge: return bridge_relations;
        case bc_code::culvert: return culvert_relations;
        case bc_code::radial_gate: return radial_gate_relations;
        case bc_code::power_law: return power_law_relations;
        case bc_code::controlled_outlet: return controlled_outlet_relations;
        case bc_code::reservoir: return reservoir_relations;
        case bc_code::dam_breach: return dam_breach_relations;
        default: return none;  // junction, unused, out of range
    }
}

}  // namespace zephra
