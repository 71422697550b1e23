#include "updater/core/comparer/db_comparer.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <set>

#include "platform/util/text.h"
#include "updater/core/model/fields.h"
#include "updater/core/model/kinds.h"
#include "updater/core/executor/statements.h"
#include "updater/core/model/triggers.h"

namespace updater {

namespace {

using K = TObjList;
using D = TDbObject;
using O = TDbOperation;

constexpr K kLinked[] = {K::Sch, K::Dmn, K::Tbl, K::Prc, K::Trg, K::Gnr, K::Exc, K::Udf,
                         K::Viw, K::Idx, K::Rol, K::Gnt, K::Ctr, K::Pkg, K::Def, K::Rul,
                         K::Pbl, K::Opr, K::Opc, K::Cnv, K::Evt};

template <typename T>
std::vector<T*> Of(TCustomObjs& objs, K k) {
  std::vector<T*> v;
  for (auto& [key, o] : objs.List(k))
    if (auto* t = dynamic_cast<T*>(o.get())) v.push_back(t);
  return v;
}


std::string CtrText(const TCtrData& c) { return c.Def(); }

int CtrOrder(const TCtrData& c) {
  switch (c.Type()) {
    case TConstraintType::ctPKey: return 0;
    case TConstraintType::ctUnique: return 1;
    case TConstraintType::ctFKey: return 2;
    default: return 3;
  }
}

bool IsChar(TDBFieldType t) { return t == TDBFieldType::iftChar || t == TDBFieldType::iftVarchar; }
bool IsString(TDBFieldType t) { return IsChar(t) || t == TDBFieldType::iftCstring; }
bool IsFloat(TDBFieldType t) { return t == TDBFieldType::iftFloat || t == TDBFieldType::iftDoublePrecision; }

// The data type a field stands for: its domain's when it is typed by one.
const TFldData* DataOf(const TFldData& f) {
  if (f.FieldType != TDBFieldType::iftDomain) return &f;
  const TDmnData* d = f.DmnData();
  return d ? &d->Data() : nullptr;
}

// A NUMERIC or DECIMAL counts as the integer or float kind it is stored in.
TDBFieldType Storage(const TFldData& f) {
  if ((f.FieldType == TDBFieldType::iftNumeric || f.FieldType == TDBFieldType::iftDecimal) &&
      f.NumericFieldType != TDBFieldType::iftUnknown)
    return f.NumericFieldType;
  return f.FieldType;
}

bool BoundsDiffer(const TFldData& a, const TFldData& b) {
  if (a.ArrayBounds.size() != b.ArrayBounds.size()) return true;
  for (size_t i = 0; i < a.ArrayBounds.size(); ++i)
    if (a.ArrayBounds[i].LowerBound != b.ArrayBounds[i].LowerBound ||
        a.ArrayBounds[i].UpperBound != b.ArrayBounds[i].UpperBound)
      return true;
  return false;
}

bool IsBlob(const TFldData& f) {
  const TFldData* d = DataOf(f);
  return f.FieldType == TDBFieldType::iftBlob || (d && d->FieldType == TDBFieldType::iftBlob);
}

int StringLength(const TFldData& f) {
  const TFldData* d = DataOf(f);
  if (f.Computed() || !d || !IsString(d->FieldType)) return 0;
  return d->CharLength;
}

}  // namespace

int CompareFieldTypes(const TFldData& now, const TFldData& old) {
  const TFldData* n = DataOf(now);
  const TFldData* o = DataOf(old);
  if (!n || !o) return 1;
  int r;
  if (n->FieldType == o->FieldType && n->NumericFieldType == o->NumericFieldType) {
    r = IsChar(n->FieldType) ? (n->CharLength > o->CharLength ? 1 : n->CharLength < o->CharLength ? -1 : 0) : 0;
  } else {
    using T = TDBFieldType;
    const T nk = Storage(*n), ok = Storage(*o);
    const auto in = [nk](std::initializer_list<T> l) { return std::find(l.begin(), l.end(), nk) != l.end(); };
    switch (ok) {
      case T::iftInteger: r = in({T::iftFloat, T::iftDoublePrecision, T::iftSmallInt}) ? -1 : 1; break;
      case T::iftBigInt: r = in({T::iftInteger, T::iftFloat, T::iftDoublePrecision, T::iftSmallInt}) ? -1 : 1; break;
      case T::iftFloat: r = nk == T::iftDoublePrecision ? 1 : -1; break;
      case T::iftDoublePrecision: r = -1; break;
      case T::iftSmallInt: r = in({T::iftInteger, T::iftBigInt, T::iftFloat, T::iftDoublePrecision}) ? 1 : -1; break;
      case T::iftChar:
      case T::iftVarchar: r = IsChar(nk) ? 1 : -1; break;
      case T::iftBlob: r = -1; break;
      default: r = 1;
    }
  }
  return BoundsDiffer(*n, *o) ? -1 : r;
}

TDBComparer::TDBComparer() {
  master_.Name = "StrNova";
  target_.Name = "StrVelha";
  extMaster_.SetDBStructure(&master_);
  extTarget_.SetDBStructure(&target_);
  SetDBStructureMaster(&master_);
  SetDBStructureTarget(&target_);
  SetExtractorMaster(&extMaster_);
  SetExtractorTarget(&extTarget_);
}

TDBComparer::~TDBComparer() = default;

const std::string TDBComparer::crlf_{CRLF};

void TDBComparer::Link() {
  TCustomObjs& m = Master();
  TCustomObjs& t = Target();
  for (K k : kLinked) {
    for (auto& [key, o] : m.List(k)) o->SetRefObj(nullptr);
    for (auto& [key, o] : t.List(k)) o->SetRefObj(nullptr);
  }
  for (K k : kLinked) {
    for (auto& [key, o] : m.List(k)) {
      TDbObj* r = t.Find(k, key);
      if (!r) continue;
      o->SetRefObj(r);
      r->SetRefObj(o.get());
      for (TDbObj* f : o->FieldList()) {
        TDbObj* rf = r->FindField(f->ObjName());
        f->SetRefObj(rf);
        if (rf) rf->SetRefObj(f);
      }
    }
  }
  // Views that differ only in how the check option is spelled are equal.
  const std::string clause = "WITH CHECK OPTION";
  const auto endsWithClause = [&](const std::string& b) {
    const std::string t = platform::util::TrimRight(b);
    return t.size() >= clause.size() && platform::util::SameText(t.substr(t.size() - clause.size()), clause);
  };
  for (auto& [key, v] : m.List(K::Viw)) {
    TDbObj* r = v->RefObj();
    if (!r || !endsWithClause(v->Body()) || !endsWithClause(r->Body())) continue;
    const std::string a = platform::util::TrimRight(v->Body()), b = platform::util::TrimRight(r->Body());
    if (a.substr(a.size() - clause.size()) != b.substr(b.size() - clause.size()))
      r->SetBody(b.substr(0, b.size() - clause.size()) + a.substr(a.size() - clause.size()));
  }
}

bool TDBComparer::ExtractDatabases() {
  MsgManager.Clear();
  WrnScript.clear();
  AllowExtractTarget = AllowExtractMaster = AllowCompare = true;
  if (OnBeforeExtract) OnBeforeExtract();
  const auto run = [&](TIBDBExtract& ext, TDBCCustomConnection* c, const TLogNextLineEvent& log,
                       const TErrorMessageEvent& error) {
    ext.SetDBCConnection(c);
    ext.ShowFullLog = ShowFullLog();
    ext.SetOnLogNextLine(log);
    if (error)
      ext.SetOnErrorMessage(error);
    else
      ext.SetOnErrorMessage([this](void*, const std::string& t) { DoErrorMessage(t); });
    ext.ExtractDatabase();
    MsgManager.CopyFrom(ext.MsgManager());
  };
  if (OnBeforeExtractTarget) OnBeforeExtractTarget();
  run(extTarget_, DBCTarget, OnLogTarget, OnErrorTarget);
  if (OnAfterExtractTarget) OnAfterExtractTarget();
  if (MsgManager.IsErr()) {
    AllowCompare = false;
    return false;
  }
  if (OnBeforeExtractMaster) OnBeforeExtractMaster();
  run(extMaster_, DBCMaster, OnLogMaster, OnErrorMaster);
  if (OnAfterExtractMaster) OnAfterExtractMaster();
  if (MsgManager.IsErr()) AllowCompare = false;
  Link();
  if (OnAfterExtract) OnAfterExtract();
  return !MsgManager.IsErr();
}

void TDBComparer::Stmt(const std::string& text, TDbObject kind, const std::string& name, TDbOperation op,
                       TStatType typ) {
  if (text.empty()) return;
  SQLExec()->Add(text, typ, name, kind, op);
}

void TDBComparer::Comment(bool& written, const std::string& text) {
  if (written) return;
  written = true;
  SQLExec()->AddComment(text);
}

void TDBComparer::AddScriptHeader() {
  TCustomObjs& t = Target();
  const TIBServerOptions& so = t.IBServerOptions();
  if (const std::string info = so.DBInfoDef(); !platform::util::Trim(info).empty()) SQLExec()->AddComment(info + std::string(CRLF));
  const std::string charset = so.DBCharSetDef();
  if (!charset.empty()) SQLExec()->Add(charset, TStatType::stSetNames, so.DBCharSet());
  if (so.SQLDialect == 3) SQLExec()->Add("SET SQL DIALECT 3", TStatType::stSqlDialect, "3");
  if (!IBServerOptions().IBCompareOptions().GenerateCOMMIT) SQLExec()->Add("SET AUTODDL ON", TStatType::stSet);
}

void TDBComparer::Note(const std::string& text, const std::string& warning) {
  SQLExec()->AddComment("/* " + text + " */");
  WrnScript.push_back(warning);
  DoLogNextLine(warning);
}

void TDBComparer::Gone(TDbObj* o) {
  gone_.insert(o);
  goneNames_.insert(o->ObjName());
  if (TDbObj* r = o->RefObj()) r->SetRefObj(nullptr);
  o->SetRefObj(nullptr);
}

void TDBComparer::Release(TDbObj* o) {
  if (!o) return;
  std::vector<TDbObj*> users;
  for (auto& [n, d] : o->UseIn())
    if (d->Active && d->Obj && d->Obj != o) {
      d->Active = false;
      users.push_back(d->Obj);
    }
  for (TDbObj* u : users) {
    if (gone_.count(u)) continue;
    switch (u->ObjType()) {
      case D::dboView: DropView(u); break;
      case D::dboProcedure:
      case D::dboTrigger: EmptyRoutine(u); break;
      case D::dboField: ReleaseColumn(u); break;  // a column typed by a domain: what uses the column
      default: break;
    }
  }
}

void TDBComparer::ReleaseColumn(TDbObj* f) {
  Release(f);
  // A body may name the column without the reader tying it to the column:
  // whatever uses the table goes too, and comes back the same way.
  if (TDbObj* tb = f->OwnObj(); tb && tb->ObjType() == D::dboTable) Release(tb);
}

void TDBComparer::DropView(TDbObj* v) {
  if (gone_.count(v)) return;
  gone_.insert(v);
  Release(v);
  for (TDbObj* f : v->FieldList()) Release(f);
  SQLExec()->AddComment("/* Drop view " + v->ObjName() + " for re-creation */");
  DoLogNextLine("Drop view: " + v->ObjName());
  Stmt(v->DropDef(), D::dboView, v->ObjName(), O::odbDrop);
  Gone(v);
}

void TDBComparer::EmptyRoutine(TDbObj* r) {
  if (gone_.count(r) || current_.count(r)) return;
  if (auto* p = dynamic_cast<TPrcData*>(r)) {
    if (p->Body() == p->EmptyBody()) return;
    SQLExec()->AddComment("/* Empty procedure " + p->ObjName() + " */");
    Stmt(p->AlterEmptyDef(), D::dboProcedure, p->ObjName(), O::odbEmpty, TStatType::stProcedure);
    p->SetBody(p->EmptyBody());
  } else if (auto* t = dynamic_cast<TTrgData*>(r)) {
    if (t->Body() == t->EmptyBody()) return;
    t->SetBody(t->EmptyBody());
    SQLExec()->AddComment("/* Empty trigger " + t->ObjName() + " */");
    Stmt(t->AlterDef(), D::dboTrigger, t->ObjName(), O::odbEmpty, TStatType::stTrigger);
  }
}

void TDBComparer::DropConstraint(TCtrData* x) {
  if (!x || droppedCtrs_.count(x)) return;
  droppedCtrs_.insert(x);
  const bool key = x->Type() == TConstraintType::ctPKey || x->Type() == TConstraintType::ctUnique;
  if (key) {
    // The foreign keys that reference the key go first, on a fresh
    // attachment, and come back with the reference's constraints.
    bool reconnected = false;
    for (TCtrData* y : Of<TCtrData>(Target(), K::Ctr)) {
      if (y->Type() != TConstraintType::ctFKey || droppedCtrs_.count(y) || y->RefTblName != x->TblName) continue;
      const bool same = y->RefFlds.empty() ? x->Type() == TConstraintType::ctPKey : y->RefFlds == x->Flds;
      if (!same) continue;
      if (!reconnected) Stmt("RECONNECT", D::dboUnknown, {}, O::odbUnknown, TStatType::stReconnect);
      reconnected = true;
      DropConstraint(y);
    }
  }
  Stmt(x->DropDef(), x->ObjType(), x->Caption(), O::odbDrop);
  if (TDbObj* r = x->RefObj()) r->SetRefObj(nullptr);
  x->SetRefObj(nullptr);
}

void TDBComparer::DropConstraintsOn(const std::string& table, const std::string& column) {
  // The engine refuses to change the type of a column that a key's index
  // holds: the keys over it (and what references them) go and come back.
  for (TCtrData* x : Of<TCtrData>(Target(), K::Ctr)) {
    if (x->TblName != table || x->Type() == TConstraintType::ctCheck) continue;
    if (std::find(x->Flds.begin(), x->Flds.end(), column) != x->Flds.end()) DropConstraint(x);
  }
}

namespace {

// Whether an expression names `column` as a word (quoted or not).
bool Mentions(const std::string& body, const std::string& column) {
  const auto isId = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; };
  const std::string b = platform::util::UpperCase(body), n = platform::util::UpperCase(column);
  for (size_t i = b.find(n); i != std::string::npos; i = b.find(n, i + 1)) {
    const bool before = i == 0 || !isId(b[i - 1]);
    const bool after = i + n.size() >= b.size() || !isId(b[i + n.size()]);
    if (before && after) return true;
  }
  return false;
}

}  // namespace

