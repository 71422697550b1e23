#pragma once
// A dataset: the rows of a select, read as they are needed, with one current
// row and the browse / insert / edit states and events that screens bind to.
//
// Rows are written back to one table (SetUpdateTable) by statements made
// from its key; only columns of that table are written. A change is written
// only while the columns it writes (and the guarded ones) still hold what was
// read; otherwise Post raises ERowChangedError. Each Post, Delete and
// the like commits its own work unless the caller has started the dataset's
// transaction, whose commit is then the caller's. When the connection under
// the rows dies or is closed, the rows read stay, and the next use reads on
// (a fetch) or again (Open, Refresh) over a fresh connection.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <QVariant>

class QSqlQuery;

#include "platform/db/connection.h"
#include "platform/db/query.h"

namespace platform::db {

enum class TDataSetState { dsInactive, dsBrowse, dsInsert, dsEdit };

// What changed, for models that show the rows (Before comes first, then After).
enum class TDataSetChange { Reset, RowsInserted, RowsRemoved, RowChanged, CurrentChanged };

class TDataSet {
public:
  explicit TDataSet(TTransaction& tr, std::string sql = {});
  ~TDataSet();
  TDataSet(const TDataSet&) = delete;
  TDataSet& operator=(const TDataSet&) = delete;

  TTransaction& Transaction() const { return *tr_; }
  void SetSQL(std::string sql);  // closes
  const std::string& SQL() const { return sql_; }
  TParam& ParamByName(std::string_view name) { return params_.ByName(name); }
  // The table that Post and Delete write, and the columns that name a row in it.
  void SetUpdateTable(std::string table, std::vector<std::string> keyFields);
  const std::string& UpdateTable() const { return table_; }
  // Columns a change is checked against even when it does not write them
  // (a document's number and state): another workstation's change to one of
  // them refuses the save.
  void SetGuardFields(std::vector<std::string> fields);
  // The width in characters of a text column of the update table; 0 when
  // the column is not one (or there is no update table).
  int TextLength(std::string_view column);

  // A new row's key column takes `next()` when posted; when another
  // workstation took that value first (a unique-key refusal) the key is taken
  // again and the row posted again, up to `attempts` times.
  void SetNewKey(std::string field, std::function<QVariant()> next, int attempts = 100);

  void Open();
  void Close();
  // Reads the rows again and stands on the same key (or position) as before;
  // when the read fails, the rows read before stay as they were.
  void Refresh();
  bool Active() const { return state_ != TDataSetState::dsInactive; }
  TDataSetState State() const { return state_; }

  // Rows are read from the cursor in pages; the count grows as they are read.
  int RecordCount() const { return static_cast<int>(rows_.size()); }
  // The rows read from the first on, up to the first that SeekFirst skipped.
  int RowsReadInOrder() const;
  bool CanFetchMore() const;
  int FetchMore(int count);
  void FetchAll();

  int RecNo() const { return cur_; }  // 0-based; -1 when empty
  bool IsEmpty() const { return rows_.empty() && state_ != TDataSetState::dsInsert; }
  bool Eof() const { return eof_; }
  bool Bof() const { return bof_; }
  void First();
  void Next();
  void Prior();
  void Last();
  void MoveTo(int row);
  // Moves to the first row of the result for which `condition` holds: an SQL
  // condition over the result's columns, named L.<column>, whose ":NAME"
  // parameters take `values` (else the statement's own). The server walks
  // the result once, in the statement's order, and hands over where the row
  // stands and the keys of the rows from it on, which are then read by key;
  // the rows between those read and it stay unread until asked for.
  // Unknown when the rows cannot be read by key (no update table, or its key
  // not among the columns) or the server could not run the walk: nothing
  // has moved then. From a match past the rows read until the last row is
  // read, every read of the list (the rows read again before it, those
  // skipped, those after it) runs in one snapshot of a connection of the
  // dataset's own, so another workstation's changes meanwhile never show a
  // row twice or leave one out (a list read inside the caller's transaction
  // is one read already).
  enum class TSeek { Found, None, Unknown };
  TSeek SeekFirst(const std::string& condition, const TParams& values);
  // Moves to the first row whose column equals `value` (reading on as needed).
  bool Locate(std::string_view field, const QVariant& value);

  int FieldCount() const;
  std::string FieldName(int i) const;
  bool HasField(std::string_view name) const;
  int FieldIndex(std::string_view name) const;  // -1 when unknown
  // The current row, or the row being edited or inserted.
  TValue FieldByName(std::string_view name) const;
  TValue ValueAt(int row, int col) const;
  // Sets a column of the row being edited or inserted and raises OnFieldChange
  // when the value changed. Raises EDatabaseError in browse state.
  template <typename T>
  void SetField(std::string_view name, const T& v) { SetFieldValue(name, ToVariant(v)); }
  void SetFieldValue(std::string_view name, const QVariant& value);
  bool Modified() const;

