// Transport equation of one river (SEQ, with SE1 coefficients), the method
// and coefficient of its active layer (SBS, SB1) and a kept method name with
// its value (KWD, SR1).
#include <algorithm>
#include <string>

#include "sediment_input/read_sed_parts.hpp"

namespace zephra {

using namespace sed_input;

namespace {

constexpr int kNameLen = 8;

// Reads the one name of the current record, kept to 8 characters and in
// upper case.
std::string read_name(RecordReader& rd) {
    std::string name;
    fio::ListReader in(rd.data(), fio::RealValues::finite);
    in.read(name, kNameLen);
    data_err_num(rd.key(), rd.nitems(), rd.nitems(), in.status(), rd.line(), rd.lineno(),
                 rd.unit_echo());
    return to_upper(name);
}

bool in_list(std::string_view name, std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

std::array<double, 3> sed_input::equation_defaults(std::string_view ised) {
    std::string_view name = ised.substr(0, ised.find_last_not_of(' ') + 1);
    if (ised.find_last_not_of(' ') == std::string_view::npos) name = {};
    if (in_list(name, {"ACKERS", "ACKERSR", "LAURSEN", "LAURSENM"})) return {0.039, 0.0, 1.0};
    // The total-shear forms take the defaults of their grain-shear twins.
    if (in_list(name, {"PARKER", "PARKERA", "PARKERC", "PARKER1", "PARKER2", "PARKER3",
                       "PARKER4", "PARKERH", "PARKERT"}))
        return {0.0386, 0.905, 1.0};
    if (in_list(name, {"WILCOCK", "WILCOCKC", "WILCOCK1", "WILCOCK2", "WILCOCK3", "WILCOCK4",
                       "WILCOCKT"}))
        return {0.021, 0.33, 1.0};
    if (in_list(name, {"GAEUMAN", "GAEUMANC", "GAEUMAN1", "GAEUMAN2", "GAEUMAN3", "GAEUMAN4",
                       "GAEUMANT"}))
        return {0.03, 0.3, 1.0};
    if (in_list(name, {"WU", "WU1", "WU2", "WU3"})) return {0.03, 0.6, 1.0};
    if (name == "HYPER") return {2.5, 0.62, 1.0};
    return {0.035, 0.8, 1.0};
}

void read_transport_equation(RecordReader& rd, SedInput& si) {
    ModelState& s = state();
    const int r = si.r;

    // SEQ (mandatory, one name).
    rd.mandatory("SEQ", 1);
    std::string name = read_name(rd);
    name.resize(kNameLen, ' ');
    s.ised(r) = name;
    rd.echo("a", s.ised(r));
    // No equation answers to these names, though they have coefficients.
    const std::string bare = name.substr(0, name.find_last_not_of(' ') + 1);
    if (in_list(bare, {"WU1", "WU2", "WU3"}))
        fatal(message("no transport equation is available for keyword ", bare,
                      ", record: SEQ, line: "),
              rd.lineno());
    for (int k = 1; k <= 10; ++k) s.eq_coef(k, r) = 0.0;

    // SE1 (optional, 2 or 3 coefficients); the keyword's defaults first.
    rd.next();
    rd.set_key("SE1");
    const auto def = equation_defaults(s.ised(r));
    for (int k = 1; k <= 3; ++k) s.eq_coef(k, r) = def[static_cast<std::size_t>(k - 1)];
    if (!rd.is("SE1")) {
        rd.step_back();
    } else if (rd.nitems() == 2) {
        read_items(rd, s.eq_coef(1, r), s.eq_coef(2, r));
        rd.echo("2g12.4", s.eq_coef(1, r), s.eq_coef(2, r));
        s.eq_coef(3, r) = 1.0;
    } else {
        check_record(rd, "SE1", 3);
        read_items(rd, s.eq_coef(1, r), s.eq_coef(2, r), s.eq_coef(3, r));
        rd.echo("3g12.4", s.eq_coef(1, r), s.eq_coef(2, r), s.eq_coef(3, r));
    }

    // SBS (optional method name), then SB1 (optional coefficient).
    for (int i = si.first; i <= si.last; ++i) s.sed_parm(i).active_coef = 1.0;
    s.iactive(r) = "FIXED   ";
    if (rd.optional("SBS")) {
        check_record(rd, "SBS", 1);
        std::string method = read_name(rd);
        method.resize(kNameLen, ' ');
        s.iactive(r) = method;
        rd.echo("a", s.iactive(r));
        if (rd.optional("SB1")) {
            check_record(rd, "SB1", 1);
            read_items(rd, s.sed_parm(si.first).active_coef);
            rd.echo("2g12.4", s.sed_parm(si.first).active_coef);
            check_values(rd, "SB1", {s.sed_parm(si.first).active_coef});
            for (int i = si.first; i <= si.last; ++i)
                s.sed_parm(i).active_coef = s.sed_parm(si.first).active_coef;
        }
    }
    // A fixed active layer is as thick as the initial first layer.
    if (s.iactive(r) == "FIXED   ")
        for (int i = si.first; i <= si.last; ++i) s.sed_parm(i).active_coef = s.zlay(i, 1, 1);

    // KWD (optional method name), then SR1 (optional value).
    s.kwd_method(r) = "FIXED   ";
    if (!rd.optional("KWD")) return;
    check_record(rd, "KWD", 1);
    std::string method = read_name(rd);
    method.resize(kNameLen, ' ');
    s.kwd_method(r) = method;
    rd.echo("a", s.kwd_method(r));
    if (!rd.optional("SR1")) return;
    check_record(rd, "SR1", 1);
    read_items(rd, s.sr1_values(r));
    rd.echo("2g12.4", s.sr1_values(r));
}

}  // namespace zephra
