// Entry points of the protein geometry functions: Kabsch RMSD, the two backbone builders and the
// Ramachandran classifier.
#include <array>
#include <string>
#include <vector>

#include "core/protein/backbone.hpp"
#include "core/protein/backbone_entry.hpp"
#include "core/protein/kabsch.hpp"
#include "core/protein/ramachandran.hpp"
#include "pyfacade/binder.hpp"
#include "pyfacade/entries.hpp"
#include "pyfacade/errors.hpp"
#include "pyfacade/lists.hpp"
#include "pyfacade/owned.hpp"

namespace corvalith::facade {

namespace {

// Three dicts per residue share these keys.
ResultKey NAME_KEY{"name"}, RES_IDX_KEY{"res_idx"}, X_KEY{"x"}, Y_KEY{"y"}, Z_KEY{"z"};

// {"name", "res_idx", "x", "y", "z"}, inserted in that order.
PyObject* atom_to_python(const protein::BackboneAtom& atom) {
    Owned dict{PyDict_New()};
    // The calls are chained with ||, so the first failing set_item stops the rest and the partly
    // filled dict is dropped by Owned on return; res_idx is widened to std::int64_t to reach the
    // signed integer conversion.
    if (!dict || !set_item(dict.get(), NAME_KEY, to_python(atom.name)) ||
        !set_item(dict.get(), RES_IDX_KEY, to_python(static_cast<std::int64_t>(atom.res_idx))) ||
        !set_item(dict.get(), X_KEY, to_python(atom.x)) || !set_item(dict.get(), Y_KEY, to_python(atom.y)) ||
        !set_item(dict.get(), Z_KEY, to_python(atom.z))) {
        return nullptr;
    }
    return dict.release();
}

// Each atom becomes one dict, in order; a dict that fails ends the list, and nullptr goes back
// with its exception set.
PyObject* atoms_to_python(const std::vector<protein::BackboneAtom>& atoms) {
    return list_to_python(atoms, atom_to_python);
}

constexpr const char* KABSCH_PARAMS[] = {"a", "b"};
constexpr Signature KABSCH{"py_kabsch_rmsd", KABSCH_PARAMS, 2};

CORVALITH_FASTCALL(py_kabsch_rmsd) {
    return guarded([&]() -> PyObject* {
        PointRows a, b;
        // If either point set fails to parse, parse_arguments returns false and nullptr goes back
        // with its exception set, before any computation.
        if (!parse_arguments(KABSCH, args, nargs, kwnames, a, b)) return nullptr;
        // Each set is handed on as the values, count and short_point that PointRows parsed; the
        // RMSD returns as a float, in Å per the docstring.
        const Result<double> rmsd = protein::kabsch_rmsd_point_lists({a.values(), a.count(), a.short_point()},
                                                                     {b.values(), b.count(), b.short_point()});
        // A failure from the computation is raised by raise_failure from its own failure value.
        if (!rmsd) return raise_failure(rmsd.failure());
        return to_python(*rmsd);
    });
}

constexpr const char* BACKBONE_PARAMS[] = {"sequence", "phi_psi_deg"};
constexpr Signature BACKBONE{"py_build_backbone", BACKBONE_PARAMS, 2};

CORVALITH_FASTCALL(py_build_backbone) {
    return guarded([&]() -> PyObject* {
        std::string sequence;
        // Each (phi, psi) parses as a two-element array in degrees; the sequence and the angle
        // list are passed on here without checking their lengths against each other.
        std::vector<std::array<double, 2>> phi_psi_deg;
        if (!parse_arguments(BACKBONE, args, nargs, kwnames, sequence, phi_psi_deg)) return nullptr;
        // The angle pairs are copied in order into TorsionPair values, with one reservation for
        // the known count.
        std::vector<protein::TorsionPair> pairs;
        pairs.reserve(phi_psi_deg.size());
        for (const auto& [phi, psi] : phi_psi_deg) pairs.push_back({phi, psi});
        // build_backbone returns its atoms directly rather than a Result, so the only failure left
        // here is the conversion to Python.
        return atoms_to_python(protein::build_backbone(sequence, pairs));
    });
}

constexpr const char* FROM_ENTRY_PARAMS[] = {"entry_name"};
constexpr Signature FROM_ENTRY{"py_build_backbone_from_entry", FROM_ENTRY_PARAMS, 1};

CORVALITH_FASTCALL(py_build_backbone_from_entry) {
    return guarded([&]() -> PyObject* {
        std::string entry_name;
        if (!parse_arguments(FROM_ENTRY, args, nargs, kwnames, entry_name)) return nullptr;
        // Unlike py_build_backbone, building from an entry can fail, and that failure goes through
        // raise_failure.
        const Result<std::vector<protein::BackboneAtom>> atoms = protein::build_backbone_from_entry(entry_name);
        if (!atoms) return raise_failure(atoms.failure());
        return atoms_to_python(*atoms);
    });
}

constexpr const char* RAMACHANDRAN_PARAMS[] = {"phi_deg", "psi_deg"};
constexpr Signature RAMACHANDRAN{"py_ramachandran_region", RAMACHANDRAN_PARAMS, 2};

CORVALITH_FASTCALL(py_ramachandran_region) {
    return guarded([&]() -> PyObject* {
        double phi_deg = 0.0;
        double psi_deg = 0.0;
        if (!parse_arguments(RAMACHANDRAN, args, nargs, kwnames, phi_deg, psi_deg)) return nullptr;
        // region_text turns the classified region into text, which is copied into a std::string
        // before it becomes a str; the docstring lists the values callers can expect.
        return to_python(std::string(protein::region_text(protein::ramachandran_region(phi_deg, psi_deg))));
    });
}

}  // namespace

PyMethodDef py_kabsch_rmsd_def = fastcall_method("py_kabsch_rmsd", py_kabsch_rmsd,
    "py_kabsch_rmsd(a, b)\n--\n\n"
    "Compute Kabsch RMSD (Å) between two Nx3 point sets.\n"
    "`a` and `b` are Python lists of [x, y, z] triples.");

PyMethodDef py_build_backbone_def = fastcall_method("py_build_backbone", py_build_backbone,
    "py_build_backbone(sequence, phi_psi_deg)\n--\n\n"
    "Build a protein Cα backbone from phi/psi angles.\n"
    "`sequence` — 1-letter amino acid codes. `phi_psi_deg` — list of (phi, psi) in degrees.\n"
    "Returns list of dicts: {name, res_idx, x, y, z}.");

PyMethodDef py_build_backbone_from_entry_def = fastcall_method("py_build_backbone_from_entry", py_build_backbone_from_entry,
    "py_build_backbone_from_entry(entry_name)\n--\n\n"
    "Build backbone from a corvalith protein datasheet entry name.");

PyMethodDef py_ramachandran_region_def = fastcall_method("py_ramachandran_region", py_ramachandran_region,
    "py_ramachandran_region(phi_deg, psi_deg)\n--\n\n"
    "Classify (phi_deg, psi_deg) into Ramachandran region.\n"
    "Returns a string: \"alpha_helix\", \"beta_sheet\", \"left_alpha\", \"polyproline_ii\", or \"other\".");

}  // namespace corvalith::facade
