#include "issuing/cteos/dm_cteos.h"

#include <set>

#include "data/dm.h"
#include "data/login_context.h"
#include "platform/db/conflito.h"
#include "platform/db/query.h"
#include "platform/util/crypto.h"
#include "platform/util/text.h"

namespace app {

using platform::db::TQuery;

namespace {
// Attempts at taking a number while another workstation holds the parameter row.
constexpr int kTentativas = 50;
}  // namespace

int32_t CodigoNumericoCTeOS() { return platform::util::RandomEightDigits(); }

int32_t StatusCTeOS(int32_t cStat) { return cStat == 150 ? 100 : cStat; }

bool CTeOSFechada(int32_t status) { return status == 100 || status == 101 || status == 102; }

int32_t StatusAposConsulta(int32_t atual, int32_t cStat) {
  const int32_t novo = StatusCTeOS(cStat);
  if (atual == 101 || atual == 102) return atual;
  if (atual == 100) return novo == 101 ? 101 : 100;
  return novo == 0 ? atual : novo;
}

TDMCTeOS::TDMCTeOS(data::TDM& dm) : DM_(dm) {
  Acesso = [this](const std::string& f, const std::string& t) { return DM_.Acesso(f, t); };
}

TDMCTeOS::TNumeracao TDMCTeOS::Numerar(int32_t cod) {
  auto& tr = DM_.Conec().Transaction("UniPegaNumeroOS");
  auto& ui = DM_.UI();
  bool saltoAceito = false;
  return platform::db::RepeteEmConflito(tr, kTentativas, TNumeracao::Erro, [&] {
    // Writing the parameter row first holds it: a second workstation waits,
    // meets the update conflict and starts again on the number left here.
    TQuery trava(tr, "update PARAMETROS_CTE set CTEOS_NUMERO = CTEOS_NUMERO where COD_EMP = :cod_emp");
    trava.ParamByName("cod_emp") = data::iEmp;
    trava.ExecSQL();
    TQuery r(tr, "select NUMERO from CTE_OS where COD_EMP = :cod_emp and COD = :cod");
    r.ParamByName("cod_emp") = data::iEmp;
    r.ParamByName("cod") = cod;
    r.Open();
    const bool existe = !r.Eof();
    const bool numerada = existe && !r.Field(0).IsNull();
    r.Close();
    if (!existe || numerada) {
      tr.Commit();
      return existe ? TNumeracao::JaNumerada : TNumeracao::Erro;
    }
    TQuery q(tr, "select CTEOS_SERIE, CTEOS_NUMERO from PARAMETROS_CTE where COD_EMP = :cod_emp");
    q.ParamByName("cod_emp") = data::iEmp;
    q.Open();
    if (q.Eof()) {
      q.Close();
      tr.Commit();
      ui.Inform("Parametros não cadastrados", "Murvalta - Erros", data::TDialogKind::Erro,
                "Cadastre os parametros em configurações do CTe");
      return TNumeracao::Parada;
    }
    const int32_t s = q.Field(0).AsInteger(0);
    const int32_t n = q.Field(1).AsInteger(0);
    q.Close();
    TQuery e(tr, "select count(*) from CTE_OS where COD_EMP = :cod_emp and SERIE = :s and NUMERO = :n");
    e.ParamByName("cod_emp") = data::iEmp;
    e.ParamByName("s") = s;
    e.ParamByName("n") = n;
    e.Open();
    const bool repetido = e.Field(0).AsInteger(0) > 0;
    e.Close();
    if (repetido) {
      tr.Commit();
      ui.Inform("Já existe CTe-OS com o número " + std::to_string(n) +
                    ".\rFavor revisar o número da CTe-OS no cadastro da empresa.",
                "CTe-OS", data::TDialogKind::Info);
      return TNumeracao::Parada;
    }
    TQuery u(tr, "select max(NUMERO) from CTE_OS where COD_EMP = :cod_emp and SERIE = :s");
    u.ParamByName("cod_emp") = data::iEmp;
    u.ParamByName("s") = s;
    u.Open();
    const int32_t ultimo = u.Field(0).AsInteger(0);
    u.Close();
    if (n - 1 != ultimo && !saltoAceito) {
      // The question holds the parameter row: answer before the others go on.
      if (!ui.Ask("Atenção! Existe um pulo de sequência no CTe-OS!\rÚltimo número: " + std::to_string(ultimo) +
                      "       Número Atual: " + std::to_string(n) +
                      "\rDeseja continuar com essa emissão de Cte-OS?",
                  "Cte-OS")) {
        tr.Commit();
        return TNumeracao::Parada;
      }
      saltoAceito = true;
    }
    TQuery p(tr, "update PARAMETROS_CTE set CTEOS_NUMERO = :n where COD_EMP = :cod_emp");
    p.ParamByName("n") = n + 1;
    p.ParamByName("cod_emp") = data::iEmp;
    p.ExecSQL();
    // The number, the series and the numeric code go with the parameter in
    // one commit: a number is never given twice nor skipped, and the code
    // stays the row's for every later sending.
    TQuery c(tr,
             "update CTE_OS set SERIE = :s, NUMERO = :n, CT = :ct where COD_EMP = :cod_emp and COD = :cod "
             "and NUMERO is null");
    c.ParamByName("s") = s;
    c.ParamByName("n") = n;
    c.ParamByName("ct") = CodigoNumericoCTeOS();
    c.ParamByName("cod_emp") = data::iEmp;
    c.ParamByName("cod") = cod;
    c.ExecSQL();
    if (c.RowsAffected() != 1) {
      tr.Rollback();
      return TNumeracao::Erro;
    }
    tr.Commit();
    return TNumeracao::Numerada;
  });
}

namespace {
// What a complement never takes over from the original: its identity, number
// and model, its charter, and everything the authority gave it (key,
// protocol, numeric code, states), so that it is a new document of its own.
const std::set<std::string> kForaDoComplemento{
    "COD",    "COD_EMP",           "SERIE",           "NUMERO",        "MODELO", "FRETAMENTO_TIPO", "FRETAMENTO_DH",
    "CHAVE",  "PROTOCOLO",         "STATUS",          "STATUS_TRANSMITIDA", "STATUS_RECEBIDA", "STATUS_DH_REC",
    "CT",     "VALOR_PREST",       "CTE_COMPLEMENTO", "CHAVE_REF",     "DH_EMISS"};

bool Identificador(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}
}  // namespace

int32_t TDMCTeOS::NovoComplemento(int32_t cod) {
  auto& ui = DM_.UI();
  if (Acesso && !Acesso("CT2", "I")) {
    ui.Inform("Você não tem permissão para esta função", "Murvalta - Permissões", data::TDialogKind::Info);
    return 0;
  }
  auto& tr = DM_.Conec().Transaction("UniComplementoOS");
  if (tr.InTransaction()) tr.Commit();
  tr.StartTransaction();
  try {
    TQuery o(tr, "select CHAVE from CTE_OS where COD_EMP = :cod_emp and COD = :cod");
    o.ParamByName("cod_emp") = data::iEmp;
    o.ParamByName("cod") = cod;
    o.Open();
    const bool existe = !o.Eof();
    const std::string chave = existe ? platform::util::Trim(o.Field(0).AsString()) : std::string();
    o.Close();
    if (chave.empty()) {
      tr.Commit();
      ui.Inform("Não é possível emitir complemento para um CTe sem uma chave válida!", "Erro",
                data::TDialogKind::Erro);
      return 0;
    }
    // The stored columns, as the database lists them.
    TQuery c(tr,
             "select trim(RF.RDB$FIELD_NAME) from RDB$RELATION_FIELDS RF join RDB$FIELDS F on F.RDB$FIELD_NAME = "
             "RF.RDB$FIELD_SOURCE where RF.RDB$RELATION_NAME = 'CTE_OS' and F.RDB$COMPUTED_BLR is null "
             "order by RF.RDB$FIELD_POSITION");
    c.Open();
    std::string colunas;
    for (; !c.Eof(); c.Next()) {
      const std::string n = c.Field(0).AsString();
      if (!Identificador(n) || kForaDoComplemento.count(n)) continue;
      colunas += ", " + n;
    }
    c.Close();
    TQuery m(tr, "select coalesce(max(COD), 0) + 1 from CTE_OS where COD_EMP = :cod_emp");
    m.ParamByName("cod_emp") = data::iEmp;
    m.Open();
    const int32_t novo = m.Field(0).AsInteger(0);
    m.Close();
    TQuery i(tr, "insert into CTE_OS (COD, COD_EMP" + colunas +
                     ", FRETAMENTO_TIPO, FRETAMENTO_DH, DH_EMISS, VALOR_PREST, STATUS, STATUS_TRANSMITIDA, "
                     "CTE_COMPLEMENTO, CHAVE_REF) select :novo, COD_EMP" +
                     colunas +
                     ", 1, current_timestamp, current_timestamp, 0, 0, 'N', 1, CHAVE from CTE_OS "
                     "where COD_EMP = :cod_emp and COD = :cod");
    i.ParamByName("novo") = novo;
    i.ParamByName("cod_emp") = data::iEmp;
    i.ParamByName("cod") = cod;
    i.ExecSQL();
    tr.Commit();
    return novo;
  } catch (const std::exception& e) {
    try {
      tr.Rollback();
    } catch (...) {
    }
    ui.Inform(e.what(), "Erro: Emissor CT-e Halvorin", data::TDialogKind::Erro, e.what());
    return 0;
  }
}

bool TDMCTeOS::GravaConsulta(int32_t cod, int32_t cStat) {
  auto& tr = DM_.Conec().Transaction("UniConsultaOS");
  if (tr.InTransaction()) tr.Commit();
  tr.StartTransaction();
  try {
    TQuery q(tr, "select coalesce(STATUS, 0) from CTE_OS where COD_EMP = :cod_emp and COD = :cod with lock");
    q.ParamByName("cod_emp") = data::iEmp;
    q.ParamByName("cod") = cod;
    q.Open();
    if (q.Eof()) {
      q.Close();
      tr.Commit();
      return false;
    }
    const int32_t atual = q.Field(0).AsInteger(0);
    q.Close();
    const int32_t novo = StatusAposConsulta(atual, cStat);
    if (novo == atual) {
      tr.Commit();
      return false;
    }
    const bool fechada = CTeOSFechada(novo);
    TQuery u(tr, std::string("update CTE_OS set STATUS = :status") +
                     (fechada ? ", STATUS_TRANSMITIDA = 'S', STATUS_RECEBIDA = 'S'" : "") +
                     " where COD_EMP = :cod_emp and COD = :cod");
    u.ParamByName("status") = novo;
    u.ParamByName("cod_emp") = data::iEmp;
    u.ParamByName("cod") = cod;
    u.ExecSQL();
    tr.Commit();
    return true;
  } catch (...) {
    try {
      tr.Rollback();
    } catch (...) {
    }
    throw;
  }
}

}  // namespace app
