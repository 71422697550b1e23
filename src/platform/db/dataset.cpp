#include "platform/db/dataset.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <random>
#include <thread>

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include "platform/db/sql_text.h"
#include "platform/util/text/text.h"

namespace platform::db {

namespace {

bool SameValue(const QVariant& a, const QVariant& b) {
  if (a.isNull() != b.isNull()) return false;
  if (a.isNull()) return true;
  return a == b || a.toString() == b.toString();
}

constexpr int kPage = 256;
// An update or delete that found no row: never reported as done.
constexpr const char* kRowGone = "O registro não foi encontrado: foi alterado ou excluído por outro usuário.";
constexpr const char* kRowChanged =
    "O registro foi alterado em outra estação depois de lido aqui: nada foi gravado e ele é mostrado como está agora.";

// A value as the refusal names it.
std::string Mostrado(const QVariant& v) { return v.isNull() ? std::string("(vazio)") : TValue(v).AsString(); }

}  // namespace

struct TDataSet::Cursor {
  std::unique_ptr<QSqlQuery> q;
  bool atEnd = false;
};

TDataSet::TDataSet(TTransaction& tr, std::string sql) : tr_(&tr), sql_(std::move(sql)) {}

TDataSet::~TDataSet() {
  cursor_.reset();
  EndSnapshot();
  if (tr_) tr_->Detach(this);
}

void TDataSet::SetSQL(std::string sql) {
  Close();
  sql_ = std::move(sql);
}

void TDataSet::SetUpdateTable(std::string table, std::vector<std::string> keyFields) {
  CheckIdentifier(table);
  for (auto& k : keyFields) CheckIdentifier(k);
  table_ = std::move(table);
  keyFields_ = std::move(keyFields);
  tableColumnsLoaded_ = false;
}

void TDataSet::SetGuardFields(std::vector<std::string> fields) {
  for (auto& f : fields) CheckIdentifier(f);
  guardFields_ = std::move(fields);
}

void TDataSet::SetNewKey(std::string field, std::function<QVariant()> next, int attempts) {
  newKeyField_ = std::move(field);
  newKey_ = std::move(next);
  newKeyAttempts_ = attempts < 1 ? 1 : attempts;
}

int TDataSet::AddListener(TListener listener) {
  int id = nextListener_++;
  listeners_[id] = std::move(listener);
  return id;
}

void TDataSet::RemoveListener(int id) { listeners_.erase(id); }

void TDataSet::Notify(TDataSetChange change, bool before, int first, int last) {
  for (auto& [id, l] : std::map<int, TListener>(listeners_)) l(change, before, first, last);
}

void TDataSet::SetState(TDataSetState s) {
  if (state_ == s) return;
  state_ = s;
  if (OnStateChange) OnStateChange(*this);
}

void TDataSet::Scrolled(int old) {
  if (old == cur_) return;
  Notify(TDataSetChange::CurrentChanged, false, cur_, cur_);
  if (AfterScroll) AfterScroll(*this);
}

// --- open, close, fetch ---------------------------------------------------------

void TDataSet::Open() {
  if (!tr_) throw EDatabaseError("Dataset sem transação.");
  // The new result first: a list whose read again fails (the server down)
  // stays as it was, its rows shown and its buttons on.
  EndSnapshot();
  TParsedSql parsed = ParseParams(sql_);
  std::unique_ptr<QSqlQuery> q = Exec(parsed.sql, ParamValues(parsed.names));
  if (Active()) Close();
  Notify(TDataSetChange::Reset, true);
  QSqlRecord rec = q->record();
  fields_.clear();
  for (int i = 0; i < rec.count(); ++i) fields_.push_back(rec.fieldName(i).toUpper().toStdString());
  rows_.clear();
  places_.clear();
  nextPlace_ = 0;
  unread_ = 0;
  cursorBehind_ = false;
  cursor_ = std::make_unique<Cursor>();
  cursor_->q = std::move(q);
  cursorInTransaction_ = tr_->InTransaction();
  tr_->Attach(this);
  state_ = TDataSetState::dsBrowse;
  opening_ = true;
  try {
    FetchMore(kPage);
  } catch (...) {
    opening_ = false;
    cursor_.reset();
    rows_.clear();
    places_.clear();
    nextPlace_ = 0;
    state_ = TDataSetState::dsInactive;
    Notify(TDataSetChange::Reset, false);
    throw;
  }
  opening_ = false;
  cur_ = rows_.empty() ? -1 : 0;
  bof_ = true;
  eof_ = rows_.empty();
  Notify(TDataSetChange::Reset, false);
  if (OnStateChange) OnStateChange(*this);
  if (AfterOpen) AfterOpen(*this);
  if (AfterScroll) AfterScroll(*this);
}

void TDataSet::Close() {
  if (!Active()) return;
  Notify(TDataSetChange::Reset, true);
  cursor_.reset();
  EndSnapshot();
  if (tr_) tr_->Detach(this);
  rows_.clear();
  places_.clear();
  nextPlace_ = 0;
  unread_ = 0;
  cursorBehind_ = false;
  buffer_.clear();
  modified_.clear();
  cur_ = -1;
  eof_ = bof_ = true;
  SetState(TDataSetState::dsInactive);
  Notify(TDataSetChange::Reset, false);
  if (AfterClose) AfterClose(*this);
}

bool TDataSet::CanFetchMore() const { return cursor_ && (cursor_->q || cursorBehind_) && !cursor_->atEnd; }

int TDataSet::FetchMore(int count) {
  if (!CanFetchMore() || count <= 0) return 0;
  std::vector<std::vector<QVariant>> fresh;
  const int n = static_cast<int>(fields_.size());
  // A cursor whose connection died is read on after the rows read, once, on
  // a fresh connection.
  for (bool lida = false, outra = true; outra;) {
    outra = false;
    if (cursorBehind_) {
      // The rows up to here were read past the old cursor, or the connection
      // under it went: read on after them.
      try {
        cursor_->q = ExecAt(nextPlace_ + static_cast<int>(fresh.size()), -1);
      } catch (const EConnectionError&) {
        // Without a server the rows read stay, and a grid does not ask
        // again at every layout; "Atualizar" reads the list again.
        cursor_->atEnd = true;
        throw;
      }
      cursorBehind_ = false;
      if (tr_) tr_->Attach(this);
    }
    QSqlQuery& q = *cursor_->q;
    const QSqlRecord rec = q.record();
    while (static_cast<int>(fresh.size()) < count) {
      if (!q.next()) {
        if (q.lastError().isValid()) {
          try {
            RaiseSqlError(q.lastError(), sql_.substr(0, 200));
          } catch (const EConnectionLost&) {
            cursor_->q.reset();
            if (tr_) tr_->Detach(this);
            if (lida || !tr_ || tr_->InTransaction()) {
              cursor_->atEnd = true;
              throw;
            }
            lida = outra = cursorBehind_ = true;
            break;
          }
        }
        cursor_->atEnd = true;
        break;
      }
      std::vector<QVariant> row;
      row.reserve(static_cast<size_t>(n));
      for (int i = 0; i < n; ++i) row.push_back(ReadValue(q, rec, i));
      fresh.push_back(std::move(row));
    }
  }
  if (cursor_->atEnd) {
    cursor_->q.reset();  // ends the driver's read transaction
    if (tr_) tr_->Detach(this);
    EndSnapshotWhenRead();
  }
  if (fresh.empty()) return 0;
  int first = static_cast<int>(rows_.size());
  int last = first + static_cast<int>(fresh.size()) - 1;
  if (!opening_) Notify(TDataSetChange::RowsInserted, true, first, last);
  for (auto& r : fresh) {
    rows_.push_back(std::move(r));
    places_.push_back(nextPlace_++);
  }
  if (!opening_) Notify(TDataSetChange::RowsInserted, false, first, last);
  if (eof_ && cur_ >= 0 && cur_ < static_cast<int>(rows_.size()) - 1) eof_ = false;
  return static_cast<int>(fresh.size());
}

int TDataSet::RowsReadInOrder() const {
  const auto skipped = std::find_if(rows_.begin(), rows_.end(), [](const auto& r) { return r.empty(); });
  return fields_.empty() ? RecordCount() : static_cast<int>(skipped - rows_.begin());
}

void TDataSet::FetchAll() {
  while (CanFetchMore()) FetchMore(4096);
  for (int i = 0; i < RecordCount(); ++i) Row(i);  // the rows SeekFirst skipped
}

std::unique_ptr<QSqlQuery> TDataSet::Exec(const std::string& sql, const std::vector<QVariant>& values) const {
  const auto run = [&] {
    auto q = std::make_unique<QSqlQuery>(snapshot_.empty() ? tr_->Connection()
                                                           : QSqlDatabase::database(QString::fromStdString(snapshot_), false));
    q->setForwardOnly(true);
    if (!q->prepare(QString::fromStdString(sql))) RaiseSqlError(q->lastError(), sql_.substr(0, 200));
    for (size_t i = 0; i < values.size(); ++i) q->bindValue(static_cast<int>(i), values[i]);
    if (!q->exec()) RaiseSqlError(q->lastError(), sql_.substr(0, 200));
    return q;
  };
  try {
    return run();
  } catch (const EConnectionLost&) {
    // A read of its own that found its connection dead: once more, on a new
    // one (a snapshot's read goes on outside it).
    if (tr_->InTransaction()) throw;
    EndSnapshot();
    return run();
  }
}

std::vector<QVariant> TDataSet::ParamValues(const std::vector<std::string>& names) const {
  std::vector<QVariant> values;
  for (const std::string& name : names) {
    const TParam* p = params_.Find(name);
    values.push_back(p ? p->Value() : QVariant());
  }
  return values;
}

std::unique_ptr<QSqlQuery> TDataSet::ExecAt(int first, int count) const {
  // The same statement and parameters, the server skipping the rows before.
  TParsedSql parsed = ParseParams(sql_);
  return Exec("SELECT " + (count >= 0 ? "FIRST " + std::to_string(count) + " " : std::string()) + "SKIP " +
                  std::to_string(first) + " * FROM (" + parsed.sql + ") DUNEL_PAGINA",
              ParamValues(parsed.names));
}

int TDataSet::ReadPage(int first, int count) const {
  if (!tr_ || first < 0 || first >= RecordCount() || places_[static_cast<size_t>(first)] < 0) return 0;
  const int place = places_[static_cast<size_t>(first)];
  int lidas = 0;
  {
    auto q = ExecAt(place, count);
    const QSqlRecord rec = q->record();
    const int n = static_cast<int>(fields_.size());
    size_t j = static_cast<size_t>(first);
    for (; lidas < count && q->next(); ++lidas) {
      // Rows deleted here since are no longer listed; rows inserted here have no place.
      const int p = place + lidas;
      while (j < rows_.size() && places_[j] < p) ++j;
      if (j >= rows_.size()) break;
      if (places_[j] != p || !rows_[j].empty()) continue;
      std::vector<QVariant> row;
      row.reserve(static_cast<size_t>(n));
      for (int i = 0; i < n; ++i) row.push_back(ReadValue(*q, rec, i));
      rows_[j] = std::move(row);
      --unread_;
    }
  }
  EndSnapshotWhenRead();
  return lidas;
}

int TDataSet::RowAtPlace(int place) const {
  for (size_t i = 0; i < places_.size(); ++i)
    if (places_[i] == place) return static_cast<int>(i);
  return -1;
}

bool TDataSet::StartSnapshot() {
  static int contador = 0;
  const std::string nome = "dunel-leitura-" + std::to_string(++contador);
  const QString qnome = QString::fromStdString(nome);
  bool ok = false;
  {
    // The same database, user and options as the dataset's own connection.
    QSqlDatabase d = QSqlDatabase::cloneDatabase(tr_->Connection(), qnome);
    ok = d.open() && d.transaction();
    if (!ok && d.isOpen()) d.close();
  }
  if (!ok) {
    QSqlDatabase::removeDatabase(qnome);
    return false;
  }
  snapshot_ = nome;
  return true;
}

void TDataSet::EndSnapshot() const {
  if (snapshot_.empty()) return;
  const QString nome = QString::fromStdString(snapshot_);
  snapshot_.clear();
  {
    QSqlDatabase d = QSqlDatabase::database(nome, false);
    if (d.isOpen()) {
      d.commit();  // it only read
      d.close();
    }
  }
  QSqlDatabase::removeDatabase(nome);
}

void TDataSet::EndSnapshotWhenRead() const {
  if (!snapshot_.empty() && unread_ <= 0 && !CanFetchMore()) EndSnapshot();
}

const std::vector<QVariant>& TDataSet::Row(int i) const {
  auto& r = rows_[static_cast<size_t>(i)];
  if (r.empty() && !fields_.empty()) {
    // A page around it, from the first skipped row of the page on.
    int from = i;
    while (from > 0 && i - from < kPage / 2 && rows_[static_cast<size_t>(from - 1)].empty()) --from;
    ReadPage(from, kPage);
    if (r.empty()) {
      r.assign(fields_.size(), QVariant());  // gone meanwhile: shown empty
      --unread_;
      EndSnapshotWhenRead();
    }
  }
  return r;
}

namespace {

// The type of a block's input that takes `v`.
std::string TipoEntrada(const QVariant& v) {
  switch (v.metaType().id()) {
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
      return "BIGINT";
    case QMetaType::Float:
    case QMetaType::Double:
      return "DOUBLE PRECISION";
    case QMetaType::QDate:
      return "DATE";
    case QMetaType::QTime:
      return "TIME";
    case QMetaType::QDateTime:
      return "TIMESTAMP";
    default:
      return "VARCHAR(" + std::to_string(std::max<qsizetype>(1, v.toString().size())) + ") CHARACTER SET UTF8";
  }
}

// A row's key as the walk writes it: each column's text, right blanks off,
// ended by a line break.
std::string TextoChave(const std::vector<QVariant>& row, const std::vector<int>& columns) {
  std::string k;
  for (int c : columns) k += util::TrimRight(TValue(row[static_cast<size_t>(c)]).AsString()) + '\n';
  return k;
}

// A key the walk handed back: its TextoChave, or none when a column is null
// (no row is read by such a key).
struct TChaveLida {
  std::string texto;
  bool nula = false;
};

// The walk's "<length>:<text>" pieces (or "-" for null), one per key column
// and row, back into one key per row.
std::vector<TChaveLida> LeChaves(const std::string& texto, size_t colunas) {
  std::vector<TChaveLida> chaves;
  TChaveLida atual;
  size_t lidas = 0;
  QString t = QString::fromStdString(texto);
  qsizetype i = 0;
  while (i < t.size()) {
    if (t[i] == '-') {
      atual.nula = true;
      ++i;
    } else {
      const qsizetype doisPontos = t.indexOf(':', i);
      if (doisPontos < 0) break;
      const qsizetype n = t.mid(i, doisPontos - i).toLongLong();
      atual.texto += util::TrimRight(t.mid(doisPontos + 1, n).toStdString());
      i = doisPontos + 1 + n;
    }
    atual.texto += '\n';
    if (++lidas == colunas) {
      chaves.push_back(std::move(atual));
      atual = TChaveLida();
      lidas = 0;
    }
  }
  return chaves;
}

constexpr int kSeekPage = 64;

}  // namespace

TDataSet::TSeek TDataSet::SeekFirst(const std::string& condition, const TParams& values) {
  if (state_ == TDataSetState::dsInsert || state_ == TDataSetState::dsEdit) Post();
  if (!Active() || !tr_ || !IsIdentifier(table_) || keyFields_.empty()) return TSeek::Unknown;
  std::vector<int> chaves;
  for (const std::string& k : keyFields_) {
    if (!IsIdentifier(k) || FieldIndex(k) < 0) return TSeek::Unknown;
    chaves.push_back(FieldIndex(k));
  }
  // The block's inputs: every parameter of the statement and the condition.
  // Inside the block they are its variables, written ": NAME" (the blank
  // keeps the driver from taking them for parameters of its own).
  std::vector<std::string> nomes;
  std::vector<QVariant> entradas;
  auto variavel = [&](const std::string& nome) {
    size_t i = std::find(nomes.begin(), nomes.end(), nome) - nomes.begin();
    if (i == nomes.size()) {
      nomes.push_back(nome);
      const TParam* p = values.Find(nome);
      if (!p) p = params_.Find(nome);
      entradas.push_back(p ? p->Value() : QVariant());
    }
    return ": DUNEL_E" + std::to_string(i);
  };
  const std::string lista = ReplaceParams(sql_, variavel);
  const std::string condicao = ReplaceParams(condition, variavel);
  std::string cabeca, declara, colunas, para, texto;
  for (size_t i = 0; i < entradas.size(); ++i)
    cabeca += (i ? ", " : "") + ("DUNEL_E" + std::to_string(i)) + " " + TipoEntrada(entradas[i]) + " = ?";
  for (size_t j = 0; j < keyFields_.size(); ++j) {
    const std::string v = "DUNEL_K" + std::to_string(j);
    declara += "DECLARE " + v + " TYPE OF COLUMN " + table_ + "." + keyFields_[j] + "; ";
    colunas += ", L." + keyFields_[j];
    para += ", " + v;
    texto += "DUNEL_S = " + v + "; DUNEL_C = DUNEL_C || COALESCE(CHAR_LENGTH(DUNEL_S) || ':' || DUNEL_S, '-'); ";
  }
  // Counts the rows before the first that holds, then writes the keys of up
  // to a page of rows from it on. The condition comes as a boolean (null
  // counts as false) and is tested first: the rows before the match, nearly
  // all of the walk, pay one test each.
  const std::string walk =
      "EXECUTE BLOCK " + (cabeca.empty() ? std::string() : "(" + cabeca + ") ") +
      "RETURNS (DUNEL_N INTEGER, DUNEL_R INTEGER, DUNEL_FIM SMALLINT, DUNEL_C VARCHAR(8191) CHARACTER SET UTF8) AS "
      "DECLARE DUNEL_M BOOLEAN; DECLARE DUNEL_S VARCHAR(8191) CHARACTER SET UTF8; " + declara +
      "BEGIN DUNEL_N = 0; DUNEL_R = 0; DUNEL_FIM = 1; DUNEL_C = ''; "
      "FOR SELECT (" + condicao + ")" + colunas + " FROM (" + lista + ") L INTO DUNEL_M" + para + " DO "
      "IF (DUNEL_M OR DUNEL_R > 0) THEN BEGIN " + texto +
      "DUNEL_R = DUNEL_R + 1; IF (DUNEL_R >= " + std::to_string(kSeekPage) +
      " OR CHAR_LENGTH(DUNEL_C) > 7000) THEN BEGIN DUNEL_FIM = 0; LEAVE; END END ELSE DUNEL_N = DUNEL_N + 1; "
      "IF (DUNEL_R > 0) THEN SUSPEND; END";
  // A match past the rows read splits the read: from here on it is read in
  // one snapshot, the rows already read among it.
  bool nova = false;
  // A list read inside the caller's transaction is one read already.
  if (snapshot_.empty() && CanFetchMore() && !cursorInTransaction_) {
    if (!StartSnapshot()) return TSeek::Unknown;
    nova = true;
  }
  auto desiste = [&](TSeek r) {
    if (nova) EndSnapshot();
    return r;
  };
  int n = 0;
  bool fim = false;
  std::vector<TChaveLida> pagina;
  TSeek saida = TSeek::Found;
  try {
    auto q = Exec(walk, entradas);
    // An error met on the way (a value the condition cannot read) ends the
    // fetch too: it is not "no match".
    if (!q->next()) {
      saida = q->lastError().isValid() ? TSeek::Unknown : TSeek::None;
    } else {
      n = q->value(0).toInt();
      fim = q->value(2).toInt() != 0;
      pagina = LeChaves(q->value(3).toString().toStdString(), keyFields_.size());
      if (static_cast<int>(pagina.size()) != q->value(1).toInt()) saida = TSeek::Unknown;
    }
  } catch (const EDatabaseError&) {
    saida = TSeek::Unknown;
  }
  if (saida != TSeek::Found) return desiste(saida);
  if (nova) {
    // The rows read so far, again in the snapshot: the list is one read.
    std::vector<std::vector<QVariant>> lidas;
    try {
      auto q = ExecAt(0, nextPlace_);
      const QSqlRecord rec = q->record();
      while (q->next()) {
        std::vector<QVariant> r;
        r.reserve(fields_.size());
        for (int c = 0; c < FieldCount(); ++c) r.push_back(ReadValue(*q, rec, c));
        lidas.push_back(std::move(r));
      }
    } catch (const EDatabaseError&) {
      return desiste(TSeek::Unknown);
    }
    Notify(TDataSetChange::Reset, true);
    rows_ = std::move(lidas);
    places_.clear();
    for (size_t i = 0; i < rows_.size(); ++i) places_.push_back(static_cast<int>(i));
    nextPlace_ = RecordCount();
    unread_ = 0;
    cursor_->q.reset();  // the first read's statement and its transaction end here
    cursorBehind_ = true;
    if (cur_ >= RecordCount()) cur_ = RecordCount() - 1;
    Notify(TDataSetChange::Reset, false);
  }
  if (n < nextPlace_) {
    const int at = RowAtPlace(n);
    if (at < 0) return TSeek::Unknown;  // a row deleted here meanwhile
    MoveTo(at);
    return TSeek::Found;
  }
  if (!CanFetchMore() || pagina.empty()) return TSeek::Unknown;  // the rows changed meanwhile
  // The page's rows by their keys; a key met twice is left to be read in order.
  std::map<std::string, int> onde;
  for (size_t i = 0; i < pagina.size(); ++i) {
    if (pagina[i].nula) continue;
    auto [it, novo] = onde.emplace(pagina[i].texto, static_cast<int>(i));
    if (!novo) it->second = -1;
  }
  std::vector<std::vector<QVariant>> linhas(pagina.size());
  TParsedSql parsed = ParseParams(sql_);
  std::vector<QVariant> valores = ParamValues(parsed.names);
  std::string onde_sql;
  for (const auto& [chave, i] : onde) {
    if (i < 0) continue;
    std::string e;
    size_t de = 0;
    for (const std::string& k : keyFields_) {
      const size_t ate = chave.find('\n', de);
      e += (e.empty() ? "" : " AND ") + ("DUNEL_PAGINA." + k) + " = ?";
      valores.push_back(QString::fromStdString(chave.substr(de, ate - de)));
      de = ate + 1;
    }
    onde_sql += (onde_sql.empty() ? "(" : " OR (") + e + ")";
  }
  if (!onde_sql.empty()) {
    try {
      auto q = Exec("SELECT * FROM (" + parsed.sql + ") DUNEL_PAGINA WHERE " + onde_sql, valores);
      const QSqlRecord rec = q->record();
      const int colunasLidas = static_cast<int>(fields_.size());
      while (q->next()) {
        std::vector<QVariant> r;
        r.reserve(static_cast<size_t>(colunasLidas));
        for (int c = 0; c < colunasLidas; ++c) r.push_back(ReadValue(*q, rec, c));
        auto it = onde.find(TextoChave(r, chaves));
        if (it != onde.end() && it->second >= 0) linhas[static_cast<size_t>(it->second)] = std::move(r);
      }
    } catch (const EDatabaseError&) {
      // Unread, the rows are read in order when shown.
    }
  }
  // The rows between those read and the match stay unread, and so do rows
  // of the page not read by key (keys that do not name one row), until shown.
  const int first = RecordCount();
  const int last = first + (n - nextPlace_) + static_cast<int>(linhas.size()) - 1;
  Notify(TDataSetChange::RowsInserted, true, first, last);
  for (; nextPlace_ < n; ++nextPlace_) {
    rows_.emplace_back();
    places_.push_back(nextPlace_);
    ++unread_;
  }
  const int at = RecordCount();
  for (auto& r : linhas) {
    if (r.empty()) ++unread_;
    rows_.push_back(std::move(r));
    places_.push_back(nextPlace_++);
  }
  if (fim) {
    cursor_->atEnd = true;
    cursor_->q.reset();
    cursorBehind_ = false;
    if (tr_) tr_->Detach(this);
  } else {
    cursorBehind_ = true;
  }
  Notify(TDataSetChange::RowsInserted, false, first, last);
  MoveTo(at);
  EndSnapshotWhenRead();
  return TSeek::Found;
}

void TDataSet::FetchAllIfInTransaction() {
  if (cursorInTransaction_ && CanFetchMore()) FetchAll();
}

void TDataSet::ConnectionGone() {
  // The rows read stay; those not read yet are read after them over the
  // next connection.
  if (cursor_ && cursor_->q) {
    cursor_->q.reset();
    if (!cursor_->atEnd) cursorBehind_ = true;
  }
  EndSnapshot();
  if (tr_) tr_->Detach(this);
}

void TDataSet::TransactionGone() {
  cursor_.reset();
  EndSnapshot();
  tr_ = nullptr;
}

void TDataSet::Refresh() {
  if (!Active()) { Open(); return; }
  if (state_ != TDataSetState::dsBrowse) Post();
  std::vector<QVariant> key = (cur_ >= 0 && !keyFields_.empty()) ? KeyValues(Row(cur_)) : std::vector<QVariant>{};
  int pos = cur_;
  {
    // The scroll is told once, after the row is found again; a read that
    // fails keeps the event as well.
    struct TGuarda {
      std::function<void(TDataSet&)>& evento;
      std::function<void(TDataSet&)> guardado;
      ~TGuarda() { evento = std::move(guardado); }
    } guarda{AfterScroll, std::move(AfterScroll)};
    AfterScroll = nullptr;
    Open();
  }
  bool found = false;
  if (!key.empty()) {
    for (int i = 0;; ++i) {
      if (i >= RecordCount() && FetchMore(kPage) == 0) break;
      bool same = true;
      auto k = KeyValues(Row(i));
      for (size_t j = 0; j < k.size(); ++j) same = same && SameValue(k[j], key[j]);
      if (same) { cur_ = i; found = true; break; }
    }
  }
  if (!found && pos >= 0) {
    while (pos >= RecordCount() && FetchMore(kPage) > 0) {}
    cur_ = rows_.empty() ? -1 : std::min(pos, RecordCount() - 1);
  }
  eof_ = rows_.empty();
  bof_ = cur_ <= 0;
  Notify(TDataSetChange::CurrentChanged, false, cur_, cur_);
  if (AfterScroll) AfterScroll(*this);
}

// --- navigation -----------------------------------------------------------------

void TDataSet::First() {
  if (state_ == TDataSetState::dsInsert || state_ == TDataSetState::dsEdit) Post();
  int old = cur_;
  cur_ = rows_.empty() ? -1 : 0;
  bof_ = true;
  eof_ = rows_.empty();
  Scrolled(old);
}

void TDataSet::Next() {
  if (state_ == TDataSetState::dsInsert || state_ == TDataSetState::dsEdit) Post();
  if (cur_ + 1 >= RecordCount()) FetchMore(kPage);
  int old = cur_;
  if (cur_ + 1 < RecordCount()) {
    ++cur_;
    bof_ = false;
    eof_ = false;
  } else {
    eof_ = true;
  }
  Scrolled(old);
}

void TDataSet::Prior() {
  if (state_ == TDataSetState::dsInsert || state_ == TDataSetState::dsEdit) Post();
  int old = cur_;
  if (cur_ > 0) {
    --cur_;
    eof_ = false;
    bof_ = false;
  } else {
    bof_ = true;
  }
  Scrolled(old);
}

void TDataSet::Last() {
  if (state_ == TDataSetState::dsInsert || state_ == TDataSetState::dsEdit) Post();
  FetchAll();
  int old = cur_;
  cur_ = RecordCount() - 1;
  eof_ = true;
  bof_ = rows_.empty();
  Scrolled(old);
}

void TDataSet::MoveTo(int row) {
  if (state_ == TDataSetState::dsInsert || state_ == TDataSetState::dsEdit) Post();
  while (row >= RecordCount() && FetchMore(kPage) > 0) {}
  if (rows_.empty()) return;
  int old = cur_;
  cur_ = std::clamp(row, 0, RecordCount() - 1);
  bof_ = cur_ == 0;
  eof_ = false;
  Scrolled(old);
}

bool TDataSet::Locate(std::string_view field, const QVariant& value) {
  int col = FieldIndex(field);
  if (col < 0) throw EDatabaseError("Campo \"" + std::string(field) + "\" não encontrado.");
  for (int i = 0;; ++i) {
    if (i >= RecordCount() && FetchMore(kPage) == 0) return false;
    if (SameValue(Row(i)[static_cast<size_t>(col)], value)) {
      MoveTo(i);
      return true;
    }
  }
}

// --- fields ---------------------------------------------------------------------

int TDataSet::FieldCount() const { return static_cast<int>(fields_.size()); }

std::string TDataSet::FieldName(int i) const {
  return (i >= 0 && i < FieldCount()) ? fields_[static_cast<size_t>(i)] : std::string();
}

int TDataSet::FieldIndex(std::string_view name) const {
  for (size_t i = 0; i < fields_.size(); ++i)
    if (platform::util::SameText(fields_[i], name)) return static_cast<int>(i);
  return -1;
}

bool TDataSet::HasField(std::string_view name) const { return FieldIndex(name) >= 0; }

TValue TDataSet::FieldByName(std::string_view name) const {
  int i = FieldIndex(name);
  if (i < 0) throw EDatabaseError("Campo \"" + std::string(name) + "\" não encontrado.");
  if (state_ == TDataSetState::dsInsert || state_ == TDataSetState::dsEdit) return TValue(buffer_[static_cast<size_t>(i)]);
  if (cur_ < 0 || cur_ >= RecordCount()) return TValue();
  return TValue(Row(cur_)[static_cast<size_t>(i)]);
}

TValue TDataSet::ValueAt(int row, int col) const {
  if (row < 0 || row >= RecordCount() || col < 0 || col >= FieldCount()) return TValue();
  return TValue(Row(row)[static_cast<size_t>(col)]);
}

void TDataSet::SetFieldValue(std::string_view name, const QVariant& value) {
  if (state_ != TDataSetState::dsInsert && state_ != TDataSetState::dsEdit)
    throw EDatabaseError("O registro não está em edição.");
  int i = FieldIndex(name);
  if (i < 0) throw EDatabaseError("Campo \"" + std::string(name) + "\" não encontrado.");
  auto& slot = buffer_[static_cast<size_t>(i)];
  bool changed = !SameValue(slot, value) || (slot.isNull() != value.isNull());
  slot = value;
  modified_[static_cast<size_t>(i)] = true;
  if (changed && OnFieldChange) OnFieldChange(*this, fields_[static_cast<size_t>(i)]);
}

bool TDataSet::Modified() const {
  for (bool m : modified_)
    if (m) return true;
  return false;
}

// --- editing --------------------------------------------------------------------

void TDataSet::Append() {
  if (!Active()) throw EDatabaseError("O dataset não está aberto.");
  if (state_ != TDataSetState::dsBrowse) Post();
  buffer_.assign(fields_.size(), QVariant());
  modified_.assign(fields_.size(), false);
  SetState(TDataSetState::dsInsert);
  if (AfterInsert) AfterInsert(*this);
}

void TDataSet::Edit() {
  if (!Active()) throw EDatabaseError("O dataset não está aberto.");
  if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) return;
  if (cur_ < 0) throw EDatabaseError("Não há registro para alterar.");
  buffer_ = Row(cur_);
  modified_.assign(fields_.size(), false);
  SetState(TDataSetState::dsEdit);
  if (AfterEdit) AfterEdit(*this);
}

