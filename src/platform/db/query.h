#pragma once
// Statements with named parameters and the values they read and take.
//
//   TQuery q(tr, "SELECT NOME_CLI FROM CLIENTE WHERE COD_CLI = :COD");
//   q.ParamByName("COD") = 7;
//   q.Open();
//   while (!q.Eof()) { use(q.FieldByName("NOME_CLI").AsString()); q.Next(); }
//
// A statement run outside an explicit transaction commits on its own, also one
// with RETURNING (whose row can then be read like a select's).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QVariant>

#include "platform/db/connection.h"
#include "platform/util/types.h"

class QSqlQuery;
class QSqlRecord;

namespace platform::db {

// One value read from a row or given to a parameter.
class TValue {
public:
  TValue() = default;
  explicit TValue(QVariant v) : v_(std::move(v)) {}

  bool IsNull() const { return v_.isNull() || !v_.isValid(); }
  // Text as stored (fixed-width columns lose their padding blanks). A floating value
  // with no fraction reads as a whole number ("12000000", never "1.2E7");
  // null reads as "".
  std::string AsString() const;
  // Whole numbers; text is read after trimming; null or unreadable gives `def`.
  int32_t AsInteger(int32_t def = 0) const;
  int64_t AsInt64(int64_t def = 0) const;
  double AsFloat(double def = 0) const;
  bool AsBoolean() const;  // "S", "1", "T" or a number other than 0
  QDate AsDate() const;
  QTime AsTime() const;
  QDateTime AsDateTime() const;
  // Days since 1899-12-30 with the time as the fraction; 0 for null.
  platform::util::TDateTime AsTDateTime() const;
  const QVariant& AsVariant() const { return v_; }

private:
  QVariant v_;
};

// Turns product values into what the driver binds.
QVariant ToVariant(const std::string& s);
QVariant ToVariant(std::string_view s);
QVariant ToVariant(const char* s);
QVariant ToVariant(platform::util::TDateTime dt);
inline QVariant ToVariant(int v) { return QVariant(v); }
inline QVariant ToVariant(int64_t v) { return QVariant(static_cast<qlonglong>(v)); }
inline QVariant ToVariant(double v) { return QVariant(v); }
inline QVariant ToVariant(const QDate& v) { return QVariant(v); }
inline QVariant ToVariant(const QTime& v) { return QVariant(v); }
inline QVariant ToVariant(const QDateTime& v) { return QVariant(v); }
inline QVariant ToVariant(const QVariant& v) { return v; }
inline QVariant ToVariant(std::nullptr_t) { return QVariant(); }

// Column `i` of the query's current row as the product reads it.
QVariant ReadValue(const QSqlQuery& q, const QSqlRecord& rec, int i);

class TParam {
public:
  explicit TParam(std::string name) : name_(std::move(name)) {}
  const std::string& Name() const { return name_; }
  template <typename T>
  TParam& operator=(const T& v) { value_ = ToVariant(v); return *this; }
  void Clear() { value_ = QVariant(); }
  const QVariant& Value() const { return value_; }

private:
  std::string name_;
  QVariant value_;
};

class TParams {
public:
  // Names are compared without regard to case; an unknown name is added.
  TParam& ByName(std::string_view name);
  const TParam* Find(std::string_view name) const;
  void Clear() { items_.clear(); }
  size_t Count() const { return items_.size(); }

private:
  std::vector<std::unique_ptr<TParam>> items_;
};

class TQuery {
public:
  explicit TQuery(TTransaction& tr, std::string sql = {});
  ~TQuery();
  TQuery(const TQuery&) = delete;
  TQuery& operator=(const TQuery&) = delete;

  TTransaction& Transaction() const { return tr_; }
  // Replaces the statement (closes the query; parameter values are kept).
  void SetSQL(std::string sql);
  const std::string& SQL() const { return sql_; }

  TParam& ParamByName(std::string_view name) { return params_.ByName(name); }
  TParams& Params() { return params_; }

  // Runs a select (or a statement with RETURNING) and stands on its first row.
  void Open();
  // Runs a statement; a RETURNING row can be read afterwards. Outside the
  // caller's transaction it commits on its own, and `isThere` tells whether
  // its work is in the database when the commit's answer was lost
  // (TTransaction::Commit).
  void ExecSQL(const TCommitCheck& isThere = {});
  void Close();
  bool Active() const { return active_; }

  bool Eof() const { return !onRow_; }
  void Next();
  int FieldCount() const;
  std::string FieldName(int i) const;
  bool HasField(std::string_view name) const;
  // Raises EDatabaseError for an unknown column.
  TValue FieldByName(std::string_view name) const;
  TValue Field(int i) const;
  // Rows changed by the last ExecSQL (-1 when the driver cannot tell).
  int RowsAffected() const { return rowsAffected_; }

private:
  void Run(bool select, const TCommitCheck& isThere);
  void RunOnce(bool cursor, const TCommitCheck& isThere);
  int IndexOf(std::string_view name) const;

  TTransaction& tr_;
  std::string sql_;
  TParams params_;
  struct Impl;
  std::unique_ptr<Impl> impl_;
  bool active_ = false;
  bool onRow_ = false;
  int rowsAffected_ = -1;
};

}  // namespace platform::db
