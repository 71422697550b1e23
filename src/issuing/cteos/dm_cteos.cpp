/*
 * Takes a row of CTE_OS from numbering to authorisation: it numbers the row, fills the component's
 * document from the database, signs, validates, saves and transmits it, then stores the answer and
 * prints. It also creates a complement as a copy of an authorised row, merges the result of a
 * consultation into the stored status and finds a document's XML on disk. The sending steps share
 * the one document list of TDM's component, so they depend on their order: parameters first, then
 * the fill, then the signature. Answers are stored in short transactions of their own, before any
 * step that could still fail.
 */
#include "issuing/cteos/dm_cteos.h"

#include <set>

#include <QDate>
#include <QDateTime>

#include "cte/component.h"
#include "cte/conhecimentos.h"
#include "cte/ws/recepcao.h"
#include "cte/ws/servicos.h"
#include "data/dm.h"
#include "data/login_context.h"
#include "data/numeracao.h"
#include "dfe/util.h"
#include "issuing/cte/erros_validacao.h"
#include "platform/db/query.h"
#include "platform/util/crypto/crypto.h"
#include "platform/util/dates/datetime.h"
#include "platform/util/files/files.h"
#include "platform/util/numbers/numbers.h"
#include "platform/util/text/text.h"
#include "platform/util/scoped_value.h"

namespace app {

using platform::db::TQuery;

int32_t CodigoNumericoCTeOS() { return platform::util::RandomEightDigits(); }

// 150 is an authorisation given out of time; stored as 100, it lets the rest of the code test one
// value.
int32_t StatusCTeOS(int32_t cStat) { return cStat == 150 ? 100 : cStat; }

// Authorised, cancelled and voided: states after which the document is not sent again.
bool CTeOSFechada(int32_t status) { return status == 100 || status == 101 || status == 102; }

// Merges a consultation's answer without losing a final state. A stored 101 or 102 stays whatever
// comes; a stored 100 moves to 101 alone, so an answer of 217 keeps 100. An open row takes the
// answer, 150 becoming 100, and an answer of 0 changes nothing.
int32_t StatusAposConsulta(int32_t atual, int32_t cStat) {
  const int32_t novo = StatusCTeOS(cStat);
  if (atual == 101 || atual == 102) return atual;
  if (atual == 100) return novo == 101 ? 101 : 100;
  return novo == 0 ? atual : novo;
}

TDMCTeOS::TDMCTeOS(data::TDM& dm) : DM_(dm) {
  // Both hooks default to TDM and capture `this`, so the object must stay in place while they are
  // in use.
  Acesso = [this](const std::string& f, const std::string& t) { return DM_.Acesso(f, t); };
  CarregaParametros = [this](bool CTEOS) { return DM_.CarregaParametros(CTEOS); };
}

TDMCTeOS::TNumeracao TDMCTeOS::Numerar(int32_t cod) {
  // The numeric code goes with the number: the same on every later sending.
  static const data::TDocumentoNumerado kCTeOS{.Transacao = "UniPegaNumeroOS",
                                               .Tabela = "CTE_OS",
                                               .Chave = "COD",
                                               .Marca = "NUMERO",
                                               .ColunaSerie = "CTEOS_SERIE",
                                               .ColunaNumero = "CTEOS_NUMERO",
                                               .GuardaUltimo = false,
                                               .ColunaCodigo = "CT",
                                               .Codigo = CodigoNumericoCTeOS,
                                               .Nome = "CTe-OS",
                                               .NomeEmissao = "Cte-OS"};
  return data::Numera(DM_, kCTeOS, cod);
}

namespace {
// What a complement never takes over from the original: its identity, number
// and model, its charter, and everything the authority gave it (key,
// protocol, numeric code, states), so that it is a new document of its own.
const std::set<std::string> kForaDoComplemento{
    "COD",    "COD_EMP",           "SERIE",           "NUMERO",        "MODELO", "FRETAMENTO_TIPO", "FRETAMENTO_DH",
    "CHAVE",  "PROTOCOLO",         "STATUS",          "STATUS_TRANSMITIDA", "STATUS_RECEBIDA", "STATUS_DH_REC",
    "CT",     "VALOR_PREST",       "CTE_COMPLEMENTO", "CHAVE_REF",     "DH_EMISS"};

// Accepts capitals, digits and underscore, since these names are joined into the SQL text
// unquoted. A column created with a quoted name such as "Obs" fails the test and is not copied.
bool Identificador(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}
}  // namespace

// Copies a CT-e OS into a new, unnumbered row that complements it and returns the new COD; 0 means
// refused or failed, with the message already shown.
int32_t TDMCTeOS::NovoComplemento(int32_t cod) {
  auto& ui = DM_.UI();
  if (Acesso && !Acesso("CT2", "I")) {
    ui.Inform("Você não tem permissão para esta função", "Murvalta - Permissões", data::TDialogKind::Info);
    return 0;
  }
  auto& tr = DM_.Conec().Transaction("UniComplementoOS");
  // A transaction left open under this name is committed first, so that the copy runs in one of
  // its own.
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
    // A missing row and a blank key end alike: the complement must refer to the original by its
    // key.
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
    // Reading the columns from Firebird's catalogue means that one added to the table later is
    // copied too, unless kForaDoComplemento lists it. Computed columns are filtered out because
    // they can't be written, and trim removes the padding of the catalogue's names.
    c.Open();
    std::string colunas;
    for (; !c.Eof(); c.Next()) {
      const std::string n = c.Field(0).AsString();
      if (!Identificador(n) || kForaDoComplemento.count(n)) continue;
      // Each name carries its own leading comma, so TOMADOR and VEICULO give ", TOMADOR, VEICULO",
      // which fits after COD_EMP in both lists of the insert.
      colunas += ", " + n;
    }
    c.Close();
    // COD counts per company: a highest 41 gives 42, and a company without rows starts at 1.
    TQuery m(tr, "select coalesce(max(COD), 0) + 1 from CTE_OS where COD_EMP = :cod_emp");
    m.ParamByName("cod_emp") = data::iEmp;
    m.Open();
    const int32_t novo = m.Field(0).AsInteger(0);
    m.Close();
    // `colunas` stands in both lists, so the copied values line up. The fixed columns that follow
    // match the constants by position, and each must also be in kForaDoComplemento or it would
    // appear twice. The complement starts with value 0, status 0, not transmitted, and the
    // original's CHAVE as its CHAVE_REF; its NUMERO stays out, so it is numbered when sent.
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
    // An error in the rollback is swallowed so that the message shows the one that caused it.
    try {
      tr.Rollback();
    } catch (...) {
    }
    ui.Inform(e.what(), "Erro: Emissor CT-e Halvorin", data::TDialogKind::Erro, e.what());
    return 0;
  }
}