void TDataSet::Cancel() {
  if (state_ != TDataSetState::dsInsert && state_ != TDataSetState::dsEdit) return;
  pendingKey_.clear();
  buffer_.clear();
  modified_.clear();
  SetState(TDataSetState::dsBrowse);
  if (AfterCancel) AfterCancel(*this);
}

void TDataSet::LoadTableColumns() {
  if (tableColumnsLoaded_) return;
  if (table_.empty()) throw EDatabaseError("Dataset sem tabela de atualização.");
  TQuery q(*tr_,
           "SELECT TRIM(RF.RDB$FIELD_NAME) AS NOME, F.RDB$FIELD_TYPE AS TIPO, F.RDB$CHARACTER_LENGTH AS TAMANHO "
           "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
           "WHERE RF.RDB$RELATION_NAME = :TABELA AND F.RDB$COMPUTED_BLR IS NULL ORDER BY RF.RDB$FIELD_POSITION");
  std::string upper = table_;
  for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  q.ParamByName("TABELA") = upper;
  q.Open();
  tableColumns_.clear();
  for (; !q.Eof(); q.Next()) {
    Column c;
    c.name = q.FieldByName("NOME").AsString();
    int type = q.FieldByName("TIPO").AsInteger();
    c.text = type == 14 || type == 37;
    c.length = q.FieldByName("TAMANHO").AsInteger();
    tableColumns_.push_back(std::move(c));
  }
  if (tableColumns_.empty()) throw EDatabaseError("Tabela \"" + table_ + "\" não encontrada.");
  tableColumnsLoaded_ = true;
}

