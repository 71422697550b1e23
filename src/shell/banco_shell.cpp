/*
 * Answers the shell's database questions around login, companies and document numbers. Inicia
 * opens TRPrinc, BuscaUsuario and GravaSenha work inside it, and the caller ends it with Commit or
 * Rollback. VersaoRecente restarts and commits that same transaction, so calling it after
 * GravaSenha also makes the new password permanent. The company list and the administrator check
 * use TRSelEmp and leave TRPrinc alone.
 */
#include "shell/banco_shell.h"

#include "platform/db/query.h"
#include "data/senhas.h"
#include "platform/util/text/text.h"

namespace app {

using platform::db::TQuery;
using platform::db::TTransaction;

namespace {

// Work still pending in the transaction is committed, not rolled back, before the new one starts.
void Reinicia(TTransaction& tr) {
  if (tr.InTransaction()) tr.Commit();
  tr.StartTransaction();
}

}  // namespace

BancoShell::BancoShell(platform::db::TDatabase& db) : db_(db) {}

std::string BancoShell::VersaoRecente() {
  TTransaction& tr = db_.Transaction("TRPrinc");
  Reinicia(tr);
  std::string versao;
  {
    // The highest IDVERSAO wins; NUM_VERSAO 3 with NUM_RELEASE 12 gives "3.12", and an empty table
    // gives an empty string.
    TQuery q(tr, "SELECT FIRST 1 NUM_VERSAO || '.' || NUM_RELEASE AS NUM_RELEASE FROM VERSAO ORDER BY IDVERSAO DESC");
    q.Open();
    if (!q.Eof()) versao = platform::util::Trim(q.FieldByName("NUM_RELEASE").AsString());
  }
  tr.Commit();
  return versao;
}

void BancoShell::Inicia() { Reinicia(db_.Transaction("TRPrinc")); }

// The inner join makes a user without a group row look the same as an unknown name: both give
// nullopt. The stored password is returned, not checked.
std::optional<UsuarioLogin> BancoShell::BuscaUsuario(const std::string& nome) {
  TQuery q(db_.Transaction("TRPrinc"),
           "SELECT U.COD_USU, U.NOME_USU, U.SENHA_USU, G.NOME_GRUPO FROM USUARIO U "
           "INNER JOIN GRUPO_USUARIO G ON G.COD_GRUPO = U.COD_GRUPO WHERE U.NOME_USU = :NOME");
  q.ParamByName("NOME") = nome;
  q.Open();
  if (q.Eof()) return std::nullopt;
  return UsuarioLogin{q.FieldByName("COD_USU").AsInteger(), q.FieldByName("NOME_USU").AsString(),
                      q.FieldByName("SENHA_USU").AsString(), q.FieldByName("NOME_GRUPO").AsString()};
}

// Stores hash exactly as given, so it must already be in its stored form; nothing is permanent
// until the commit.
void BancoShell::GravaSenha(int codigo, const std::string& hash) {
  TQuery q(db_.Transaction("TRPrinc"), "UPDATE USUARIO SET SENHA_USU = :SENHA WHERE COD_USU = :COD");
  q.ParamByName("SENHA") = hash;
  q.ParamByName("COD") = codigo;
  q.ExecSQL();
}

void BancoShell::Commit() {
  TTransaction& tr = db_.Transaction("TRPrinc");
  if (tr.InTransaction()) tr.Commit();
}

void BancoShell::Rollback() {
  TTransaction& tr = db_.Transaction("TRPrinc");
  if (tr.InTransaction()) tr.Rollback();
}

std::vector<EmpresaUsuario> BancoShell::EmpresasDoUsuario(int codUsuario) {
  TTransaction& tr = db_.Transaction("TRSelEmp");
  Reinicia(tr);
  std::vector<EmpresaUsuario> lista;
  {
    TQuery q(tr,
             "SELECT E.COD_EMP, E.RAZAO_EMP, E.TIPO_EMP, E.CNPJ_EMP, E.CAMINHO_FOTO_EMP FROM EMPRESA_USUARIO EU "
             "INNER JOIN EMPRESA E ON E.COD_EMP = EU.COD_EMP WHERE EU.COD_USU = :CODUSU ORDER BY E.COD_EMP");
    q.ParamByName("CODUSU") = codUsuario;
    q.Open();
    for (; !q.Eof(); q.Next())
      lista.push_back({q.FieldByName("COD_EMP").AsInteger(), q.FieldByName("RAZAO_EMP").AsString(),
                       q.FieldByName("TIPO_EMP").AsInteger(), q.FieldByName("CNPJ_EMP").AsString(),
                       q.FieldByName("CAMINHO_FOTO_EMP").AsString()});
  }
  tr.Commit();
  return lista;
}

// Passes when the password matches that of any one user in a group with SUPER_GRUPO 'S'; with no
// such user it fails. The stored values are copied out first, so the comparisons run after the
// commit.
bool BancoShell::ConfereSenhaAdministrador(const std::string& senha) {
  TTransaction& tr = db_.Transaction("TRSelEmp");
  Reinicia(tr);
  std::vector<std::string> guardadas;
  {
    TQuery q(tr,
             "SELECT U.SENHA_USU FROM USUARIO U INNER JOIN GRUPO_USUARIO G ON G.COD_GRUPO = U.COD_GRUPO "
             "WHERE G.SUPER_GRUPO = 'S'");
    q.Open();
    for (; !q.Eof(); q.Next()) guardadas.push_back(q.FieldByName("SENHA_USU").AsString());
  }
  tr.Commit();
  for (const std::string& g : guardadas)
    if (data::ConfereSenha(senha, g)) return true;
  return false;
}

std::optional<NumerosEmpresa> BancoShell::Numeros(int codEmpresa) {
  TTransaction& tr = db_.Transaction("TRPrinc2");
  // A transaction already open belongs to the caller: the query joins it and leaves it open, as a
  // commit here would end the caller's work early.
  const bool ativa = tr.InTransaction();
  if (!ativa) tr.StartTransaction();
  std::optional<NumerosEmpresa> n;
  {
    TQuery q(tr, "SELECT NUMERO_INICIAL, CTEOS_NUMERO FROM PARAMETROS_CTE WHERE COD_EMP = :COD_EMP");
    q.ParamByName("COD_EMP") = codEmpresa;
    q.Open();
    if (!q.Eof()) n = NumerosEmpresa{q.FieldByName("NUMERO_INICIAL").AsInteger(), q.FieldByName("CTEOS_NUMERO").AsInteger()};
  }
  if (!ativa) tr.Commit();
  return n;
}

}  // namespace app