void TDBComparer::DropComputedUsers(const std::string& table, const std::string& column) {
  // A computed column takes its type when it is made: over a changed column
  // it is made again afterwards, from the reference.
  auto* tb = dynamic_cast<TTblData*>(Target().GetTable(table));
  if (!tb) return;
  for (auto& [k, f] : tb->Flds) {
    TFldData* c = f.get();
    if (!c->Computed() || c->ObjName() == column || droppedComputed_.count(c) || !Mentions(c->Body(), column)) continue;
    DropComputed(*tb, *c);
  }
}

void TDBComparer::DropComputed(TTblData& tb, TFldData& c) {
  if (droppedComputed_.count(&c)) return;
  droppedComputed_.insert(&c);
  DropComputedUsers(tb.ObjName(), c.ObjName());
  ReleaseColumn(&c);
  SQLExec()->AddComment("/* Drop computed field " + tb.ObjName() + "(" + c.ObjName() + ") for re-creation */");
  Stmt(c.DropDef(), D::dboField, c.ObjName(), O::odbDrop);
  if (TDbObj* r = c.RefObj()) recreate_.push_back({tb.ObjName(), r->ObjName()});
}

void TDBComparer::AlterFieldType(const std::string& table, TFldData& F, TFldData& C) {
  if (F.FieldTypeDef() == C.FieldTypeDef()) return;
  const std::string A = "ALTER TABLE " + QuoteIdent(table) + " ALTER COLUMN " + QuoteIdent(F.ObjName()) + " TYPE " +
                        F.FieldTypeDef();
  const std::string where = " /" + table + "(" + F.ObjName() + ")/";
  const int nF = StringLength(F), nC = StringLength(C);
  std::string warning = "DataType conversion: " + C.FieldTypeDef() + " -> ";
  if (IsBlob(F) || IsBlob(C)) {
    Note("BLOB-datatype conversion not supported:" + crlf_ + A, warning + where);
  } else if (nF > 0 && nC > 0 && nF < nC) {
    Note("String-length truncation not supported:" + crlf_ + A, warning + where);
  } else if (BoundsDiffer(F, C)) {
    Note("Array conversion not supported:" + crlf_ + A, warning + where);
  } else {
    ReleaseColumn(&C);
    DropConstraintsOn(table, C.ObjName());
    DropComputedUsers(table, C.ObjName());
    Stmt(A, D::dboField, F.ObjName(), O::odbAlter);
    WrnScript.push_back(warning + F.FieldTypeDef() + where);
  }
}