int TDataSet::TextLength(std::string_view column) {
  if (table_.empty()) return 0;
  LoadTableColumns();
  const Column* c = TableColumn(column);
  return c && c->text ? c->length : 0;
}

const TDataSet::Column* TDataSet::TableColumn(std::string_view name) const {
  for (auto& c : tableColumns_)
    if (platform::util::SameText(c.name, name)) return &c;
  return nullptr;
}

void TDataSet::CheckSizes() const {
  for (size_t i = 0; i < fields_.size(); ++i) {
    if (!modified_[i] || buffer_[i].isNull()) continue;
    const Column* c = TableColumn(fields_[i]);
    if (!c || !c->text || c->length <= 0) continue;
    QString s = buffer_[i].toString();
    if (s.size() > c->length)
      throw EFieldSizeError("O campo " + fields_[i] + " aceita no máximo " + std::to_string(c->length) + " caracteres.");
  }
}

std::vector<QVariant> TDataSet::KeyValues(const std::vector<QVariant>& row) const {
  std::vector<QVariant> r;
  for (auto& k : keyFields_) {
    int i = FieldIndex(k);
    r.push_back(i >= 0 ? row[static_cast<size_t>(i)] : QVariant());
  }
  return r;
}

void TDataSet::ReadBack(const std::vector<QVariant>& keyValues) {
  // The row as the database holds it now: defaults, triggers and generators included.
  std::string cols, where;
  for (auto& c : tableColumns_) {
    if (FieldIndex(c.name) < 0) continue;
    cols += (cols.empty() ? "" : ", ") + c.name;
  }
  if (cols.empty()) return;
  for (size_t k = 0; k < keyFields_.size(); ++k)
    where += (k ? " AND " : "") + keyFields_[k] + " = :K" + std::to_string(k);
  TQuery q(*tr_, "SELECT " + cols + " FROM " + table_ + " WHERE " + where);
  for (size_t k = 0; k < keyFields_.size(); ++k) q.ParamByName("K" + std::to_string(k)) = keyValues[k];
  q.Open();
  if (q.Eof()) return;
  for (int i = 0; i < q.FieldCount(); ++i) {
    int f = FieldIndex(q.FieldName(i));
    if (f >= 0) buffer_[static_cast<size_t>(f)] = q.Field(i).AsVariant();
  }
}

