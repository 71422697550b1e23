#pragma once
// The metadata extractor of an InterBase/Firebird database: reads every user
// object of the database from its RDB$ system tables into a structure, kind
// by kind, then has the body parser link each object to the objects it uses.
// It only reads.
#include <memory>
#include <string>

#include "updater/core/model/bases.h"
#include "updater/core/executor/connection.h"

namespace updater {

class TFldData;

class TIBDBExtract : public TCustomExtract {
public:
  TIBDBExtract();
  ~TIBDBExtract() override;

  bool ExtractDatabase() override;

  TDBCCustomConnection* DBCConnection() const { return fConnection; }
  void SetDBCConnection(TDBCCustomConnection* c);

protected:
  void Notification(platform::util::TComponent* AComponent, platform::util::TOperation Operation) override;

private:
  void ReadDatabase();
  void ProbeCapabilities();
  void ExtractFunctions();
  void ExtractDomains();
  void ExtractTables();
  void ExtractViews();
  void ExtractGenerators();
  void ExtractProcedures();
  void ExtractTriggers();
  void ExtractIndices();
  void ExtractExceptions();
  void ExtractUniques();
  void ExtractPrimaryKeys();
  void ExtractForeignKeys();
  void ExtractChecks();
  void ExtractRoles();
  void ExtractGrants();
  void ParseBodies();

  TObjs& Objs() const;
  bool IgnoreIBE() const;
  // Opens `q` on `lines` (joined by line breaks); the reader's SQL text stays until cleared.
  void Run(TDBCQuery& q, const std::vector<std::string>& lines);
  void NumericRule(TFldData& f, int type, int subType, const QVariant& precision, bool precisionRead, int scale);
  void Yield() {}

  TDBCCustomConnection* fConnection = nullptr;
  std::unique_ptr<TDBCQuery> fQ;
  bool fRdbRoles = false, fRdbFldPrecision = false, fRdbUdfPrecision = false, fRdbGnrDescription = false,
       fRdbRolDescription = false, fRdbRolSysFlag = false, fRdbRelationType = false, fRdbUpdateRule = false,
       fRdbDeleteRule = false, fRdbProcParamParameterMechanism = false, fRdbProcParamDefaultSource = false,
       fRdbProcParamCollationID = false;
};

// A default's source without comments, DEFAULT keyword or leading "=".
std::string CleanDefault(const std::string& source);

}  // namespace updater
