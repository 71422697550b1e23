// The data-definition readers of the script parser.
#include <algorithm>

#include "platform/util/text/text.h"
#include "updater/core/parser/ib_parser.h"
#include "updater/core/model/kinds.h"
#include "updater/core/model/object_lists.h"
#include "updater/core/model/triggers.h"

namespace updater {

using platform::util::Trim;
using platform::util::UpperCase;
using FT = TDBFieldType;
using D = TDbObject;

// Counts brackets from the current one, so nested pairs stay inside the text: for "((a) > 1)" the
// depth runs 1, 2, 1, 0 and reading stops at the last bracket. The end position must be taken
// before NextSym moves off that bracket. If the script ends first, the loop stops at Eof and
// CheckSy is left to deal with the missing bracket.
std::string TIbParser::ReadParenText() {
  const int from = SyBegPos;
  int depth = 0;
  while (Sy != sy::Eof) {
    if (Sy == sy::LParen) ++depth;
    if (Sy == sy::RParen && --depth <= 0) break;
    NextSym();
  }
  const int to = SymbolEnd();
  CheckSy(sy::RParen);
  std::string text = Trim(Slice(from, to));
  NextSym();
  return text;
}

// Takes an optional minus sign as a symbol of its own, so "-5" is read as Minus and then 5 and
// gives -5. The value is copied before NextSym, which replaces IntVal with that of the next
// symbol.
int TIbParser::ReadInt() {
  int sign = 1;
  if (Sy == sy::Minus) sign = -1, NextSym();
  const int v = IntVal * sign;
  CheckSy(sy::Integer);
  NextSym();
  return v;
}

// Appends to names and never clears it. ParseGrant relies on this when several privileges carry
// their own column lists, which then add up in one list. Reading stops at the first symbol that is
// not an identifier, so an empty pair of brackets adds nothing.
void TIbParser::ReadColumnList(std::vector<std::string>& names) {
  CheckSy(sy::LParen);
  if (Sy != sy::LParen) return;
  NextSym();
  while (Sy == sy::Ident) {
    names.push_back(ReadName());
    if (Sy != sy::Comma) break;
    NextSym();
  }
  CheckSy(sy::RParen);
  if (Sy == sy::RParen) NextSym();
}

void TIbParser::ReadUsing(TCtrData& c) {
  if (!W("USING")) return;
  NextSym();
  // The comma operator fixes the order: DESC must be tested while it is still the current symbol,
  // and only then does the reader move on. Without either word UsingDescIndex keeps its value.
  if (W("ASC") || W("DESC")) c.UsingDescIndex = W("DESC"), NextSym();
  MustBe("INDEX");
  if (W("INDEX")) NextSym();
  c.UsingIndex = ReadName();
}

// Works in four steps: one type branch, then array bounds, then CHARACTER SET, then ReadAttributes
// for the rest of the definition. A symbol that fits no type branch is not consumed and leaves
// FieldType as it was, so the later steps still get a chance at it.
void TIbParser::ReadDataType(TFldData& f, TTblData* table, bool domain) {
  const auto length = [&] {
    // A character type without a bracket has length 1, so CHAR and CHAR(1) give the same field.
    f.FieldLength = f.CharLength = 1;
    if (Sy == sy::LParen) {
      NextSym();
      f.FieldLength = f.CharLength = IntVal;
      NextSym();
      AcceptSy(sy::RParen);
    }
  };
  static constexpr std::pair<const char*, FT> kSimple[] = {
      {"SMALLINT", FT::iftSmallInt}, {"INTEGER", FT::iftInteger}, {"INT", FT::iftInteger},
      {"BIGINT", FT::iftBigInt},     {"FLOAT", FT::iftFloat},     {"REAL", FT::iftReal},
      {"DATE", FT::iftDate},         {"TIME", FT::iftTime},       {"TIMESTAMP", FT::iftTimeStamp},
      {"BOOLEAN", FT::iftBoolean}};
  bool done = false;
  // Once a word has matched, NextSym has moved on, so the flag keeps the symbol after the type
  // from being compared with the remaining entries and taken for a second type.
  for (const auto& [w, t] : kSimple)
    if (!done && W(w)) {
      f.FieldType = t;
      NextSym();
      done = true;
    }
  if (done) {
  } else if (W("DOUBLE")) {
    NextSym();
    MustBe("PRECISION");
    if (W("PRECISION")) NextSym();
    f.FieldType = FT::iftDoublePrecision;
  } else if (W("NUMERIC") || W("DECIMAL") || W("DEC")) {
    f.FieldType = W("NUMERIC") ? FT::iftNumeric : FT::iftDecimal;
    NextSym();
    // Defaults for a missing bracket or scale: NUMERIC gives 9 and 0, NUMERIC(15) gives 15 and 0,
    // NUMERIC(15, 2) gives 15 and 2.
    f.Precision = 9, f.Scale = 0;
    if (Sy == sy::LParen) {
      NextSym();
      f.Precision = ReadInt();
      if (Sy == sy::Comma) {
        NextSym();
        f.Scale = ReadInt();
      }
      AcceptSy(sy::RParen);
    }
  } else if (W("CHAR") || W("CHARACTER") || W("VARCHAR") || W("CSTRING") || W("NCHAR")) {
    // Remembered here because the word is gone after NextSym, while the character set is only
    // filled in after a possible VARYING. CHARACTER VARYING(20) thus ends as iftVarchar with
    // length 20, and a CHARACTER SET clause further on replaces the set given to NCHAR.
    const bool national = W("NCHAR");
    f.FieldType = W("VARCHAR") ? FT::iftVarchar : W("CSTRING") ? FT::iftCstring : FT::iftChar;
    NextSym();
    if (f.FieldType == FT::iftChar && W("VARYING")) f.FieldType = FT::iftVarchar, NextSym();
    if (national) f.CharSet = "ISO8859_1";
    length();
  } else if (W("BLOB")) {
    f.FieldType = FT::iftBlob;
    f.BlobSegSize = 80;
    NextSym();
    // The short form puts the segment size first and the subtype second: BLOB(120, 1) sets
    // BlobSegSize to 120 and BlobSubType to 1. The long form below accepts SUB_TYPE and SEGMENT
    // SIZE in either order, and a repeated clause overrides the earlier one.
    if (Sy == sy::LParen) {
      NextSym();
      f.BlobSegSize = ReadInt();
      if (Sy == sy::Comma) NextSym(), f.BlobSubType = ReadInt();
      AcceptSy(sy::RParen);
    }
    while (W("SUB_TYPE") || W("SEGMENT")) {
      if (W("SUB_TYPE")) {
        NextSym();
        if (W("BINARY")) f.BlobSubType = 0, NextSym();
        else if (W("TEXT")) f.BlobSubType = 1, NextSym();
        else if (W("BLR")) f.BlobSubType = 2, NextSym();
        else if (Sy == sy::Integer || Sy == sy::Minus) f.BlobSubType = ReadInt();
        else ErrMsg("Unknown blob-subtype."), NextSym();
      } else {
        NextSym();
        MustBe("SIZE");
        if (W("SIZE")) NextSym();
        f.BlobSegSize = ReadInt();
      }
    }
  } else if (W("COMPUTED")) {
    NextSym();
    if (W("BY")) NextSym();
    ReadBody(&f, SyBegPos);
  } else if (W("TYPE")) {
    NextSym();
    MustBe("OF");
    if (W("OF")) NextSym();
    f.TypeOf = true;
    // TYPE OF COLUMN is marked as iftDomain too, but it fills TypeOfTbl and TypeOfFld and leaves
    // DomainName alone. Code that looks up a domain by DomainName has to allow for such fields.
    if (W("COLUMN")) {
      NextSym();
      f.FieldType = FT::iftDomain;
      f.TypeOfTbl = ReadName();
      AcceptSy(sy::Dot);
      f.TypeOfFld = ReadName();
    } else if (Sy == sy::Ident) {
      f.FieldType = FT::iftDomain;
      f.DomainName = ReadName();
    } else {
      // For TYPE OF before a built-in type the inner call reads everything, including bounds,
      // character set and attributes. The return keeps those steps from running a second time on
      // whatever follows.
      ReadDataType(f, table, domain);
      return;
    }
  } else if (Sy == sy::Ident || Sy == sy::String) {
    f.FieldType = FT::iftDomain;
    f.DomainName = Sy == sy::Ident ? Ident : StrVal;
    NextSym();
  }
  if (Sy == sy::LBrack) {
    f.ArrayBounds.clear();
    NextSym();
    while (Sy == sy::Integer || Sy == sy::Minus) {
      TDbArrayBound b;
      b.LowerBound = ReadInt();
      // A single number is an upper bound with the lower bound 1, so [10] becomes 1 to 10. With a
      // colon both are given, so [0:5] becomes 0 to 5. The number is first read as the lower bound
      // because the colon is only seen afterwards.
      b.UpperBound = b.LowerBound;
      if (Sy == sy::Colon) NextSym(), b.UpperBound = ReadInt();
      else b.LowerBound = 1;
      f.ArrayBounds.push_back(b);
      if (Sy != sy::Comma) break;
      NextSym();
    }
    AcceptSy(sy::RBrack);
  }
  if (W("CHARACTER")) {
    NextSym();
    MustBe("SET");
    if (W("SET")) NextSym();
    f.CharSet = UpperCase(ReadName());
    // A set equal to the database's own is stored as empty, so a column that spells out the
    // default compares equal to one that leaves it out. Both sides are upper-cased, which makes
    // the test independent of case.
    if (f.CharSet == UpperCase(fIBServerOptions.DBCharSet())) f.CharSet.clear();
  }
  ReadAttributes(f, table, domain);
}

// Accepts the clauses in whatever order they come and stops, without consuming it, at the first
// symbol that starts none of them, such as the comma or bracket after a column. The flags decide
// about constraints: a domain keeps its check in CheckDef, a table column hands over to
// ReadConstraint, and for parameters, which have neither, a constraint word ends the loop.
void TIbParser::ReadAttributes(TFldData& f, TTblData* table, bool domain) {
  while (Sy != sy::Eof && Sy != sy::Term) {
    if (W("DEFAULT") || Sy == sy::Eq) {
      NextSym();
      std::string text;
      ReadDefault(&f, text);
      f.SetDefValue(text);
      // A default that only repeats the domain's own is dropped, so the column counts as
      // inheriting it. This works only when the domain is already in the list; otherwise the
      // column keeps its text.
      if (f.FieldType == FT::iftDomain && Objs)
        if (auto* d = dynamic_cast<TDmnData*>(Objs->Find(TObjList::Dmn, f.DomainName)))
          if (!text.empty() && d->Data().DefValue() == f.DefValue()) f.SetDefValue({});
    } else if (W("NOT")) {
      NextSym();
      MustBe("NULL");
      if (W("NULL")) NextSym();
      f.Nullable = false;
    } else if (W("NULL")) {
      NextSym();
    } else if (W("COLLATE")) {
      NextSym();
      f.Collation = ReadName();
    } else if (W("BY")) {
      NextSym();
      if (W("DESCRIPTOR")) f.FncByDescriptor = true;
      else if (W("VALUE")) f.FncByValue = true;
      else ErrMsg("Must be: BY DESCRIPTOR / BY VALUE");
      NextSym();
    } else if (domain && (W("CHECK") || W("CONSTRAINT"))) {
      if (W("CONSTRAINT")) {
        NextSym();
        if (!W("CHECK")) NextSym();  // a constraint name
      }
      MustBe("CHECK");
      NextSym();
      f.CheckDef = ReadParenText();
    } else if (!domain && table && (W("CONSTRAINT") || W("CHECK") || W("PRIMARY") || W("UNIQUE") || W("FOREIGN") ||
                                    W("REFERENCES"))) {
      std::string name;
      if (W("CONSTRAINT")) {
        NextSym();
        name = ReadName();
      }
      ReadConstraint(name, &f, table->ObjName(), false);
    } else {
      break;
    }
  }
}

// Serves column constraints, where column is set and supplies the name when no column list is
// written, and table constraints, where it is null. The object belongs to this method until AddObj
// at the end. CREATE TABLE and column attributes pass raise as false, since ParseCreateTable
// raises one event for the whole statement.
void TIbParser::ReadConstraint(const std::string& named, TFldData* column, const std::string& tableName, bool raise) {
  auto c = std::make_unique<TCtrData>(Objs);
  c->SetObjName(named);
  // The column's own table name wins over the argument, and the argument serves when there is no
  // column or its OwnName is empty.
  c->TblName = column && !column->OwnName.empty() ? column->OwnName : tableName;
  TDbObj* table = FindObject(D::dboTable, c->TblName);
  const auto link = [&](TDbObj* t) { LinkObj(c.get(), t); };
  if (W("CHECK")) {
    c->SetType(TConstraintType::ctCheck);
    ReadBody(c.get(), -1);
    DoLogNextLine("Check: " + c->Def());
    if (raise) Raise(TStatType::stStatement, named, D::dboCheck, TDbOperation::odbCreate);
  } else if (W("FOREIGN") || W("REFERENCES")) {
    c->SetType(TConstraintType::ctFKey);
    if (W("FOREIGN")) {
      NextSym();
      MustBe("KEY");
      if (W("KEY")) NextSym();
      ReadColumnList(c->Flds);
    } else if (column) {
      c->Flds.push_back(column->ObjName());
    }
    MustBe("REFERENCES");
    if (W("REFERENCES")) NextSym();
    c->RefTblName = ReadName();
    // The bracket is optional; without it RefFlds stays empty, which is how a reference that names
    // no columns is recorded.
    if (Sy == sy::LParen) ReadColumnList(c->RefFlds);
    link(table);
    link(FindObject(D::dboTable, c->RefTblName));
    while (W("ON")) {
      NextSym();
      // Points at the field that the action will set, so DELETE and UPDATE share the code below:
      // ON DELETE SET NULL stores udaNull in OnDelete. After an unknown word it is null, and the
      // action is still read but stored nowhere. NO ACTION writes nothing and leaves the field at
      // its initial value.
      TUDAction* rule = W("DELETE") ? &c->OnDelete : W("UPDATE") ? &c->OnUpdate : nullptr;
      if (!rule) ErrMsg("Missing: UPDATE/DELETE");
      NextSym();
      if (W("NO")) {
        NextSym();
        MustBe("ACTION");
        NextSym();
      } else if (W("CASCADE")) {
        if (rule) *rule = TUDAction::udaCascade;
        NextSym();
      } else if (W("SET")) {
        NextSym();
        if (W("DEFAULT")) {
          if (rule) *rule = TUDAction::udaDefault;
        } else if (W("NULL")) {
          if (rule) *rule = TUDAction::udaNull;
        } else {
          ErrMsg("Missing: DEFAULT/NULL");
        }
        NextSym();
      } else {
        ErrMsg("Unknown action into UPDATE/DELETE rule.");
        NextSym();
      }
    }
    ReadUsing(*c);
    DoLogNextLine("Foreign key 1: " + c->Def());
    // An equal foreign key leads only to warnings here; reading goes on and the new one still
    // reaches AddObj.
    if (Objs && Objs->Find(TObjList::Ctr, c->ObjKeyDef())) {
      WrnMsg("Duplicate Foreign Key:");
      WrnMsg(c->Def());
      WrnMsg("");
    }
    DoLogNextLine("Foreign key 2: " + c->Def());
    if (raise) Raise(TStatType::stStatement, named, D::dboFKey, TDbOperation::odbCreate);
  } else if (W("PRIMARY") || W("UNIQUE")) {
    const bool primary = W("PRIMARY");
    c->SetType(primary ? TConstraintType::ctPKey : TConstraintType::ctUnique);
    NextSym();
    if (primary) {
      MustBe("KEY");
      if (W("KEY")) NextSym();
    }
    // A column constraint normally has no list and then covers just its own column; a written list
    // takes precedence.
    if (Sy == sy::LParen) ReadColumnList(c->Flds);
    else if (column) c->Flds.push_back(column->ObjName());
    ReadUsing(*c);
    link(table);
    if (primary && Objs) {
      for (auto& [k, o] : Objs->List(TObjList::Ctr)) {
        auto* e = dynamic_cast<TCtrData*>(o.get());
        if (!e || e->ctType != TConstraintType::ctPKey || e->TblName != c->TblName) continue;
        WrnMsg("Duplicate Primary Key, Table: " + QuoteIdent(c->TblName) + " (convert to Unique)");
        WrnMsg(e->Def());
        WrnMsg(c->Def());
        c->SetType(TConstraintType::ctUnique);
        WrnMsg(c->Def());
        WrnMsg("");
        DoLogNextLine("Primary key: " + c->Def());
        if (raise) Raise(TStatType::stStatement, named, D::dboPKey, TDbOperation::odbCreate);
        UnlinkDepends(*c);
        return;
      }
    }
    DoLogNextLine((primary ? "Primary key: " : "Unique: ") + c->Def());
    if (raise) Raise(TStatType::stStatement, named, primary ? D::dboPKey : D::dboUnique, TDbOperation::odbCreate);
  } else {
    ErrMsg("Missing: PRIMARY... or UNIQUE...");
    return;
  }
  if (Objs && Objs->IBServerOptions().IBCompareOptions().IgnoreIBEObjects &&
      (c->ObjName().rfind("IBE$", 0) == 0 || c->TblName.rfind("IBE$", 0) == 0)) {
    // The constraint is not filed and is destroyed on return, so its links to the tables have to
    // go first.
    UnlinkDepends(*c);
    return;
  }
  AddObj(std::move(c));
}

// Files the table before its columns are read and fills it in place through a plain pointer, so
// each column type and constraint is added to the object already in the list. The event comes
// last, at the terminator, when the definition is complete.
void TIbParser::ParseCreateTable(bool globalTemporary) {
  NextSym();
  const std::string t = ReadName();
  DoLogNextLine("Table: " + t);
  auto tbl = std::make_unique<TTblData>(Objs);
  tbl->SetObjName(t);
  tbl->GlobalTemporary = globalTemporary;
  TableName = t;
  if (W("EXTERNAL")) {
    NextSym();
    if (W("FILE")) NextSym();
    tbl->ExternalFile = StrVal;
    NextSym();
  }
  // Filed first, so that its columns' constraints find it.
  TTblData* table = tbl.get();
  // Takes the table back if the list refuses it. It then moves to unfiled, as it does when there
  // is no list at all, so the table pointer used throughout the method stays valid until the end
  // in all three cases.
  std::unique_ptr<TDbObj> rejected;
  if (Objs) Objs->AddObj(std::move(tbl), false, &rejected);
  std::unique_ptr<TTblData> unfiled(static_cast<TTblData*>(rejected.release()));
  if (!Objs) unfiled = std::move(tbl);
  AcceptSy(sy::LParen);
  while (Sy != sy::Eof && Sy != sy::Term && Sy != sy::RParen) {
    if (W("CONSTRAINT")) {
      NextSym();
      const std::string name = ReadName();
      ReadConstraint(name, nullptr, t, false);
    } else if (W("PRIMARY") || W("UNIQUE") || W("FOREIGN") || W("CHECK")) {
      ReadConstraint({}, nullptr, t, false);
    } else if (Sy == sy::Ident) {
      auto f = std::make_unique<TFldData>(Objs);
      f->SetObjName(Ident);
      f->FieldName = Ident;
      f->OwnName = t;
      f->SetOwnObj(table);
      // Positions count from 0, and this must come before AddFld, which makes the list one longer.
      f->Position = static_cast<int>(table->Flds.size());
      FieldName = Ident;
      NextSym();
      // The column joins the table before its type is read, because ReadDataType can reach
      // ReadConstraint, which needs the column's name and owner. The list owns the field from here
      // on, so the returned pointer is used.
      TFldData* col = table->AddFld(std::move(f));
      ReadDataType(*col, table, false);
      if (col->FieldType == FT::iftDomain && Objs)
        if (TDbObj* d = Objs->Find(TObjList::Dmn, col->DomainName)) LinkObj(col, d);
    } else {
      ErrMsg("Missing: <Ident> (" + SymbolName(Sy) + ")");
      // Skipping one symbol guarantees progress after an error. If neither a comma nor the closing
      // bracket follows, the loop ends and SkipTo below finds the end of the statement.
      NextSym();
    }
    if (Sy == sy::Comma) NextSym();
    else if (Sy != sy::RParen) break;
  }
  AcceptSy(sy::RParen);
  if (W("ON")) {
    NextSym();
    MustBe("COMMIT");
    NextSym();
    if (W("DELETE")) table->TblOnCommit = TTblOnCommit::tocDelete;
    else if (W("PRESERVE")) table->TblOnCommit = TTblOnCommit::tocPreserve;
    else ErrMsg("Must be: DELETE ROWS / PRESERVE ROWS.");
    NextSym();
    if (W("ROWS")) NextSym();
  }
  TableName.clear();
  FieldName.clear();
  SkipTo({sy::Eof, sy::Term});
  Raise(TStatType::stStatement, t, D::dboTable, TDbOperation::odbCreate);
  if (Sy == sy::Term) NextSym();
  // An unfiled table dies with this method, so links that involve it are removed before that.
  if (unfiled) UnlinkDepends(*unfiled);
}

void TIbParser::ParseCreateIndex(bool unique, bool desc) {
  NextSym();
  auto x = std::make_unique<TIdxData>(Objs);
  x->Unique = unique;
  x->Desc = desc;
  x->SetObjName(ReadName());
  MustBe("ON");
  if (W("ON")) NextSym();
  x->TblName = ReadName();
  if (W("COMPUTED")) {
    NextSym();
    if (W("BY")) NextSym();
    ReadBody(x.get(), SyBegPos);
  } else {
    std::vector<std::string> cols;
    ReadColumnList(cols);
    for (const auto& c : cols) {
      auto f = std::make_unique<TFldData>(Objs);
      f->SetObjName(c);
      x->Flds.emplace_back(c, std::move(f));
    }
  }
  // Counted from the fields filed above: an index on (A, B) has 2 segments.
  x->SegmentCount = static_cast<int>(x->Flds.size());
  DoLogNextLine("Index: " + x->Def());
  const std::string name = x->ObjName();
  SkipTo({sy::Eof, sy::Term});
  Raise(TStatType::stStatement, name, D::dboIndex, TDbOperation::odbCreate);
  AddObj(std::move(x));
  if (Sy == sy::Term) NextSym();
}

void TIbParser::ParseCreateDomain() {
  NextSym();
  auto d = std::make_unique<TDmnData>(Objs);
  const std::string name = ReadName();
  d->SetObjName(name);
  d->Data().SysName = name;
  if (W("AS")) NextSym();
  // An exception while reading the type is turned into an error message. The domain is still filed
  // with what was read up to then, and SkipTo resumes at the terminator, so the statements after
  // it are parsed as usual.
  try {
    ReadDataType(d->Data(), nullptr, true);
  } catch (const std::exception& e) {
    ErrMsg(e.what());
  }
  DoLogNextLine("Domain: " + name);
  SkipTo({sy::Eof, sy::Term});
  Raise(TStatType::stStatement, name, D::dboDomain, TDbOperation::odbCreate);
  AddObj(std::move(d));
  if (Sy == sy::Term) NextSym();
}

void TIbParser::ParseException(bool isCreate) {
  NextSym();
  const std::string name = ReadName();
  const std::string msg = StrVal;
  CheckSy(sy::String);
  if (Sy == sy::String) NextSym();
  DoLogNextLine("Exception: " + name);
  SkipTo({sy::Eof, sy::Term});
  Raise(TStatType::stStatement, name, D::dboException, TDbOperation::odbCreate);
  // An altered exception that is already filed gets its new text in place, so the object and what
  // refers to it remain. If ALTER names one that is not in the list, a new object is filed as for
  // CREATE.
  auto* e = isCreate ? nullptr : dynamic_cast<TExcData*>(FindObject(D::dboException, name));
  if (e) {
    e->Msg = msg;
  } else {
    auto n = std::make_unique<TExcData>(Objs);
    n->SetObjName(name);
    n->Msg = msg;
    AddObj(std::move(n));
  }
  if (Sy == sy::Term) NextSym();
}

void TIbParser::ParseDeclareFunction() {
  NextSym();
  if (W("EXTERNAL")) NextSym();
  if (W("FUNCTION")) NextSym();
  auto u = std::make_unique<TUdfData>(Objs);
  const std::string name = ReadName();
  u->SetObjName(name);
  static constexpr const char* kTypes[] = {"BLOB",    "CHAR",    "CSTRING", "DATE",     "DECIMAL",  "DOUBLE",
                                           "FLOAT",   "INTEGER", "NUMERIC", "REAL",     "SMALLINT", "TIME",
                                           "TIMESTAMP", "VARCHAR", "NCHAR", "BIGINT", "BOOLEAN", "INT", "CHARACTER"};
  const auto isType = [&] { return std::any_of(std::begin(kTypes), std::end(kTypes), [&](const char* w) { return W(w); }); };
  // Tests for a type word first because ReadDataType would take a plain identifier for a domain
  // name. The loop thus ends at RETURNS, and a function without parameters leaves PrmList empty.
  while (isType()) {
    auto f = std::make_unique<TFldData>(Objs);
    f->SetOwnObj(u.get());
    f->OwnName = name;
    ReadDataType(*f, nullptr, false);
    u->PrmList.emplace_back(std::string(), std::move(f));
    if (Sy == sy::Comma) NextSym();
  }
  MustBe("RETURNS");
  if (W("RETURNS")) NextSym();
  // RETURNS PARAMETER 2 stores only the number 2 in FncParameter; no type is read for the result
  // in that form.
  if (W("PARAMETER")) {
    NextSym();
    u->RtnFld.FncParameter = ReadInt();
  } else {
    ReadDataType(u->RtnFld, nullptr, false);
  }
  if (W("FREE_IT")) u->FreeIt = true, NextSym();
  while (W("ENTRY_POINT") || W("MODULE_NAME")) {
    // The target is chosen while the keyword is current, since NextSym then replaces it with the
    // string to be stored. The two clauses may come in either order.
    std::string& target = W("ENTRY_POINT") ? u->EntryPoint : u->ModuleName;
    NextSym();
    target = StrVal;
    NextSym();
  }
  DoLogNextLine("External function: " + name);
  SkipTo({sy::Eof, sy::Term});
  Raise(TStatType::stStatement, name, D::dboFunction, TDbOperation::odbCreate);
  AddObj(std::move(u));
  if (Sy == sy::Term) NextSym();
}

// Works on one pointer for both cases: the filed procedure for an ALTER that finds it, otherwise a
// fresh object that is filed at the end. The filed one is rewritten in place, so its old body and
// parameters are cleared before the new ones are read.
void TIbParser::ParseProcedure(bool isCreate) {
  NextSym();
  const std::string name = ReadName();
  DoLogNextLine("Procedure: " + name);
  TPrcData* p = isCreate ? nullptr : dynamic_cast<TPrcData*>(FindObject(D::dboProcedure, name));
  std::unique_ptr<TPrcData> fresh;
  if (!p) {
    fresh = std::make_unique<TPrcData>(Objs);
    fresh->SetObjName(name);
    p = fresh.get();
  }
  p->SetBody({});
  // The old lists are moved out before ClearParams, because they hold the descriptions that the
  // new text cannot supply.
  TFldList oldParams = std::move(p->ParamList()), oldReturns = std::move(p->ReturnList());
  p->ClearParams();
  const auto params = [&](bool output) {
    AcceptSy(sy::LParen);
    while (Sy == sy::Ident) {
      auto f = std::make_unique<TFldData>(Objs);
      f->SetObjName(Ident);
      f->FieldName = Ident;
      NextSym();
      TFldData* prm = p->AddParam(std::move(f), output);
      ReadDataType(*prm, nullptr, false);
      if (Sy != sy::Comma) break;
      NextSym();
    }
    AcceptSy(sy::RParen);
  };
  if (Sy == sy::LParen) params(false);
  if (W("RETURNS")) {
    NextSym();
    params(true);
  }
  MustBe("AS");
  if (W("AS")) ReadBody(p, -1);
  // Carries descriptions over to new parameters with the same key. Inputs and outputs are matched
  // separately, so a parameter that was renamed, or moved from one list to the other, starts
  // without one. For a new procedure the old lists are empty and nothing happens.
  const auto keep = [](TFldList& now, const TFldList& before) {
    for (auto& [k, f] : now)
      if (TFldData* o = FindFld(before, k)) f->SetDescription(o->Description());
  };
  keep(p->ParamList(), oldParams);
  keep(p->ReturnList(), oldReturns);
  p->SourceBody = p->Body();
  SkipTo({sy::Eof, sy::Term});
  Raise(TStatType::stStatement, name, D::dboProcedure, isCreate ? TDbOperation::odbCreate : TDbOperation::odbAlter);
  if (fresh) AddObj(std::move(fresh));
  if (Sy == sy::Term) NextSym();
}

// Clauses that an ALTER leaves out keep their stored values, which is why activity, event,
// position and body are each read only when their word is there. CREATE insists on BEFORE or AFTER
// unless ON was given.
void TIbParser::ParseTrigger(bool isCreate) {
  NextSym();
  const std::string name = ReadName();
  TTrgData* tr = isCreate ? nullptr : dynamic_cast<TTrgData*>(FindObject(D::dboTrigger, name));
  // Follows what was found rather than which statement was read: altering a trigger that is not in
  // the list is reported as a creation.
  const TDbOperation op = tr ? TDbOperation::odbAlter : TDbOperation::odbCreate;
  std::unique_ptr<TTrgData> fresh;
  if (!tr) {
    fresh = std::make_unique<TTrgData>(Objs);
    fresh->SetObjName(name);
    // Stands for triggers that belong to no table; a FOR clause replaces it with the relation's
    // name.
    fresh->SetOwnName("DATABASE");
    tr = fresh.get();
  }
  if (W("FOR")) {
    NextSym();
    tr->SetOwnName(ReadName());
    if (tr->OwnObj()) LinkObj(tr, tr->OwnObj());
  }
  if (W("ACTIVE") || W("INACTIVE")) tr->Active = W("ACTIVE"), NextSym();
  if (W("ON")) {
    NextSym();
    std::string ev = UpperCase(Ident);
    NextSym();
    if (ev == "TRANSACTION") ev += " " + UpperCase(Ident), NextSym();
    static const char* kEvents[] = {"CONNECT", "DISCONNECT", "TRANSACTION START", "TRANSACTION COMMIT",
                                    "TRANSACTION ROLLBACK"};
    const auto it = std::find(std::begin(kEvents), std::end(kEvents), ev);
    // The type number is 8192 plus the event's place in the list: CONNECT gives 8192, TRANSACTION
    // START 8194 and TRANSACTION ROLLBACK 8196. The order of kEvents therefore must not change.
    if (it == std::end(kEvents)) ErrMsg("Unknown event for database trigger");
    else tr->EventType = ev, tr->Typ = 8192 + static_cast<int>(it - std::begin(kEvents));
  } else if (isCreate || W("BEFORE") || W("AFTER")) {
    int code = 0;
    if (W("BEFORE")) tr->BefAft = TBefAftType::baBefore;
    else if (W("AFTER")) tr->BefAft = TBefAftType::baAfter, code = 1;
    else ErrMsg("Must be: BEFORE / AFTER");
    NextSym();
    // Cleared so that an ALTER replaces the earlier set of actions instead of adding to it.
    tr->InsUpdDel = {};
    for (int slot = 0; slot < 3; ++slot) {
      int action = 0;
      if (W("INSERT")) action = 1, tr->InsUpdDel.Include(TInsUpdDel::iudInsert);
      else if (W("UPDATE")) action = 2, tr->InsUpdDel.Include(TInsUpdDel::iudUpdate);
      else if (W("DELETE")) action = 3, tr->InsUpdDel.Include(TInsUpdDel::iudDelete);
      else break;
      // Each action takes two bits, above the lowest bit that marks AFTER, and 1 is subtracted at
      // the end. BEFORE INSERT is 2 - 1 = 1, AFTER INSERT is 1 + 2 - 1 = 2, and BEFORE INSERT OR
      // UPDATE is 2 + 16 - 1 = 17. The slot depends on the written order, so UPDATE OR INSERT
      // gives 4 + 8 - 1 = 11 instead.
      code += action << (1 + 2 * slot);
      NextSym();
      if (W("OR")) NextSym();
    }
    tr->Typ = code - 1;
  }
  if (W("POSITION")) {
    NextSym();
    tr->Position = ReadInt();
  }
  DoLogNextLine("Trigger: " + name);
  if (W("AS")) ReadBody(tr, SyBegPos);
  tr->SourceBody = tr->Body();
  SkipTo({sy::Eof, sy::Term});
  Raise(TStatType::stStatement, name, D::dboTrigger, op);
  if (fresh) AddObj(std::move(fresh));
  if (Sy == sy::Term) NextSym();
}

void TIbParser::ParseView() {
  NextSym();
  auto v = std::make_unique<TViwData>(Objs);
  const std::string name = ReadName();
  v->SetObjName(name);
  // The column list is optional. Fields made from it carry only a name, since the statement states
  // no types there.
  if (Sy == sy::LParen) {
    std::vector<std::string> cols;
    ReadColumnList(cols);
    for (const auto& c : cols) {
      auto f = std::make_unique<TFldData>(Objs);
      f->SetObjName(c);
      v->AddFld(std::move(f));
    }
  }
  DoLogNextLine("View: " + name);
  MustBe("AS");
  if (W("AS")) ReadBody(v.get(), -1);
  SkipTo({sy::Eof, sy::Term});
  Raise(TStatType::stStatement, name, D::dboView, TDbOperation::odbCreate);
  if (Sy == sy::Term) NextSym();
  AddObj(std::move(v));
}

void TIbParser::ParseGrant() {
  NextSym();
  auto g = std::make_unique<TGntData>(Objs);
  g->Line = Line;
  using P = TGrantPrivilege;
  static constexpr std::pair<const char*, P> kPrivileges[] = {{"DELETE", P::gntDelete},   {"EXECUTE", P::gntExecute},
                                                              {"INSERT", P::gntInsert},   {"REFERENCES", P::gntReferences},
                                                              {"SELECT", P::gntSelect},   {"UPDATE", P::gntUpdate}};
  const auto privilege = [&] {
    return W("ALL") || std::any_of(std::begin(kPrivileges), std::end(kPrivileges), [&](auto& p) { return W(p.first); });
  };
  // A privilege word tells a grant on an object from a grant of a role: without one, the name that
  // follows is taken as the role being granted.
  if (privilege()) {
    while (privilege()) {
      if (W("ALL")) {
        // ALL stands for the five table privileges; EXECUTE is not among them and has to be named.
        for (P p : {P::gntInsert, P::gntUpdate, P::gntDelete, P::gntSelect, P::gntReferences}) g->Privilege.Include(p);
        NextSym();
        if (W("PRIVILEGES")) NextSym();
      } else {
        for (const auto& [w, p] : kPrivileges)
          if (W(w)) g->Privilege.Include(p);
        NextSym();
      }
      if (Sy == sy::LParen) ReadColumnList(g->Flds);
      if (Sy != sy::Comma) break;
      NextSym();
    }
    MustBe("ON");
    if (W("ON")) NextSym();
    if (W("PROCEDURE")) g->GntObjType = D::dboProcedure, NextSym();
    else if (W("TABLE")) g->GntObjType = D::dboTable, NextSym();
    else if (W("TRIGGER")) g->GntObjType = D::dboTrigger, NextSym();
    else if (W("VIEW")) g->GntObjType = D::dboView, NextSym();
    g->GntObjName = ReadName();
    // When no object kind was written, the name is looked up among the tables, then the views. A
    // name starting with RDB$ that is granted SELECT counts as a table even though it is not
    // filed. Otherwise the kind stays dboUnknown.
    if (g->GntObjType == D::dboUnknown) {
      if (FindObject(D::dboTable, g->GntObjName)) g->GntObjType = D::dboTable;
      else if (FindObject(D::dboView, g->GntObjName)) g->GntObjType = D::dboView;
      else if (UpperCase(g->GntObjName).rfind("RDB$", 0) == 0 && g->Privilege.Contains(P::gntSelect))
        g->GntObjType = D::dboTable;
    }
  } else {
    g->GntObjName = ReadName();
    g->GntObjType = D::dboRole;
  }
  MustBe("TO");
  if (W("TO")) NextSym();
  if (W("PROCEDURE") || W("TRIGGER") || W("VIEW")) {
    g->GntUserType = W("PROCEDURE") ? D::dboProcedure : W("TRIGGER") ? D::dboTrigger : D::dboView;
    g->CmpGrantType = TCmpObjType::coObjGrant;
    NextSym();
  } else if (W("USER")) {
    g->GntUserType = D::dboUser;
    g->CmpGrantType = TCmpObjType::coUserGrant;
    NextSym();
  } else {
    // Provisional: with no word before the name it may be a user, a role or an object.
    // CmpGrantType is left alone, so the role test below and later Link_Depend can decide by the
    // name.
    g->GntUserType = D::dboUser;
  }
  g->User = ReadName();
  if (g->CmpGrantType == TCmpObjType::coGrant && Objs && Objs->Find(TObjList::Rol, "Role: " + g->User))
    g->GntUserType = D::dboRole;
  if (W("WITH")) {
    NextSym();
    if (W("GRANT") || W("ADMIN")) g->Option = 1;
    else ErrMsg("Must be: with GRANT/ADMIN option");
    NextSym();
    if (W("OPTION")) NextSym();
  }
  SkipStatement();
  DoLogNextLine("Grant: " + g->Def());
  if (!Objs) return;
  if (Objs->IBServerOptions().IBCompareOptions().IgnoreIBEObjects && g->GntObjName.rfind("IBE$", 0) == 0) return;
  AddGrant(*Objs, std::move(g));
}

// Runs when the lists are filled, because a script may name objects before it creates them. Grants
// are settled and duplicate indices removed before the base class links, and the domains come last
// because their step reads the views' UseOf entries.
void TIbParser::Link_Depend() {
  if (!Objs) return TCustomSQLParser::Link_Depend();
  for (auto& [k, o] : Objs->List(TObjList::Gnt)) {
    auto* g = dynamic_cast<TGntData*>(o.get());
    if (!g || g->CmpGrantType != TCmpObjType::coGrant) continue;
    // The order decides when a name is used twice: a role wins over a table, view, procedure or
    // trigger, and only a name that matches none of them counts as a user.
    if (Objs->Find(TObjList::Rol, "Role: " + g->User)) g->CmpGrantType = TCmpObjType::coRoleGrant;
    else if (FindObject(D::dboTable, g->User) || FindObject(D::dboView, g->User) ||
             FindObject(D::dboProcedure, g->User) || FindObject(D::dboTrigger, g->User))
      g->CmpGrantType = TCmpObjType::coObjGrant;
    else g->CmpGrantType = TCmpObjType::coUserGrant;
  }
  auto& idx = Objs->List(TObjList::Idx);
  // Walks backwards so that erasing is harmless to the loop: erase returns the element after the
  // removed one, and the decrement at the top then steps to the one before it.
  for (auto it = idx.end(); it != idx.begin();) {
    --it;
    auto* x = dynamic_cast<TIdxData*>(it->second.get());
    TCtrData* match = nullptr;
    for (auto& [k, o] : Objs->List(TObjList::Ctr)) {
      auto* c = dynamic_cast<TCtrData*>(o.get());
      if (!x || !c || c->ctType == TConstraintType::ctCheck || c->ObjName() != x->ObjName() || c->TblName != x->TblName)
        continue;
      std::vector<std::string> cols;
      for (auto& [n, f] : x->Flds) cols.push_back(n);
      // Name, table and column order must all agree. An index on (B, A) stays even if a constraint
      // of the same name covers (A, B).
      if (cols == c->Flds) match = c;
    }
    if (match) {
      DoLogNextLine("Remove index: " + x->Def() + std::string(CRLF) + "for constraint: " + match->Def());
      it = idx.erase(it);
    }
  }
  TCustomSQLParser::Link_Depend();
  for (auto& [dk, d] : Objs->List(TObjList::Dmn)) {
    for (auto& [tk, t] : Objs->List(TObjList::Tbl)) {
      for (auto& [fn, f] : static_cast<TTblData&>(*t).Flds) {
        if (f->FieldType != FT::iftDomain || f->DomainName != d->ObjName()) continue;
        LinkObj(f.get(), d.get());
        for (auto& [vk, v] : Objs->List(TObjList::Viw))
          for (auto& [un, u] : v->UseOf())
            if ((u->Obj == t.get() && u->ObjField == fn) || u->Obj == f.get()) {
              LinkObj(v.get(), d.get(), fn);
              break;
            }
      }
    }
  }
}

}  // namespace updater