void TDBComparer::AlterField(const std::string& table, TFldData& F, TFldData& C) {
  const std::string col = "ALTER TABLE " + QuoteIdent(table) + " ALTER COLUMN " + QuoteIdent(F.ObjName());
  const std::string where = " /" + table + "(" + F.ObjName() + ")/";
  const bool fDom = F.FieldType == TDBFieldType::iftDomain, cDom = C.FieldType == TDBFieldType::iftDomain;
  const auto isTs = [](const TFldData& f) { return f.FieldType == TDBFieldType::iftTimeStamp; };
  if (F.FieldTypeDef() != C.FieldTypeDef() && !F.Computed() && !C.Computed() && !fDom) {
    if ((isTs(F) && IsFloat(C.FieldType)) || (IsFloat(F.FieldType) && isTs(C))) {
      // Firebird 3 converts neither way and its system tables are read-only.
      Note("Alter Field: " + QuoteIdent(table) + "." + QuoteIdent(F.ObjName()) + ": (" + C.TypeDef() + " -> " +
               F.TypeDef() + ") has no Firebird 3 form: left out",
           "DataType conversion left out:" + where);
    } else if (CompareFieldTypes(F, C) < 0) {
      Note("WARNING:" + crlf_ + "Cannot perform safe conversion of " + QuoteIdent(table) + "." +
               QuoteIdent(F.ObjName()) + " datatype from " + C.FieldTypeDef() + " to " + F.FieldTypeDef(),
           "DataType conversion refused: " + C.FieldTypeDef() + " -> " + F.FieldTypeDef() + where);
    } else {
      AlterFieldType(table, F, C);
    }
  } else if (fDom && cDom && F.DomainName != C.DomainName) {
    AlterFieldType(table, F, C);
  } else if (F.Computed() != C.Computed() || F.Body() != C.Body()) {
    SQLExec()->AddComment("/* Alter Field (Computed)... */");
    fieldsChanged_ = true;
    if (C.Computed()) {
      if (auto* tb = dynamic_cast<TTblData*>(Target().GetTable(table))) DropComputed(*tb, C);
    } else {
      ReleaseColumn(&C);
      DropConstraintsOn(table, C.ObjName());
      DropComputedUsers(table, C.ObjName());
      Stmt(C.DropDef(), D::dboField, C.ObjName(), O::odbDrop);
      recreate_.push_back({table, F.ObjName()});
    }
    return;
  }
  if (F.Computed()) return;
  if (F.FieldType == TDBFieldType::iftBlob && C.FieldType == TDBFieldType::iftBlob) {
    if (F.BlobSubType != C.BlobSubType)
      Note("Blob SUB_TYPE " + std::to_string(C.BlobSubType) + " -> " + std::to_string(F.BlobSubType) + " of " +
               QuoteIdent(table) + "." + QuoteIdent(F.ObjName()) + " has no Firebird 3 form: left out",
           "DataType conversion: Blob SUB_TYPE left out" + where);
    if (F.BlobSegSize != C.BlobSegSize && F.BlobSegSize != 0)
      Note("Blob SEGMENT SIZE " + std::to_string(C.BlobSegSize) + " -> " + std::to_string(F.BlobSegSize) + " of " +
               QuoteIdent(table) + "." + QuoteIdent(F.ObjName()) + " has no Firebird 3 form: left out",
           "DataType conversion: Blob SEGMENT_SIZE left out" + where);
  }
  if (F.Nullable != C.Nullable) {
    SQLExec()->AddComment("/* Alter Field (Null / Not Null)... */");
    fieldsChanged_ = true;
    Stmt(col + (F.Nullable ? " DROP NOT NULL" : " SET NOT NULL"), D::dboField, F.ObjName(), O::odbAlter);
    WrnScript.push_back("DataType conversion: Nullable difference" + where);
  }
  if (F.DefValue() != C.DefValue()) {
    ReleaseColumn(&C);
    Stmt(col + (F.DefValue().empty() ? " DROP DEFAULT" : " SET DEFAULT " + F.DefValue()), D::dboField, F.ObjName(),
         O::odbAlter);
  }
  if (fDom != cDom && fDom) {
    const TFldData* d = DataOf(F);
    if (d && CompareFieldTypes(*d, C) < 0)
      Note("DataType conversion not supported: " + crlf_ + col + " TYPE " + F.FieldTypeDef(),
           "DataType conversion refused: " + C.FieldTypeDef() + " -> " + F.FieldTypeDef() + where);
    else
      AlterFieldType(table, F, C);
  }
}

void TDBComparer::AlterDomain(TDbObj& master, TDbObj& target) {
  auto& D_ = static_cast<TDmnData&>(master);
  auto& E = static_cast<TDmnData&>(target);
  const TFldData &d = D_.Data(), &e = E.Data();
  const std::string n = QuoteIdent(D_.ObjName());
  const std::string alter = "ALTER DOMAIN " + n;
  bool c = false;
  const auto stmt = [&](const std::string& text) {
    if (!c) SQLExec()->AddComment("/* Alter domain " + D_.ObjName() + "... */");
    c = true;
    Stmt(text, D::dboDomain, D_.ObjName(), O::odbAlter);
  };
  if (d.TypeDef() != e.TypeDef()) Release(&E);
  const bool blobs = d.FieldType == TDBFieldType::iftBlob && e.FieldType == TDBFieldType::iftBlob;
  if (!blobs && d.FieldTypeDef() != e.FieldTypeDef()) {
    const std::string A = alter + " TYPE " + d.FieldTypeDef();
    if (d.FieldType == TDBFieldType::iftBlob || e.FieldType == TDBFieldType::iftBlob)
      Note("BLOB-datatype conversion not supported:" + crlf_ + A, "Domain " + n + ": DataType conversion left out");
    else if (IsString(d.FieldType) && IsString(e.FieldType) && d.CharLength < e.CharLength)
      Note("String-length truncation not supported:" + crlf_ + A, "Domain " + n + ": character length left out");
    else if (CompareFieldTypes(d, e) < 0)
      Note("WARNING:" + crlf_ + "Cannot perform safe conversion of domain " + n + " from " + e.FieldTypeDef() +
               " to " + d.FieldTypeDef(),
           "Domain " + n + ": DataType conversion refused");
    else {
      for (TTblData* tb : Of<TTblData>(Target(), K::Tbl))
        for (auto& [k, f] : tb->Flds)
          if (f->FieldType == TDBFieldType::iftDomain && f->DomainName == E.ObjName()) {
            DropConstraintsOn(tb->ObjName(), f->ObjName());
            DropComputedUsers(tb->ObjName(), f->ObjName());
          }
      stmt(A);
      WrnScript.push_back("Domain " + n + ": DataType conversion " + e.TypeDef() + " -> " + d.FieldTypeDef());
    }
  }
  if (blobs && d.BlobSubType != e.BlobSubType)
    Note("Domain " + n + ": Blob SUB_TYPE has no Firebird 3 form: left out", "Domain " + n + ": Blob SUB_TYPE difference");
  if (blobs && d.BlobSegSize != e.BlobSegSize)
    Note("Domain " + n + ": Blob SEGMENT SIZE has no Firebird 3 form: left out",
         "Domain " + n + ": Blob SEGMENT SIZE difference");
  if (d.CheckDef != e.CheckDef) {
    SQLExec()->AddComment("/* Alter Domain: " + n + " - Check(...) */");
    if (!e.CheckDef.empty()) stmt(alter + " DROP CONSTRAINT");
    // The source is read without the blank after CHECK: written back in the usual spaced form.
    if (!d.CheckDef.empty()) stmt(alter + " ADD CHECK " + d.CheckDef);
  }
  if (d.DefValue() != e.DefValue()) stmt(alter + (d.DefValue().empty() ? " DROP DEFAULT" : " SET DEFAULT " + d.DefValue()));
  if (d.Nullable != e.Nullable) {
    stmt(alter + (d.Nullable ? " DROP NOT NULL" : " SET NOT NULL"));
    WrnScript.push_back("Domain " + n + ": Nullable difference");
  }
}