// Stores the outcome of a consultation and returns true when the status changed; false covers both
// a missing row and an unchanged one.
bool TDMCTeOS::GravaConsulta(int32_t cod, int32_t cStat) {
  auto& tr = DM_.Conec().Transaction("UniConsultaOS");
  if (tr.InTransaction()) tr.Commit();
  tr.StartTransaction();
  try {
    // The lock holds the row from this read to the update, so another session can't change the
    // status on which the decision rests.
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
    // A final status sets both flags along with it, which makes EnviarCTeOS refuse the row from
    // then on. For any other status the flags are left as they were.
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
    // Unlike NovoComplemento, the error goes on to the caller.
    throw;
  }
}

// ---- sending ------------------------------------------------------------------------

namespace {

namespace pu = platform::util;
using platform::db::TValue;

constexpr const char* kTituloOS = "CTe-OS";
constexpr const char* kSemPermissao = "Você não tem permissão para esta função";
constexpr const char* kTituloPermissoes = "Murvalta - Permissões";

pu::Currency Moeda(const TValue& v) { return pu::Currency::FromDouble(v.AsFloat()); }

// Money goes out in cents, as the layout takes it: half away from zero.
pu::Currency Centavos(pu::Currency v) {
  // The raw value counts ten-thousandths. 12.3450 is 123450: plus 50 and divided by 100 it gives
  // 1235, that is 12.35, while 12.3449 gives 12.34. Division truncates toward zero, so a negative
  // value needs -50 to round the same way.
  const int64_t r = v.Raw();
  const int64_t c = (r >= 0 ? r + 50 : r - 50) / 100;
  return pu::Currency::FromRaw(c * 100);
}

// Brings the registration to exactly 25 characters: "123" gets 22 zeros in front, a longer one is
// cut after the 25th, and an empty one becomes 25 zeros.
std::string RegistroEstadual(const std::string& s) {
  return s.size() >= 25 ? s.substr(0, 25) : std::string(25 - s.size(), '0') + s;
}

// Just the stored side is trimmed and capitalised, so `codigo` must be given in capitals without
// blanks.
bool CstIgual(const std::string& cst, const char* codigo) { return pu::UpperCase(pu::Trim(cst)) == codigo; }

// The row and what it joins, as the fill reads it.
const char* const kSqlCTeOS =
    "select o.*, v.PLACA as VEIC_PLACA, v.RENAVAM as VEIC_RENAVAM, v.UF_LICENCIADO as VEIC_UF, "
    "mi.DESCRICAO as MUNINI_DESCRICAO, mi.UF as MUNINI_UF, mf.DESCRICAO as MUNFIM_DESCRICAO, mf.UF as MUNFIM_UF, "
    "f.NOME_CFO from CTE_OS o "
    "left join VEICULOS v on v.COD = o.VEICULO and v.COD_EMP = o.COD_EMP "
    "left join MUNICIPIOS mi on mi.CODIGO_MUNICIPIO = o.MUN_INI "
    "left join MUNICIPIOS mf on mf.CODIGO_MUNICIPIO = o.MUN_FIM "
    "left join CFOP f on f.COD_CFO = o.CFOP "
    "where o.COD_EMP = :cod_emp and o.COD = :cod";

}  // namespace

