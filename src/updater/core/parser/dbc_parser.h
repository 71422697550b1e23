#pragma once
// The SQL reader under the script and body parsers: the word table, the
// character reader and tokenizer with its terminator, positions and messages,
// the select contexts for resolving column names, and the recording of which
// object uses which.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "updater/core/model/dbc_options.h"
#include "updater/core/model/dbc_types.h"
#include "updater/core/model/msg_manager.h"

namespace updater {

class TCustomExtract;
class TCustomObjs;
class TDbObj;
class TStatement;

// The base symbols; keywords take the codes from kFirstKeywordSy on.
namespace sy {
inline constexpr uint8_t Eof = 0, Ident = 1, Float = 2, String = 3, Integer = 4, LParen = 5,
                         RParen = 6, Comma = 7, Minus = 8, Plus = 9, Star = 10, Slash = 11, Term = 12,
                         Semicolon = 13, Eq = 14, Dot = 15, Colon = 16, Concat = 17, Lt = 18, Gt = 19,
                         Le = 20, Ge = 21, Ne = 22, EqEq = 23, LBrack = 24, RBrack = 25, At = 26,
                         Backslash = 27, Percent = 28, Amp = 29;
}  // namespace sy
inline constexpr uint8_t kFirstKeywordSy = 30;

// Sorted without regard to case; adding a word already present keeps the first entry.
class TResWordList {
public:
  ~TResWordList() { Clear(); }
  int AddResWord(const std::string& aResWord, uint8_t aSy);
  uint8_t GetSymbolByWord(const std::string& aWord) const;
  std::string GetWordBySymbol(uint8_t aSy) const;
  void Clear() { entries_.clear(); }
  int Count() const { return static_cast<int>(entries_.size()); }

private:
  std::vector<std::pair<std::string, uint8_t>> entries_;  // key in upper case
  std::vector<std::string> words_;                         // as added, same positions
};

enum class TScriptCodingType { sc_Ansi, sc_Unicode, scUtf8 };
enum class TParseBufferType { pb_String, pb_Memory, pb_File };

using TAddStatementEvent =
    std::function<void(void* Sender, const std::string& aText, TStatType aTyp, const std::string& aObjName,
                       TDbObject aObjType, TDbOperation aOperation, const std::string& aOwnName,
                       TStatement*& Statement)>;

// Makes the objects an object was linked with forget it, before it is freed unfiled.
void UnlinkDepends(TDbObj& obj);

class TCustomParser {
public:
  explicit TCustomParser(TCustomExtract* aExtractor = nullptr);
  virtual ~TCustomParser();
  TCustomParser(const TCustomParser&) = delete;
  TCustomParser& operator=(const TCustomParser&) = delete;
  virtual std::string ClassName() const { return "TCustomParser"; }

  virtual void SetDatabaseType(TDatabaseType Value);
  virtual bool CheckTerm();
  virtual void DoProgressUpdate(int Value, int MaxValue);
  virtual void DoLogNextLine(const std::string& text);
  virtual void DoErrorMessage(const std::string& text);
  virtual void DoDebugMessage(const std::string& text);
  virtual void AddStatement(TStatType aTyp, const std::string& aObjName, TDbObject aObjType,
                            TDbOperation aOperation, const std::string& aOwnName, TStatement*& Statement);
  virtual std::string SymbolName(uint8_t aSy) const { return fResWordList.GetWordBySymbol(aSy); }
  virtual void AddObj(std::unique_ptr<TDbObj> aObj);
  virtual void CheckSy(uint8_t aSy);
  virtual void AcceptSy(uint8_t aSy);
  virtual void NextCheckSy(uint8_t aSy);
  virtual char NextChar();
  virtual char PeekChar() const;
  virtual char PeekChar2() const;
  virtual int ReadNumber();
  virtual void ReadString(std::string& text);
  virtual void NextSym();
  virtual void ReadIdent();
  virtual void ReadBracketText(std::string& text);
  virtual void ScanSymbol();
  virtual void SkipBlanks();
  virtual void AfterSymbol() {}
  virtual bool SkipSpace();
  virtual void InitResWords();
  virtual bool IsIdent(const std::string& word) const;
  virtual void CheckIdent(const std::string& word);
  virtual void ParseScript(const std::vector<std::string>& aScript, TCustomObjs* aObjs);
  virtual void ParseText();
  virtual void ErrMsg(const std::string& msg);
  virtual void WrnMsg(const std::string& WrnStr);
  virtual std::string GetScriptInfo() const;
  virtual uint8_t FindResWord();
  virtual std::string GenTerm() const { return ";"; }
  virtual std::string GenComment(const std::string& Comment) const { return "/* " + Comment + " */"; }
  virtual void Link_Depend() {}

