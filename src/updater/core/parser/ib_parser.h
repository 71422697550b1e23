#pragma once
// The InterBase/Firebird script parser: reads a script statement by statement,
// tells each statement's type, object, kind, operation and owner through the
// add-statement event, follows SET TERM, SET SQL DIALECT and SET NAMES, and
// stores the texts of DESCRIBE and COMMENT ON in the objects of its list.
#include <string>

#include "updater/core/parser/dbc_parser.h"

namespace updater {

class TFldData;
class TTblData;
class TCtrData;

class TIbParser : public TCustomSQLParser {
public:
  explicit TIbParser(TCustomExtract* aExtractor = nullptr);
  std::string ClassName() const override { return "TIbParser"; }

  void ScanSymbol() override;
  void InitResWords() override;
  void ParseScript(const std::vector<std::string>& aScript, TCustomObjs* aObjs) override;
  void ParseText() override;
  uint8_t FindResWord() override;
  std::string QuoteIdent(const std::string& aIdent) const override;
  // Grant kinds, duplicate indices, the base linking, then the domains' users.
  void Link_Depend() override;

  // The body of a procedure, trigger, view, computed column or check that
  // begins at the current position, into obj's Body (nil: only read past).
  virtual void ReadBody(TDbObj* obj, int startPos);
  virtual void ReadDefault(TDbObj* obj, std::string& text);

  TIBServerOptions& IBServerOptions() { return fIBServerOptions; }
  const TIBServerOptions& IBServerOptions() const { return fIBServerOptions; }
  bool AutoDDL = true;
  std::string TableName, FieldName;

protected:
  // The current symbol is that word: a keyword, or an identifier written so.
  bool W(const char* word) const;
  void MustBe(const char* word);
  void Raise(TStatType aTyp, const std::string& aObjName, TDbObject aObjType, TDbOperation aOperation,
             const std::string& aOwnName = {});
  // Skips to the terminator, raises the event when asked and reads past it.
  void SkipStatement();
  void SkipAndRaise(TStatType aTyp, const std::string& aObjName, TDbObject aObjType, TDbOperation aOperation,
                    const std::string& aOwnName = {});
  // Raises at the terminator, which must stand here, and reads past it.
  void EndAndRaise(TStatType aTyp, const std::string& aObjName, TDbObject aObjType, TDbOperation aOperation,
                   const std::string& aOwnName = {});
  void EndStatement();
  std::string ReadName();  // the current identifier's text, then the next symbol

  void ParseStatement();
  void ParseDatabase(TStatType aTyp);
  void ParseSet();
  void ParseSetTerm();
  void ParseDescribe();
  void ParseCommentOn();
  void ParseDrop();
  void ParseCreate();
  void ParseAlter();
  void ParseAlterTable(const std::string& t);
  void ParseRoutine(TDbObject kind, bool isCreate);
  TDbObj* FindObject(TDbObject kind, const std::string& name) const;

  // The data-definition readers: each builds its object and files it.
  void ParseCreateTable(bool globalTemporary);
  void ParseCreateIndex(bool unique, bool desc);
  void ParseCreateDomain();
  void ParseException(bool isCreate);
  void ParseDeclareFunction();
  void ParseProcedure(bool isCreate);
  void ParseTrigger(bool isCreate);
  void ParseView();
  void ParseGrant();
  // A data type with its array bounds, character set and attributes, into f.
  // `table` is set for a table column (its constraints), `domain` for a domain.
  void ReadDataType(TFldData& f, TTblData* table, bool domain);
  void ReadAttributes(TFldData& f, TTblData* table, bool domain);
  // A constraint that starts at the current symbol; `named` carries CONSTRAINT's name.
  void ReadConstraint(const std::string& named, TFldData* column, const std::string& tableName, bool raise);
  void ReadColumnList(std::vector<std::string>& names);
  void ReadUsing(TCtrData& c);
  // The text of the bracket that starts at the current "(", brackets included; stands after it.
  std::string ReadParenText();
  int ReadInt();

