/*
 * Runs SQL with named parameters through Qt's SQL classes and hands out the current row as typed
 * values. Open and ExecSQL both go through Run, which may call RunOnce a second time after a lost
 * connection; RunOnce turns the names into ? markers, binds the values kept in the parameter list
 * and executes. A select stays attached to its transaction as a cursor that Next advances, while
 * another statement is read, finished and, outside a caller's transaction, committed at once. The
 * current row is copied out of the driver, so field access works on the copy.
 */
#include "platform/db/query.h"

#include <charconv>
#include <cmath>
#include <cctype>

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlField>
#include <QSqlRecord>

#include "platform/db/sql_text.h"
#include "platform/util/text/text.h"

namespace platform::db {

namespace {

// Skips leading blanks and compares at most six upper-cased characters, enough for the longer
// keyword: "  select 1" gives "SELECT". The answer decides in Open whether a cursor stays open or
// the statement runs and commits like ExecSQL.
bool IsCursorStatement(const std::string& sql) {
  std::string u;
  for (char c : sql) {
    if (u.empty() && std::isspace(static_cast<unsigned char>(c))) continue;
    u.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    if (u.size() == 6) break;
  }
  return u.rfind("SELECT", 0) == 0 || u.rfind("WITH", 0) == 0;
}

// Day zero of the TDateTime count, shared by both directions of the conversion; changing it in one
// place only would shift every date that makes the round trip.
const QDate kDelphiEpoch(1899, 12, 30);

}  // namespace

// --- TValue ---------------------------------------------------------------------

std::string TValue::AsString() const {
  if (IsNull()) return {};
  switch (v_.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
      double d = v_.toDouble();
      char buf[64];
      // Below this limit a whole double is exact and fits a long long, so 12000000.0 is written as
      // "12000000". Larger values and fractions take the fixed form below, which never uses an
      // exponent.
      if (std::isfinite(d) && std::fabs(d) < 9.0e15 && d == std::trunc(d)) {
        auto r = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(d));
        return std::string(buf, r.ptr);
      }
      auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed);
      return std::string(buf, r.ptr);
    }
    case QMetaType::QByteArray:
      return v_.toByteArray().toStdString();
    case QMetaType::QDate:
      return v_.toDate().toString("dd/MM/yyyy").toStdString();
    case QMetaType::QTime:
      return v_.toTime().toString("HH:mm:ss").toStdString();
    case QMetaType::QDateTime:
      return v_.toDateTime().toString("dd/MM/yyyy HH:mm:ss").toStdString();
    default:
      return v_.toString().toStdString();
  }
}

int64_t TValue::AsInt64(int64_t def) const {
  if (IsNull()) return def;
  switch (v_.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
      double d = v_.toDouble();
      // Rounds to the nearest whole number, halves away from zero: 2.5 gives 3 and -2.5 gives -3.
      // Infinity and NaN have no integer form and give the default.
      return std::isfinite(d) ? static_cast<int64_t>(std::llround(d)) : def;
    }
    case QMetaType::QString:
    case QMetaType::QByteArray: {
      std::string s = platform::util::Trim(AsString());
      int64_t r = 0;
      auto res = std::from_chars(s.data(), s.data() + s.size(), r);
      // The whole trimmed text must be a number: " 42 " gives 42, while "42x", "4.2" and a value
      // too large for 64 bits give the default.
      return (res.ec == std::errc() && res.ptr == s.data() + s.size() && !s.empty()) ? r : def;
    }
    default: {
      bool ok = false;
      qlonglong r = v_.toLongLong(&ok);
      return ok ? r : def;
    }
  }
}

int32_t TValue::AsInteger(int32_t def) const { return static_cast<int32_t>(AsInt64(def)); }

double TValue::AsFloat(double def) const {
  if (IsNull()) return def;
  if (v_.typeId() == QMetaType::QString || v_.typeId() == QMetaType::QByteArray) {
    std::string s = platform::util::Trim(AsString());
    // A decimal comma is accepted as a point, so "12,50" reads as 12.5. Thousands separators are
    // not: "1.234,5" becomes "1.234.5", the parser stops at the second point and the default is
    // returned.
    for (auto& c : s) if (c == ',') c = '.';
    double r = 0;
    auto res = std::from_chars(s.data(), s.data() + s.size(), r);
    return (res.ec == std::errc() && res.ptr == s.data() + s.size() && !s.empty()) ? r : def;
  }
  bool ok = false;
  double r = v_.toDouble(&ok);
  return ok ? r : def;
}

bool TValue::AsBoolean() const {
  if (IsNull()) return false;
  std::string s = platform::util::Trim(AsString());
  // A boolean variant arrives here as the text "true". Other text falls through to the number
  // test, where "2" is true and "N" is unreadable and so false.
  if (s == "S" || s == "s" || s == "T" || s == "t" || s == "true") return true;
  return AsInt64(0) != 0;
}

QDate TValue::AsDate() const {
  if (IsNull()) return {};
  if (v_.typeId() == QMetaType::QDateTime) return v_.toDateTime().date();
  return v_.toDate();
}

