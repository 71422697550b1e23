#include "updater/core/comparer/db_comparer.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <regex>
#include <set>

#include "platform/util/text/text.h"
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

void TDBComparer::Remade(TDbObj* o) {
  gone_.insert(o);
  if (o->ObjType() == D::dboField)
    goneColumns_.insert({o->GetOwnName(), o->ObjName()});
  else
    goneNames_.insert(o->ObjName());
}

void TDBComparer::AddReConnect(TReconnect where) {
  // A reconnect runs the rest of the script on a fresh attachment, so that
  // the engine lets go of what this attachment still holds of the objects
  // about to be dropped or referenced. Firebird 3 commits every statement of
  // the script on its own and releases a dropped or changed object's metadata
  // at that commit, so the drops of tables and of indices and the creation of
  // foreign keys need no new attachment there: for Firebird 3 they add
  // nothing. The character set's change and a key's drop before the foreign
  // keys that reference it keep theirs.
  const bool fb3 = IBServerOptions().SQLServerVersion == TIBSQLServerVersionType::st_Firebird_30;
  if (fb3 && (where == TReconnect::BeforeTableDrops || where == TReconnect::BeforeIndexDrop ||
              where == TReconnect::BeforeForeignKeys))
    return;
  Stmt("RECONNECT", D::dboUnknown, {}, O::odbUnknown, TStatType::stReconnect);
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
  // A view that comes back is an altered one, and its comment says so.
  if (v->RefObj()) SQLExec()->AddComment("/* Drop altered view: " + v->ObjName() + " (recreate) */");
  DoLogNextLine("Drop view: " + v->ObjName());
  Stmt(v->DropDef(), D::dboView, v->ObjName(), O::odbDrop);
  Gone(v);
}

