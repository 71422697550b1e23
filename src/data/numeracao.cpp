#include "data/numeracao.h"

#include "data/user_prompts.h"
#include "data/dm.h"
#include "data/login_context.h"
#include "platform/db/conflito.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"

namespace data {

using platform::db::TQuery;

namespace {
// Attempts at taking a number while another workstation holds the parameter row.
constexpr int kTentativas = 50;
}  // namespace

TNumeracao Numera(TDM& dm, const TDocumentoNumerado& doc, int32_t cod) {
  for (const std::string* nome : {&doc.Tabela, &doc.Chave, &doc.Marca, &doc.ColunaSerie, &doc.ColunaNumero})
    platform::db::CheckIdentifier(*nome);
  if (!doc.ColunaCodigo.empty()) platform::db::CheckIdentifier(doc.ColunaCodigo);
  auto& tr = dm.Conec().Transaction(doc.Transacao);
  auto& ui = dm.UI();
  bool saltoAceito = false;
  // Ending without a number writes nothing (the lock wrote the value it
  // read): a lost answer to that commit loses nothing.
  const auto nadaEscrito = [](platform::db::TTransaction&) { return true; };
  // A message shown after the commit: the parameter row is not held while the clerk reads it.
  auto para = [&](auto&& mostra) {
    tr.Commit(nadaEscrito);
    mostra();
    return TNumeracao::Parada;
  };
  return platform::db::RepeteEmConflito(tr, kTentativas, TNumeracao::Erro, [&] {
    // Writing the parameter row first locks it: another workstation waits
    // here, meets the update conflict and starts again from the number
    // this one left.
    TQuery trava(tr, "update PARAMETROS_CTE set " + doc.ColunaNumero + " = " + doc.ColunaNumero +
                         " where COD_EMP = :cod_emp");
    trava.ParamByName("cod_emp") = iEmp;
    trava.ExecSQL();
    TQuery r(tr, "select " + doc.Marca + " from " + doc.Tabela + " where COD_EMP = :cod_emp and " + doc.Chave +
                     " = :cod");
    r.ParamByName("cod_emp") = iEmp;
    r.ParamByName("cod") = cod;
    r.Open();
    const bool existe = !r.Eof();
    const bool numerada = existe && !r.Field(0).IsNull();
    r.Close();
    if (!existe || numerada) {
      tr.Commit(nadaEscrito);
      return existe ? TNumeracao::JaNumerada : TNumeracao::Erro;
    }
    TQuery q(tr, "select " + doc.ColunaSerie + ", " + doc.ColunaNumero + " from PARAMETROS_CTE where COD_EMP = :cod_emp");
    q.ParamByName("cod_emp") = iEmp;
    q.Open();
    if (q.Eof()) {
      q.Close();
      return para([&] {
        ui.Inform("Parametros não cadastrados", "Murvalta - Erros", TDialogKind::Erro,
                  "Cadastre os parametros em configurações do CTe");
      });
    }
    const int32_t s = q.Field(0).AsInteger(0);
    const int32_t guardado = q.Field(1).AsInteger(0);
    q.Close();
    const int32_t n = doc.GuardaUltimo ? guardado + 1 : guardado;
    // Read in the transaction that holds the parameter row, so that they see
    // what the workstation before this one committed.
    TQuery e(tr, "select count(*) from " + doc.Tabela + " where COD_EMP = :cod_emp and SERIE = :s and NUMERO = :n");
    e.ParamByName("cod_emp") = iEmp;
    e.ParamByName("s") = s;
    e.ParamByName("n") = n;
    e.Open();
    const bool repetido = e.Field(0).AsInteger(0) > 0;
    e.Close();
    if (repetido) {
      return para([&] {
        ui.Inform("Já existe " + doc.Nome + " com o número " + std::to_string(n) + ".\rFavor revisar o número da " +
                      doc.Nome + " no cadastro da empresa.",
                  doc.Nome, TDialogKind::Info);
      });
    }
    TQuery u(tr, "select max(NUMERO) from " + doc.Tabela + " where COD_EMP = :cod_emp and SERIE = :s");
    u.ParamByName("cod_emp") = iEmp;
    u.ParamByName("s") = s;
    u.Open();
    const int32_t ultimo = u.Field(0).AsInteger(0);
    u.Close();
    if (n != ultimo + 1 && !saltoAceito) {
      // The question holds the parameter row: the answer decides in the same transaction.
      if (!ui.Ask("Atenção! Existe um pulo de sequência no " + doc.Nome + "!\rÚltimo número: " +
                      std::to_string(ultimo) + "       Número Atual: " + std::to_string(n) +
                      "\rDeseja continuar com essa emissão de " + doc.NomeEmissao + "?",
                  doc.NomeEmissao)) {
        tr.Commit(nadaEscrito);
        return TNumeracao::Parada;
      }
      saltoAceito = true;
    }
    TQuery p(tr, "update PARAMETROS_CTE set " + doc.ColunaNumero + " = :n where COD_EMP = :cod_emp");
    p.ParamByName("n") = doc.GuardaUltimo ? n : n + 1;
    p.ParamByName("cod_emp") = iEmp;
    p.ExecSQL();
    // The parameter and the row's number (and its code) are committed
    // together: a number is never given twice and a failure skips none.
    const bool comCodigo = !doc.ColunaCodigo.empty() && doc.Codigo;
    TQuery c(tr, "update " + doc.Tabela + " set SERIE = :s, NUMERO = :n" +
                     (comCodigo ? ", " + doc.ColunaCodigo + " = :codigo" : std::string()) +
                     " where COD_EMP = :cod_emp and " + doc.Chave + " = :cod and " + doc.Marca + " is null");
    c.ParamByName("s") = s;
    c.ParamByName("n") = n;
    if (comCodigo) c.ParamByName("codigo") = doc.Codigo();
    c.ParamByName("cod_emp") = iEmp;
    c.ParamByName("cod") = cod;
    c.ExecSQL();
    if (c.RowsAffected() != 1) {
      tr.Rollback();
      return TNumeracao::Erro;
    }
    // A commit whose answer was lost is read again: the row with this number
    // and the counter moved past it mean the number was taken.
    tr.Commit([&](platform::db::TTransaction& nova) {
      TQuery v(nova, "select count(*) from " + doc.Tabela + " d join PARAMETROS_CTE p on p.COD_EMP = d.COD_EMP " +
                         "where d.COD_EMP = :cod_emp and d." + doc.Chave + " = :cod and d.SERIE = :s and d.NUMERO = :n " +
                         "and p." + doc.ColunaNumero + " = :contador");
      v.ParamByName("cod_emp") = iEmp;
      v.ParamByName("cod") = cod;
      v.ParamByName("s") = s;
      v.ParamByName("n") = n;
      v.ParamByName("contador") = doc.GuardaUltimo ? n : n + 1;
      v.Open();
      return v.Field(0).AsInteger(0) == 1;
    });
    return TNumeracao::Numerada;
  });
}

}  // namespace data