void TDBComparer::Describe(TDbObj* master, const TDbObj* target, bool& written) {
  const std::string now = target && !gone_.count(target) ? target->Description() : std::string();
  if (master->Description() == now) return;
  Comment(written, "/* Descriptions... */");
  SQLExec()->AddDescription(master);
}

void TDBComparer::AddParamDescriptions(TDbObj& master, const TDbObj* target, bool& written) {
  const auto lists = [](const TDbObj& p) {
    std::vector<TDbObj*> all = p.Params();
    const std::vector<TDbObj*> r = p.Returns();
    all.insert(all.end(), r.begin(), r.end());
    return all;
  };
  std::vector<TDbObj*> theirs;
  if (target) theirs = lists(*target);
  for (TDbObj* f : lists(master)) {
    std::string now;
    for (TDbObj* g : theirs)
      if (g->ObjName() == f->ObjName()) now = g->Description();
    if (f->Description() == now) continue;
    Comment(written, "/* Descriptions... */");
    const std::string text = f->Description().empty() ? std::string("NULL")
                                                       : QuoteLiteral(f->Description(), TDatabaseType::dbInterBase);
    Stmt("COMMENT ON PARAMETER " + QuoteIdent(master.ObjName()) + "." + QuoteIdent(f->ObjName()) + " IS" + crlf_ + text,
         D::dboParam, f->ObjName(), O::odbDescription);
  }
}

TDBComparer::TStep TDBComparer::Step() {
  TObjs& t = Target();
  return {SQLExec(), Master(), t, CompareObjects,
          [this, &t](const std::string& n) { return t.IBServerOptions().SQLDialect == 3 ? QuoteIdent(n) : n; }, std::string(CRLF)};
}

void TDBComparer::CompareTablesAndFields() {
  [[maybe_unused]] auto [ex, m, t, co, q, crlf] = Step();
  // Target tables that the reference lacks: what hangs on them goes with them.
  droppedTables_.clear();
  for (TTblData* tb : Of<TTblData>(t, K::Tbl))
    if (!tb->RefObj()) droppedTables_.insert(tb->ObjName());
}

void TDBComparer::DatabaseCharset() {
  [[maybe_unused]] auto [ex, m, t, co, q, crlf] = Step();
  // The database's character set, by the Firebird 3 statement (its system
  // tables are read-only); the rest of the script runs on a new attachment.
  if (m.IBServerOptions().DBCharSet() == t.IBServerOptions().DBCharSet()) return;
  const std::string names = m.IBServerOptions().DBCharSet().empty() ? "NONE" : m.IBServerOptions().DBCharSet();
  Stmt("ALTER DATABASE SET DEFAULT CHARACTER SET " + names, D::dboUnknown, names, O::odbAlter);
  Stmt("SET NAMES " + names, D::dboUnknown, names, O::odbAlter, TStatType::stCharSet);
  Stmt("RECONNECT", D::dboUnknown, {}, O::odbUnknown, TStatType::stReconnect);
}

void TDBComparer::DropConstraints() {
  [[maybe_unused]] auto [ex, m, t, co, q, crlf] = Step();
  // Constraints that the reference lacks or that differ: foreign keys first,
  // so that no key is dropped while a reference still needs it.
  {
    bool c = false;
    auto ctrs = Of<TCtrData>(t, K::Ctr);
    std::stable_sort(ctrs.begin(), ctrs.end(), [](auto* a, auto* b) { return CtrOrder(*a) > CtrOrder(*b); });
    for (TCtrData* x : ctrs) {
      auto* r = dynamic_cast<TCtrData*>(x->RefObj());
      if (r && CtrText(*r) == CtrText(*x)) continue;
      if (droppedTables_.count(x->TblName)) continue;  // goes with its table
      if (!r && !AllowDrops) continue;
      Comment(c, "/* Drop constraints... */");
      DropConstraint(x);
    }
  }

}

void TDBComparer::CreateDomains() {
  [[maybe_unused]] auto [ex, m, t, co, q, crlf] = Step();
  if (co.Contains(TCmpObjType::coDomain)) {
    bool c = false;
    for (TDmnData* d : Of<TDmnData>(m, K::Dmn)) {
      if (d->RefObj()) continue;
      Comment(c, "/* Create Domains... */");
      Stmt(d->Def(), D::dboDomain, d->ObjName(), O::odbCreate);
    }
  }

}

void TDBComparer::CreateFunctions() {
  [[maybe_unused]] auto [ex, m, t, co, q, crlf] = Step();
  // External functions the customer lacks are declared before anything that calls them.
  if (co.Contains(TCmpObjType::coFunction)) {
    bool c = false;
    for (TUdfData* x : Of<TUdfData>(m, K::Udf)) {
      if (x->RefObj()) continue;
      Comment(c, "/* Declare external functions... */");
      Stmt(x->Def(), D::dboFunction, x->ObjName(), O::odbCreate);
    }
  }

}

void TDBComparer::EmptyTriggersBeforeDrop() {
  [[maybe_unused]] auto [ex, m, t, co, q, crlf] = Step();
  // Triggers of views that go: emptied first, so that they use nothing when
  // their view is dropped.
  for (TTrgData* x : Of<TTrgData>(t, K::Trg)) {
    if (x->RefObj() || !t.GetView(x->GetOwnName()) || gone_.count(x)) continue;
    if (platform::util::Trim(x->Body()) == platform::util::Trim(x->EmptyBody())) continue;
    x->SetBody(x->EmptyBody());
    ex->AddComment("/* Empty trigger body before drop... */");
    Stmt(x->AlterDef(), D::dboTrigger, x->ObjName(), O::odbEmptyDrop, TStatType::stTrigger);
  }
}

void TDBComparer::PrepareProcedures() {
  [[maybe_unused]] auto [ex, m, t, co, q, crlf] = Step();
  if (co.Contains(TCmpObjType::coProcedure)) {
    bool c = false;
    std::vector<TPrcData*> drop;
    for (TPrcData* x : Of<TPrcData>(t, K::Prc))
      if (!x->RefObj()) drop.push_back(x);
    // Emptied first, so that none still calls another when it goes.
    for (TPrcData* x : drop) {
      Comment(c, "/* Alter Procedure (Before Drop)... */");
      EmptyRoutine(x);
    }
    for (TPrcData* x : drop) Release(x);
    bool d = false;
    for (TPrcData* x : drop) {
      Comment(d, "/* Drop Procedure... */");
      DoLogNextLine("Drop procedure: " + x->ObjName());
      Stmt(x->DropDef(), D::dboProcedure, x->ObjName(), O::odbDrop);
      Gone(x);
    }
  }
}

