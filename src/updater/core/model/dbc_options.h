#pragma once
// Option objects copied between the comparer, its extractors, the executor and
// the connection with Assign. Only the InterBase/Firebird options are read.
#include <string>

#include "updater/core/model/dbc_types.h"

namespace updater {

class TConnectionOptions {
public:
  std::string DatabaseName, UserName, Password, RoleName, HostName, ConnectionString, ClientLibrary;
  int Port = 0;
  bool UseWindowsAuthentication = false;
  TDBCProtocol Protocol = TDBCProtocol::ptTCP;
  std::string DBUserName, DBPassword, DBRoleName;

  void Clear();
  void Assign(const TConnectionOptions& o) { *this = o; }
};

class TIBCompareOptions {
public:
  bool DbCharsetCompare = false;
  bool FldCharsetCompare = false;
  TUpdateDescriptionType UpdateDescriptionMode = TUpdateDescriptionType::udSysTables;
  bool ModifySystemTables = false;
  bool GenerateCOMMIT = false;
  bool UseRECONNECT = true;
  bool AllowDataTypeConversion = false;
  bool UpdateFieldPosition = true;
  bool ExtractOnlyComparedObjects = true;
  bool IgnoreIBEObjects = true;

  // Restores the defaults except ModifySystemTables, GenerateCOMMIT and AllowDataTypeConversion.
  void Clear();
  // Copies every switch but UseRECONNECT, which keeps the receiver's value.
  void Assign(const TIBCompareOptions& o);
};

class TIBDatabaseOptions {
public:
  std::string ServerVersion, ServerImplementation;
  int ODSMajorVersion = 0, ODSMinorVersion = 0, PageSize = 0, ForcedWrites = 0, SweepInterval = 0,
      ReadOnly = 0, NumBuffers = 0, DBImplementationNo = 0, DBImplementationClass = 0, DBSQLDialect = 0;

  void Clear() { *this = TIBDatabaseOptions(); }
  void Assign(const TIBDatabaseOptions& o) { *this = o; }
};

class TIBServerOptions {
public:
  TIBSQLServerVersionType SQLServerVersion = TIBSQLServerVersionType::st_FireBird_15;
  TIBSQLDialectType SQLDialect = 3;

  const std::string& DBCharSet() const { return dbCharSet_; }
  void SetDBCharSet(std::string_view v);  // kept in upper case
  TIBCompareOptions& IBCompareOptions() { return compare_; }
  const TIBCompareOptions& IBCompareOptions() const { return compare_; }
  void SetIBCompareOptions(const TIBCompareOptions& o) { compare_.Assign(o); }
  TIBDatabaseOptions& IBDatabaseOptions() { return database_; }
  const TIBDatabaseOptions& IBDatabaseOptions() const { return database_; }
  void SetIBDatabaseOptions(const TIBDatabaseOptions& o) { database_.Assign(o); }

  // Dialect 3, no character set, both owned objects cleared; the version stays.
  void Clear();
  void Assign(const TIBServerOptions& o);

  // "SET NAMES " + character set; empty for none or "NONE".
  std::string DBCharSetDef() const;
  // "SET SQL DIALECT 3" in dialect 3, else empty.
  std::string SQLDialectDef() const;
  // "CONNECT 'db' USER 'u' PASSWORD '***' ROLE 'r'". The password is written as
  // asterisks, one per character: script texts are shown and saved, and the
  // executor takes the real password from its connection options.
  std::string ConnectDatabaseDef(const TConnectionOptions& co) const;
  // The database facts as a comment.
  std::string DBInfoDef() const;
  bool ODS_GE10() const;

private:
  std::string dbCharSet_;
  TIBCompareOptions compare_;
  TIBDatabaseOptions database_;
};

// The comparer's, the executor's and the connection's flavours differ only in
// what a component publishes for its saved settings.
class TIBComparerOptions : public TIBServerOptions {};
class TIBSQLExecOptions : public TIBServerOptions {};
class TIBEngineOptions : public TIBServerOptions {};

class TScriptOptions {
public:
  bool GenerateScript = true, Connect = true, SQLDialect = true, DBCharSet = true;
  bool LocalSQL = false;
  std::string FloatFormat, DateFormat, TimeFormat, DateTimeFormat;
  void Assign(const TScriptOptions& o) { *this = o; }
};

// A password shown or saved as as many asterisks as it has characters.
std::string MaskPassword(std::string_view password);
// `text` with every occurrence of `password` replaced by its asterisks.
std::string HidePassword(std::string_view text, std::string_view password);

}  // namespace updater