void TDBComparer::EmptyRoutine(TDbObj* r) {
  if (gone_.count(r) || current_.count(r)) return;
  if (auto* p = dynamic_cast<TPrcData*>(r)) {
    if (p->Body() == p->EmptyBody()) return;
    SQLExec()->AddComment("/* Empty: " + p->ObjName() + " */");
    Stmt(p->AlterEmptyDef(), D::dboProcedure, p->ObjName(), O::odbEmpty, TStatType::stProcedure);
    p->SetBody(p->EmptyBody());
  } else if (auto* t = dynamic_cast<TTrgData*>(r)) {
    if (t->Body() == t->EmptyBody()) return;
    t->SetBody(t->EmptyBody());
    SQLExec()->AddComment("/* Empty: " + t->ObjName() + " */");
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
      if (!reconnected) AddReConnect(TReconnect::BeforeKeyDrop);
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
  Remade(&c);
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
      Remade(&C);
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
  AddReConnect(TReconnect::AfterCharset);
}

void TDBComparer::DropConstraints() {
  [[maybe_unused]] auto [ex, m, t, co, q, crlf] = Step();
  // Constraints that the reference lacks or that differ: foreign keys first,
  // so that no key is dropped while a reference still needs it.
  {
    auto ctrs = Of<TCtrData>(t, K::Ctr);
    std::stable_sort(ctrs.begin(), ctrs.end(), [](auto* a, auto* b) { return CtrOrder(*a) > CtrOrder(*b); });
    for (TCtrData* x : ctrs) {
      auto* r = dynamic_cast<TCtrData*>(x->RefObj());
      if (r && CtrText(*r) == CtrText(*x)) continue;
      if (droppedTables_.count(x->TblName)) continue;  // goes with its table
      if (!r && !AllowDrops) continue;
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
      Comment(c, "/* Declare UDF */");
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
      AddReConnect(TReconnect::BeforeIndexDrop);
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
      Comment(c, "/* Drop View... */");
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
      Comment(c, r ? "/* Alter UDF(Drop/Declare) */" : "/* Drop UDF */");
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
      Comment(c, "/* Drop Exception... */");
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

namespace {

// The computed columns of `cands` in an order where each follows the columns
// of `cands` it reads; one that reads itself round (a cycle) keeps its place.
std::vector<TFldData*> ReadersLast(std::vector<TFldData*> cands) {
  std::vector<TFldData*> out;
  while (!cands.empty()) {
    bool moved = false;
    for (size_t i = 0; i < cands.size(); ++i) {
      TFldData* f = cands[i];
      bool waits = false;
      if (f->Computed())
        for (TFldData* o : cands)
          if (o != f && Mentions(f->Body(), o->ObjName())) waits = true;
      if (waits) continue;
      out.push_back(f);
      cands.erase(cands.begin() + static_cast<std::ptrdiff_t>(i));
      moved = true;
      break;
    }
    if (!moved) {
      out.push_back(cands.front());
      cands.erase(cands.begin());
    }
  }
  return out;
}

}  // namespace

void TDBComparer::CreateTables() {
  [[maybe_unused]] auto [ex, m, t, co, q, crlf] = Step();
  if (co.Contains(TCmpObjType::coTable)) {
    bool c = false;
    for (TTblData* tb : Of<TTblData>(m, K::Tbl)) {
      if (tb->RefObj()) continue;
      Comment(c, "/* Create Table... */");
      // A computed column placed before a column it reads cannot be made
      // with the table: the table is made of its stored columns, the computed
      // ones follow in an order where each comes after what it reads.
      std::vector<TFldData*> all;
      for (auto& [k, f] : tb->Flds) all.push_back(f.get());
      bool before = false;
      for (size_t i = 0; i < all.size(); ++i)
        for (size_t j = i + 1; j < all.size() && all[i]->Computed(); ++j)
          if (Mentions(all[i]->Body(), all[j]->ObjName())) before = true;
      if (!before) {
        Stmt(tb->Def(), D::dboTable, tb->ObjName(), O::odbCreate);
        continue;
      }
      tb->SetSkipComputedDef(true);
      Stmt(tb->Def(), D::dboTable, tb->ObjName(), O::odbCreate);
      tb->SetSkipComputedDef(false);
      std::vector<std::string>& order = added_[tb->ObjName()];
      std::vector<TFldData*> computed;
      for (TFldData* f : all)
        if (f->Computed()) computed.push_back(f);
        else order.push_back(f->ObjName());
      for (TFldData* f : ReadersLast(computed)) {
        Stmt("ALTER TABLE " + q(tb->ObjName()) + " ADD " + f->Def(), D::dboField, f->ObjName(), O::odbCreate);
        order.push_back(f->ObjName());
      }
    }
  }
}

void TDBComparer::CreateTableFields() {
  [[maybe_unused]] auto [ex, m, t, co, q, crlf] = Step();
  // The reference's new stored columns of the tables both sides have; the
  // computed ones come once every column they read is there and has its new
  // type (CreateComputedFields).
  if (!co.Contains(TCmpObjType::coTable)) return;
  bool a = false;
  for (TTblData* tb : Of<TTblData>(m, K::Tbl)) {
    auto* r = dynamic_cast<TTblData*>(tb->RefObj());
    if (!r || (AllowDrops && r->GlobalTemporary != tb->GlobalTemporary)) continue;  // made again in AlterTables
    for (auto& [k, f] : tb->Flds) {
      if (f->RefObj() || f->Computed()) continue;
      Comment(a, "/* Create table-fields... */");
      Stmt("ALTER TABLE " + q(tb->ObjName()) + " ADD " + f->Def(), D::dboField, f->ObjName(), O::odbCreate);
      added_[tb->ObjName()].push_back(f->ObjName());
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
    AlterTableFields();
    CreateComputedFields();
    CheckFieldPositions();
  }
}

void TDBComparer::AlterTableFields() {
  [[maybe_unused]] auto [ex, m, t, co, q, crlf] = Step();
  // The columns both sides have whose definitions differ.
  for (TTblData* tb : Of<TTblData>(m, K::Tbl)) {
    if (!tb->RefObj()) continue;
    for (auto& [k, f] : tb->Flds)
      if (auto* r = dynamic_cast<TFldData*>(f->RefObj()); r && f->Def() != r->Def()) AlterField(tb->ObjName(), *f, *r);
  }
}

void TDBComparer::CreateComputedFields() {
  [[maybe_unused]] auto [ex, m, t, co, q, crlf] = Step();
  // The reference's new computed columns and those dropped above for
  // re-creation, once every column has its new type, each after the columns
  // it reads.
  bool a = false;
  for (TTblData* tb : Of<TTblData>(m, K::Tbl)) {
    if (!tb->RefObj()) continue;
    std::vector<TFldData*> cands;
    std::set<std::string> again;
    for (const auto& [table, field] : recreate_)
      if (table == tb->ObjName()) again.insert(field);
    for (auto& [k, f] : tb->Flds)
      if ((!f->RefObj() && f->Computed()) || again.count(f->ObjName())) cands.push_back(f.get());
    for (TFldData* f : ReadersLast(cands)) {
      if (again.count(f->ObjName()))
        ex->AddComment("/* Create computed field " + tb->ObjName() + "(" + f->ObjName() + ") */");
      else
        Comment(a, "/* Create table-fields... */");
      Stmt("ALTER TABLE " + q(tb->ObjName()) + " ADD " + f->Def(), D::dboField, f->ObjName(), O::odbCreate);
      added_[tb->ObjName()].push_back(f->ObjName());
    }
  }
  if (fieldsChanged_) ex->AddComment(crlf);
}

void TDBComparer::CheckFieldPositions() {
  [[maybe_unused]] auto [ex, m, t, co, q, crlf] = Step();
  // The columns as the script leaves each table: the kept ones as the
  // customer has them, then those it adds, in the order it adds them. A table
  // where that order is not the reference's gets its positions written.
  positions_.clear();
  for (TTblData* tb : Of<TTblData>(m, K::Tbl)) {
    auto* r = dynamic_cast<TTblData*>(tb->RefObj());
    const auto it = added_.find(tb->ObjName());
    if (!r && it == added_.end()) continue;
    std::vector<std::string> want, have;
    for (auto& [k, f] : tb->Flds) want.push_back(f->ObjName());
    const std::vector<std::string> none;
    const std::vector<std::string>& added = it == added_.end() ? none : it->second;
    const auto isAdded = [&](const std::string& n) { return std::find(added.begin(), added.end(), n) != added.end(); };
    if (r)
      for (auto& [k, f] : r->Flds)
        if (f->RefObj() && !isAdded(f->ObjName())) have.push_back(f->ObjName());
    have.insert(have.end(), added.begin(), added.end());
    if (have != want) positions_.insert(tb->ObjName());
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
      if (!dt) AddReConnect(TReconnect::BeforeTableDrops);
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
    for (TPrcData* p : Of<TPrcData>(m, K::Prc)) {
      auto* r = dynamic_cast<TPrcData*>(p->RefObj());
      if (!r || gone_.count(r) || r->ParamDef() == p->ParamDef()) continue;
      ex->AddComment("/* Alter empty procedure " + p->ObjName() + " with new param-list */");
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
      Comment(c, "/* Create Views... */");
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
    Comment(c, "/* Alter View (Drop, Create)... */");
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
      StartGeneratorPastKeys(*g);
    }
    if (c) ex->AddComment(crlf);
  }
}

namespace {

// The column a trigger's body fills from the generator: NEW.<column> =
// GEN_ID(<generator>, ...) or NEXT VALUE FOR <generator>; empty when none.
std::string NumberedColumn(const std::string& body, const std::string& generator) {
  std::string g;
  for (char ch : generator) {
    if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '_') g += '\\';
    g += ch;
  }
  const std::regex assign("NEW\\s*\\.\\s*\"?([A-Za-z0-9_$]+)\"?\\s*=\\s*(GEN_ID\\s*\\(\\s*\"?" + g +
                              "\"?\\s*,|NEXT\\s+VALUE\\s+FOR\\s+\"?" + g + "(\"|\\b))",
                          std::regex::icase);
  std::smatch mt;
  return std::regex_search(body, mt, assign) ? mt[1].str() : std::string();
}

bool IsIntegerKey(const TFldData& f) {
  const TFldData* d = DataOf(f);
  if (!d || f.Computed()) return false;
  using T = TDBFieldType;
  if (d->FieldType == T::iftSmallInt || d->FieldType == T::iftInteger || d->FieldType == T::iftBigInt) return true;
  return (d->FieldType == T::iftNumeric || d->FieldType == T::iftDecimal) && d->Scale == 0;
}

}  // namespace

void TDBComparer::StartGeneratorPastKeys(const TDbObj& g) {
  [[maybe_unused]] auto [ex, m, t, co, q, crlf] = Step();
  // The body reader tells which reference trigger reads the generator and
  // for which table; the trigger's assignment (or else the table's one-column
  // primary key) names the key. The customer's rows already hold keys, so the
  // generator is moved to the largest of them: the next insert the trigger
  // numbers finds a free key. A table the script creates is empty.
  std::set<std::string> done;
  for (TTrgData* x : Of<TTrgData>(m, K::Trg)) {
    bool reads = false;
    for (auto& [n, dep] : x->UseOf())
      if (dep->Obj && (dep->Obj == &g || (dep->Obj->ObjType() == D::dboGenerator && dep->Obj->ObjName() == g.ObjName())))
        reads = true;
    if (!reads) continue;
    const std::string table = x->GetOwnName();
    auto* tb = dynamic_cast<TTblData*>(m.GetTable(table));
    if (!tb || !tb->RefObj() || gone_.count(tb->RefObj())) continue;
    std::string column = NumberedColumn(x->Body(), g.ObjName());
    if (column.empty())
      for (TCtrData* k : Of<TCtrData>(m, K::Ctr))
        if (k->Type() == TConstraintType::ctPKey && k->TblName == table && k->Flds.size() == 1) column = k->Flds[0];
    auto* f = column.empty() ? nullptr : dynamic_cast<TFldData*>(tb->FindField(column));
    if (!f || !IsIntegerKey(*f) || !done.insert(table + "." + column).second) continue;
    const std::string gn = q(g.ObjName());
    const std::string text = "EXECUTE BLOCK AS" + crlf + "DECLARE VARIABLE N BIGINT;" + crlf + "BEGIN" + crlf +
                             "  SELECT MAX(" + q(column) + ") FROM " + q(table) + " INTO :N;" + crlf +
                             "  IF (N > GEN_ID(" + gn + ", 0)) THEN N = GEN_ID(" + gn + ", N - GEN_ID(" + gn + ", 0));" +
                             crlf + "END";
    Stmt(text, D::dboGenerator, g.ObjName(), O::odbAlter, TStatType::stProcedure);
    GeneratorStarts.push_back(text);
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
      Comment(c, alter ? "/* Alter Exception... */" : "/* Create Exception... */");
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
      const bool first = !c;
      Comment(c, kind);
      if (first && x->Type() == TConstraintType::ctFKey) AddReConnect(TReconnect::BeforeForeignKeys);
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
    for (TPrcData* p : Of<TPrcData>(m, K::Prc)) {
      auto* r = dynamic_cast<TPrcData*>(p->RefObj());
      if (!r || gone_.count(r) || current_.count(r) || r->Body() != r->EmptyBody() || p->Body() == p->EmptyBody())
        continue;
      ex->AddComment("/* Restore proc. body: " + p->ObjName() + " */");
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
        Remade(r);  // its description and the privileges it holds come back below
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
  // The tables CheckFieldPositions found out of the reference's order get
  // every column's position, computed ones included, numbered from 1.
  if (co.Contains(TCmpObjType::coTable)) {
    bool c = false;
    for (TTblData* tb : Of<TTblData>(m, K::Tbl)) {
      if (!positions_.count(tb->ObjName())) continue;
      size_t i = 0;
      for (auto& [k, f] : tb->Flds) {
        Comment(c, "/* Field positions... */");
        Stmt("ALTER TABLE " + q(tb->ObjName()) + " ALTER COLUMN " + q(f->ObjName()) + " POSITION " +
                 std::to_string(++i),
             D::dboField, f->ObjName(), O::odbAlter);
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
      Comment(c, "/* Creating roles */");
      Stmt(x->Def(), D::dboRole, x->ObjName(), O::odbCreate);
    }
  }
}

void TDBComparer::Descriptions() {
  [[maybe_unused]] auto [ex, m, t, co, q, crlf] = Step();
  // Descriptions (COMMENT ON) of what the reference describes otherwise.
  if (co.Contains(TCmpObjType::coDescription)) {
    bool c = false;
    // An object the script dropped and made again counts as undescribed.
    for (K k : {K::Dmn, K::Udf, K::Tbl, K::Viw, K::Prc, K::Trg, K::Exc, K::Gnr, K::Idx, K::Rol})
      for (auto& [key, o] : m.List(k)) {
        TDbObj* r = o->RefObj();
        Describe(o.get(), r, c);
        if (k == K::Prc) AddParamDescriptions(*o, r && !gone_.count(r) ? r : nullptr, c);
        if (k == K::Tbl || k == K::Viw)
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
    // Lost with its object: a grant on an object, or on a column, that the
    // script dropped (and made again), or one held by such an object.
    const auto lost = [&](const TGntData& g) {
      for (const std::string& f : g.Flds)
        if (goneColumns_.count({g.GntObjName, f})) return true;
      return IsGone(g.GntObjName) ||
             (g.GntUserType != D::dboUser && g.GntUserType != D::dboRole && IsGone(g.User));
    };
    for (TGntData* x : Of<TGntData>(t, K::Gnt)) {
      if (!takesPart(*x) || lost(*x)) continue;
      // The system tables file views as relations, like tables; a view's
      // privileges are revoked by their names.
      if (x->GntObjType == D::dboTable && t.GetView(x->GntObjName)) x->GntObjType = D::dboView;
      if (auto* r = x->RefObj(); r && r->Def() == x->Def()) continue;
      ex->AddComment("/* DROP: -- " + x->Def() + " */");
      Stmt(x->DropDef(), D::dboGrant, x->ObjName(), O::odbDrop);
    }
    bool g = false;
    for (TGntData* x : Of<TGntData>(m, K::Gnt)) {
      if (!takesPart(*x)) continue;
      auto* r = dynamic_cast<TGntData*>(x->RefObj());
      if (r && r->Def() == x->Def() && !lost(*r)) continue;
      Comment(g, "/* Create(Add) Crant */");  // sic: the wording installers know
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
      Comment(c, "/* Dropping roles */");
      DoLogNextLine("Drop role: " + x->ObjName());
      Stmt(x->DropDef(), D::dboRole, x->ObjName(), O::odbDrop);
    }
  }
}

// The comparison's table of steps: its row, the operation (under the name
// each kind's step is known by), when it runs.
struct TDBComparer::TStepDef {
  int row;
  const char* name;
  TWhen when;
  TCmpObjType kind;
  void (TDBComparer::*run)();
};

namespace {
using C = TCmpObjType;
}  // namespace

const TDBComparer::TStepDef TDBComparer::kSteps[] = {
    {1, "CompareTablesAndFields", TWhen::Always, C::coTable, &TDBComparer::CompareTablesAndFields},
    {2, "AddScriptHeader", TWhen::Always, C::coTable, &TDBComparer::ScriptHeader},
    {3, "DatabaseCharset", TWhen::Charset, C::coTable, &TDBComparer::DatabaseCharset},
    {4, "DropConstraints", TWhen::AnyKey, C::coTable, &TDBComparer::DropConstraints},
    {5, "CreateDomains", TWhen::Kind, C::coDomain, &TDBComparer::CreateDomains},
    {6, "CreateFunctions", TWhen::Kind, C::coFunction, &TDBComparer::CreateFunctions},
    {7, "EmptyTriggersBeforeDrop", TWhen::Kind, C::coTrigger, &TDBComparer::EmptyTriggersBeforeDrop},
    {8, "PrepareProcedures", TWhen::Kind, C::coProcedure, &TDBComparer::PrepareProcedures},
    {9, "DropTriggers", TWhen::Kind, C::coTrigger, &TDBComparer::DropTriggers},
    {10, "DropIndices", TWhen::Kind, C::coIndex, &TDBComparer::DropIndices},
    {11, "DropViews", TWhen::Kind, C::coView, &TDBComparer::DropViews},
    {12, "AlterFunctions", TWhen::Kind, C::coFunction, &TDBComparer::AlterFunctions},
    {13, "DropExceptions", TWhen::Kind, C::coException, &TDBComparer::DropExceptions},
    {14, "DropFunctions", TWhen::Kind, C::coFunction, &TDBComparer::DropFunctions},
    {15, "AlterDomains", TWhen::Kind, C::coDomain, &TDBComparer::AlterDomains},
    {16, "CreateTables", TWhen::Kind, C::coTable, &TDBComparer::CreateTables},
    {17, "CreateTableFields", TWhen::Kind, C::coTable, &TDBComparer::CreateTableFields},
    {17, "AlterTables", TWhen::Kind, C::coTable, &TDBComparer::AlterTables},  // AlterTableFields, CheckFieldPositions
    {18, "DropTables", TWhen::Kind, C::coTable, &TDBComparer::DropTables},
    {19, "CreateProcedures", TWhen::Kind, C::coProcedure, &TDBComparer::CreateProcedures},
    {20, "DropDomains", TWhen::Kind, C::coDomain, &TDBComparer::DropDomains},
    {21, "CreateViews", TWhen::Kind, C::coView, &TDBComparer::CreateViewsTrapped},
    {22, "AlterViews", TWhen::Kind, C::coView, &TDBComparer::AlterViews},
    {23, "CreateRules", TWhen::Kind, C::coRule, &TDBComparer::CreateRules},
    {24, "CreateIndices", TWhen::Kind, C::coIndex, &TDBComparer::CreateIndices},
    {25, "AlterIndices", TWhen::Kind, C::coIndex, &TDBComparer::AlterIndices},
    {26, "CreateGenerators", TWhen::Kind, C::coGenerator, &TDBComparer::CreateGenerators},
    {27, "CreateExceptions", TWhen::Kind, C::coException, &TDBComparer::CreateExceptions},
    {28, "AlterExceptions", TWhen::Kind, C::coException, &TDBComparer::AlterExceptions},
    {29, "CreateConstraints", TWhen::AnyKey, C::coTable, &TDBComparer::CreateConstraints},
    {30, "AlterProcedures", TWhen::Kind, C::coProcedure, &TDBComparer::AlterProcedures},
    {30, "CreateDefaultConstraints", TWhen::KindAndKey, C::coProcedure, &TDBComparer::CreateDefaultConstraints},
    {31, "CreateTriggers", TWhen::Kind, C::coTrigger, &TDBComparer::CreateTriggers},
    {32, "CreateViews", TWhen::Kind, C::coView, &TDBComparer::CreateViews},
    {33, "AlterTriggers", TWhen::Kind, C::coTrigger, &TDBComparer::AlterTriggers},
    {34, "DropGenerators", TWhen::Kind, C::coGenerator, &TDBComparer::DropGenerators},
    {35, "AlterProcedures", TWhen::Kind, C::coProcedure, &TDBComparer::AlterProcedures},
    {36, "UpdateFieldPositions", TWhen::Kind, C::coTable, &TDBComparer::UpdateFieldPositions},
    {37, "Publications", TWhen::Kind, C::coTable, &TDBComparer::Publications},
    {38, "CreateRoles", TWhen::Kind, C::coRole, &TDBComparer::CreateRoles},
    // Row 38 ends with the roles' descriptions: every description the steps
    // leave to the end (objects changed or made again) is written there.
    {38, "Descriptions", TWhen::Kind, C::coDescription, &TDBComparer::Descriptions},
    {39, "Events", TWhen::Always, C::coTable, &TDBComparer::Events},
    {40, "Grants", TWhen::AnyGrant, C::coTable, &TDBComparer::Grants},
    {41, "DropRoles", TWhen::Kind, C::coRole, &TDBComparer::DropRoles},
};

std::vector<TDBComparer::TStepRow> TDBComparer::StepTable() {
  std::vector<TStepRow> rows;
  for (const TStepDef& s : kSteps) rows.push_back({s.row, s.name});
  return rows;
}

void TDBComparer::CreateViewsTrapped() {
  // Row 21: an exception while creating views is reported and the run goes on.
  try {
    CreateViews();
  } catch (const std::exception& e) {
    DoErrorMessage(e.what());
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

  added_.clear();
  GeneratorStarts.clear();
  positions_.clear();
  goneColumns_.clear();
  const auto has = [&](TCmpObjType k) { return CompareObjects.Contains(k); };
  const bool anyKey = has(TCmpObjType::coPrimaryKey) || has(TCmpObjType::coForeignKey) ||
                      has(TCmpObjType::coUnique) || has(TCmpObjType::coCheck);
  const bool anyGrant = has(TCmpObjType::coGrant) || has(TCmpObjType::coRoleGrant) || has(TCmpObjType::coUserGrant);
  const bool ib = DatabaseType == TDatabaseType::dbInterBase;
  for (const TStepDef& s : kSteps) {
    // A stop of the run is heard between steps.
    if (DBCTarget && DBCTarget->StopRequested()) throw EInterrompido();
    bool when = true;
    switch (s.when) {
      case TWhen::Always: break;
      case TWhen::Kind: when = has(s.kind); break;
      case TWhen::AnyKey: when = anyKey; break;
      case TWhen::AnyGrant: when = anyGrant; break;
      case TWhen::Charset: when = ib && IBServerOptions().IBCompareOptions().DbCharsetCompare; break;
      case TWhen::KindAndKey: when = has(s.kind) && anyKey; break;
    }
    if (when) (this->*s.run)();
  }
  if (OnAfterCompare) OnAfterCompare();
}

}  // namespace updater