void TDBComparer::DropTriggers() {
  [[maybe_unused]] auto [ex, m, t, co, q, crlf] = Step();
  if (co.Contains(TCmpObjType::coTrigger)) {
    bool c = false;
    for (TTrgData* x : Of<TTrgData>(t, K::Trg)) {
      if (x->RefObj() || droppedTables_.count(x->GetOwnName())) continue;
      Comment(c, "/* Drop Trigger... */");
      DoLogNextLine("Drop trigger: " + x->ObjName());
      Stmt(x->DropDef(), D::dboTrigger, x->ObjName(), O::odbDrop);
      Gone(x);
    }
  }
}

void TDBComparer::DropIndices() {
  [[maybe_unused]] auto [ex, m, t, co, q, crlf] = Step();
  if (co.Contains(TCmpObjType::coIndex)) {
    bool c = false;
    for (TIdxData* x : Of<TIdxData>(t, K::Idx)) {
      auto* r = x->RefObj();
      if (r && r->Def() == x->Def()) continue;
      if (droppedTables_.count(x->TblName)) continue;
      Comment(c, "/* Drop Index... */");
      Stmt("DROP INDEX " + q(x->ObjName()), D::dboIndex, x->ObjName(), O::odbDrop);
      if (r) r->SetRefObj(nullptr), x->SetRefObj(nullptr);
    }
  }
}

void TDBComparer::DropViews() {
  [[maybe_unused]] auto [ex, m, t, co, q, crlf] = Step();
  if (co.Contains(TCmpObjType::coView)) {
    bool c = false;
    for (TViwData* x : Of<TViwData>(t, K::Viw)) {
      auto* r = x->RefObj();
      if (r && r->Def() == x->Def()) continue;
      if (gone_.count(x)) continue;
      Comment(c, "/* Drop views... */");
      DropView(x);
    }
  }
}

void TDBComparer::AlterFunctions(bool vanished) {
  [[maybe_unused]] auto [ex, m, t, co, q, crlf] = Step();
  // Changed external functions are dropped and declared again, vanished ones
  // dropped; what calls them is emptied first and gets its body back later.
  if (co.Contains(TCmpObjType::coFunction)) {
    bool c = false;
    for (TUdfData* x : Of<TUdfData>(t, K::Udf)) {
      auto* r = x->RefObj();
      if (r && r->Def() == x->Def()) continue;
      if (vanished == (r != nullptr)) continue;
      Comment(c, r ? "/* Alter external functions... */" : "/* Drop external functions... */");
      Release(x);
      DoLogNextLine("Drop external function: " + x->ObjName());
      Stmt("DROP EXTERNAL FUNCTION " + q(x->ObjName()), D::dboFunction, x->ObjName(), O::odbDrop);
      if (r) Stmt(r->Def(), D::dboFunction, r->ObjName(), O::odbCreate);
      Gone(x);
    }
  }

}

void TDBComparer::DropExceptions() {
  [[maybe_unused]] auto [ex, m, t, co, q, crlf] = Step();
  if (co.Contains(TCmpObjType::coException)) {
    bool c = false;
    for (TExcData* x : Of<TExcData>(t, K::Exc)) {
      if (x->RefObj()) continue;
      Comment(c, "/* Drop exceptions... */");
      Release(x);
      DoLogNextLine("Drop exception: " + x->ObjName());
      Stmt("DROP EXCEPTION " + q(x->ObjName()), D::dboException, x->ObjName(), O::odbDrop);
      Gone(x);
    }
  }

}

void TDBComparer::AlterDomains() {
  [[maybe_unused]] auto [ex, m, t, co, q, crlf] = Step();
  // Domains present on both sides: the Firebird 3 forms of each difference.
  if (co.Contains(TCmpObjType::coDomain))
    for (TDmnData* d : Of<TDmnData>(m, K::Dmn))
      if (TDbObj* r = d->RefObj()) AlterDomain(*d, *r);

}

void TDBComparer::CreateTables() {
  [[maybe_unused]] auto [ex, m, t, co, q, crlf] = Step();
  if (co.Contains(TCmpObjType::coTable)) {
    bool c = false;
    for (TTblData* tb : Of<TTblData>(m, K::Tbl)) {
      if (tb->RefObj()) continue;
      Comment(c, "/* Create Table... */");
      Stmt(tb->Def(), D::dboTable, tb->ObjName(), O::odbCreate);
    }
  }
}

void TDBComparer::AlterTables() {
  [[maybe_unused]] auto [ex, m, t, co, q, crlf] = Step();
  if (co.Contains(TCmpObjType::coTable)) {
    // A table that is a global temporary table on one side only is made
    // again from the reference; its rows go, so only after a backup.
    for (TTblData* tb : Of<TTblData>(m, K::Tbl)) {
      auto* r = dynamic_cast<TTblData*>(tb->RefObj());
      if (!r || r->GlobalTemporary == tb->GlobalTemporary) continue;
      if (!AllowDrops) {
        DoLogNextLine("Table kept (no backup): " + r->ObjName());
        continue;
      }
      ex->AddComment("/* Re-create table " + tb->ObjName() + "... */");
      for (TCtrData* x : Of<TCtrData>(t, K::Ctr))
        if (x->RefTblName == r->ObjName() && x->TblName != r->ObjName() && !gone_.count(x)) {
          Stmt(x->DropDef(), x->ObjType(), x->Caption(), O::odbDrop);
          Gone(x);
        }
      for (K k : {K::Trg, K::Idx, K::Ctr})
        for (auto& [key, o] : t.List(k))
          if (o->GetOwnName() == r->ObjName()) Gone(o.get());
      Release(r);
      for (auto& [k, f] : r->Flds) Release(f.get());
      DoLogNextLine("Drop table: " + r->ObjName());
      Stmt(r->DropDef(), D::dboTable, r->ObjName(), O::odbDrop);
      Gone(r);
      Stmt(tb->Def(), D::dboTable, tb->ObjName(), O::odbCreate);
    }
    bool a = false;
    for (TTblData* tb : Of<TTblData>(m, K::Tbl)) {
      if (!tb->RefObj()) continue;
      const std::string tn = q(tb->ObjName());
      for (auto& [k, f] : tb->Flds) {
        auto* r = dynamic_cast<TFldData*>(f->RefObj());
        if (!r) {
          Comment(a, "/* Alter tables... */");
          Stmt("ALTER TABLE " + tn + " ADD " + f->Def(), D::dboField, f->ObjName(), O::odbCreate);
          continue;
        }
        if (f->Def() != r->Def()) AlterField(tb->ObjName(), *f, *r);
      }
    }
    // Computed fields dropped above come back once every column has its new type.
    for (const auto& [table, field] : recreate_) {
      TDbObj* tb = m.GetTable(table);
      TDbObj* f = tb ? tb->FindField(field) : nullptr;
      if (!f) continue;
      ex->AddComment("/* Create computed field " + table + "(" + field + ") */");
      Stmt("ALTER TABLE " + q(table) + " ADD " + f->Def(), D::dboField, field, O::odbCreate);
    }
    if (fieldsChanged_) ex->AddComment(crlf);
  }
}