void TDataSet::PostInsert() {
  std::string cols, vals, returning;
  std::vector<std::pair<std::string, QVariant>> binds;
  for (size_t i = 0; i < fields_.size(); ++i) {
    if (!modified_[i]) continue;
    const Column* c = TableColumn(fields_[i]);
    if (!c) continue;
    std::string p = "P" + std::to_string(binds.size());
    cols += (cols.empty() ? "" : ", ") + c->name;
    vals += (vals.empty() ? ":" : ", :") + p;
    binds.emplace_back(p, buffer_[i]);
  }
  for (auto& k : keyFields_) returning += (returning.empty() ? "" : ", ") + k;
  std::string sql = cols.empty() ? "INSERT INTO " + table_ + " DEFAULT VALUES"
                                 : "INSERT INTO " + table_ + " (" + cols + ") VALUES (" + vals + ")";
  if (!returning.empty()) sql += " RETURNING " + returning;
  TQuery q(*tr_, sql);
  for (auto& [p, v] : binds) q.ParamByName(p) = v;
  q.ExecSQL();
  std::vector<QVariant> key;
  for (size_t k = 0; k < keyFields_.size(); ++k) key.push_back(q.Field(static_cast<int>(k)).AsVariant());
  if (!keyFields_.empty()) ReadBack(key);
}

