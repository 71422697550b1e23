/*
 * Builds in-memory database objects whose definitions are short fixed SQL texts, so a test can
 * compare what a walk recorded with plain strings. Every kind derives from one base that stores
 * type, name and class name, and the subclasses override the texts. Pair sets up two lists, a
 * comparer and one executor that all three share. A test fills the lists through Add, runs the
 * code under test, then reads the executor back through Recorded.
 */
#pragma once
// Small kinds of database objects for the walks' tests (tables with fields,
// views, procedures, domains, generators), a pair of linked master and target
// lists, and an executor that records what the walks add.
#include <memory>
#include <string>
#include <vector>

#include "updater/core/model/bases.h"
#include "updater/core/executor/sql_exec.h"
#include "updater/core/model/triggers.h"

namespace updater_test {

using namespace updater;

class Kind : public TDbObj {
public:
  Kind(TCustomObjs* o, TDbObject t, std::string name, std::string cls) : TDbObj(o), cls_(std::move(cls)) {
    SetObjType(t);
    SetObjName(name);
  }
  std::string ClassName() const override { return cls_; }
  std::string Def() const override { return def.empty() ? "CREATE " + cls_ + " " + ObjName() : def; }
  // When not empty, replaces the generated text. Only plain Kind objects honour it, since the
  // subclasses here override Def() without reading it.
  std::string def;

private:
  std::string cls_;
};

class Field : public Kind {
public:
  Field(TCustomObjs* o, TDbObj* table, std::string name) : Kind(o, TDbObject::dboField, name, "TFldData"), table_(table) {}
  std::string GetOwnName() const override { return table_->ObjName(); }
  TDbObj* OwnObj() const override { return table_; }
  std::string Def() const override { return "ALTER TABLE " + table_->ObjName() + " ADD " + ObjName() + " INTEGER"; }

private:
  // Not owned: the table owns its fields, so this pointer lasts as long as the field does.
  TDbObj* table_;
};

class Table : public Kind {
public:
  Table(TCustomObjs* o, std::string name, TDbObject t = TDbObject::dboTable, std::string cls = "TTblData")
      : Kind(o, t, name, cls) {}
  Field* AddField(const std::string& name) {
    // Each field sits in its own allocation, so pointers returned earlier stay valid when the
    // vector grows.
    fields_.push_back(std::make_unique<Field>(Objs(), this, name));
    return fields_.back().get();
  }
  std::vector<TDbObj*> FieldList() const override {
    std::vector<TDbObj*> v;
    for (auto& f : fields_) v.push_back(f.get());
    return v;
  }
  bool SkipComputedDef() const override { return skip_; }
  void SetSkipComputedDef(bool v) override { skip_ = v; }
  std::string Def() const override { return "CREATE TABLE " + ObjName() + (skip_ ? " /*no computed*/" : ""); }
  std::string DropDef() const override { return "DROP TABLE " + ObjName(); }

private:
  std::vector<std::unique_ptr<Field>> fields_;
  bool skip_ = false;
};

class View : public Table {
public:
  View(TCustomObjs* o, std::string name) : Table(o, name, TDbObject::dboView, "TViwData") {}
  std::string Def() const override { return "CREATE VIEW " + ObjName(); }
  std::string DropDef() const override { return "DROP VIEW " + ObjName(); }
};

class Proc : public Kind {
public:
  Proc(TCustomObjs* o, std::string name) : Kind(o, TDbObject::dboProcedure, name, "TPrcData") { SetBody("BEGIN WORK; END"); }
  std::string Def() const override { return "CREATE PROCEDURE " + ObjName() + " AS " + Body(); }
  std::string EmptyBody() const override { return "BEGIN EXIT; END"; }
  std::string EmptyDef() const override { return "CREATE PROCEDURE " + ObjName() + " AS " + EmptyBody(); }
  std::string DropDef() const override { return "DROP PROCEDURE " + ObjName(); }
  void SetRestoreBody(bool v) override { restore = v; }
  // Overwrites the body before recording the ALTER, so from here on Def() also gives "BEGIN EXIT;
  // END". The earlier body is not kept here.
  void AssignEmptyBody(bool) override {
    SetBody(EmptyBody());
    restore = true;
    AddStatement("ALTER PROCEDURE " + ObjName() + " AS " + EmptyBody(), TStatType::stProcedure, ObjName(),
                 TDbObject::dboProcedure, TDbOperation::odbEmpty);
  }
  bool restore = false;
};

// Two linked lists as a comparison holds them, writing into one executor.
struct Pair {
  TDBStructure masterStr, targetStr;
  TCustomDBComparer comparer;
  TIBSQLExec exec;
  // These references bind to the structures above, which must therefore stay declared first.
  TObjs& master = masterStr.Metadata();
  TObjs& target = targetStr.Metadata();

  Pair() {
    master.SetDatabaseType(TDatabaseType::dbInterBase);
    target.SetDatabaseType(TDatabaseType::dbInterBase);
    comparer.DatabaseType = TDatabaseType::dbInterBase;
    comparer.IBServerOptions().SQLServerVersion = TIBSQLServerVersionType::st_Firebird_30;
    comparer.SetDBStructureMaster(&masterStr);
    comparer.SetDBStructureTarget(&targetStr);
    comparer.SetSQLExec(&exec);
    master.SQLExec = &exec;
    target.SQLExec = &exec;
  }
  template <typename T, typename... A>
  T* Add(TObjs& objs, A&&... args) {
    auto o = std::make_unique<T>(&objs, std::forward<A>(args)...);
    // Taken before the move, which leaves o null; the list then owns the object and the caller
    // gets a plain pointer.
    T* p = o.get();
    objs.AddObj(std::move(o));
    return p;
  }
  // "caption|first line" of every statement recorded, comments as their text.
  std::vector<std::string> Recorded() const {
    // Keeps the executor's order across both lists. A statement with caption C and empty Text
    // gives "C|", as back() must not be called on an empty container.
    std::vector<std::string> r;
    for (int i = 0; i < exec.StatementsCount(); ++i) {
      TStatement* s = exec.Statements(i);
      if (s->Typ == TStatType::stComment)
        r.push_back("comment|" + s->FullText());
      else
        r.push_back(s->Caption() + "|" + (s->Text.empty() ? std::string() : s->Text.back()));
    }
    return r;
  }
};

}  // namespace updater_test