  void Append();  // a new row, posted at the end
  void Insert() { Append(); }
  void Edit();
  // Writes the row; raises EFieldSizeError before sending a text longer than
  // its column and EDatabaseError for what the database refuses (the row then
  // stays in its editing state). A row changed or deleted meanwhile by another
  // workstation raises ERowChangedError: the change is dropped, the row is
  // shown as the database now holds it, and the message names the fields
  // changed there and what was typed here. A save (or delete) whose commit's
  // answer was lost is read on a new connection: found there, it is done;
  // not found, EConnectionLost says nothing was written; unread (no server),
  // ECommitUnknown, and the next Post (or Delete) reads it by the key it was
  // sent with before writing anything again.
  void Post();
  void Cancel();
  void Delete();
  // The last Post or Delete lost its commit's answer and was found done by
  // reading the database again.
  bool CommitRecovered() const { return recovered_; }

  // Events. Before* may throw to stop the action.
  std::function<void(TDataSet&)> AfterOpen, AfterClose, AfterInsert, AfterEdit, BeforePost, AfterPost,
      AfterCancel, BeforeDelete, AfterDelete, AfterScroll, OnStateChange;
  std::function<void(TDataSet&, const std::string& field)> OnFieldChange;

  using TListener = std::function<void(TDataSetChange, bool before, int first, int last)>;
  int AddListener(TListener listener);
  void RemoveListener(int id);

private:
  friend class TTransaction;
  void FetchAllIfInTransaction();
  // The row's values, reading its page first when it was skipped by SeekFirst.
  const std::vector<QVariant>& Row(int i) const;
  // Reads up to `count` rows of the result from the place of row `first`
  // on into rows skipped by SeekFirst; the rows read.
  int ReadPage(int first, int count) const;
  // The snapshot of a split read: started on a connection of the dataset's
  // own, ended when every row is read or the dataset closes.
  bool StartSnapshot();
  void EndSnapshot() const;
  void EndSnapshotWhenRead() const;
  // The row standing at `place` of the result; -1 when none does.
  int RowAtPlace(int place) const;
  std::unique_ptr<QSqlQuery> ExecAt(int first, int count) const;
  // Runs `sql` (its parameters "?") with `values` bound in order.
  std::unique_ptr<QSqlQuery> Exec(const std::string& sql, const std::vector<QVariant>& values) const;
  // The list's own parameter values, in the order ParseParams names them.
  std::vector<QVariant> ParamValues(const std::vector<std::string>& names) const;
  void TransactionGone();
  // The transaction's connection died or was closed: the cursor on it goes.
  void ConnectionGone();

  struct Column {
    std::string name;
    bool text = false;
    int length = 0;
  };
  void SetState(TDataSetState s);
  void Notify(TDataSetChange change, bool before, int first = -1, int last = -1);
  void Scrolled(int old);
  void LoadTableColumns();
  const Column* TableColumn(std::string_view name) const;
  void CheckSizes() const;
  void PostInsert();
  void PostUpdate();
  // The row as the database holds it now, in the dataset's columns (those
  // outside the table as they were); false when it is gone.
  bool ReadCurrent(const std::vector<QVariant>& keyValues, std::vector<QVariant>& row);
  // Shows the row as it now is after a refused save; the refusal to raise.
  ERowChangedError RowChangedElsewhere();
  // Whether the row being saved is in the database by `key` as it was sent;
  // when it is, the row being saved takes what the database holds.
  bool Saved(bool inserting, const std::vector<QVariant>& key);
  void ReadBack(const std::vector<QVariant>& keyValues);
  std::vector<QVariant> KeyValues(const std::vector<QVariant>& row) const;

  TTransaction* tr_;
  std::string sql_;
  TParams params_;
  std::string table_;
  std::vector<std::string> keyFields_;
  std::vector<std::string> guardFields_;
  std::string newKeyField_;
  std::function<QVariant()> newKey_;
  int newKeyAttempts_ = 100;
  // The keys of a save and of a delete whose commit's outcome is not known yet.
  std::vector<QVariant> pendingKey_, pendingDelete_;
  bool recovered_ = false;

  struct Cursor;
  std::unique_ptr<Cursor> cursor_;
  bool cursorInTransaction_ = false;
  std::vector<std::string> fields_;
  // A row skipped by SeekFirst is an empty vector until it is read.
  mutable std::vector<std::vector<QVariant>> rows_;
  // Each row's place in the result read (-1 for a row this dataset
  // inserted), the place the next row read in order takes, and how many
  // rows are still unread.
  std::vector<int> places_;
  int nextPlace_ = 0;
  mutable int unread_ = 0;
  mutable std::string snapshot_;  // the snapshot's connection name; empty when none
  // After SeekFirst the cursor stands before rows already read: the next fetch
  // opens a cursor of its own after them.
  bool cursorBehind_ = false;
  std::vector<QVariant> buffer_;
  std::vector<bool> modified_;
  std::vector<Column> tableColumns_;
  bool tableColumnsLoaded_ = false;
  int cur_ = -1;
  bool eof_ = true, bof_ = true;
  bool opening_ = false;
  TDataSetState state_ = TDataSetState::dsInactive;
  std::map<int, TListener> listeners_;
  int nextListener_ = 1;
};

}  // namespace platform::db