void TDBComparer::DropTables() {
  [[maybe_unused]] auto [ex, m, t, co, q, crlf] = Step();
  if (co.Contains(TCmpObjType::coTable)) {
    // What the reference lacks, only when the run's backup succeeded; each
    // dropped object is named in the log.
    bool d = false;
    for (TTblData* tb : Of<TTblData>(t, K::Tbl)) {
      for (auto& [k, f] : tb->Flds) {
        if (!tb->RefObj() || f->RefObj()) continue;
        if (!AllowDrops) {
          DoLogNextLine("Column kept (no backup): " + tb->ObjName() + "." + f->ObjName());
          continue;
        }
        Comment(d, "/* Drop table-fields... */");
        ReleaseColumn(f.get());
        DoLogNextLine("Drop column: " + tb->ObjName() + "." + f->ObjName());
        Stmt("ALTER TABLE " + q(tb->ObjName()) + " DROP " + q(f->ObjName()), D::dboField, f->ObjName(), O::odbDrop);
      }
    }
    bool dt = false;
    for (TTblData* tb : Of<TTblData>(t, K::Tbl)) {
      if (tb->RefObj() || gone_.count(tb)) continue;
      if (!AllowDrops) {
        DoLogNextLine("Table kept (no backup): " + tb->ObjName());
        continue;
      }
      Comment(dt, "/* Drop tables... */");
      // Its triggers go with it; whatever else uses it is emptied or dropped first.
      for (TTrgData* x : Of<TTrgData>(t, K::Trg))
        if (x->GetOwnName() == tb->ObjName()) gone_.insert(x);
      Release(tb);
      for (auto& [k, f] : tb->Flds) Release(f.get());
      DoLogNextLine("Drop table: " + tb->ObjName());
      Stmt(tb->DropDef(), D::dboTable, tb->ObjName(), O::odbDrop);
      Gone(tb);
    }
  }

}

void TDBComparer::CreateProcedures() {
  [[maybe_unused]] auto [ex, m, t, co, q, crlf] = Step();
  // Procedures first with neutral bodies, so that views and other procedures
  // that call them can be created; their real bodies follow.
  if (co.Contains(TCmpObjType::coProcedure)) {
    // A procedure whose parameters change: what uses it is emptied (procedures,
    // triggers) or dropped (views) first, and it takes its new parameters with
    // an empty body, so that nothing made afterwards binds to the old ones and
    // one run brings every body back.
    bool pc = false;
    for (TPrcData* p : Of<TPrcData>(m, K::Prc)) {
      auto* r = dynamic_cast<TPrcData*>(p->RefObj());
      if (!r || gone_.count(r) || r->ParamDef() == p->ParamDef()) continue;
      Comment(pc, "/* Alter procedures (parameter lists)... */");
      Release(r);
      Stmt(p->AlterEmptyDef(), D::dboProcedure, p->ObjName(), O::odbEmpty, TStatType::stProcedure);
      r->SetBody(r->EmptyBody());
    }
    bool c = false;
    for (TPrcData* p : Of<TPrcData>(m, K::Prc)) {
      if (p->RefObj() && p->RefObj()->Def() == p->Def()) continue;
      prcs_.push_back(p);
      if (p->RefObj()) continue;
      Comment(c, "/* Create Procedure... */");
      Stmt(p->EmptyDef(), D::dboProcedure, p->ObjName(), O::odbEmptyCreate, TStatType::stProcedure);
    }
  }
}

void TDBComparer::DropDomains() {
  [[maybe_unused]] auto [ex, m, t, co, q, crlf] = Step();
  // Domains the reference lacks go last, once no column uses them any more.
  if (co.Contains(TCmpObjType::coDomain)) {
    bool c = false;
    for (TDmnData* d : Of<TDmnData>(t, K::Dmn)) {
      if (d->RefObj()) continue;
      Comment(c, "/* Drop domains... */");
      Release(d);  // what still uses it is emptied or dropped, and comes back
      DoLogNextLine("Drop domain: " + d->ObjName());
      Stmt("DROP DOMAIN " + q(d->ObjName()), D::dboDomain, d->ObjName(), O::odbDrop);
    }
  }
}

void TDBComparer::CreateViews() {
  [[maybe_unused]] auto [ex, m, t, co, q, crlf] = Step();
  if (co.Contains(TCmpObjType::coView)) {
    bool c = false;
    std::function<void(TViwData*)> create = [&](TViwData* v) {
      if (v->RefObj() || !createdViews_.insert(v).second) return;
      for (auto& [n, dep] : v->UseOf())
        if (auto* u = dynamic_cast<TViwData*>(dep->Obj)) create(u);
      Comment(c, "/* Create views... */");
      Stmt(v->Def(), D::dboView, v->ObjName(), O::odbCreate);
    };
    for (TViwData* v : Of<TViwData>(m, K::Viw)) create(v);
  }
}

void TDBComparer::AlterViews() {
  [[maybe_unused]] auto [ex, m, t, co, q, crlf] = Step();
  // Views that differ were dropped among the drops and made again above;
  // one still standing with another definition is made again here.
  bool c = false;
  for (TViwData* v : Of<TViwData>(m, K::Viw)) {
    TDbObj* r = v->RefObj();
    if (!r || gone_.count(r) || r->Def() == v->Def()) continue;
    Comment(c, "/* Alter views... */");
    DropView(r);
    if (createdViews_.insert(v).second) Stmt(v->Def(), D::dboView, v->ObjName(), O::odbCreate);
  }
}

void TDBComparer::CreateRules() {
  [[maybe_unused]] auto [ex, m, t, co, q, crlf] = Step();
  // Rules belong to other database kinds: the list of a Firebird database is empty.
  bool c = false;
  for (auto& [key, o] : m.List(K::Rul)) {
    if (o->RefObj()) continue;
    Comment(c, "/* Create Rule... */");
    Stmt(o->Def(), o->ObjType(), o->ObjName(), O::odbCreate);
  }
}

void TDBComparer::CreateIndices() {
  [[maybe_unused]] auto [ex, m, t, co, q, crlf] = Step();
  if (co.Contains(TCmpObjType::coIndex)) {
    bool c = false;
    for (TIdxData* x : Of<TIdxData>(m, K::Idx)) {
      if (x->RefObj()) continue;
      Comment(c, "/* Create index... */");
      Stmt(x->Def(), D::dboIndex, x->ObjName(), O::odbCreate);
      if (!x->Active) Stmt("ALTER INDEX " + q(x->ObjName()) + " INACTIVE", D::dboIndex, x->ObjName(), O::odbAlter);
    }
  }
}

void TDBComparer::AlterIndices() {
  [[maybe_unused]] auto [ex, m, t, co, q, crlf] = Step();
  if (co.Contains(TCmpObjType::coIndex)) {
    // Indices equal but for their activity are only switched.
    bool a = false;
    for (TIdxData* x : Of<TIdxData>(m, K::Idx)) {
      auto* r = dynamic_cast<TIdxData*>(x->RefObj());
      if (!r || r->Active == x->Active) continue;
      Comment(a, "/* Alter index (Drop, Create)... */");
      Stmt("ALTER INDEX " + q(x->ObjName()) + (x->Active ? " ACTIVE" : " INACTIVE"), D::dboIndex, x->ObjName(),
           O::odbAlter);
    }
  }
}

void TDBComparer::CreateGenerators() {
  [[maybe_unused]] auto [ex, m, t, co, q, crlf] = Step();
  if (co.Contains(TCmpObjType::coGenerator)) {
    bool c = false;
    for (TGnrData* g : Of<TGnrData>(m, K::Gnr)) {
      if (g->RefObj()) continue;
      Comment(c, "/* Create generator... */");
      Stmt(g->Def(), D::dboGenerator, g->ObjName(), O::odbCreate);
    }
  }

}

void TDBComparer::CreateExceptions(bool alter) {
  [[maybe_unused]] auto [ex, m, t, co, q, crlf] = Step();
  if (co.Contains(TCmpObjType::coException)) {
    bool c = false;
    for (TExcData* x : Of<TExcData>(m, K::Exc)) {
      auto* r = dynamic_cast<TExcData*>(x->RefObj());
      if (r && r->Msg == x->Msg) continue;
      if (alter != (r != nullptr)) continue;
      Comment(c, "/* Create exceptions... */");
      Stmt(r ? x->AlterDef() : x->Def(), D::dboException, x->ObjName(), r ? O::odbAlter : O::odbCreate);
    }
  }
}