void TDataSet::PostUpdate() {
  std::string sets, where;
  std::vector<std::pair<std::string, QVariant>> binds;
  for (size_t i = 0; i < fields_.size(); ++i) {
    if (!modified_[i]) continue;
    const Column* c = TableColumn(fields_[i]);
    if (!c) continue;
    std::string p = "P" + std::to_string(binds.size());
    sets += (sets.empty() ? "" : ", ") + c->name + " = :" + p;
    binds.emplace_back(p, buffer_[i]);
  }
  if (sets.empty()) return;
  if (keyFields_.empty()) throw EDatabaseError("Tabela \"" + table_ + "\" sem chave para alterar o registro.");
  const std::vector<QVariant>& lida = Row(cur_);
  auto old = KeyValues(lida);
  for (size_t k = 0; k < keyFields_.size(); ++k) where += (k ? " AND " : "") + keyFields_[k] + " = :K" + std::to_string(k);
  // The columns written and the guarded ones must still hold what was read.
  // They are read again here, locked until this transaction ends, and
  // compared as the same driver reads them (a number or a time bound back
  // as a parameter would not always compare equal to itself).
  {
    std::string cols;
    std::vector<size_t> conferir;
    for (size_t i = 0; i < fields_.size(); ++i) {
      bool guardada = false;
      for (const auto& g : guardFields_) guardada = guardada || util::SameText(g, fields_[i]);
      if (!modified_[i] && !guardada) continue;
      const Column* c = TableColumn(fields_[i]);
      if (!c) continue;
      cols += (cols.empty() ? "" : ", ") + c->name;
      conferir.push_back(i);
    }
    TQuery atual(*tr_, "SELECT " + (cols.empty() ? keyFields_.front() : cols) + " FROM " + table_ + " WHERE " +
                           where + " WITH LOCK");
    for (size_t k = 0; k < keyFields_.size(); ++k) atual.ParamByName("K" + std::to_string(k)) = old[k];
    try {
      atual.Open();
    } catch (const EDatabaseError& e) {
      // Changed by a workstation that committed after this transaction began.
      if (e.IsUpdateConflict()) throw ERowChangedError(kRowGone);
      throw;
    }
    if (atual.Eof()) throw ERowChangedError(kRowGone);
    for (size_t j = 0; j < conferir.size(); ++j)
      if (!SameValue(atual.Field(static_cast<int>(j)).AsVariant(), lida[conferir[j]])) throw ERowChangedError(kRowGone);
  }
  TQuery q(*tr_, "UPDATE " + table_ + " SET " + sets + " WHERE " + where);
  for (auto& [p, v] : binds) q.ParamByName(p) = v;
  for (size_t k = 0; k < keyFields_.size(); ++k) q.ParamByName("K" + std::to_string(k)) = old[k];
  q.ExecSQL();
  if (q.RowsAffected() == 0) throw ERowChangedError(kRowGone);
  std::vector<QVariant> now = old;
  for (size_t k = 0; k < keyFields_.size(); ++k) {
    int f = FieldIndex(keyFields_[k]);
    if (f >= 0 && modified_[static_cast<size_t>(f)]) now[k] = buffer_[static_cast<size_t>(f)];
  }
  ReadBack(now);
}