QTime TValue::AsTime() const {
  if (IsNull()) return {};
  if (v_.typeId() == QMetaType::QDateTime) return v_.toDateTime().time();
  return v_.toTime();
}

QDateTime TValue::AsDateTime() const {
  if (IsNull()) return {};
  if (v_.typeId() == QMetaType::QDate) return QDateTime(v_.toDate(), QTime(0, 0));
  // A time alone is placed on day zero, so AsTDateTime turns it into a bare fraction: 06:00 gives
  // 0.25.
  if (v_.typeId() == QMetaType::QTime) return QDateTime(kDelphiEpoch, v_.toTime());
  return v_.toDateTime();
}

platform::util::TDateTime TValue::AsTDateTime() const {
  if (IsNull()) return {};
  QDateTime dt = AsDateTime();
  // Whole days are counted from the epoch and the time is added as a fraction: 1900-01-01 12:00 is
  // 2 + 0.5 = 2.5. Before the epoch the time is still added, so 1899-12-29 18:00 is -1 + 0.75 =
  // -0.25.
  double days = static_cast<double>(kDelphiEpoch.daysTo(dt.date()));
  double frac = dt.time().isValid() ? dt.time().msecsSinceStartOfDay() / 86400000.0 : 0.0;
  return days + frac;
}

QVariant ToVariant(const std::string& s) { return QVariant(QString::fromStdString(s)); }
QVariant ToVariant(std::string_view s) { return QVariant(QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()))); }
// A null pointer becomes a database null; an empty string remains text.
QVariant ToVariant(const char* s) { return s ? QVariant(QString::fromUtf8(s)) : QVariant(); }
QVariant ToVariant(platform::util::TDateTime dt) {
  double v = dt.Value();
  // Floor, not truncation, keeps the time part from going negative before the epoch: -0.25 splits
  // into day -1 and 0.75, the reverse of AsTDateTime.
  double days = std::floor(v);
  QDate d = kDelphiEpoch.addDays(static_cast<qint64>(days));
  int ms = static_cast<int>(std::llround((v - days) * 86400000.0));
  // Rounding to milliseconds can reach a full 24 hours, which is no valid time of day; it is
  // carried over as midnight of the next day.
  if (ms >= 86400000) { d = d.addDays(1); ms = 0; }
  return QVariant(QDateTime(d, QTime::fromMSecsSinceStartOfDay(ms)));
}

// --- TParams --------------------------------------------------------------------

TParam& TParams::ByName(std::string_view name) {
  for (auto& p : items_)
    if (platform::util::SameText(p->Name(), name)) return *p;
  std::string up(name);
  for (auto& c : up) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Each parameter is a heap object of its own, so a reference returned earlier stays valid when
  // the list grows; Clear ends it.
  items_.push_back(std::make_unique<TParam>(up));
  return *items_.back();
}

const TParam* TParams::Find(std::string_view name) const {
  for (auto& p : items_)
    if (platform::util::SameText(p->Name(), name)) return p.get();
  return nullptr;
}

// --- TQuery ---------------------------------------------------------------------

// Fixed-width text comes back padded to its width in bytes; the blanks carry
// nothing, so they are dropped on reading, as the trimmed comparisons expect.
QVariant ReadValue(const QSqlQuery& q, const QSqlRecord& rec, int i) {
  QVariant v = q.value(i);
  // Clearing the lowest bit makes type codes 452 and 453 both match, so padding is cut from those
  // columns only and other text keeps its trailing blanks.
  if ((rec.field(i).typeID() & ~1) == 452 && v.typeId() == QMetaType::QString) {
    QString s = v.toString();
    qsizetype n = s.size();
    while (n > 0 && s[n - 1] == QLatin1Char(' ')) --n;
    if (n != s.size()) v = QVariant(s.left(n));
  }
  return v;
}

// Here q is set only while a statement is being read; the row and the column description are held
// apart from it and outlive it.
struct TQuery::Impl {
  std::unique_ptr<QSqlQuery> q;
  QSqlRecord record;
  std::vector<QVariant> row;  // the current row
};

TQuery::TQuery(TTransaction& tr, std::string sql) : tr_(tr), sql_(std::move(sql)), impl_(std::make_unique<Impl>()) {}

// Closing detaches the query, so the transaction is not left holding a pointer to a destroyed
// object. The transaction is held by reference and must outlive the query.
TQuery::~TQuery() { Close(); }

void TQuery::SetSQL(std::string sql) {
  Close();
  sql_ = std::move(sql);
}

// Can be called repeatedly: the cursor is finished and detached once, the rest is only reset. The
// statement, its parameter values and the last affected-row count are kept.
void TQuery::Close() {
  if (impl_->q) {
    impl_->q->finish();
    impl_->q.reset();
    tr_.Detach(this);
  }
  impl_->row.clear();
  impl_->record = QSqlRecord();
  active_ = false;
  onRow_ = false;
}

void TQuery::Open() { Run(IsCursorStatement(sql_), {}); }

void TQuery::ExecSQL(const TCommitCheck& isThere) { Run(false, isThere); }

