/*
 * Keeps the ordered list of statements that the executors run or print, and splits and joins their
 * text. Loading turns a file or stream into lines and passes them to LoadScript; Add builds each
 * statement, lets a handler refuse it, and only then appends it. The list owns its statements, and
 * callers receive plain pointers into it. Events are optional: the Do methods call a handler only
 * when one is set.
 */
#include "updater/core/executor/statements.h"

#include <fstream>
#include <sstream>

#include "platform/util/files/files.h"
#include "updater/core/model/db_object.h"

namespace updater {

// CR, LF and CRLF each count as one break. A final break leaves an empty last line: "a\n" gives
// "a" and "", while an empty text gives no lines at all.
std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::string cur;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(cur);
      cur.clear();
      // Skips the LF of a pair before the end test below, so a closing CRLF is recognised as the
      // end of the text.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      if (i + 1 == text.size()) lines.emplace_back();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) lines.push_back(cur);
  return lines;
}

// The separator goes between lines only, so the empty last line from SplitLines brings a final
// break back: "a" and "" joined with "\n" give "a\n".
std::string JoinLines(const std::vector<std::string>& lines, std::string_view sep) {
  std::string s;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) s += sep;
    s += lines[i];
  }
  return s;
}

// A field reads as altered whatever its operation: owner CUST and field NAME give "CUST (NAME):
// alter". The first text line is used only when there is neither an object name nor a label for
// the operation.
std::string TStatement::Caption() const {
  std::string s;
  if (ObjType == TDbObject::dboField) {
    s = OwnName + " (" + ObjName + ")" + ": alter";
  } else {
    const char* op = "";
    switch (Operation) {
      case TDbOperation::odbCreate: op = ": create"; break;
      case TDbOperation::odbAlter: op = ": alter"; break;
      case TDbOperation::odbDrop: op = ": drop"; break;
      case TDbOperation::odbEmpty: op = ": empty body"; break;
      case TDbOperation::odbRestore: op = ": restore body"; break;
      case TDbOperation::odbEmptyCreate: op = ": create empty"; break;
      case TDbOperation::odbEmptyDrop: op = ": empty before drop"; break;
      case TDbOperation::odbDescription: op = ": description"; break;
      case TDbOperation::odbInsert: op = ": insert"; break;
      case TDbOperation::odbUpdate: op = ": update"; break;
      case TDbOperation::odbDelete: op = ": delete"; break;
      default: break;
    }
    s = ObjName + op;
  }
  if (s.empty() && !Text.empty()) s = Text.front();
  return s;
}

TCustomSQLExec::TCustomSQLExec() = default;

TCustomSQLExec::~TCustomSQLExec() { StatSeq.clear(); }

// Compares addresses, not contents, and returns -1 for a statement that is not in the list.
int TCustomSQLExec::IndexOf(const TStatement* st) const {
  for (size_t i = 0; i < StatSeq.size(); ++i)
    if (StatSeq[i].get() == st) return static_cast<int>(i);
  return -1;
}

void TCustomSQLExec::SelectAll(bool aSelect) {
  for (auto& s : StatSeq) s->Select = aSelect;
}

// Goes through the virtual DoErrorMessage, so it raises the error count; a warning is only logged
// and stored.
void TCustomSQLExec::DoMsgErr(const std::string& aText, const TDbObj* aObj) {
  DoErrorMessage(aText);
  fMsgMngr.AddMsg(aText, TMsgType::mt_Err, aObj);
}

void TCustomSQLExec::DoMsgWrn(const std::string& aText, const TDbObj* aObj) {
  DoLogNextLine("Warning: " + aText);
  fMsgMngr.AddMsg(aText, TMsgType::mt_Wrn, aObj);
}

void TCustomSQLExec::DoLogNextLine(const std::string& text) {
  if (OnLogNextLine) OnLogNextLine(this, text);
}

void TCustomSQLExec::DoProgressUpdate(int Value, int MaxValue) {
  if (OnProgressUpdate) OnProgressUpdate(this, Value, MaxValue);
}

// The count rises with or without a handler, and ExecuteScript in TSQLExec relies on it for its
// result.
void TCustomSQLExec::DoErrorMessage(const std::string& text) {
  if (OnErrorMessage)
    OnErrorMessage(this, text);
  else
    DoShowMessage(text);
  ++fErrors;
}

void TCustomSQLExec::DoStatementAdd(TStatement* st, bool& Accept) {
  if (OnStatementAdd) OnStatementAdd(st, Accept);
}

void TCustomSQLExec::DoBeforeStatementExecute(int index) {
  if (OnBeforeStatementExecute) OnBeforeStatementExecute(this, index);
}

void TCustomSQLExec::DoAfterStatementExecute(int index) {
  if (OnAfterStatementExecute) OnAfterStatementExecute(this, index);
}