bool TDataSet::ReadCurrent(const std::vector<QVariant>& keyValues, std::vector<QVariant>& row) {
  std::string cols, where;
  std::vector<int> onde;
  for (auto& c : tableColumns_) {
    const int f = FieldIndex(c.name);
    if (f < 0) continue;
    cols += (cols.empty() ? "" : ", ") + c.name;
    onde.push_back(f);
  }
  for (size_t k = 0; k < keyFields_.size(); ++k)
    where += (k ? " AND " : "") + keyFields_[k] + " = :K" + std::to_string(k);
  TQuery q(*tr_, "SELECT " + (cols.empty() ? keyFields_.front() : cols) + " FROM " + table_ + " WHERE " + where);
  for (size_t k = 0; k < keyFields_.size(); ++k) q.ParamByName("K" + std::to_string(k)) = keyValues[k];
  q.Open();
  if (q.Eof()) return false;
  for (size_t j = 0; j < onde.size(); ++j) row[static_cast<size_t>(onde[j])] = q.Field(static_cast<int>(j)).AsVariant();
  return true;
}

ERowChangedError TDataSet::RowChangedElsewhere() {
  // What was typed is dropped: the clerk sees the row as it now is and
  // decides again on it, told which fields changed there and what he typed
  // here, so that nothing typed goes without a trace.
  const std::vector<QVariant> lida = Row(cur_);
  std::vector<QVariant> agora = lida;
  bool existe = true;
  try {
    existe = ReadCurrent(KeyValues(lida), agora);
  } catch (const EDatabaseError&) {
    // Unread, the row stays as it was read; the save was refused all the same.
  }
  std::string texto = existe ? kRowChanged : kRowGone, alterados, digitados;
  for (size_t i = 0; i < fields_.size(); ++i) {
    if (!TableColumn(fields_[i])) continue;
    if (existe && !SameValue(agora[i], lida[i])) alterados += (alterados.empty() ? "" : ", ") + fields_[i];
    if (modified_[i] && !SameValue(buffer_[i], lida[i])) digitados += "\n" + fields_[i] + ": " + Mostrado(buffer_[i]);
  }
  if (!alterados.empty()) texto += "\nAlterado lá: " + alterados + ".";
  if (!digitados.empty()) texto += "\nDigitado aqui, não gravado:" + digitados;
  ERowChangedError recusa(texto);
  buffer_.clear();
  modified_.clear();
  if (existe) {
    rows_[static_cast<size_t>(cur_)] = std::move(agora);
    SetState(TDataSetState::dsBrowse);
    Notify(TDataSetChange::RowChanged, false, cur_, cur_);
    if (AfterScroll) AfterScroll(*this);
    return recusa;
  }
  const int at = cur_;
  Notify(TDataSetChange::RowsRemoved, true, at, at);
  rows_.erase(rows_.begin() + at);
  places_.erase(places_.begin() + at);
  Notify(TDataSetChange::RowsRemoved, false, at, at);
  cur_ = rows_.empty() ? -1 : std::min(at, RecordCount() - 1);
  eof_ = rows_.empty();
  bof_ = cur_ <= 0;
  SetState(TDataSetState::dsBrowse);
  Notify(TDataSetChange::CurrentChanged, false, cur_, cur_);
  if (AfterScroll) AfterScroll(*this);
  return recusa;
}

