/*
 * Walks the object lists of a loaded structure in a fixed order, functions and domains first and
 * grants last, and gathers text lines that are joined at the end. One generic loop in
 * StructureDump writes what the kinds have in common and calls a small function per kind for the
 * rest. DumpUses adds the dependencies, and OneLine keeps texts from breaking a line. Indentation
 * shows ownership: two spaces for an object's details, four for those of a table's field.
 */
#pragma once
// A text dump of a structure, kind by kind in key order: each object's
// definition as the comparer would write it, plus the attributes that the
// definitions leave out, and optionally what each object uses. Line breaks
// inside texts are shown as "\n" so that a dump compares line by line.
#include <algorithm>
#include <string>
#include <vector>

#include "updater/core/model/kinds.h"
#include "updater/core/model/object_lists.h"
#include "updater/core/model/triggers.h"

namespace updater_test {

// CRLF, LF and a lone CR all come out as the same two characters, so texts that differ only in
// line ending dump alike. For "a\r\nb" the CR is skipped and the LF written, giving one mark, not
// two.
inline std::string OneLine(std::string s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') continue;
    if (s[i] == '\n' || s[i] == '\r') out += "\\n";
    else out += s[i];
  }
  return out;
}

inline std::string KindName(updater::TDbObject k) {
  using D = updater::TDbObject;
  switch (k) {
    case D::dboTable: return "table";
    case D::dboView: return "view";
    case D::dboProcedure: return "procedure";
    case D::dboTrigger: return "trigger";
    case D::dboGenerator: return "generator";
    case D::dboException: return "exception";
    case D::dboDomain: return "domain";
    case D::dboIndex: return "index";
    case D::dboFunction: return "function";
    case D::dboField: return "field";
    case D::dboRole: return "role";
    case D::dboUser: return "user";
    case D::dboPKey: return "primary key";
    case D::dboFKey: return "foreign key";
    case D::dboUnique: return "unique";
    case D::dboCheck: return "check";
    // Kinds without a case share this word, so a uses line cannot tell them apart.
    default: return "other";
  }
}

// Appends one line per distinct dependency of the object, each starting with the given indent.
inline void DumpUses(const updater::TDbObj& o, const std::string& indent, std::vector<std::string>& out) {
  std::vector<std::string> uses;
  for (const auto& [n, d] : o.UseOf()) {
    // An entry not linked to an object has no kind or name to print and is left out.
    if (!d->Obj) continue;
    // A field's own name is not unique, so its owner goes in front: field NOME of CLIENTES reads
    // "uses field CLIENTES.NOME".
    std::string who = d->Obj->ObjType() == updater::TDbObject::dboField ? d->Obj->GetOwnName() + "." + d->Obj->ObjName()
                                                                        : d->Obj->ObjName();
    uses.push_back(indent + "uses " + KindName(d->Obj->ObjType()) + " " + who +
                   (d->ObjField.empty() ? std::string() : "." + d->ObjField));
  }
  // Sorting makes the lines independent of the order in UseOf(), and unique needs it, since it
  // only drops neighbours that are equal.
  std::sort(uses.begin(), uses.end());
  uses.erase(std::unique(uses.begin(), uses.end()), uses.end());
  out.insert(out.end(), uses.begin(), uses.end());
}

// Switching a kind off hides its own entries only; uses lines of other objects still name it.
struct DumpKinds {
  bool tables = true, domains = true, indices = true, constraints = true, procedures = true, views = true,
       triggers = true, generators = true, exceptions = true, roles = true, grants = true, functions = true;
  bool uses = true;
};