void TDBComparer::CreateConstraints() {
  [[maybe_unused]] auto [ex, m, t, co, q, crlf] = Step();
  {
    bool c = false;
    const char* lastKind = nullptr;
    auto ctrs = Of<TCtrData>(m, K::Ctr);
    std::stable_sort(ctrs.begin(), ctrs.end(), [](auto* a, auto* b) { return CtrOrder(*a) < CtrOrder(*b); });
    for (TCtrData* x : ctrs) {
      if (x->RefObj()) continue;
      // One comment per kind, before its first constraint.
      const char* kind = x->Type() == TConstraintType::ctPKey     ? "/* Create Primary Key... */"
                         : x->Type() == TConstraintType::ctUnique ? "/* Create Unique... */"
                         : x->Type() == TConstraintType::ctFKey   ? "/* Create Foreign Key... */"
                                                                  : "/* Create Check... */";
      if (kind != lastKind) c = false;
      lastKind = kind;
      Comment(c, kind);
      std::string text = x->Def();
      // The check's source is read without the blank after CHECK; written
      // back in the usual spaced form.
      if (x->Type() == TConstraintType::ctCheck && !x->Body().empty() && x->Body()[0] == '(')
        text = "ALTER TABLE " + q(x->TblName) + " ADD " +
               (x->ObjName().empty() ? std::string() : "CONSTRAINT " + q(x->ObjName()) + " ") + "CHECK " + x->Body();
      Stmt(text, x->ObjType(), x->Caption(), O::odbCreate);
    }
  }
}

void TDBComparer::AlterProcedures() {
  [[maybe_unused]] auto [ex, m, t, co, q, crlf] = Step();
  if (prcsDone_) {
    // The second call: what a later step emptied gets the reference's body back.
    bool c = false;
    for (TPrcData* p : Of<TPrcData>(m, K::Prc)) {
      auto* r = dynamic_cast<TPrcData*>(p->RefObj());
      if (!r || gone_.count(r) || current_.count(r) || r->Body() != r->EmptyBody() || p->Body() == p->EmptyBody())
        continue;
      Comment(c, "/* Restore procedures... */");
      Stmt(p->AlterDef(), D::dboProcedure, p->ObjName(), O::odbRestore, TStatType::stProcedure);
      r->SetBody(p->Body());
    }
    return;
  }
  prcsDone_ = true;
  if (!prcs_.empty()) {
    bool c = false;
    for (TPrcData* p : prcs_) {
      Comment(c, "/* Alter Procedure... */");
      Stmt(p->AlterDef(), D::dboProcedure, p->ObjName(), O::odbAlter, TStatType::stProcedure);
      if (p->RefObj()) current_.insert(p->RefObj());
    }
  }

}

void TDBComparer::Triggers(bool alter) {
  [[maybe_unused]] auto [ex, m, t, co, q, crlf] = Step();
  if (co.Contains(TCmpObjType::coTrigger)) {
    bool c = false;
    for (TTrgData* x : Of<TTrgData>(m, K::Trg)) {
      auto* r = x->RefObj();
      if (r && r->Def() == x->Def()) continue;
      if (alter != (r != nullptr)) continue;
      Comment(c, alter ? "/* Alter exist trigger... */" : "/* Create trigger... */");
      if (r && r->EmptyDef() != x->EmptyDef()) {
        // Another header (table, activity, events, position): ALTER TRIGGER
        // would carry the body only, so the trigger is made again.
        Stmt(r->DropDef(), D::dboTrigger, r->ObjName(), O::odbDrop);
        Stmt(x->Def(), D::dboTrigger, x->ObjName(), O::odbCreate, TStatType::stTrigger);
      } else {
        Stmt(r ? x->AlterDef() : x->Def(), D::dboTrigger, x->ObjName(), r ? O::odbAlter : O::odbCreate,
             TStatType::stTrigger);
      }
      if (r) current_.insert(r);
    }
  }
}

void TDBComparer::DropGenerators() {
  [[maybe_unused]] auto [ex, m, t, co, q, crlf] = Step();
  if (co.Contains(TCmpObjType::coGenerator)) {
    bool c = false;
    for (TGnrData* g : Of<TGnrData>(t, K::Gnr)) {
      if (g->RefObj()) continue;
      Comment(c, "/* Drop generator... */");
      DoLogNextLine("Drop generator: " + g->ObjName());
      Stmt(g->DropDef(), D::dboGenerator, g->ObjName(), O::odbDrop);
    }
  }
}

void TDBComparer::UpdateFieldPositions() {
  [[maybe_unused]] auto [ex, m, t, co, q, crlf] = Step();
  // Columns in the reference's order: the kept ones as the customer has
  // them, the added ones at the end, then moved where the reference has them.
  if (co.Contains(TCmpObjType::coTable)) {
    bool c = false;
    for (TTblData* tb : Of<TTblData>(m, K::Tbl)) {
      auto* r = dynamic_cast<TTblData*>(tb->RefObj());
      if (!r) continue;
      std::vector<std::string> want, have;
      for (auto& [k, f] : tb->Flds) want.push_back(f->ObjName());
      // As the script leaves the table: the kept fields, the added ones, then
      // the computed fields made again.
      std::vector<std::string> again;
      for (const auto& [table, field] : recreate_)
        if (table == tb->ObjName()) again.push_back(field);
      const auto remade = [&](const std::string& n) { return std::find(again.begin(), again.end(), n) != again.end(); };
      for (auto& [k, f] : r->Flds)
        if (f->RefObj() && !remade(f->ObjName())) have.push_back(f->ObjName());
      for (auto& [k, f] : tb->Flds)
        if (!f->RefObj() && !remade(f->ObjName())) have.push_back(f->ObjName());
      have.insert(have.end(), again.begin(), again.end());
      if (have == want) continue;
      for (size_t i = 0; i < want.size(); ++i) {
        Comment(c, "/* Field positions... */");
        Stmt("ALTER TABLE " + q(tb->ObjName()) + " ALTER COLUMN " + q(want[i]) + " POSITION " + std::to_string(i + 1),
             D::dboField, want[i], O::odbAlter);
      }
    }
  }
}

void TDBComparer::CreateRoles() {
  [[maybe_unused]] auto [ex, m, t, co, q, crlf] = Step();
  if (co.Contains(TCmpObjType::coRole)) {
    bool c = false;
    for (TRolData* x : Of<TRolData>(m, K::Rol)) {
      if (x->RefObj() || x->UsrType != TUsrType::usrRol) continue;
      Comment(c, "/* Create roles... */");
      Stmt(x->Def(), D::dboRole, x->ObjName(), O::odbCreate);
    }
  }
}

void TDBComparer::Descriptions() {
  [[maybe_unused]] auto [ex, m, t, co, q, crlf] = Step();
  // Descriptions (COMMENT ON) of what the reference describes otherwise.
  if (co.Contains(TCmpObjType::coDescription)) {
    bool c = false;
    for (K k : {K::Dmn, K::Tbl, K::Viw, K::Prc, K::Trg, K::Exc, K::Gnr, K::Idx, K::Rol})
      for (auto& [key, o] : m.List(k)) {
        TDbObj* r = o->RefObj();
        Describe(o.get(), r, c);
        if (k == K::Prc) AddParamDescriptions(*o, r && !gone_.count(r) ? r : nullptr, c);
        if (k == K::Tbl)
          for (TDbObj* f : o->FieldList()) Describe(f, r && !gone_.count(r) ? f->RefObj() : nullptr, c);
      }
  }
}