bool TDataSet::Saved(bool inserting, const std::vector<QVariant>& key) {
  if (keyFields_.empty() || std::any_of(key.begin(), key.end(), [](const QVariant& v) { return v.isNull(); }))
    throw EDatabaseError("O registro gravado não tem chave para ser lido outra vez.");
  std::vector<QVariant> now = buffer_;
  if (!ReadCurrent(key, now)) return false;
  // buffer_ holds the row as the update left it (read back before the commit).
  if (!inserting)
    for (size_t i = 0; i < fields_.size(); ++i)
      if (modified_[i] && TableColumn(fields_[i]) && !SameValue(now[i], buffer_[i])) return false;
  buffer_ = std::move(now);  // the row as the database holds it
  return true;
}

void TDataSet::Post() {
  if (state_ != TDataSetState::dsInsert && state_ != TDataSetState::dsEdit) return;
  if (BeforePost) BeforePost(*this);
  LoadTableColumns();
  CheckSizes();
  bool inserting = state_ == TDataSetState::dsInsert;
  int keyIndex = (inserting && newKey_) ? FieldIndex(newKeyField_) : -1;
  recovered_ = false;
  if (!pendingKey_.empty()) {
    // The last save lost its commit's answer and the database could not be
    // read then: it says now whether that save is there, by the key it was
    // sent with, before anything is written (or a new key drawn) again.
    bool there = false;
    tr_->Run([&] { there = Saved(inserting, pendingKey_); });
    pendingKey_.clear();
    recovered_ = there;
  }
  const auto check = [&](TTransaction&) { return recovered_ = Saved(inserting, KeyValues(buffer_)); };
  for (int attempt = 1; !recovered_; ++attempt) {
    if (keyIndex >= 0) {
      buffer_[static_cast<size_t>(keyIndex)] = newKey_();
      modified_[static_cast<size_t>(keyIndex)] = true;
    }
    try {
      tr_->Run([&] { inserting ? PostInsert() : PostUpdate(); }, check);
      break;
    } catch (const ECommitUnknown&) {
      pendingKey_ = KeyValues(buffer_);  // what was typed stays; the key it was sent with is kept
      throw;
    } catch (const ERowChangedError&) {
      throw RowChangedElsewhere();
    } catch (const EDatabaseError& e) {
      // The row locked by a workstation that changed it after this one read it.
      if (!inserting && e.IsUpdateConflict()) throw RowChangedElsewhere();
      // Another workstation took the same code between the read and the insert.
      if (keyIndex < 0 || !e.IsUniqueViolation() || attempt >= newKeyAttempts_) throw;
      // A short random pause, so two workstations racing for one code part ways.
      static thread_local std::mt19937 rng{std::random_device{}()};
      int cap = std::min(64, 1 << std::min(attempt, 6));
      std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(0, cap)(rng)));
    }
  }
  if (inserting) {
    int at = RecordCount();
    Notify(TDataSetChange::RowsInserted, true, at, at);
    rows_.push_back(buffer_);
    places_.push_back(-1);
    Notify(TDataSetChange::RowsInserted, false, at, at);
    int old = cur_;
    cur_ = at;
    eof_ = false;
    bof_ = cur_ == 0;
    buffer_.clear();
    modified_.clear();
    SetState(TDataSetState::dsBrowse);
    Scrolled(old);
  } else {
    rows_[static_cast<size_t>(cur_)] = buffer_;
    buffer_.clear();
    modified_.clear();
    SetState(TDataSetState::dsBrowse);
    Notify(TDataSetChange::RowChanged, false, cur_, cur_);
  }
  if (AfterPost) AfterPost(*this);
}