inline std::string StructureDump(updater::TCustomObjs& objs, const DumpKinds& k = {}) {
  using namespace updater;
  std::vector<std::string> out;
  // Writes the entry line, the description if there is one, the lines of the kind, then the uses,
  // in that order for each object of the list.
  const auto each = [&](TObjList l, bool on, const char* label, auto extra) {
    if (!on) return;
    for (auto& [key, o] : objs.List(l)) {
      out.push_back(std::string(label) + " " + OneLine(key) + ": " + OneLine(o->Def()));
      if (!o->Description().empty()) out.push_back("  description " + OneLine(o->Description()));
      extra(*o);
      if (k.uses) DumpUses(*o, "  ", out);
    }
  };
  const auto none = [](TDbObj&) {};
  each(TObjList::Udf, k.functions, "FUNCTION", none);
  each(TObjList::Dmn, k.domains, "DOMAIN", [&](TDbObj& o) {
    // The cast is unchecked here and in the calls below: it relies on each list holding only its
    // own data type.
    const TFldData& f = static_cast<TDmnData&>(o).Data();
    // Both values are printed when either is set, so an empty one leaves a blank in its place.
    if (!f.CharSet.empty() || !f.Collation.empty()) out.push_back("  charset " + f.CharSet + " " + f.Collation);
  });
  each(TObjList::Tbl, k.tables, "TABLE", [&](TDbObj& o) {
    for (auto& [n, f] : static_cast<TTblData&>(o).Flds) {
      // The position is printed so that a changed column order shows up even when the fields are
      // otherwise equal.
      std::string line = "  field " + n + " #" + std::to_string(f->Position);
      if (!f->DomainName.empty()) line += " domain " + f->DomainName;
      if (!f->CharSet.empty()) line += " charset " + f->CharSet;
      if (!f->Collation.empty()) line += " collate " + f->Collation;
      out.push_back(line);
      if (!f->Description().empty()) out.push_back("    description " + OneLine(f->Description()));
      // The loop above only covers the table's own uses, so those of its fields are added here,
      // one level deeper.
      if (k.uses) DumpUses(*f, "    ", out);
    }
  });
  each(TObjList::Viw, k.views, "VIEW", none);
  each(TObjList::Gnr, k.generators, "GENERATOR", none);
  each(TObjList::Prc, k.procedures, "PROCEDURE", [&](TDbObj& o) {
    // Only parameters with a description get a line.
    for (TDbObj* p : o.Params())
      if (!p->Description().empty()) out.push_back("  parameter " + p->ObjName() + " " + OneLine(p->Description()));
  });
  each(TObjList::Trg, k.triggers, "TRIGGER", [&](TDbObj& o) {
    const auto& t = static_cast<TTrgData&>(o);
    // The type is dumped as its stored number, next to the state and the owner.
    out.push_back(std::string("  type ") + std::to_string(t.Typ) + (t.Active ? " active" : " inactive") + " on " +
                  t.GetOwnName());
  });
  each(TObjList::Idx, k.indices, "INDEX", [&](TDbObj& o) {
    out.push_back(std::string("  ") + (static_cast<TIdxData&>(o).Active ? "active" : "inactive"));
  });
  each(TObjList::Exc, k.exceptions, "EXCEPTION", none);
  each(TObjList::Ctr, k.constraints, "CONSTRAINT", none);
  each(TObjList::Rol, k.roles, "ROLE", none);
  each(TObjList::Gnt, k.grants, "GRANT", [&](TDbObj& o) {
    const auto& g = static_cast<TGntData&>(o);
    // A grant type outside these three falls through to plain "grant".
    const char* kind = g.CmpGrantType == TCmpObjType::coUserGrant   ? "user grant"
                       : g.CmpGrantType == TCmpObjType::coRoleGrant ? "role grant"
                       : g.CmpGrantType == TCmpObjType::coObjGrant  ? "object grant"
                                                                    : "grant";
    out.push_back(std::string("  ") + kind);
  });
  // Each line ends in a line break, the last one too; with nothing to dump the result is an empty
  // string.
  std::string s;
  for (const auto& l : out) s += l + "\n";
  return s;
}

}  // namespace updater_test
