/*
 * Resets and copies the option objects and turns them into script text: the character set, dialect
 * and connect statements and a comment with database facts. Copying goes through nested Assign
 * calls, so a receiver keeps its own UseRECONNECT. Passwords pass through MaskPassword before they
 * reach any text built here.
 */
#include "updater/core/model/dbc_options.h"

#include "platform/util/text/text.h"

namespace updater {

// A cleared object differs from a new one: the protocol becomes ptLocal, while the member default
// is ptTCP.
void TConnectionOptions::Clear() {
  *this = TConnectionOptions();
  Protocol = TDBCProtocol::ptLocal;
}

void TIBCompareOptions::Clear() {
  const TIBCompareOptions d;
  UseRECONNECT = d.UseRECONNECT;
  DbCharsetCompare = d.DbCharsetCompare;
  FldCharsetCompare = d.FldCharsetCompare;
  UpdateDescriptionMode = d.UpdateDescriptionMode;
  UpdateFieldPosition = d.UpdateFieldPosition;
  ExtractOnlyComparedObjects = d.ExtractOnlyComparedObjects;
  IgnoreIBEObjects = d.IgnoreIBEObjects;
}

void TIBCompareOptions::Assign(const TIBCompareOptions& o) {
  const bool keep = UseRECONNECT;
  *this = o;
  UseRECONNECT = keep;
}

// Upper case lets DBCharSetDef() recognise "none" in any spelling by one comparison.
void TIBServerOptions::SetDBCharSet(std::string_view v) { dbCharSet_ = platform::util::UpperCase(v); }

void TIBServerOptions::Clear() {
  SQLDialect = 3;
  dbCharSet_.clear();
  compare_.Clear();
  database_.Clear();
}

void TIBServerOptions::Assign(const TIBServerOptions& o) {
  SQLServerVersion = o.SQLServerVersion;
  SQLDialect = o.SQLDialect;
  dbCharSet_ = o.dbCharSet_;
  // A plain copy here would overwrite the receiver's UseRECONNECT.
  compare_.Assign(o.compare_);
  database_.Assign(o.database_);
}

std::string TIBServerOptions::DBCharSetDef() const {
  if (dbCharSet_.empty() || dbCharSet_ == "NONE") return {};
  return "SET NAMES " + dbCharSet_;
}

std::string TIBServerOptions::SQLDialectDef() const { return SQLDialect == 3 ? "SET SQL DIALECT 3" : ""; }

// Needs a database name, otherwise the result is empty; other empty parts are left out. Host and
// port are not written.
std::string TIBServerOptions::ConnectDatabaseDef(const TConnectionOptions& co) const {
  if (co.DatabaseName.empty()) return {};
  const auto q = [](std::string_view s) { return QuoteLiteral(s, TDatabaseType::dbInterBase); };
  std::string s = "CONNECT " + q(co.DatabaseName);
  if (!co.UserName.empty()) s += " USER " + q(co.UserName);
  if (!co.Password.empty()) s += " PASSWORD " + q(MaskPassword(co.Password));
  if (!co.RoleName.empty()) s += " ROLE " + q(co.RoleName);
  return s;
}

std::string TIBServerOptions::DBInfoDef() const {
  const auto& d = database_;
  std::string s;
  if (!d.ServerVersion.empty()) s += "   Server version: " + d.ServerVersion + " \r\n";
  if (d.ODSMajorVersion > 0) {
    const auto n = [](long v) { return std::to_string(v); };
    // The cache size multiplies before dividing: 2048 buffers of 8192 bytes give 16384 Kb.
    s += "   SQLDialect: " + n(d.DBSQLDialect) + ". ODS: " + n(d.ODSMajorVersion) + "." +
         n(d.ODSMinorVersion) + ". Forced writes: " + (d.ForcedWrites ? "On" : "Off") +
         ". Sweep inteval: " + n(d.SweepInterval) + ".\r\n   Page size: " + n(d.PageSize) +
         ". Cache pages: " + n(d.NumBuffers) + " (" + n(long(d.NumBuffers) * d.PageSize / 1024) +
         " Kb). Read-only: " + (d.ReadOnly ? "True" : "False") + ". ";
  }
  if (s.empty()) return s;
  // Each line starts with three spaces; the opening comment mark replaces the first two, so the
  // lines stay aligned.
  return "/*" + s.substr(2) + "*/";
}

// A major version above 9 settles it. Otherwise, as with the default 0, the configured server
// version decides by its position in the enumeration.
bool TIBServerOptions::ODS_GE10() const {
  if (database_.ODSMajorVersion > 9) return true;
  return SQLServerVersion > TIBSQLServerVersionType::st_InterBase_5x;
}

std::string MaskPassword(std::string_view password) {
  return std::string(platform::util::Utf8Length(password), '*');
}

std::string HidePassword(std::string_view text, std::string_view password) {
  // An empty password has no occurrences to mask, so the text is returned as it is.
  if (password.empty()) return std::string(text);
  return platform::util::ReplaceAll(text, password, MaskPassword(password));
}

}  // namespace updater