  void SetTerm(const std::string& text);
  void SetText(const std::string& text);
  const std::string& TermStr() const { return fTermStr; }
  int PosX() const { return ChPos - 1; }
  int PosY() const { return Line; }
  std::string db_prefix() const;
  TCustomExtract* Extractor() const { return fExtractor; }
  TMsgManager& MsgManager() { return fMsgMngr; }
  const TMsgManager& MsgManager() const { return fMsgMngr; }
  const std::string& ScriptFileName() const { return fScriptFileName; }
  void SetScriptFileName(const std::string& f) { fScriptFileName = f; }
  const TResWordList& ResWords() const { return fResWordList; }
  // Whether the text is used up: the current character is the #0 past its end.
  bool AtEnd() const { return fAtEnd; }
  // The index just past the current symbol's last character.
  int SymbolEnd() const { return fAtEnd ? ix : ix - 1; }

  bool UpdateProgress = true;
  TErrorMessageEvent OnErrorMessage;
  TLogNextLineEvent OnLogNextLine;
  TLogNextLineEvent OnDebugMessage;
  TProgressUpdateEvent OnProgressUpdate;
  TAddStatementEvent OnAddStatement;

  // The reader's state, read by the parsers above.
  char ch = 0;
  int Line = 1;
  int ChPos = 1;
  int ix = 1;
  uint8_t Sy = sy::Eof;
  std::string SyResWord;
  int SyBegPos = 1;
  int StBegPos = 1;
  std::string Ident;
  bool IdentQuoted = false;  // the identifier was written between double quotes
  int IntVal = 0;
  std::string StrVal;
  char StrQuoteCh = 0;
  double FloatVal = 0;
  TCustomObjs* Objs = nullptr;  // not owned

protected:
  static bool IsIdentChar(char c);
  // The text from one 1-based index up to (not including) another.
  std::string Slice(int from, int to) const;

  TCustomExtract* fExtractor = nullptr;
  std::string fTermStr = ";";
  int fTermStrLen = 1;
  TDatabaseType fDatabaseType = TDatabaseType::dbAbstract;
  TScriptCodingType fScriptCoding = TScriptCodingType::sc_Unicode;
  TParseBufferType fParseBuffer = TParseBufferType::pb_String;
  std::string fStringBuffer;
  int fLinesCount = 0;
  std::string fScriptFileName;
  TMsgManager fMsgMngr;
  TResWordList fResWordList;
  bool fAtEnd = true;
};

// The reader state at the start of one select, with the tables in its scope.
class TSelectContext {
public:
  int SaveLine = 0, SaveChPos = 0, SaveIx = 0, SaveSyBegPos = 0;
  char SaveCh = 0;
  uint8_t SaveSy = 0;
  std::string SaveIdent;
  std::vector<std::string> SelectTables;
  std::vector<std::string> SelectAliases;
  bool SecondPass = false;
};

class TCustomSQLParser : public TCustomParser {
public:
  explicit TCustomSQLParser(TCustomExtract* aExtractor = nullptr);
  std::string ClassName() const override { return "TCustomSQLParser"; }

  void ParseScript(const std::vector<std::string>& aScript, TCustomObjs* aObjs) override;
  bool SkipSpace() override;
  void ScanSymbol() override;
  void Link_Depend() override;

  virtual bool ReadComment();
  virtual void SkipTo(std::initializer_list<uint8_t> syms);
  virtual std::string TextFrom(int pos) const;
  virtual void LinkColumn(TDbObj* obj, const std::string& qualifier, const std::string& column);
  virtual std::string QuoteIdent(const std::string& aIdent) const { return aIdent; }
  virtual void ParseObjBody(TDbObj* /*aObj*/) {}
  virtual void ParseObjTxt(TDbObj* /*aObj*/) {}

  void LinkObj(TDbObj* obj, TDbObj* dependObj, const std::string& fieldName = {});
  void LinkByName(TDbObj* obj, const std::string& name, TEnumSet<TDbObject> kinds);
  void SaveContext(TSelectContext& ctx) const;
  void RestoreContext(const TSelectContext& ctx);
  TSelectContext* PushSelect();
  void PopSelect();

  TConnectionOptions& ConnectionOptions() { return fConnectionOptions; }
  std::string Comment;
  std::vector<std::unique_ptr<TSelectContext>> SelectCtx;  // the last is the innermost
  std::vector<std::string> LocalVariables;

protected:
  bool IsLocalVariable(const std::string& name) const;
  // The table, view or procedure named so, looked up in that order.
  TDbObj* FindRelation(const std::string& name) const;
  std::string ResolveQualifier(const std::string& qualifier) const;

  TConnectionOptions fConnectionOptions;
};

}  // namespace updater