void TDataSet::Delete() {
  if (state_ == TDataSetState::dsInsert) { Cancel(); return; }
  if (state_ == TDataSetState::dsEdit) Cancel();
  if (cur_ < 0) throw EDatabaseError("Não há registro para excluir.");
  if (keyFields_.empty()) throw EDatabaseError("Tabela \"" + table_ + "\" sem chave para excluir o registro.");
  if (BeforeDelete) BeforeDelete(*this);
  auto key = KeyValues(Row(cur_));
  std::string where;
  for (size_t k = 0; k < keyFields_.size(); ++k) where += (k ? " AND " : "") + keyFields_[k] + " = :K" + std::to_string(k);
  TQuery q(*tr_, "DELETE FROM " + table_ + " WHERE " + where);
  for (size_t k = 0; k < keyFields_.size(); ++k) q.ParamByName("K" + std::to_string(k)) = key[k];
  recovered_ = false;
  try {
    q.ExecSQL([&](TTransaction&) {
      std::vector<QVariant> row = Row(cur_);
      return recovered_ = !ReadCurrent(key, row);
    });
  } catch (const ECommitUnknown&) {
    pendingDelete_ = key;
    throw;
  }
  // After a delete of this row whose commit's answer was lost, the row found
  // gone is that delete's work.
  const bool lostBefore = pendingDelete_ == key;
  pendingDelete_.clear();
  if (q.RowsAffected() == 0) {
    if (!lostBefore) throw EDatabaseError(kRowGone);
    recovered_ = true;
  }
  int at = cur_;
  Notify(TDataSetChange::RowsRemoved, true, at, at);
  rows_.erase(rows_.begin() + at);
  places_.erase(places_.begin() + at);
  Notify(TDataSetChange::RowsRemoved, false, at, at);
  if (at >= RecordCount()) FetchMore(kPage);
  cur_ = rows_.empty() ? -1 : std::min(at, RecordCount() - 1);
  eof_ = rows_.empty();
  bof_ = cur_ <= 0;
  Notify(TDataSetChange::CurrentChanged, false, cur_, cur_);
  if (AfterScroll) AfterScroll(*this);
  if (AfterDelete) AfterDelete(*this);
}

}  // namespace platform::db
