/*
 * Runs a list of update statements against one database connection and renders the same list as
 * script text. ExecuteScript walks the list in order and hands each enabled statement to
 * ExecStatement, which routes it by type to a handler; the handlers share one query and one
 * current statement, which receives the error text. Plain SQL and descriptions commit one by one
 * through ExecText, while DML leaves its transaction open for a later commit. LoadScript fills the
 * list through the parser. A connection has to be assigned before anything runs, and options reach
 * it only through HandOptions, ahead of opening.
 */
#include "updater/core/executor/sql_exec.h"

#include "platform/util/files/files.h"
#include "platform/util/text/text.h"
#include "updater/core/model/ident_quote.h"
#include "updater/core/parser/ib_parser.h"
#include "updater/core/model/object_lists.h"

namespace updater {

using platform::util::Trim;
using platform::util::UpperCase;
using platform::util::TComponent;
using platform::util::TOperation;

namespace {

// A stop of the run cuts its statement short: no error of the script.
bool Interrompido(const std::exception& e) { return dynamic_cast<const EInterrompido*>(&e) != nullptr; }

// These types need an open connection: ExecStatement opens a closed one for them, and
// TIBSQLExec::ExecuteStatement takes its direct path only for them. TCustomSQLExec::Add lists the
// same seven types to mark the list as an update, so the two lists have to change together.
bool ChangesDatabase(TStatType t) {
  switch (t) {
    case TStatType::stStatement: case TStatType::stProcedure: case TStatType::stTrigger:
    case TStatType::stDescription: case TStatType::stInsert: case TStatType::stUpdate:
    case TStatType::stDelete:
      return true;
    default:
      return false;
  }
}

// SplitLines returns no lines for an empty text, so that case is handled apart to give one blank
// line. A text that ends in a line break also leaves a blank line after it, which is how the
// script gets its spacing.
void AddText(std::vector<std::string>& sList, const std::string& text) {
  if (text.empty()) {
    sList.emplace_back();
    return;
  }
  for (auto& l : SplitLines(text)) sList.push_back(std::move(l));
}

}  // namespace

TSQLExec::TSQLExec() = default;

TSQLExec::~TSQLExec() {
  CloseBlobFile();
  fQuery.reset();
}

// The query was created by the connection, so it is dropped before the pointer is cleared.
// Afterwards the methods that check fConnection report or return instead of using a destroyed
// object.
void TSQLExec::Notification(TComponent* AComponent, TOperation Operation) {
  if (Operation == TOperation::opRemove && AComponent == fConnection) {
    fQuery.reset();
    fConnection = nullptr;
  }
}

// The connection is not owned. Registering for its free notification is what lets Notification
// clear the pointer when it is destroyed, so the registration has to move along with the pointer.
void TSQLExec::SetDBCConnection(TDBCCustomConnection* c) {
  if (fConnection) RemoveFreeNotification(fConnection);
  fConnection = c;
  if (c) FreeNotification(c);
}

std::string TSQLExec::QuoteIdent(const std::string& text) const {
  return updater::QuoteIdent(text, TDatabaseType::dbInterBase, fIBServerOptions.SQLServerVersion, 3);
}

// The message is stored on the statement before the base class calls the handler, so a handler can
// already read it there. The base call also raises fErrors, which makes ExecuteScript return
// false. With no current statement the message is only reported.
void TSQLExec::DoErrorMessage(const std::string& text) {
  if (fCurrent) fCurrent->ErrMsg = text;
  TCustomSQLExec::DoErrorMessage(text);
}

TStatement* TSQLExec::AddComment(const std::string& Comment) {
  return Add(Comment, TStatType::stComment, "/*  */", TDbObject::dboUnknown, TDbOperation::odbComment, {}, {});
}

// Without UseRECONNECT a full connect statement is built from the current options, and nothing is
// added when they yield no text.
void TSQLExec::AddReConnect() {
  if (DatabaseType != TDatabaseType::dbInterBase) return;
  if (fIBServerOptions.IBCompareOptions().UseRECONNECT) {
    Add("RECONNECT", TStatType::stReconnect);
  } else {
    const std::string s = fIBServerOptions.ConnectDatabaseDef(fConnectionOptions);
    if (!s.empty()) Add(s, TStatType::stConnect);
  }
}

// Forgets the connection and server options too. LoadScript calls the base Clear directly for that
// reason: it replaces the statements but keeps the options.
void TSQLExec::Clear() {
  fConnectionOptions.Clear();
  fIBServerOptions.Clear();
  TCustomSQLExec::Clear();
}

// Matters only for the script text: ExecStatement has no case for this type and returns true
// without sending anything. GetScript adds no terminator to it, so the text brings its own
// semicolon.
void TSQLExec::Add_Commit() {
  Add("COMMIT WORK;", TStatType::st_Commit, {}, TDbObject::dboUnknown, TDbOperation::odbCommit, {}, "COMMIT WORK");
}

// Appends to sList without clearing it. With LineReNumber each statement's Line becomes the
// zero-based index in sList where its text starts. `inside` records whether ^ is the terminator in
// force at this point of the script.
void TSQLExec::GetScript(std::vector<std::string>& sList, bool LineReNumber) {
  bool inside = false;
  const bool commit = fIBServerOptions.IBCompareOptions().GenerateCOMMIT;
  const std::string term = StatementTerm(DatabaseType);
  const std::string crlf(CRLF);
  for (auto& stp : StatSeq) {
    TStatement* st = stp.get();
    if (LineReNumber) st->Line = static_cast<int>(sList.size());
    // A disabled statement writes no text, but it has already received the index at which it would
    // have stood.
    if (st->Disabled) continue;
    const bool block = st->Typ == TStatType::stProcedure || st->Typ == TStatType::stTrigger;
    // Neighbouring procedures and triggers share one SET TERM pair, and a comment between them
    // does not close it. Line is taken again after the switch: in an empty list the SET TERM line
    // and its blank line fill 0 and 1, so the first procedure gets 2.
    if (block && !inside) {
      AddText(sList, "SET TERM ^ ;" + crlf);
      if (LineReNumber) st->Line = static_cast<int>(sList.size());
      inside = true;
    } else if (!block && st->Typ != TStatType::stComment && inside) {
      AddText(sList, "SET TERM ; ^" + crlf);
      if (LineReNumber) st->Line = static_cast<int>(sList.size());
      inside = false;
    }
    const std::string text = st->FullText();
    if (block) {
      AddText(sList, text + "^" + crlf);
    } else if (st->Typ == TStatType::stDescription) {
      AddText(sList, Trim(text) + ";" + crlf);
    } else if (st->ObjType == TDbObject::dboView) {
      // This is chosen by object type, ahead of the switch on statement type. A one-line view
      // statement takes the terminator on the same line, a longer one on a line of its own.
      const std::string t = Trim(text);
      AddText(sList, SplitLines(t).size() <= 1 ? t + term : t + crlf + term);
    } else {
      // The first group ends with the terminator stored on the statement, the second with that of
      // the database type. The rest, such as comments and commits, is written without one.
      switch (st->Typ) {
        case TStatType::stConnect: case TStatType::stCreateDb: case TStatType::stSet:
        case TStatType::stStatement: case TStatType::stSetNames: case TStatType::stCharSet:
        case TStatType::stSqlDialect:
          AddText(sList, Trim(text) + st->Term);
          break;
        case TStatType::stReconnect: case TStatType::stSetBlobFile: case TStatType::stInsert:
        case TStatType::stUpdate: case TStatType::stDelete:
          AddText(sList, Trim(text) + term);
          break;
        default:
          AddText(sList, Trim(text));
      }
    }
    // Inserts, updates and deletes get no commit line here. While ^ is in force a semicolon would
    // not end the commit, hence the two forms.
    if (commit && (st->Typ == TStatType::stStatement || block || st->Typ == TStatType::stDescription))
      AddText(sList, inside ? "COMMIT WORK ^" : "COMMIT WORK;");
  }
  if (inside) AddText(sList, "SET TERM ; ^" + crlf);
}

// True means that nothing failed and nothing stopped the run; an empty list counts as success.
// Errors are counted from zero for each run.
bool TSQLExec::ExecuteScript() {
  fErrors = 0;
  fCurrent = nullptr;
  if (StatSeq.empty()) {
    DoLogNextLine("Update script is empty.");
    return true;
  }
  if (!fConnection) {
    DoErrorMessage(ClassName() + "(" + Name + "): Connection property not assigned.");
    return false;
  }
  // Remembered so that a connection which was closed before the run is closed again after it,
  // while one that was open stays open.
  const bool wasOpen = fConnection->Connected();
  fQuery = fConnection->CreateQuery();
  DoLogNextLine("Updating target database...");
  const int last = StatementsCount() - 1;
  DoProgressUpdate(0, last);
  bool ok = true;
  bool stopped = false;
  for (int i = 0; i <= last; ++i) {
    // Checked at the top of the next pass, so the failing statement still gets its progress and
    // after-execute events before the loop ends.
    if (!ok && BreakOnError) {
      DoLogNextLine("< Break on Error! >");
      break;
    }
    if (StopRequested && StopRequested()) {
      DoLogNextLine("< Script stopped >");
      stopped = true;
      break;
    }
    DoBeforeStatementExecute(i);
    TStatement* st = Statements(i);
    if (!st->Disabled) {
      // ExecStatement stands on the left of && on purpose: the other way round, one failure would
      // keep every later statement from running even with BreakOnError off. Once false, ok stays
      // false.
      ok = ExecStatement(st) && ok;
    } else if (GetShowFullLog()) {
      DoLogNextLine("< Skipping statement >:");
      for (const auto& l : st->Text) DoLogNextLine("// " + l);
    } else {
      DoLogNextLine("< Skipping statement >: " + st->Caption());
    }
    DoProgressUpdate(i, last);
    DoAfterStatementExecute(i);
    DoProcessMessages();
  }
  // Catches a stop that arrives during the last statement, when the loop makes no further check.
  if (!stopped && StopRequested && StopRequested()) stopped = true;
  CloseBlobFile();
  // ExecDML does not commit, so rows written since the last commit are still pending here. They
  // are kept also when the loop ended early through a stop or BreakOnError.
  if (fConnection && fConnection->InTransaction()) fConnection->Commit();
  if (fConnection && !wasOpen && fConnection->Connected()) fConnection->SetConnected(false);
  fCurrent = nullptr;
  bool result;
  if (fErrors > 0) {
    DoLogNextLine("< Script executed: " + std::to_string(fErrors) + " errors... >");
    result = false;
  } else {
    DoLogNextLine("< Script executed succesfully! >");
    // The error count alone is not enough: a statement cut short by a stop returns false without
    // reporting an error.
    result = ok && !stopped;
  }
  fQuery.reset();
  return result;
}

// The statement becomes current first, so that errors raised while opening or executing are stored
// on it. Types without a case, such as comments and commits, count as done.
bool TSQLExec::ExecStatement(TStatement* st) {
  fCurrent = st;
  // Connect, reconnect and create statements are left out because they open the connection
  // themselves, after handing over the options.
  if (fConnection && !fConnection->Connected() && ChangesDatabase(st->Typ)) fConnection->SetConnected(true);
  switch (st->Typ) {
    case TStatType::stConnect: return ExecConnect(st);
    case TStatType::stReconnect: return ExecReConnect(st);
    case TStatType::stCreateDb: return ExecCreateDatabase(st);
    case TStatType::stSetBlobFile: return ExecSetBlobFile(st);
    case TStatType::stStatement: case TStatType::stProcedure: case TStatType::stTrigger:
      return ExecSQLStatement(st);
    case TStatType::stDescription: return ExecDescription(st);
    case TStatType::stInsert: case TStatType::stUpdate: case TStatType::stDelete: return ExecDML(st);
    default: return true;
  }
}

// Runs one text and commits it at once. The parameter check is off so that the :variable names in
// procedure and trigger bodies are not taken for query parameters. A standard exception turns into
// a false result and a rollback.
bool TSQLExec::ExecText(TStatement* st, const std::string& text) {
  if (!fConnection || !fConnection->Connected()) {
    DoErrorMessage("Disconnected from database...");
    return false;
  }
  if (!fQuery) fQuery = fConnection->CreateQuery();
  bool ok = true;
  try {
    // A transaction left open by earlier DML is joined, not replaced, so the commit or rollback
    // below settles those rows as well.
    if (!fConnection->InTransaction()) fConnection->StartTransaction();
    fQuery->SetParamCheck(false);
    fQuery->Params().clear();
    fQuery->SetSQL(SplitLines(text));
    fQuery->ExecSQL();
    fQuery->ClearSQL();
    if (fConnection->InTransaction()) fConnection->Commit();
  } catch (const std::exception& e) {
    // A statement cut short by a stop is rolled back and returns false, but adds nothing to the
    // error count.
    if (!Interrompido(e)) DoErrorMessage(e.what());
    fQuery->ClearSQL();
    if (fConnection->InTransaction()) fConnection->Rollback();
    ok = false;
  }
  (void)st;
  fQuery->ClearSQL();
  fQuery->SetParamCheck(true);
  return ok;
}

// Logs only while connected; otherwise ExecText reports the missing connection and the log does
// not claim that the SQL ran.
bool TSQLExec::ExecSQLStatement(TStatement* st) {
  if (fConnection && fConnection->Connected()) {
    if (GetShowFullLog()) {
      DoLogNextLine("< Exec SQL >:");
      DoLogNextLine(Trim(st->FullText()));
    } else {
      DoLogNextLine("< Exec SQL >: " + st->Caption());
    }
  }
  return ExecText(st, st->FullText());
}

// Success leaves the transaction open, so a run of inserts shares one transaction until ExecText
// or the end of ExecuteScript commits it. A failure therefore rolls back the earlier uncommitted
// rows along with its own.
bool TSQLExec::ExecDML(TStatement* st) {
  if (!fConnection || !fConnection->Connected()) {
    DoErrorMessage("Disconnected from database...");
    return false;
  }
  if (!fQuery) fQuery = fConnection->CreateQuery();
  try {
    if (!fConnection->InTransaction()) fConnection->StartTransaction();
    fQuery->SetParamCheck(true);
    fQuery->Params().clear();
    fQuery->SetSQL(st->Text);
    // Params is filled from the SQL text once that is set with the parameter check on, so values
    // can be assigned only after SetSQL.
    if (!fQuery->Params().empty()) SetParamValues();
    fQuery->ExecSQL();
    fQuery->ClearSQL();
    return true;
  } catch (const std::exception& e) {
    if (!Interrompido(e)) DoErrorMessage(e.what());
    fQuery->ClearSQL();
    if (fConnection->InTransaction()) fConnection->Rollback();
    return false;
  }
}

// A name made of H, eight hex digits, an underscore and eight hex digits points into the blob file
// as offset and length. H0000001A_00000010 has 18 characters and reads 16 bytes from byte 26.
// Other names, and all names while no blob file is open, go to the OnGetParamValue event.
bool TSQLExec::SetParamValues() {
  if (!fQuery || fQuery->Params().empty()) return true;
  bool ok = true;
  for (TParam& p : fQuery->Params()) {
    const std::string& n = p.Name;
    bool blobRef = fBlobFile && n.size() == 18 && (n[0] == 'H' || n[0] == 'h') && n[9] == '_';
    unsigned long offset = 0, length = 0;
    if (blobRef) {
      try {
        size_t used = 0;
        offset = std::stoul(n.substr(1, 8), &used, 16);
        // stoul stops at the first character that is not hex: "12G45678" yields used = 2, so the
        // name is treated as an ordinary parameter. If no digit leads, it throws and the catch
        // decides the same.
        blobRef = used == 8;
        length = std::stoul(n.substr(10, 8), &used, 16);
        blobRef = blobRef && used == 8;
      } catch (...) {
        blobRef = false;
      }
    }
    if (!blobRef) {
      DoGetParamValue(p);
      continue;
    }
    fBuffer.assign(length, 0);
    // A failed read leaves the stream's fail state set, and seekg does nothing in that state, so
    // without this one bad reference would spoil all later ones.
    fBlobFile->clear();
    fBlobFile->seekg(static_cast<std::streamoff>(offset));
    if (length) fBlobFile->read(fBuffer.data(), static_cast<std::streamsize>(length));
    if (!*fBlobFile) {
      DoErrorMessage("Error reading BlobFile: " + fBlobFileName);
      ++fErrors;
      ok = false;
      continue;
    }
    p.AsBlob(QByteArray(fBuffer.data(), static_cast<qsizetype>(length)));
  }
  return ok;
}

// Without a handler the parameter simply stays cleared.
void TSQLExec::DoGetParamValue(TParam& p) {
  p.Clear();
  if (OnGetParamValue) OnGetParamValue(this, p);
}

// A name without a slash or backslash is looked for in the script's folder, so "data.lob" beside
// "/upd/run.sql" becomes "/upd/data.lob"; other names are used as given. The previous file is
// closed first, so after a failure no blob file is open and blob references fall through to the
// event.
bool TSQLExec::ExecSetBlobFile(TStatement* st) {
  CloseBlobFile();
  fBlobFileName = st->ObjName;
  if (fBlobFileName.find('/') == std::string::npos && fBlobFileName.find('\\') == std::string::npos) {
    if (fScriptFileName.empty()) {
      DoErrorMessage("ScriptFileName not specified (for BlobFile).");
      return false;
    }
    fBlobFileName = platform::util::ExtractFilePath(fScriptFileName) + fBlobFileName;
  }
  if (!platform::util::FileExists(fBlobFileName)) {
    DoErrorMessage("BlobFile not found: " + fBlobFileName);
    return false;
  }
  fBlobFile = std::make_unique<std::ifstream>(fBlobFileName, std::ios::binary);
  if (!*fBlobFile) {
    fBlobFile.reset();
    DoErrorMessage("Cannot open BlobFile: " + fBlobFileName);
    return false;
  }
  return true;
}

// The file name is kept, so BlobFileName still answers after the run.
void TSQLExec::CloseBlobFile() {
  fBlobFile.reset();
  fBuffer.clear();
}

bool TSQLExec::ExecDescription(TStatement* st) {
  if (GetShowFullLog()) {
    DoLogNextLine("< Update Description >:");
    DoLogNextLine(st->FullText());
  } else {
    DoLogNextLine("<Update Description>");
  }
  return UpdateDescription(st);
}

// The base version sends the statement's text as it stands; TIBSQLExec overrides this step.
bool TSQLExec::UpdateDescription(TStatement* st) { return ExecText(st, st->FullText()); }

// Callers check fConnection first, and call this before opening so that the new options apply to
// that opening.
void TSQLExec::HandOptions() {
  fConnection->SetConnectionOptions(fConnectionOptions);
  fConnection->SetIBServerOptions(fIBServerOptions);
}

// The order matters: close, read the statement into the options, hand them over, then open. A call
// without a connect statement uses the options already held.
bool TSQLExec::ExecConnect(TStatement* st) {
  if (!fConnection) return false;
  if (fConnection->Connected()) fConnection->SetConnected(false);
  if (st && st->Typ == TStatType::stConnect) ParseConnect(st->FullText());
  HandOptions();
  fConnection->SetConnected(true);
  // The binding reports a failed open itself.
  if (!fConnection->Connected()) return false;
  DoLogNextLine("Connect: \"" + fConnection->DatabaseName() + "\"");
  if (DatabaseType == TDatabaseType::dbInterBase) {
    std::string l = "Dialect: " + std::to_string(fIBServerOptions.SQLDialect) + ".";
    if (!fIBServerOptions.DBCharSet().empty()) l += " DBCharSet: " + fIBServerOptions.DBCharSet() + ".";
    DoLogNextLine(l);
  }
  return true;
}

bool TSQLExec::ExecReConnect(TStatement*) {
  if (!fConnection) return false;
  DoLogNextLine("ReConnect...");
  fConnection->SetConnected(false);
  HandOptions();
  fConnection->SetConnected(true);
  return fConnection->Connected();
}

// The connection is closed before the options change and opened only once the database has been
// created.
bool TSQLExec::ExecCreateDatabase(TStatement*) {
  if (!fConnection) return false;
  fConnection->SetConnected(false);
  HandOptions();
  if (fConnection->CreateDatabase())
    fConnection->SetConnected(true);
  else
    DoErrorMessage("Cann't create database.");
  return true;
}

// Runs one statement outside a script run and puts the connection back into the open or closed
// state it was in.
void TSQLExec::ExecuteStatement(TStatement* st) {
  if (!st) return;
  if (!fConnection) {
    DoErrorMessage(ClassName() + "(" + Name + "): Connection property not assigned.");
    return;
  }
  if (!fQuery) fQuery = fConnection->CreateQuery();
  const bool wasOpen = fConnection->Connected();
  if (!wasOpen) fConnection->SetConnected(true);
  ExecStatement(st);
  if (!wasOpen) fConnection->SetConnected(false);
  fQuery.reset();
}

TIBSQLExec::TIBSQLExec() { DatabaseType = TDatabaseType::dbInterBase; }

void TIBSQLExec::ConnectToDatabase() {
  if (!fConnection) return;
  HandOptions();
  fConnection->SetConnected(true);
  if (fConnection->Connected()) DoLogNextLine("Connect: \"" + fConnection->DatabaseName() + "\"");
}

void TIBSQLExec::DisconnectFromDatabase() {
  if (!fConnection) return;
  DoLogNextLine("Disconnect: \"" + fConnection->DatabaseName() + "\"");
  fConnection->SetConnected(false);
}

// SET NAMES only stores the character set in the options; it reaches the connection at the next
// HandOptions, that is, with the next connect, reconnect or create.
bool TIBSQLExec::ExecStatement(TStatement* st) {
  if (st->Typ == TStatType::stSetNames) {
    fIBServerOptions.SetDBCharSet(st->ObjName);
    return true;
  }
  return TSQLExec::ExecStatement(st);
}

// Statements that change the database are committed one by one here, and the connection stays open
// with a new transaction started after success and failure alike. Other types take the base path,
// which restores the connection's state.
void TIBSQLExec::ExecuteStatement(TStatement* st) {
  if (!st) return;
  if (!fConnection) {
    DoErrorMessage(ClassName() + "(" + Name + "): Connection property not assigned.");
    return;
  }
  if (!ChangesDatabase(st->Typ)) {
    TSQLExec::ExecuteStatement(st);
    return;
  }
  if (!fConnection->Connected()) fConnection->SetConnected(true);
  fCurrent = st;
  if (!fQuery) fQuery = fConnection->CreateQuery();
  fQuery->Close();
  fQuery->ClearSQL();
  fQuery->SetParamCheck(false);
  fQuery->SetSQL(st->Text);
  if (GetShowFullLog()) {
    DoLogNextLine("< Exec SQL >:");
    DoLogNextLine(Trim(st->FullText()));
  } else {
    DoLogNextLine("< Exec SQL >: " + st->Caption());
  }
  try {
    fQuery->ExecSQL();
    fQuery->SetParamCheck(true);
    fQuery->Close();
    fQuery->ClearSQL();
    // Switches off a statement that has run, so a later ExecuteScript skips it and GetScript
    // leaves it out.
    st->Disabled = true;
    fConnection->Commit();
  } catch (const std::exception& e) {
    DoErrorMessage(e.what());
    fQuery->Close();
    fQuery->ClearSQL();
    ++fErrors;
    fConnection->Rollback();
  }
  fConnection->StartTransaction();
  fCurrent = nullptr;
  fQuery.reset();
}

// Reads the quoted parts by position, not by keyword: database, user, password, role. CONNECT 'db'
// USER 'A' PASSWORD '**' gives db and A, keeps the password held before, and leaves the role
// empty.
void TIBSQLExec::ParseConnect(const std::string& Str) {
  const std::string keep = fConnectionOptions.Password;
  fConnectionOptions.DatabaseName.clear();
  fConnectionOptions.UserName.clear();
  fConnectionOptions.Password.clear();
  fConnectionOptions.RoleName.clear();
  std::string s = Str;
  // The search runs on an upper-case copy but the nine characters are erased from the original, so
  // the path and names keep their case.
  const size_t p = UpperCase(s).find("CONNECT '");
  if (p != std::string::npos) s.erase(p, 9);
  size_t pos = 0;
  // Takes the text up to the next quote and moves past it, or the whole rest when there is none.
  const auto upto = [&](std::string& out) {
    size_t e = s.find('\'', pos);
    out = s.substr(pos, e == std::string::npos ? std::string::npos : e - pos);
    pos = e == std::string::npos ? s.size() : e + 1;
  };
  // Skips to the next opening quote first. When no quote is left the target stays empty.
  const auto quoted = [&](std::string& out) {
    size_t b = s.find('\'', pos);
    if (b == std::string::npos) return;
    pos = b + 1;
    upto(out);
  };
  upto(fConnectionOptions.DatabaseName);
  quoted(fConnectionOptions.UserName);
  quoted(fConnectionOptions.Password);
  quoted(fConnectionOptions.RoleName);
  // Scripts carry the password as asterisks; the real one stays in the options.
  const std::string& pw = fConnectionOptions.Password;
  if (!pw.empty() && pw.find_first_not_of('*') == std::string::npos) fConnectionOptions.Password = keep;
}

// Built from the description and names alone, without the statement's own text. Columns and
// parameters need OwnName as the qualifier, giving owner.name. The result is empty for an object
// type that is not listed.
std::string TIBSQLExec::CommentStatement(const TStatement* st) const {
  const std::string q = QuoteLiteral(st->Description, TDatabaseType::dbInterBase);
  const std::string n = QuoteIdent(st->ObjName);
  const char* kind = nullptr;
  switch (st->ObjType) {
    case TDbObject::dboTable: kind = "TABLE"; break;
    case TDbObject::dboView: kind = "VIEW"; break;
    case TDbObject::dboProcedure: kind = "PROCEDURE"; break;
    case TDbObject::dboTrigger: kind = "TRIGGER"; break;
    case TDbObject::dboFunction: kind = "EXTERNAL FUNCTION"; break;
    case TDbObject::dboException: kind = "EXCEPTION"; break;
    case TDbObject::dboIndex: kind = "INDEX"; break;
    case TDbObject::dboDomain: kind = "DOMAIN"; break;
    case TDbObject::dboGenerator: kind = "GENERATOR"; break;
    case TDbObject::dboRole: kind = "ROLE"; break;
    case TDbObject::dboField: return "COMMENT ON COLUMN " + QuoteIdent(st->OwnName) + "." + n + " IS " + q;
    case TDbObject::dboParam: return "COMMENT ON PARAMETER " + QuoteIdent(st->OwnName) + "." + n + " IS " + q;
    case TDbObject::dboDatabase: return "COMMENT ON DATABASE IS " + q;
    default: return {};
  }
  return std::string("COMMENT ON ") + kind + " " + n + " IS " + q;
}

bool TIBSQLExec::UpdateDescription(TStatement* st) {
  // Firebird 3 refuses writes to its system tables: a description is always
  // stored with COMMENT ON, built from the statement's kind and names.
  if (fIBServerOptions.IBCompareOptions().UpdateDescriptionMode == TUpdateDescriptionType::udComment)
    return ExecText(st, st->FullText());
  return ExecText(st, CommentStatement(st));
}

// Replaces the statements and messages but keeps the options. The parser works through callbacks:
// each statement it finds goes through Add, and the pointer handed back is null when Add refuses
// it. The server version and script name are set before parsing because they are the parser's
// input.
void TIBSQLExec::LoadScript(const std::vector<std::string>& aScript) {
  TCustomSQLExec::Clear();
  fMsgMngr.Clear();
  TObjs objs;
  TIbExParser parser;
  parser.IBServerOptions().SQLServerVersion = fIBServerOptions.SQLServerVersion;
  parser.SetScriptFileName(fScriptFileName);
  // Parse errors go straight to the handler, not through DoErrorMessage, so they do not raise
  // fErrors.
  if (OnErrorMessage) parser.OnErrorMessage = [this](void*, const std::string& t) { OnErrorMessage(this, t); };
  parser.OnLogNextLine = [this](void*, const std::string& t) { DoLogNextLine(t); };
  if (OnProgressUpdate)
    parser.OnProgressUpdate = [this](void*, int v, int m) { OnProgressUpdate(this, v, m); };
  parser.OnAddStatement = [this](void*, const std::string& aText, TStatType aTyp, const std::string& aObjName,
                                 TDbObject aObjType, TDbOperation aOperation, const std::string& aOwnName,
                                 TStatement*& st) { st = Add(aText, aTyp, aObjName, aObjType, aOperation, aOwnName); };
  DoLogNextLine("Loading script...");
  parser.ParseScript(aScript, &objs);
  // The dialect is taken over after each load, the character set only when the script names one.
  fIBServerOptions.SQLDialect = parser.IBServerOptions().SQLDialect;
  if (!parser.IBServerOptions().DBCharSet().empty()) fIBServerOptions.SetDBCharSet(parser.IBServerOptions().DBCharSet());
  // A script that names no database leaves the executor's own; scripts carry
  // the password as asterisks or not at all, and the real one stays.
  const TConnectionOptions& c = parser.ConnectionOptions();
  if (!c.DatabaseName.empty()) {
    const std::string keep = fConnectionOptions.Password;
    fConnectionOptions.DatabaseName = c.DatabaseName;
    fConnectionOptions.UserName = c.UserName;
    fConnectionOptions.RoleName = c.RoleName;
    fConnectionOptions.Password =
        c.Password.empty() || c.Password.find_first_not_of('*') == std::string::npos ? keep : c.Password;
  }
  fMsgMngr.CopyFrom(&parser.MsgManager());
  DoLogNextLine("Script loaded.");
}

}  // namespace updater
