/*
 * Builds the reference database from the resources folder: it creates the database, runs the
 * schema script, then fills the tables in one transaction. The CSV loaders read through ReadCsv
 * and find their columns by header name, so the column order in those files does not matter. The
 * permission rows come from Funcoes() instead of a file. On an exception a local target file is
 * removed again, so a half-filled database is not mistaken for a finished one.
 */
#include "data/reference_db.h"

#include <filesystem>
#include <map>
#include <vector>

#include "data/funcoes.h"
#include "platform/db/query.h"
#include "platform/db/services.h"
#include "platform/util/exceptions.h"
#include "platform/util/files/files.h"

namespace data {

namespace {

using platform::db::TQuery;
using platform::db::TTransaction;

std::string ReadText(const std::string& path) {
  auto bytes = platform::util::ReadFileBytes(path);
  if (!bytes) throw platform::util::EVAZaException("Arquivo não encontrado: " + path);
  std::string s = std::move(*bytes);
  // A UTF-8 byte order mark would otherwise become part of the first header name, and Column would
  // not find it.
  if (s.rfind("\xEF\xBB\xBF", 0) == 0) s.erase(0, 3);
  return s;
}

// Rows of a CSV file (RFC 4180 quoting), the header first.
std::vector<std::vector<std::string>> ReadCsv(const std::string& path) {
  std::string s = ReadText(path);
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> row;
  std::string field;
  bool quoted = false;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (quoted) {
      // Inside quotes a doubled quote stands for one, and commas and line breaks are plain text:
      // "a ""b"", c" reads as a "b", c in a single field.
      if (c == '"' && i + 1 < s.size() && s[i + 1] == '"') { field.push_back('"'); ++i; }
      else if (c == '"') quoted = false;
      else field.push_back(c);
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      row.push_back(std::move(field));
      // A moved-from string has no guaranteed content, so it is cleared before the next field.
      field.clear();
    } else if (c == '\n' || c == '\r') {
      // CR LF counts as one line end.
      if (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
      row.push_back(std::move(field));
      field.clear();
      // A blank line gives one empty field and is dropped; a line holding only a comma gives two
      // and is kept.
      if (!(row.size() == 1 && row[0].empty())) rows.push_back(std::move(row));
      row.clear();
    } else {
      field.push_back(c);
    }
  }
  // Keeps a last row that has no line end after it.
  if (!field.empty() || !row.empty()) { row.push_back(std::move(field)); rows.push_back(std::move(row)); }
  return rows;
}

// The match is exact, including case. A missing column raises with the file's name instead of
// loading the wrong data.
size_t Column(const std::vector<std::string>& header, const std::string& name, const std::string& file) {
  for (size_t i = 0; i < header.size(); ++i)
    if (header[i] == name) return i;
  throw platform::util::EVAZaException("Coluna " + name + " não encontrada em " + file);
}

void LoadMunicipios(TTransaction& tr, const std::string& resources) {
  std::string estadosFile = resources + "/ibge/estados.csv", munFile = resources + "/ibge/municipios.csv";
  auto estados = ReadCsv(estadosFile);
  std::map<std::string, std::string> uf;
  size_t eCod = Column(estados[0], "codigo_uf", estadosFile), eUf = Column(estados[0], "uf", estadosFile);
  // The state code is kept as text, so both files must write it alike: "35" and "035" would not
  // meet.
  for (size_t i = 1; i < estados.size(); ++i) uf[estados[i][eCod]] = estados[i][eUf];
  auto mun = ReadCsv(munFile);
  size_t mCod = Column(mun[0], "codigo_ibge", munFile), mNome = Column(mun[0], "nome", munFile),
         mUf = Column(mun[0], "codigo_uf", munFile);
  TQuery q(tr, "INSERT INTO MUNICIPIOS (CODIGO_MUNICIPIO, DESCRICAO, UF) VALUES (:COD, :NOME, :UF)");
  for (size_t i = 1; i < mun.size(); ++i) {
    // Codes are taken as IBGE issued them, also the few outside its check-digit rule.
    auto it = uf.find(mun[i][mUf]);
    // One unknown state stops the whole load, since the exception leaves the transaction in
    // BuildReferenceDatabase.
    if (it == uf.end()) throw platform::util::EVAZaException("Estado desconhecido do município " + mun[i][mCod]);
    q.ParamByName("COD") = std::stoi(mun[i][mCod]);
    q.ParamByName("NOME") = CutText(mun[i][mNome], 80);
    q.ParamByName("UF") = it->second;
    q.ExecSQL();
  }
}

// The statement passed in must use the parameters :COD and :NOME, whatever its columns are called.
// The code must be numeric for std::stoi, and `width` counts characters, not bytes.
void LoadCodeTable(TTransaction& tr, const std::string& file, const std::string& sql, const std::string& codeCol,
                   const std::string& textCol, size_t width) {
  auto rows = ReadCsv(file);
  size_t c = Column(rows[0], codeCol, file), t = Column(rows[0], textCol, file);
  TQuery q(tr, sql);
  for (size_t i = 1; i < rows.size(); ++i) {
    q.ParamByName("COD") = std::stoi(rows[i][c]);
    q.ParamByName("NOME") = CutText(rows[i][t], width);
    q.ExecSQL();
  }
}

void LoadFuncoes(TTransaction& tr) {
  TQuery f(tr, "INSERT INTO FUNCOES (COD_FUNCAO, ITEM_MENU) VALUES (:COD, :ITEM)");
  TQuery g(tr,
           "INSERT INTO FUNCOES_GRUPO_USUARIO (COD_GRUPO, COD_FUNCAO, INSERIR, ALTERAR, EXCLUIR) "
           "VALUES (1, :COD, 'S', 'S', 'S')");
  // Each function is written twice, as a FUNCOES row and as a full grant to group 1, so a row
  // added to Funcoes() reaches both tables.
  for (const TFuncao& fn : Funcoes()) {
    f.ParamByName("COD") = fn.codigo;
    f.ParamByName("ITEM") = std::string(fn.itemMenu);
    f.ExecSQL();
    g.ParamByName("COD") = fn.codigo;
    g.ExecSQL();
  }
}

}  // namespace

// Counts UTF-8 characters by skipping continuation bytes (binary 10xxxxxx), so a cut never splits
// one. "São" cut to 2 stops at the "o", at byte 3, and returns "Sã"; a text within the limit comes
// back whole.
std::string CutText(const std::string& text, size_t chars) {
  size_t count = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      if (count == chars) return text.substr(0, i);
      ++count;
    }
  }
  return text;
}