// Takes the message alone; the hook's two other texts, used for schema errors, stay empty.
void TDMCTeOS::Mostra(const std::string& mensagem) {
  if (MostraErrosValidacao) MostraErrosValidacao("", "", mensagem);
  else DM_.UI().Inform(mensagem, "Erro: Emissor CT-e Halvorin", data::TDialogKind::Erro);
}

// Fills the component's list with one document built from the row. Returns false when the row, its
// taker, its vehicle or a needed TAF is missing, after showing why. CarregaParametros must have
// run before, because the environment is taken from the component's settings.
bool TDMCTeOS::PreencheCTeOS(int32_t cod) {
  auto& tr = DM_.Conec().Transaction("UniEnvioOS");
  bool ok = false;
  tr.Run([&] {
    TQuery Q(tr, kSqlCTeOS);
    Q.ParamByName("cod_emp") = data::iEmp;
    Q.ParamByName("cod") = cod;
    Q.Open();
    // Returning from the lambda ends the transaction's work with `ok` still false; the two checks
    // below do the same, before the component's list is touched.
    if (Q.Eof()) return Mostra("CTe-OS Não encontrado!");
    auto F = [&](const char* c) { return Q.FieldByName(c); };
    auto S = [&](const char* c) { return Q.FieldByName(c).AsString(); };
    if (F("TOMADOR").IsNull()) return Mostra("CTe-OS Sem tomador informado!");
    if (F("VEICULO").IsNull()) return Mostra("CTe-OS Sem veículo informado!");

    TQuery E(tr, "select * from EMPRESA where COD_EMP = :cod_emp");
    E.ParamByName("cod_emp") = data::iEmp;
    E.Open();
    auto EF = [&](const char* c) { return E.FieldByName(c).AsString(); };
    TQuery T(tr,
             "select c.*, p.DESCRICAO as PAIS_NOME from CLIENTE c left join PAISES p on p.COD = c.COD_PAIS "
             "where c.COD_CLI = :cod");
    T.ParamByName("cod") = F("TOMADOR").AsInteger();
    T.Open();
    // The taker's record may be gone although the row still names it; its texts then come out
    // empty instead of being read past the end.
    auto TF = [&](const char* c) { return T.Eof() ? std::string() : T.FieldByName(c).AsString(); };

    auto& comp = DM_.CTe();
    auto& lista = comp.Conhecimentos();
    lista.Clear();
    comp.Configuracoes().Geral().SetModeloDF(cte::TModeloCTe::moCTeOS);
    comp.Configuracoes().Geral().SetVersaoDF(cte::TVersaoCTe::ve400);
    // A reference into the list, valid until the next Clear.
    cte::TCTe& c = lista.Add().CTe();
    c.infCTe.versao = 4.00;

    const std::string ufEmp = pu::Trim(EF("EST_EMP"));
    const std::string ufIni = pu::Trim(S("MUNINI_UF")), ufFim = pu::Trim(S("MUNFIM_UF"));
    // The TAF is required when the trip starts and ends in different states: SP to RJ without one
    // is refused, SP to SP is not. The list is emptied so that no half-filled document stays
    // behind.
    if (ufIni != ufFim && pu::Trim(S("RODOOS_TAF")).empty()) {
      lista.Clear();
      DM_.UI().Inform("Transporte para outro estado, por favor informe o TAF.", kTituloOS, data::TDialogKind::Erro);
      return;
    }

    // Identification.
    auto& ide = c.ide;
    ide.cUF = dfe::UFtoCUF(ufEmp);
    // The numeric code drawn when the row was numbered, the same on every sending.
    ide.cCT = F("CT").AsInteger(0);
    ide.CFOP = F("CFOP").AsInteger(0);
    // Cut to 60, the most the layout takes for this text.
    ide.natOp = pu::Utf8Copy(S("NOME_CFO"), 0, 60);
    ide.modelo = 67;
    ide.serie = F("SERIE").AsInteger(0);
    ide.nCT = F("NUMERO").AsInteger(0);
    ide.dhEmi = F("DH_EMISS").IsNull() ? pu::TDateTime() : F("DH_EMISS").AsTDateTime();
    ide.tpImp = dfe::TpcnTipoImpressao::tiRetrato;
    ide.tpEmis = dfe::TpcnTipoEmissao::teNormal;
    ide.tpAmb = comp.Configuracoes().WebServices().Ambiente();
    if (F("CTE_COMPLEMENTO").AsInteger(0) == 1) {
      ide.tpCTe = cte::TpcteTipoCTe::tcComplemento;
      // A complement names the document it completes by the key that NovoComplemento stored in
      // CHAVE_REF.
      c.infCteComp10.New().chCTe = pu::Trim(S("CHAVE_REF"));
    } else {
      ide.tpCTe = cte::TpcteTipoCTe::tcNormal;
    }
    ide.procEmi = dfe::TpcnProcessoEmissao::peAplicativoContribuinte;
    ide.verProc = "3.0";
    ide.cMunEnv = pu::StrToIntDef(pu::Trim(EF("CODIGO_MUNICIPIO")), 0);
    ide.xMunEnv = EF("CID_EMP");
    ide.UFEnv = ufEmp;
    ide.modal = dfe::TpcteModal::mdRodoviario;
    ide.tpServ = cte::TpcteTipoServico::tsTranspPessoas;
    ide.cMunIni = F("MUN_INI").AsInteger(0);
    ide.xMunIni = S("MUNINI_DESCRICAO");
    ide.UFIni = ufIni;
    ide.cMunFim = F("MUN_FIM").AsInteger(0);
    ide.xMunFim = S("MUNFIM_DESCRICAO");
    ide.UFFim = ufFim;
    {
      TQuery p(tr, "select UF from CTE_OS_PERCURSO where COD_EMP = :cod_emp and COD = :cod order by ORDEM");
      p.ParamByName("cod_emp") = data::iEmp;
      p.ParamByName("cod") = cod;
      // The states crossed go out in the order given by ORDEM.
      for (p.Open(); !p.Eof(); p.Next()) ide.infPercurso.New().UFPer = pu::Trim(p.Field(0).AsString());
    }
    const std::string docToma = pu::OnlyNumber(TF("CNPJ_CLI"));
    // A company's document (12 digits or more) with a state registration pays ICMS.
    const bool empresaToma = docToma.size() >= 12;
    // An 11-digit CPF stays below the limit, so a person is a non-contributor even with DOC_CLI
    // filled in; a 14-digit CNPJ is a contributor when DOC_CLI is not blank.
    ide.indIEToma = empresaToma && !pu::Trim(TF("DOC_CLI")).empty() ? dfe::TpcnindIEDest::inContribuinte
                                                                    : dfe::TpcnindIEDest::inNaoContribuinte;

    // Issuer.
    auto& emit = c.emit;
    emit.CNPJ = pu::OnlyNumber(EF("CNPJ_EMP"));
    emit.IE = pu::OnlyNumber(EF("INSC_EMP"));
    emit.xNome = EF("RAZAO_EMP");
    emit.xFant = EF("FANTASIA_EMP");
    emit.enderEmit.xLgr = EF("END_EMP");
    emit.enderEmit.nro = EF("NUMERO_EMP");
    emit.enderEmit.xCpl.clear();
    emit.enderEmit.xBairro = EF("BAI_EMP");
    emit.enderEmit.cMun = ide.cMunEnv;
    emit.enderEmit.xMun = EF("CID_EMP");
    emit.enderEmit.CEP = pu::StrToIntDef(pu::OnlyNumber(EF("CEP_EMP")), 0);
    emit.enderEmit.UF = ufEmp;
    emit.enderEmit.fone = pu::OnlyNumber(EF("TEL_EMP"));
    const std::string tipoEmp = pu::Trim(EF("TIPO_EMP"));
    // Another value of TIPO_EMP leaves the field at its default.
    if (tipoEmp == "0") emit.CRT = cte::TCRT::crtSimplesNacional;
    else if (tipoEmp == "1") emit.CRT = cte::TCRT::crtRegimeNormal;
    else if (tipoEmp == "2") emit.CRT = cte::TCRT::crtSimplesExcessoReceita;

    // Taker.
    auto& toma = c.toma;
    toma.CNPJCPF = docToma;
    toma.IE = pu::OnlyNumber(TF("DOC_CLI"));
    toma.xNome = TF("NOME_CLI");
    toma.xFant = TF("NOME_FANTASIA");
    toma.fone = pu::OnlyNumber(TF("TELRES_CLI"));
    toma.enderToma.xLgr = TF("ENDRES_CLI");
    toma.enderToma.nro = TF("NUMRES_CLI");
    toma.enderToma.xCpl.clear();
    toma.enderToma.xBairro = TF("BAIRES_CLI");
    toma.enderToma.cMun = pu::StrToIntDef(pu::Trim(TF("CODIGO_IBGE")), 0);
    toma.enderToma.xMun = TF("CIDRES_CLI");
    toma.enderToma.CEP = pu::StrToIntDef(pu::OnlyNumber(TF("CEPRES_CLI")), 0);
    toma.enderToma.UF = TF("ESTRES_CLI");
    toma.enderToma.cPais = pu::StrToIntDef(pu::Trim(TF("COD_PAIS")), 0);
    toma.enderToma.xPais = TF("PAIS_NOME");
    toma.email = pu::Trim(TF("EMAIL_CLI"));

    // Values and taxes.
    const double vPrest = F("VALOR_PREST").AsFloat();
    c.vPrest.vTPrest = pu::Currency::FromDouble(vPrest);
    // The amount to receive is the full service value: the INSS withheld shows in the observation
    // and in vINSS but is not deducted here.
    c.vPrest.vRec = c.vPrest.vTPrest;
    c.compl_.xObs = S("OBS");
    const bool temINSS = !F("IMP_PINSS").IsNull();
    const double pINSS = F("IMP_PINSS").AsFloat();
    // The note follows the field being filled in, so a rate of 0 is written too, while vINSS below
    // needs a rate above 0 and a company as taker.
    if (temINSS) c.compl_.xObs += ";RET. INSS %: " + pu::FloatToString(pINSS, ',');
    // 17% of the service value, in integers and then rounded to cents: for 150.55 the raw 1505500
    // gives 255935, or 25.5935, which goes out as 25.59.
    const pu::Currency vTotTrib = Centavos(pu::Currency::FromRaw(c.vPrest.vTPrest.Raw() * 17 / 100));
    c.imp.vTotTrib = vTotTrib;
    c.imp.infAdFisco =
        "Lei da Transparencia: O valor aproximado de tributos incidentes sobre o preço deste servico é de R$ " +
        pu::FloatToString(vTotTrib.ToDouble(), ',') + " (17,00%) Fonte: IBPT";
    auto& fed = c.imp.infTribFed;
    fed.vPIS = fed.vCOFINS = fed.vCSLL = pu::Currency::FromInt(0);
    const double vIR = F("VALOR_IMPRENDA_CLI").AsFloat();
    // The stored income tax is used as it is, rounded to cents; zero or a negative value goes out
    // as 0.
    fed.vIR = vIR > 0 ? Centavos(pu::Currency::FromDouble(vIR)) : pu::Currency::FromInt(0);
    // A rate of 11 on 1234.56 gives 135.8016, sent as 135.80.
    fed.vINSS = empresaToma && pINSS > 0 ? Centavos(pu::Currency::FromDouble(pINSS * vPrest / 100))
                                         : pu::Currency::FromInt(0);

    auto& norm = c.infCTeNorm;
    const std::string desc = pu::Trim(S("DESC_SERVICO"));
    // Blank text gets the standard description, as the trimmed copy shows; otherwise the stored
    // text goes out untrimmed.
    norm.infServico.xDescServ = desc.empty() ? "TRANSPORTE DE PESSOAS" : S("DESC_SERVICO");
    norm.infServico.qCarga = Moeda(F("QUANT_CARGA"));
    // The insurance group is created when an insurer is named; creating it for a blank name would
    // send an empty group.
    if (!pu::Trim(S("SEG_NOME")).empty()) {
      auto& seg = norm.seg.New();
      seg.respSeg = cte::TpcteRspSeg::rsTomadorServico;
      seg.xSeg = S("SEG_NOME");
      seg.nApol = S("SEG_APOL");
    }

    auto& icms = c.imp.ICMS;
    const std::string cst = S("IMP_CST");
    // The stored CST picks the one tax group that is filled. 00 carries base, rate and value; 40,
    // 41 and 51 carry the code alone; 90 goes out as ICMS due to another state, with its base
    // reduction. Whatever else is stored, blank included, becomes Simples Nacional.
    if (CstIgual(cst, "00")) {
      icms.SituTrib = dfe::TpcnCSTIcms::cst00;
      icms.ICMS00 = {icms.SituTrib, Moeda(F("IMP_BC")), Moeda(F("IMP_PICMS")), Moeda(F("IMP_VICMS"))};
    } else if (CstIgual(cst, "40") || CstIgual(cst, "41") || CstIgual(cst, "51")) {
      icms.SituTrib = CstIgual(cst, "40")   ? dfe::TpcnCSTIcms::cst40
                      : CstIgual(cst, "41") ? dfe::TpcnCSTIcms::cst41
                                            : dfe::TpcnCSTIcms::cst51;
      icms.ICMS45.CST = icms.SituTrib;
    } else if (CstIgual(cst, "90")) {
      icms.SituTrib = dfe::TpcnCSTIcms::cstICMSOutraUF;
      icms.ICMSOutraUF.CST = dfe::TpcnCSTIcms::cst90;
      icms.ICMSOutraUF.pRedBCOutraUF = Moeda(F("IMP_PREDBC"));
      icms.ICMSOutraUF.vBCOutraUF = Moeda(F("IMP_BC"));
      icms.ICMSOutraUF.pICMSOutraUF = Moeda(F("IMP_PICMS"));
      icms.ICMSOutraUF.vICMSOutraUF = Moeda(F("IMP_VICMS"));
    } else {
      icms.SituTrib = dfe::TpcnCSTIcms::cstICMSSN;
      icms.ICMSSN.CST = dfe::TpcnCSTIcms::cstICMSSN;
      icms.ICMSSN.indSN = 1;
    }

    // Road passenger modal.
    auto& rodo = norm.rodoOS;
    // A TAF stored on a trip within one state is left out.
    rodo.TAF = ufIni != ufFim ? pu::Trim(S("RODOOS_TAF")) : std::string();
    rodo.NroRegEstadual = RegistroEstadual(pu::Trim(S("RODOOS_REG")));
    const int fretamento = F("FRETAMENTO_TIPO").AsInteger(0);
    // Clamped because a number outside 0 to 2 has no matching enum value: 5 becomes 2 and -1
    // becomes 0.
    rodo.infFretamento.tpFretamento = static_cast<cte::TtpFretamento>(std::clamp(fretamento, 0, 2));
    // The trip's date and time belong to charter type 1 and go out when they are stored.
    if (fretamento == 1 && !F("FRETAMENTO_DH").IsNull()) rodo.infFretamento.dhViagem = F("FRETAMENTO_DH").AsTDateTime();
    // Without a plate the whole vehicle group stays empty, RENAVAM and state included.
    const std::string placa = dfe::FormatarPlaca(S("VEIC_PLACA"));
    if (!placa.empty()) {
      rodo.veic.placa = placa;
      rodo.veic.RENAVAM = pu::Trim(S("VEIC_RENAVAM"));
      rodo.veic.UF = pu::Trim(S("VEIC_UF"));
    }
    // Set at the very end, so that each earlier return leaves the result false.
    ok = true;
  });
  return ok;
}