void TDBComparer::Grants() {
  [[maybe_unused]] auto [ex, m, t, co, q, crlf] = Step();
  // Grants: a grant kind left out of the comparison is neither revoked nor
  // granted; a grant on an object the script dropped went with it.
  if (co.Contains(TCmpObjType::coGrant) || co.Contains(TCmpObjType::coRoleGrant) ||
      co.Contains(TCmpObjType::coUserGrant)) {
    const auto takesPart = [&](const TGntData& g) {
      return (g.CmpGrantType != TCmpObjType::coRoleGrant && g.CmpGrantType != TCmpObjType::coUserGrant &&
              g.CmpGrantType != TCmpObjType::coObjGrant) ||
             co.Contains(g.CmpGrantType);
    };
    const auto lost = [&](const TGntData& g) { return IsGone(g.GntObjName) || (g.GntUserType != D::dboUser &&
                                                                               g.GntUserType != D::dboRole &&
                                                                               IsGone(g.User)); };
    bool c = false;
    for (TGntData* x : Of<TGntData>(t, K::Gnt)) {
      if (!takesPart(*x) || lost(*x)) continue;
      // The system tables file views as relations, like tables; a view's
      // privileges are revoked by their names.
      if (x->GntObjType == D::dboTable && t.GetView(x->GntObjName)) x->GntObjType = D::dboView;
      if (auto* r = x->RefObj(); r && r->Def() == x->Def()) continue;
      Comment(c, "/* Revoke... */");
      ex->AddComment("/* DROP: -- " + x->Def() + " */");
      Stmt(x->DropDef(), D::dboGrant, x->ObjName(), O::odbDrop);
    }
    bool g = false;
    for (TGntData* x : Of<TGntData>(m, K::Gnt)) {
      if (!takesPart(*x)) continue;
      auto* r = dynamic_cast<TGntData*>(x->RefObj());
      if (r && r->Def() == x->Def() && !lost(*r)) continue;
      Comment(g, "/* Grant... */");
      Stmt(x->Def(), D::dboGrant, x->ObjName(), O::odbCreate);
    }
  }
}

void TDBComparer::DropRoles() {
  [[maybe_unused]] auto [ex, m, t, co, q, crlf] = Step();
  if (co.Contains(TCmpObjType::coRole)) {
    bool c = false;
    for (TRolData* x : Of<TRolData>(t, K::Rol)) {
      if (x->RefObj() || x->UsrType != TUsrType::usrRol) continue;
      Comment(c, "/* Drop roles... */");
      DoLogNextLine("Drop role: " + x->ObjName());
      Stmt(x->DropDef(), D::dboRole, x->ObjName(), O::odbDrop);
    }
  }
}

void TDBComparer::CompareDatabases() {
  if (!AllowCompare) return;
  TCustomSQLExec* ex = SQLExec();
  if (!ex) return;
  Link();
  if (OnBeforeCompare) OnBeforeCompare();
  ex->Clear();
  TObjs& m = Master();
  TObjs& t = Target();
  m.SQLExec = ex;
  t.SQLExec = ex;
  DoLogNextLine("Comparing databases...");
  WrnScript.clear();
  gone_.clear();
  goneNames_.clear();
  current_.clear();
  droppedCtrs_.clear();
  droppedComputed_.clear();
  recreate_.clear();
  fieldsChanged_ = false;
  prcsDone_ = false;
  prcs_.clear();
  createdViews_.clear();
  droppedTables_.clear();
  m.CompareObjects = CompareObjects;
  t.CompareObjects = CompareObjects;

  const auto has = [&](TCmpObjType k) { return CompareObjects.Contains(k); };
  const bool anyKey = has(TCmpObjType::coPrimaryKey) || has(TCmpObjType::coForeignKey) ||
                      has(TCmpObjType::coUnique) || has(TCmpObjType::coCheck);
  const bool anyGrant = has(TCmpObjType::coGrant) || has(TCmpObjType::coRoleGrant) || has(TCmpObjType::coUserGrant);
  const bool ib = DatabaseType == TDatabaseType::dbInterBase;
  struct Step {
    bool when;
    std::function<void()> run;
  };
  // The comparison's fixed order: each step adds its statements after its own comment.
  const Step steps[] = {
      {true, [&] { CompareTablesAndFields(); }},                                      // 1
      {true, [&] { AddScriptHeader(); }},                                             // 2
      {ib && IBServerOptions().IBCompareOptions().DbCharsetCompare, [&] { DatabaseCharset(); }},  // 3
      {anyKey, [&] { DropConstraints(); }},                                           // 4
      {has(TCmpObjType::coDomain), [&] { CreateDomains(); }},                         // 5
      {has(TCmpObjType::coFunction), [&] { CreateFunctions(); }},                     // 6
      {has(TCmpObjType::coTrigger), [&] { EmptyTriggersBeforeDrop(); }},              // 7
      {has(TCmpObjType::coProcedure), [&] { PrepareProcedures(); }},                  // 8
      {has(TCmpObjType::coTrigger), [&] { DropTriggers(); }},                         // 9
      {has(TCmpObjType::coIndex), [&] { DropIndices(); }},                            // 10
      {has(TCmpObjType::coView), [&] { DropViews(); }},                               // 11
      {has(TCmpObjType::coFunction), [&] { AlterFunctions(false); }},                 // 12
      {has(TCmpObjType::coException), [&] { DropExceptions(); }},                     // 13
      {has(TCmpObjType::coFunction), [&] { AlterFunctions(true); }},                  // 14
      {has(TCmpObjType::coDomain), [&] { AlterDomains(); }},                          // 15
      {has(TCmpObjType::coTable), [&] { CreateTables(); }},                           // 16
      {has(TCmpObjType::coTable), [&] { AlterTables(); }},                            // 17
      {has(TCmpObjType::coTable), [&] { DropTables(); }},                             // 18
      {has(TCmpObjType::coProcedure), [&] { CreateProcedures(); }},                   // 19
      {has(TCmpObjType::coDomain), [&] { DropDomains(); }},                           // 20
      {has(TCmpObjType::coView),                                                      // 21
       [&] {
         try {
           CreateViews();
         } catch (const std::exception& e) {
           DoErrorMessage(e.what());
         }
       }},
      {has(TCmpObjType::coView), [&] { AlterViews(); }},                              // 22
      {has(TCmpObjType::coRule), [&] { CreateRules(); }},                             // 23
      {has(TCmpObjType::coIndex), [&] { CreateIndices(); }},                          // 24
      {has(TCmpObjType::coIndex), [&] { AlterIndices(); }},                           // 25
      {has(TCmpObjType::coGenerator), [&] { CreateGenerators(); }},                   // 26
      {has(TCmpObjType::coException), [&] { CreateExceptions(false); }},              // 27
      {has(TCmpObjType::coException), [&] { CreateExceptions(true); }},               // 28
      {anyKey, [&] { CreateConstraints(); }},                                         // 29
      {has(TCmpObjType::coProcedure), [&] { AlterProcedures(); }},                    // 30 (no default constraints here)
      {has(TCmpObjType::coTrigger), [&] { Triggers(false); }},                        // 31
      {has(TCmpObjType::coView), [&] { CreateViews(); }},                             // 32
      {has(TCmpObjType::coTrigger), [&] { Triggers(true); }},                         // 33
      {has(TCmpObjType::coGenerator), [&] { DropGenerators(); }},                     // 34
      {has(TCmpObjType::coProcedure), [&] { AlterProcedures(); }},                    // 35
      {has(TCmpObjType::coTable), [&] { UpdateFieldPositions(); }},                   // 36
      // 37: publications, which a Firebird database has none of.
      {has(TCmpObjType::coRole), [&] { CreateRoles(); }},                             // 38
      {has(TCmpObjType::coDescription), [&] { Descriptions(); }},                     // the descriptions, gathered
      // 39: events, which a Firebird database has none of.
      {anyGrant, [&] { Grants(); }},                                                  // 40
      {has(TCmpObjType::coRole), [&] { DropRoles(); }},                               // 41
  };
  for (const Step& s : steps) {
    // A stop of the run is heard between steps.
    if (DBCTarget && DBCTarget->StopRequested()) throw EInterrompido();
    if (s.when) s.run();
  }
  if (OnAfterCompare) OnAfterCompare();
}

}  // namespace updater