void LoadSchema(const std::string& resources, platform::db::TDatabase& db) {
  db.DefaultTransaction().ExecuteScript(ReadText(resources + "/database/schema.sql"));
}

void BuildReferenceDatabase(const std::string& resources, const platform::db::TConnectionParams& target,
                            bool forcedWrites) {
  namespace fs = std::filesystem;
  // Only a local path can be checked here; a server's files are not in this file system.
  if (target.server.empty() && fs::exists(target.database))
    throw platform::util::EVAZaException("O arquivo já existe: " + target.database);
  platform::db::TCreateOptions options;
  options.forcedWrites = forcedWrites;
  // Stays outside the try: if creation itself fails, the handler below deletes nothing.
  platform::db::CreateDatabase(target, options);
  try {
    platform::db::TDatabase db(target);
    LoadSchema(resources, db);
    TTransaction& tr = db.DefaultTransaction();
    // The schema has already run by now; these rows go in together through one Run.
    tr.Run([&] {
      tr.ExecuteScript(ReadText(resources + "/database/rows.sql"));
      LoadFuncoes(tr);
      LoadMunicipios(tr, resources);
      LoadCodeTable(tr, resources + "/database/rows/paises.csv",
                    "INSERT INTO PAISES (COD, DESCRICAO) VALUES (:COD, :NOME)", "codigo", "nome", 100);
      LoadCodeTable(tr, resources + "/database/rows/cfop.csv",
                    "INSERT INTO CFOP (COD_CFO, NOME_CFO) VALUES (:COD, :NOME)", "codigo", "descricao", 200);
    });
    db.Close();
  } catch (...) {
    // The db object is already destroyed when this handler runs, so it no longer stands in the way
    // of deleting the file. A server's database is left alone.
    if (target.server.empty()) {
      std::error_code ec;
      fs::remove(target.database, ec);
    }
    throw;
  }
}

}  // namespace data