// Sends the CT-e OS `cod`. The outcome is left in `envio_`: NaoEnviado when a check stops it,
// Falhou on an error, otherwise what the authority decided. Errors are shown here and don't reach
// the caller.
void TDMCTeOS::EnviarCTeOS(int32_t cod) {
  envio_ = TEnvio::NaoEnviado;
  auto& ui = DM_.UI();
  if (Acesso && !Acesso("CT2", "A")) {
    ui.Inform(kSemPermissao, kTituloPermissoes, data::TDialogKind::Info);
    return;
  }
  auto& tr = DM_.Conec().Transaction("UniEnvioOS");
  // One statement of its own transaction per store, so that what the
  // authority answered is kept whatever fails afterwards.
  auto grava = [&](const std::string& campos, const std::function<void(TQuery&)>& valores) {
    tr.Run([&] {
      TQuery u(tr, "update CTE_OS set " + campos + " where COD_EMP = :cod_emp and COD = :cod");
      valores(u);
      u.ParamByName("cod_emp") = data::iEmp;
      u.ParamByName("cod") = cod;
      u.ExecSQL();
    });
  };
  try {
    // The row's state: a closed row is never sent again, nor one whose number the authority spent.
    bool existe = false, numerada = false, transmitida = false;
    int32_t status = 0, ct = 0;
    tr.Run([&] {
      TQuery q(tr,
               "select NUMERO, coalesce(STATUS, 0), STATUS_TRANSMITIDA, coalesce(CT, 0), TOMADOR, VEICULO "
               "from CTE_OS where COD_EMP = :cod_emp and COD = :cod");
      q.ParamByName("cod_emp") = data::iEmp;
      q.ParamByName("cod") = cod;
      q.Open();
      existe = !q.Eof();
      if (!existe) return;
      numerada = !q.Field(0).IsNull();
      status = q.Field(1).AsInteger(0);
      transmitida = pu::Trim(q.Field(2).AsString()) == "S";
      ct = q.Field(3).AsInteger(0);
      // With `existe` false, `status` serves as a marker for the message below: -1 for no taker,
      // -2 for no vehicle, 0 for no row.
      if (q.Field(4).IsNull()) existe = false, status = -1;
      else if (q.Field(5).IsNull()) existe = false, status = -2;
    });
    if (!existe) {
      Mostra(status == -1 ? "CTe-OS Sem tomador informado!"
             : status == -2 ? "CTe-OS Sem veículo informado!"
                            : "CTe-OS Não encontrado!");
      return;
    }
    // The flag is tested besides the status because a denied document keeps its denial code, which
    // CTeOSFechada doesn't know, yet its number is spent.
    if (CTeOSFechada(StatusCTeOS(status)) || transmitida) {
      ui.Inform("CTe-OS já foi transmitida!", "Emissor de CTe", data::TDialogKind::Info);
      return;
    }
    if (!numerada) {
      // The number is drawn before the fill, which reads it back from the row. If a later step
      // fails, the row keeps it and the next attempt goes on with the same number.
      const TNumeracao n = Numerar(cod);
      if (n == TNumeracao::Parada) return;
      if (n == TNumeracao::Erro) {
        Mostra("CTe-OS Não encontrado!");
        return;
      }
    } else if (ct <= 0) {
      // Numbered before the code was kept with the row: it gets one now, for good.
      grava("CT = :ct", [](TQuery& u) { u.ParamByName("ct") = CodigoNumericoCTeOS(); });
    }

    auto& comp = DM_.CTe();
    auto& lista = comp.Conhecimentos();
    lista.Clear();
    // Has to precede the fill, which copies the environment from these settings into the document.
    if (CarregaParametros && !CarregaParametros(true)) return;
    if (!PreencheCTeOS(cod)) return;
    cte::Conhecimento& c = lista.Items(0);

    lista.GerarCTe();
    {
      // As the CT-e's send: the file is kept only once the schema took it.
      const pu::TScopedValue soProcessados(comp.Configuracoes().Arquivos().SalvarApenasCTeProcessados, true);
      lista.Assinar();
    }
    try {
      lista.Validar();
    } catch (const std::exception& e) {
      // A schema refusal ends before anything is transmitted and before the key is stored. The row
      // keeps its number and code, so it can be corrected and sent again.
      envio_ = TEnvio::Falhou;
      const auto& recusas = c.RecusasSchema();
      const std::string alertas = AlertasDasRecusas(recusas, TTelaDocumento::CTeOS) + c.Alertas();
      if (MostraErrosValidacao) MostraErrosValidacao(alertas, c.ErroValidacaoCompleto(), e.what());
      else if (!recusas.empty())
        ui.Inform(TextoDasRecusas(recusas, TTelaDocumento::CTeOS), kTituloOS, data::TDialogKind::Erro, e.what());
      else ui.Inform(e.what(), kTituloOS, data::TDialogKind::Erro, c.Alertas());
      return;
    }
    const pu::TDateTime dataEmissao = c.CTe().ide.dhEmi;
    const std::string pasta =
        comp.Configuracoes().Arquivos().GetPathCTe(dataEmissao, pu::OnlyNumber(data::sCNPJEmpresa));
    // Written before the transmission, so the signed document is on disk even if the answer never
    // arrives.
    c.GravarXML(c.NumID() + "-cte.xml", pasta);
    // The Id is "CTe" followed by the 44 digits of the key: three characters are skipped and 44
    // taken. The size test keeps substr from throwing on an empty Id.
    const std::string chave = c.CTe().infCTe.Id.size() > 3 ? c.CTe().infCTe.Id.substr(3, 44) : std::string();
    // Stored before sending too, so that after a lost answer the row still has the key to consult
    // by.
    grava("CHAVE = :chave", [&](TQuery& u) { u.ParamByName("chave") = chave; });

    auto& recepcao = comp.WebServices().Enviar();
    recepcao.SetLote("1");
    // The component raises on an answer that keeps nothing (a rejection):
    // that answer is stored like any other; no answer at all is a failure.
    bool processado = false;
    try {
      auto envia = [&] { processado = comp.Enviar(std::string("1"), false, true); };
      services::RodaRede(Transmitir, "Enviando CTe-OS...", envia);
    } catch (const std::exception&) {
      // Two zero codes mean that no answer came; the exception goes on to the outer handler, which
      // sets Falhou. With a code on either side, the answer is stored below.
      if (recepcao.cStat == 0 && c.cStat() == 0) throw;
    }
    // The document's own code wins over that of the batch: with 0 on the document and 225 on the
    // batch, 225 is stored.
    const int cStat = c.cStat() != 0 ? c.cStat() : recepcao.cStat;
    const std::string texto = recepcao.Msg() + "\n" + (c.Msg().empty() ? recepcao.xMotivo : c.Msg());
    // Answered and kept (authorised or denied): the number is spent.
    if (processado) grava("STATUS_TRANSMITIDA = 'S'", [](TQuery&) {});
    if (!c.Confirmado()) {
      // A denied document already has STATUS_TRANSMITIDA set, so a new sending is refused. A
      // rejected one gets its code in STATUS and nothing else, and can be sent again under the
      // same number.
      envio_ = processado ? TEnvio::Denegado : TEnvio::Rejeitado;
      grava("STATUS = :status", [&](TQuery& u) { u.ParamByName("status") = cStat; });
      Mostra(texto);
      return;
    }

    // Authorised (100, or 150 out of time): the flags, the status and the
    // protocol go in together, before anything that could fail afterwards.
    envio_ = TEnvio::Autorizado;
    // The protocol held by the document is preferred; the one of the reception call fills in when
    // that is empty.
    const std::string protocolo = !c.CTe().procCTe.nProt.empty() ? c.CTe().procCTe.nProt : recepcao.Protocolo;
    grava("STATUS_TRANSMITIDA = 'S', STATUS_RECEBIDA = 'S', STATUS = 100, PROTOCOLO = :protocolo",
          [&](TQuery& u) { u.ParamByName("protocolo") = protocolo; });
    // Same name and folder as the save before sending, this time from the document as the answer
    // left it.
    c.GravarXML(c.NumID() + "-cte.xml", pasta);
    lista.GravarXML();
    DM_.DACQR().Protocolo = protocolo;
    DM_.DACQR().Cancelada = false;
    try {
      // The DACTE-OS shows what was authorised, as every reprint does: the
      // document read back from its authorised file, not the filled model.
      const std::string autorizado = c.NomeArq;
      // The file name was copied just above because Clear destroys the document that `c` refers
      // to; `c` must not be used from here on.
      lista.Clear();
      lista.LoadFromFile(autorizado);
      cte::Conhecimento& lido = lista.Items(0);
      if (ImprimirDACTE) ImprimirDACTE(lido);
      else lido.Imprimir();
      lista.ImprimirPDF();
    } catch (const std::exception& e) {
      // Caught here so that a failed print is reported as such and the authorisation, already
      // stored, stands.
      ui.Inform("Erro ao imprimir o DACTE", kTituloOS, data::TDialogKind::Erro, e.what());
    }
  } catch (const std::exception& e) {
    // An outcome already reached is kept: an error after the authorisation is shown, but `envio_`
    // stays Autorizado.
    if (envio_ == TEnvio::NaoEnviado) envio_ = TEnvio::Falhou;
    Mostra(e.what());
  }
}