// A handler may supply its own statement object; if it leaves the pointer empty, a plain one is
// made.
std::unique_ptr<TStatement> TCustomSQLExec::CreateStatement() {
  std::unique_ptr<TStatement> st;
  if (OnStatementCreate) OnStatementCreate(this, st);
  if (!st) st = std::make_unique<TStatement>(this);
  return st;
}

// The script name is set before LoadScript runs, because the parser and relative blob file names
// depend on it. A missing file leaves the name empty and the current list untouched.
void TCustomSQLExec::LoadFromFile(const std::string& aFileName) {
  if (OnLoadScript) {
    fScriptFileName = aFileName;
    std::vector<std::string> lines;
    bool loaded = false;
    OnLoadScript(this, aFileName, lines, loaded);
    LoadScript(lines);
    return;
  }
  fScriptFileName.clear();
  if (!platform::util::FileExists(aFileName)) {
    DoErrorMessage("File not found: " + aFileName);
    return;
  }
  std::ifstream in(aFileName, std::ios::binary);
  fScriptFileName = aFileName;
  LoadFromStream(&in);
}

// A null stream still calls LoadScript, with no lines.
void TCustomSQLExec::LoadFromStream(std::istream* aStream) {
  std::vector<std::string> lines;
  if (aStream) {
    std::stringstream ss;
    ss << aStream->rdbuf();
    std::string text = ss.str();
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);  // byte-order mark
    lines = SplitLines(text);
    // Drops the empty line that a final line break produces, so "a\n" loads as one line.
    if (!lines.empty() && lines.back().empty()) lines.pop_back();
  }
  LoadScript(lines);
}

// Returns null for an empty text that is not a comment, and when the handler refuses the
// statement, which is then destroyed without touching the list or the counters.
TStatement* TCustomSQLExec::Add(const std::string& aText, TStatType aTyp, const std::string& aObjName,
                                TDbObject aObjType, TDbOperation aOperation,
                                const std::string& aOwnName, const std::string& aTerm) {
  if (aText.empty() && aTyp != TStatType::stComment) return nullptr;
  std::unique_ptr<TStatement> st = CreateStatement();
  st->Text = SplitLines(aText);
  st->Typ = aTyp;
  st->ObjName = aObjName;
  st->OwnName = aOwnName;
  st->ObjType = aObjType;
  st->Operation = aOperation;
  st->Len = static_cast<int>(st->Text.size());
  if (!aTerm.empty())
    st->Term = aTerm;
  else if (aTyp != TStatType::stComment)
    st->Term = StatementTerm(DatabaseType);
  bool accept = true;
  DoStatementAdd(st.get(), accept);
  if (!accept) return nullptr;
  // Advances by the text lines plus one: from 0, a statement of three lines moves Line to 4.
  Line += st->Len + 1;
  switch (aTyp) {
    case TStatType::stStatement: case TStatType::stProcedure: case TStatType::stTrigger:
    case TStatType::stDescription: case TStatType::stInsert: case TStatType::stUpdate:
    case TStatType::stDelete:
      fIsUpdate = true;
      break;
    default:
      break;
  }
  StatSeq.push_back(std::move(st));
  // The pointer stays valid while the list grows, since the list stores owning pointers and not
  // the objects; Delete and Clear end it.
  return StatSeq.back().get();
}

void TCustomSQLExec::Clear() {
  StatSeq.clear();
  Line = 0;
  fIsUpdate = false;
}

// The index must be in range, as it is not checked. Line keeps its value.
void TCustomSQLExec::Delete(int index) { StatSeq.erase(StatSeq.begin() + index); }

// The owner is recorded only for fields and parameters that belong to a table, view or procedure;
// otherwise it stays empty.
void TCustomSQLExec::AddDescription(TDbObj* dbObj) {
  if (!dbObj) return;
  std::string owner;
  if ((dbObj->ObjType() == TDbObject::dboField || dbObj->ObjType() == TDbObject::dboParam) &&
      !dbObj->GetOwnName().empty()) {
    TDbObj* o = dbObj->OwnObj();
    if (o && (o->ObjType() == TDbObject::dboTable || o->ObjType() == TDbObject::dboView ||
              o->ObjType() == TDbObject::dboProcedure))
      owner = dbObj->GetOwnName();
  }
  TStatement* st = Add(dbObj->DescriptionDef(), TStatType::stDescription, dbObj->ObjName(),
                       dbObj->ObjType(), TDbOperation::odbDescription, owner);
  // The plain text is kept beside the generated statement because CommentStatement builds its SQL
  // from it.
  if (st) st->Description = dbObj->Description();
}

// Runs nothing and only resets the error count; derived executors do the work.
bool TCustomSQLExec::ExecuteScript() {
  fErrors = 0;
  return true;
}

}  // namespace updater