void TQuery::Run(bool cursor, const TCommitCheck& isThere) {
  // A statement of its own (outside the caller's transaction) that lost its
  // connection before its commit, or whose commit is found not written,
  // changed nothing: it runs once more on a new connection. Inside the
  // caller's transaction the work is gone, and the caller is told.
  const bool own = !tr_.InTransaction();
  try {
    RunOnce(cursor, isThere);
  } catch (const ECommitUnknown&) {
    // When it is unknown whether the commit was written, the statement is not repeated, because a
    // second run could apply the same work twice.
    throw;
  } catch (const EConnectionLost&) {
    if (!own) throw;
    // An error in this second run goes to the caller; there is no third. Fetches made later
    // through Next are outside this retry.
    RunOnce(cursor, isThere);
  }
}

void TQuery::RunOnce(bool cursor, const TCommitCheck& isThere) {
  Close();
  TParsedSql parsed = ParseParams(sql_);
  auto prepareAndExec = [&]() {
    auto q = std::make_unique<QSqlQuery>(tr_.Connection());
    q->setForwardOnly(true);
    if (!q->prepare(QString::fromStdString(parsed.sql))) RaiseSqlError(q->lastError(), sql_.substr(0, 200));
    for (size_t i = 0; i < parsed.names.size(); ++i) {
      const TParam* p = params_.Find(parsed.names[i]);
      // Binding is by position, and a name used twice occurs twice in the list, so both markers
      // get the same value. A name that was never given a value is bound as null.
      q->bindValue(static_cast<int>(i), p ? p->Value() : QVariant());
    }
    if (!q->exec()) RaiseSqlError(q->lastError(), sql_.substr(0, 200));
    impl_->record = q->record();
    rowsAffected_ = q->numRowsAffected();
    // Stored only after a successful execution, so a failed prepare or exec leaves no half-open
    // cursor for Close to detach.
    impl_->q = std::move(q);
  };
  if (cursor) {
    // A select keeps its cursor; outside an explicit transaction the driver
    // gives it a read transaction of its own.
    prepareAndExec();
    // Attached before the first fetch, because Next detaches the query again at once when the
    // select has no rows.
    tr_.Attach(this);
    active_ = true;
    Next();
    return;
  }
  // A statement (RETURNING included) is committed with its work: its row is
  // read before the transaction ends.
  const bool own = !tr_.InTransaction();
  if (own) tr_.StartTransaction();
  try {
    prepareAndExec();
    // Only a statement that returns columns has a row to fetch, and only the first one is kept.
    if (impl_->record.count() > 0 && impl_->q->next()) {
      impl_->row.clear();
      for (int i = 0; i < impl_->record.count(); ++i) impl_->row.push_back(ReadValue(*impl_->q, impl_->record, i));
      onRow_ = true;
    }
    // Finished before the commit. With q gone, a later Next merely clears the copied row and Eof
    // turns true, so the usual reading loop also ends for a RETURNING row.
    impl_->q->finish();
    impl_->q.reset();
  } catch (...) {
    if (own) {
      // A failing rollback is swallowed so that the caller gets the original error. A transaction
      // begun by the caller is left for the caller to end.
      try { tr_.Rollback(); } catch (...) {}
    }
    throw;
  }
  // Outside the try, so an error from the commit itself does not lead to a rollback here.
  if (own) tr_.Commit(isThere);
  active_ = true;
}

void TQuery::Next() {
  // Cleared before fetching, so Eof is already true if the fetch raises.
  onRow_ = false;
  impl_->row.clear();
  if (!impl_->q) return;
  if (impl_->q->next()) {
    for (int i = 0; i < impl_->record.count(); ++i) impl_->row.push_back(ReadValue(*impl_->q, impl_->record, i));
    onRow_ = true;
  } else if (impl_->q->lastError().isValid()) {
    RaiseSqlError(impl_->q->lastError(), sql_.substr(0, 200));
  } else {
    impl_->q->finish();  // the last row was read: the driver's read transaction ends now
    impl_->q.reset();
    tr_.Detach(this);
  }
}

int TQuery::FieldCount() const { return impl_->record.count(); }

std::string TQuery::FieldName(int i) const { return impl_->record.fieldName(i).toStdString(); }

// Searches the column description, not the row, so it also works on an empty result. With
// duplicate column names the first one wins.
int TQuery::IndexOf(std::string_view name) const {
  for (int i = 0; i < impl_->record.count(); ++i)
    if (platform::util::SameText(impl_->record.fieldName(i).toStdString(), name)) return i;
  return -1;
}

bool TQuery::HasField(std::string_view name) const { return IndexOf(name) >= 0; }

TValue TQuery::FieldByName(std::string_view name) const {
  int i = IndexOf(name);
  if (i < 0) throw EDatabaseError("Campo \"" + std::string(name) + "\" não encontrado.");
  return Field(i);
}

// With no current row, or an index out of range, the result is a null value rather than an error;
// FieldByName raises only for an unknown name.
TValue TQuery::Field(int i) const {
  if (!onRow_ || i < 0 || i >= static_cast<int>(impl_->row.size())) return TValue();
  return TValue(impl_->row[static_cast<size_t>(i)]);
}

}  // namespace platform::db