// Finds the saved XML of a key, first in the folder of its issue date and then in a "CTe" folder
// beside it; empty when neither has it. `procurado` is filled when the first place fails, with the
// second path, for use in a message.
std::string ArquivoCTeOS(data::TDM& dm, const std::string& chave, const QDate& emissao, std::string* procurado) {
  // TDateTime counts days from 30 December 1899, so 1 January 1900 is 2. An invalid date passes a
  // zero one.
  const pu::TDateTime data = emissao.isValid() ? pu::TDateTime(static_cast<double>(QDate(1899, 12, 30).daysTo(emissao)))
                                               : pu::TDateTime();
  const std::string pasta =
      pu::PathWithDelim(dm.CTe().Configuracoes().Arquivos().GetPathCTe(data, pu::OnlyNumber(data::sCNPJEmpresa)));
  const std::string nome = pu::Trim(chave) + "-cte.xml";
  const std::string primeiro = pasta + nome;
  if (pu::FileExists(primeiro)) return primeiro;
  // PathWithDelim ensures a closing delimiter, which is dropped so that the search finds the one
  // before the last folder: "a/b/X/" leads to "a/b/CTe/". With no parent at all, the second path
  // is relative.
  std::string pai = pasta.substr(0, pasta.size() - 1);
  const auto barra = pai.find_last_of("/\\");
  pai = barra == std::string::npos ? std::string() : pai.substr(0, barra + 1);
  const std::string segundo = pai + "CTe/" + nome;
  if (procurado) *procurado = segundo;
  return pu::FileExists(segundo) ? segundo : std::string();
}

}  // namespace app