  TIBServerOptions fIBServerOptions;
  TStatement* fStatement = nullptr;
};

// The parser the updater creates: the script parser with the reading of
// procedural bodies and default expressions.
class TIbExParser : public TIbParser {
public:
  explicit TIbExParser(TCustomExtract* aExtractor = nullptr);
  std::string ClassName() const override { return "TIbExParser"; }
  void ReadBody(TDbObj* obj, int startPos) override;
  void ReadDefault(TDbObj* obj, std::string& text) override;
  // Parses an object's body (or a domain's check and default) for the objects it uses.
  void ParseObjBody(TDbObj* aObj) override;
  void ParseObjTxt(TDbObj* aObj) override;
  void ErrMsg(const std::string& Msg) override;

  TDbObj* ParsedObj = nullptr;  // not owned

protected:
  // The procedural grammar. Each reader starts at its first symbol and stops
  // at the first symbol after what it read; obj is the object that uses what
  // the text names.
  void ParseDeclarations(TDbObj* obj);
  void ParseBlock(TDbObj* obj);
  void ParsePsqlStatement(TDbObj* obj);
  void ParseAssignment(TDbObj* obj);
  void ParseFor(TDbObj* obj);
  void ParseInsert(TDbObj* obj, bool orUpdate);
  void ParseUpdate(TDbObj* obj);
  void ParseDelete(TDbObj* obj);
  void ParseSearchedTail(TDbObj* obj);
  void ParseMerge(TDbObj* obj);
  void ParseExecute(TDbObj* obj);
  void ParseExecuteStatementOptions(TDbObj* obj);
  void ParseWhen(TDbObj* obj);
  void ParseReturning(TDbObj* obj);
  void ParseIntoList(TDbObj* obj);
  // A select from SELECT or WITH; stops before INTO, ")" and the terminator.
  void ParseSelect(TDbObj* obj);
  void ParseWith(TDbObj* obj);
  void ParseSelectExpr(TDbObj* obj);
  void ParseSelectList(TDbObj* obj, bool orderBy);
  void ParseFromList(TDbObj* obj);
  void ParseFromItem(TDbObj* obj);
  void ParseAlias(std::string* alias);
  void ParsePlan(TDbObj* obj);
  void ParsePlanExpr(TDbObj* obj);
  void ParseCondition(TDbObj* obj);
  void ParsePredicate(TDbObj* obj);
  void ParseOperand(TDbObj* obj);
  void ParseExpression(TDbObj* obj);
  void ParseTerm(TDbObj* obj);
  void ParseFactor(TDbObj* obj);
  void ParseIdentFactor(TDbObj* obj);
  void ParseContextColumn(TDbObj* obj, bool isNew);
  void ParseExprList(TDbObj* obj);
  void ParseSubscripts(TDbObj* obj);
  void ParseCast(TDbObj* obj);
  void ParseDateTimePart(const char* function, bool diff);
  // A relation in a DML statement: linked, and put in a resolved context with its alias.
  TSelectContext* OpenRelation(TDbObj* obj, bool allowAs);
  // Whether the current symbol can stand for a name here: an identifier, or
  // a keyword that the grammar does not use for its own structure.
  bool IsName() const;
  bool IsStructuralWord() const;
  bool Stop() const { return Sy == sy::Eof || Sy == sy::Term; }
  std::string TakeName();  // the current name's text, then the next symbol
  // The reader's state beyond what a select context keeps.
  struct TSymbolExtra {
    bool IdentQuoted;
    int IntVal;
    std::string StrVal;
    char StrQuoteCh;
  };
  TFldData* fDeclaring = nullptr;  // the local variable whose type is being read
  void Expect(uint8_t s);
  void ExpectWord(const char* word);
  TDbObj* OwnerTable(TDbObj* obj) const;
  bool InTrigger() const;
  char NextVisibleChar() const;  // the first character after the current symbol that is not blank
};

}  // namespace updater
