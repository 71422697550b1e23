/*
 * Sends a stored manifest to the tax authority: it checks the row, numbers it, turns it into the
 * component's document, then signs, validates, transmits and prints it. EnviaMDFe leads and calls
 * Numerar and PreencheMDFe in that order, since the document needs the series and number already
 * on the row. The state shared between the steps is the MDFE_NEW row, read through TRAux and
 * updated through TRPrinc, and the first manifest in the component's list. The key is stored
 * before transmission and the answer after it, so the row tells a later attempt how far the last
 * one went.
 */
#include "issuing/mdfe/funcoes_mdfe.h"

#include <cctype>
#include <cmath>
#include <utility>
#include <vector>

#include "data/dm.h"
#include "data/login_context.h"
#include "data/numeracao.h"
#include "dfe/util.h"
#include "issuing/cte/erros_validacao.h"
#include "mdfe/component.h"
#include "dfe/ssl/facade.h"
#include "mdfe/manifestos.h"
#include "mdfe/ws/servicos.h"
#include "platform/db/db_error.h"
#include "platform/db/query.h"
#include "platform/util/crypto/crypto.h"
#include "platform/util/files/files.h"
#include "platform/util/text/text.h"
#include "platform/util/scoped_value.h"

namespace app {

namespace pu = platform::util;
using platform::db::TQuery;
using platform::db::TValue;

namespace {

constexpr const char* kTitulo = "MDFe";

// The row, its vehicle (VEI_ columns) and its driver (FUNC_ columns).
constexpr const char* kSqlMDFe =
    "select M.*, V.PLACA as VEI_PLACA, V.RENAVAM as VEI_RENAVAM, V.TARA_KG as VEI_TARA_KG, "
    "V.CAPACIDADE_KG as VEI_CAPACIDADE_KG, V.CAPACIDADE_M3 as VEI_CAPACIDADE_M3, "
    "V.PROPRIEDADE_VEIC as VEI_PROPRIEDADE_VEIC, V.TIPO_RODADO as VEI_TIPO_RODADO, "
    "V.TIPO_CARROCERIA as VEI_TIPO_CARROCERIA, V.UF_LICENCIADO as VEI_UF_LICENCIADO, V.P_CPF as VEI_P_CPF, "
    "V.P_CNPJ as VEI_P_CNPJ, V.P_RNTRC as VEI_P_RNTRC, V.P_NOME as VEI_P_NOME, V.P_IE as VEI_P_IE, "
    "V.P_UF as VEI_P_UF, V.P_TIPO as VEI_P_TIPO, F.NOME_FUN as FUNC_NOME_FUN, F.CPF_FUN as FUNC_CPF_FUN "
    "from MDFE_NEW M left join VEICULOS V on V.COD_EMP = M.COD_EMP and V.COD = M.COD_VEIC "
    "left join FUNCIONARIO F on F.COD_FUN = M.COD_COND "
    "where M.COD_EMP = :COD_EMP and M.MODULO = 1 and M.CODIGO = :CODIGO";

// Reads a field as trimmed text, so that a column holding only blanks counts as empty in the tests
// below.
std::string T(const TQuery& q, const char* campo) { return pu::Trim(q.FieldByName(campo).AsString()); }

// RNTRC of eight characters: padded with zeros, a longer text cut.
std::string Rntrc(const std::string& s) {
  // An empty registration stays empty instead of turning into eight zeros. "1234567" becomes
  // "01234567", and "123456789" is cut to "12345678".
  if (s.empty()) return {};
  return s.size() >= 8 ? s.substr(0, 8) : pu::PadLeft(s, 8, '0');
}

// Reads plain digits and gives 0 for anything else: empty text, a sign, a hyphen or more than nine
// digits. "01310100" gives 1310100 but "01310-100" gives 0. The nine-digit limit keeps std::stoi
// within 32 bits.
int32_t Inteiro(const std::string& s) {
  const std::string t = pu::Trim(s);
  if (t.empty() || t.find_first_not_of("0123456789") != std::string::npos || t.size() > 9) return 0;
  return std::stoi(t);
}

// Eight random digits for cMDF, never the manifest's own number.
int32_t SorteiaCodigo(int32_t nMDF) { return pu::RandomEightDigits(nMDF); }

// Updates the given columns of one manifest of the current company. Names go into the SQL text and
// values are bound: RET_STATUS and RET_PROTOCOLO give "set RET_STATUS = :V0, RET_PROTOCOLO = :V1".
// At least one pair is needed, and the names must be constants of the code. Each call is its own
// run on TRPrinc, separate from the reads on TRAux.
void Atualiza(data::TDM& DM, int32_t Codigo, const std::vector<std::pair<std::string, QVariant>>& campos) {
  std::string sql = "update MDFE_NEW set ";
  for (size_t i = 0; i < campos.size(); ++i) sql += (i ? ", " : "") + campos[i].first + " = :V" + std::to_string(i);
  sql += " where CODIGO = :CODIGO and COD_EMP = :COD_EMP";
  auto& tr = DM.TRPrinc();
  tr.Run([&] {
    TQuery q(tr, sql);
    for (size_t i = 0; i < campos.size(); ++i) q.ParamByName("V" + std::to_string(i)) = campos[i].second;
    q.ParamByName("CODIGO") = Codigo;
    q.ParamByName("COD_EMP") = data::iEmp;
    q.ExecSQL();
  });
}

}  // namespace

// Returns one line for each requested CT-e found on another manifest in transit, meaning
// STATUS_GERAL 1, the value EnviaMDFe writes on authorisation. CodigoProprio keeps the manifest
// being sent from reporting itself. An empty result means no conflict; without keys the database
// is not read.
std::vector<std::string> CTeEmTransito(data::TDM& DM, const std::vector<std::string>& Chaves, int32_t CodigoProprio) {
  std::vector<std::string> linhas;
  if (Chaves.empty()) return linhas;
  auto& tr = DM.TRAux();
  // Ends a transaction still open on TRAux, so that the query does not go on reading inside it.
  if (tr.InTransaction()) tr.Commit();
  tr.Run([&] {
    // The keys a manifest carries: its linked CT-e and its typed CT-e documents.
    TQuery q(tr, "select X.CHAVE, M.SERIE, M.NUMERO, C.SERIE as CTE_SERIE, C.NUMERO as CTE_NUMERO from (select "
                 "COD_CTE as COD, CHAVE from MDFE_NEW_CTE union all select COD_CTE as COD, CHAVE from "
                 "MDFE_NEW_MANUAL_DOCS where upper(TIPO) = 'CTE') X join MDFE_NEW M on M.CODIGO = X.COD left join "
                 "CTE C on C.COD_EMP = M.COD_EMP and C.ENVIO_CHAVE = X.CHAVE where M.COD_EMP = :COD_EMP and "
                 "M.MODULO = 1 and M.STATUS_GERAL = 1 and M.CODIGO <> :CODIGO order by M.SERIE, M.NUMERO");
    q.ParamByName("COD_EMP") = data::iEmp;
    q.ParamByName("CODIGO") = CodigoProprio;
    q.Open();
    for (; !q.Eof(); q.Next()) {
      // The query brings the keys of all the company's manifests in transit, and the match is made
      // here, ignoring case and outer blanks on both sides.
      const std::string chave = pu::UpperCase(T(q, "CHAVE"));
      bool pedida = false;
      for (const auto& c : Chaves) pedida = pedida || pu::UpperCase(pu::Trim(c)) == chave;
      if (!pedida) continue;
      // The CTE join is a left join, so a typed key with no CT-e of this company is shown by its
      // key alone. Otherwise a line reads like "CTe 1/25 (key): MDFe 1/7".
      const std::string cte = q.FieldByName("CTE_NUMERO").IsNull()
                                  ? chave
                                  : T(q, "CTE_SERIE") + "/" + T(q, "CTE_NUMERO") + " (" + chave + ")";
      linhas.push_back("CTe " + cte + ": MDFe " + T(q, "SERIE") + "/" + T(q, "NUMERO"));
    }
  });
  return linhas;
}

// Shows a catalogue message with its arguments filled in. Only the two question kinds return the
// clerk's answer; the others return true once shown, so a caller can read false as "do not go on"
// whatever the kind.
bool AvisoMDFe(data::TAskInform& ui, Mensagem m, const std::vector<std::string>& args) {
  const TextoMensagem& t = Catalogo(m);
  const std::string texto = Formata(t.texto, args);
  const std::string titulo(t.titulo);
  switch (t.tipo) {
    case TipoMensagem::Pergunta:
    case TipoMensagem::CaixaPergunta: return ui.Ask(texto, titulo);
    case TipoMensagem::Erro: ui.Inform(texto, titulo, data::TDialogKind::Erro); return true;
    case TipoMensagem::Info2: ui.Inform(texto, titulo, data::TDialogKind::Info2); return true;
    default: ui.Inform(texto, titulo, data::TDialogKind::Info); return true;
  }
}

// The folder depends on the departure time and the company's CNPJ, the file name on the key. The
// same three inputs must be used again to find the file: a changed departure can lead to another
// folder.
std::string ArquivoMDFe(mdfe::TVAZaMDFe& comp, pu::TDateTime DhSaida, const std::string& Chave) {
  const std::string pasta =
      comp.Configuracoes().Arquivos().GetPathMDFe(DhSaida, pu::OnlyNumber(data::sCNPJEmpresa));
  return pu::PathWithDelim(pasta) + pu::SafeFileName(pu::Trim(Chave)) + "-mdfe.xml";
}

// The default loader goes to the data module. It is a replaceable function, and EnviaMDFe skips
// the step when it is empty.
TDMFuncoesMDFe::TDMFuncoesMDFe(data::TDM& DM) : DM_(DM) {
  CarregaParametros = [this](bool CTEOS) { return DM_.CarregaParametros(CTEOS); };
}

// Gives the row its series and number through the shared numbering routine, which this table of
// column names adapts to MDF-e. SERIE is the mark of a numbered row, so EnviaMDFe calls this only
// while SERIE is empty, and a repeated send keeps its number.
TDMFuncoesMDFe::TNumeracao TDMFuncoesMDFe::Numerar(int32_t Codigo) {
  // MDFE_NUMERO holds the last number given; a row is numbered once it has a series.
  static const data::TDocumentoNumerado kMDFe{.Transacao = "UniPegaNumeroMDFe",
                                              .Tabela = "MDFE_NEW",
                                              .Chave = "CODIGO",
                                              .Marca = "SERIE",
                                              .ColunaSerie = "MDFE_SERIE",
                                              .ColunaNumero = "MDFE_NUMERO",
                                              .GuardaUltimo = true,
                                              .ColunaCodigo = {},
                                              .Codigo = {},
                                              .Nome = "MDFe",
                                              .NomeEmissao = "MDFe"};
  return data::Numera(DM_, kMDFe, Codigo);
}

// Builds the component's document from the row, the company, its parameters and the linked tables,
// all read in one run on TRAux. It writes nothing to the database. It returns false when the row
// does not exist, and in that case the component's list is left as it was.
bool TDMFuncoesMDFe::PreencheMDFe(int32_t Codigo) {
  auto& tr = DM_.TRAux();
  if (tr.InTransaction()) tr.Commit();
  bool achou = false;
  tr.Run([&] {
    TQuery Q(tr, kSqlMDFe);
    Q.ParamByName("COD_EMP") = data::iEmp;
    Q.ParamByName("CODIGO") = Codigo;
    Q.Open();
    // Leaves only the lambda; achou stays false and becomes the method's result.
    if (Q.Eof()) return;
    achou = true;
    TQuery P(tr, "select * from PARAMETROS_CTE where COD_EMP = :COD_EMP");
    P.ParamByName("COD_EMP") = data::iEmp;
    P.Open();
    TQuery E(tr, "select * from EMPRESA where COD_EMP = :COD_EMP");
    E.ParamByName("COD_EMP") = data::iEmp;
    E.Open();

    auto& comp = DM_.MDFe();
    // The list is emptied so that this manifest is its only item: EnviaMDFe takes Items(0) and
    // sends the whole list.
    comp.Manifestos().Clear();
    auto& m = comp.Manifestos().Add();
    mdfe::TMDFe& d = m.MDFe();
    const bool terceiro = T(Q, "VEI_PROPRIEDADE_VEIC") == "T";

    // Identification.
    auto& ide = d.Ide;
    // The first two digits of a municipality code are its state: "3550308" gives 35.
    ide.cUF = Inteiro(T(E, "CODIGO_MUNICIPIO").substr(0, 2));
    ide.tpAmb = P.FieldByName("MDFE_HAMBIENTE").AsInteger() == 0 ? dfe::TpcnTipoAmbiente::taProducao
                                                                  : dfe::TpcnTipoAmbiente::taHomologacao;
    // TP_EMI 1 is a carrier of its own cargo; any other value is a transport provider. This choice
    // also decides the loading municipality and which documents are counted further down.
    const bool cargaPropria = Q.FieldByName("TP_EMI").AsInteger() == 1;
    ide.tpEmit = cargaPropria ? mdfe::TTpEmitenteMDFe::teTranspCargaPropria : mdfe::TTpEmitenteMDFe::teTransportadora;
    ide.tpTransp = mdfe::TTransportadorMDFe::ttNenhum;
    // The transporter kind is given only for a third party's vehicle, and a CPF is looked at
    // before a CNPJ. For the company's own vehicle it stays ttNenhum.
    if (terceiro) {
      if (!T(Q, "VEI_P_CPF").empty()) ide.tpTransp = mdfe::TTransportadorMDFe::ttTAC;
      else if (!T(Q, "VEI_P_CNPJ").empty()) ide.tpTransp = mdfe::TTransportadorMDFe::ttETC;
    }
    ide.modelo = "58";
    ide.serie = Q.FieldByName("SERIE").AsInteger();
    ide.nMDF = Q.FieldByName("NUMERO").AsInteger();
    // The numeric code is random and, once the key is stored, comes back
    // from it: a send repeated after a lost answer keeps the same key.
    const std::string chave = pu::OnlyNumber(T(Q, "RET_CHAVE"));
    // In the 44-digit key the numeric code takes eight digits after the first 35, just before the
    // check digit. A key of another length, or a code read as 0, leads to a new draw.
    ide.cMDF = chave.size() == 44 ? Inteiro(chave.substr(35, 8)) : 0;
    if (ide.cMDF == 0) ide.cMDF = SorteiaCodigo(ide.nMDF);
    ide.modal = mdfe::TModalMDFe::moRodoviario;
    ide.dhEmi = Q.FieldByName("DH_EMI").AsTDateTime();
    ide.tpEmis = dfe::TpcnTipoEmissao::teNormal;
    ide.procEmi = dfe::TpcnProcessoEmissao::peAplicativoContribuinte;
    ide.verProc = "DN2.0";
    ide.UFIni = T(Q, "UF_INI");
    ide.UFFim = T(Q, "UF_FIM");
    {
      TQuery R(tr, "select UF from MDFE_NEW_PERCURSO where COD_MDFE = :COD order by ORDEM");
      R.ParamByName("COD") = Codigo;
      R.Open();
      for (; !R.Eof(); R.Next()) ide.infPercurso.New().UFPer = T(R, "UF");
    }

    // Issuer.
    auto& emit = d.emit;
    emit.CNPJCPF = pu::OnlyNumber(data::sCNPJEmpresa);
    emit.IE = pu::OnlyNumber(T(E, "INSC_EMP"));
    emit.xNome = T(E, "RAZAO_EMP");
    emit.xFant = T(E, "FANTASIA_EMP");
    auto& end = emit.enderEmit;
    end.xLgr = T(E, "END_EMP");
    end.nro = T(E, "NUMERO_EMP");
    end.xCpl.clear();
    end.xBairro = T(E, "BAI_EMP");
    end.cMun = std::stoi(T(E, "CODIGO_MUNICIPIO"));
    end.xMun = T(E, "CID_EMP");
    end.CEP = std::stoi(pu::OnlyNumber(T(E, "CEP_EMP")));
    end.UF = T(E, "EST_EMP");
    end.fone = pu::OnlyNumber(T(E, "TEL_EMP"));
    end.email.clear();

    // Loading municipalities.
    const int32_t cMunCarrega = Q.FieldByName("CARREGAMENTO_CMUN").AsInteger();
    // Adds the municipality typed on the row. The name is looked up by code and stays empty when
    // MUNICIPIOS has no such row.
    auto carregamento = [&] {
      auto& c = ide.infMunCarrega.New();
      c.cMunCarrega = cMunCarrega;
      TQuery M(tr, "select DESCRICAO from MUNICIPIOS where CODIGO_MUNICIPIO = :C");
      M.ParamByName("C") = cMunCarrega;
      M.Open();
      c.xMunCarrega = M.Eof() ? std::string() : T(M, "DESCRICAO");
    };
    if (cargaPropria) carregamento();
    // Tells whether linked CT-e have a known origin at all, even one outside UF_INI. It must be
    // set before the state filter, because it also decides whether the company's configured
    // insurance is used.
    bool comEmbarques = false;
    {
      TQuery B(tr, "select distinct C.INI_IBGE, M.UF, M.DESCRICAO from CTE C join MDFE_NEW_CTE L on L.CHAVE = "
                   "C.ENVIO_CHAVE join MUNICIPIOS M on M.CODIGO_MUNICIPIO = C.INI_IBGE where L.COD_CTE = :COD and "
                   "C.COD_EMP = :COD_EMP order by C.INI_IBGE");
      B.ParamByName("COD") = Codigo;
      B.ParamByName("COD_EMP") = data::iEmp;
      B.Open();
      for (; !B.Eof(); B.Next()) {
        comEmbarques = true;
        // Only origins in the starting state are listed. With UF_INI "SP", origins in SP and MG
        // give the SP one alone; with MG only, nothing is added here and the Count() test further
        // down supplies the typed municipality.
        if (T(B, "UF") != ide.UFIni) continue;
        auto& c = ide.infMunCarrega.New();
        c.cMunCarrega = B.FieldByName("INI_IBGE").AsInteger();
        c.xMunCarrega = T(B, "DESCRICAO");
      }
    }
    // A transport provider without linked CT-e of known origin: the row's municipality is used,
    // and the insurance comes from the section named after the company's code, for example
    // "SeguroMDFe_3" for company 3.
    if (!comEmbarques && !cargaPropria) {
      carregamento();
      // The fallback insurance of the company, when all four are set.
      const std::string secao = "SeguroMDFe_" + std::to_string(data::iEmp);
      const std::string resp = DM_.LeIni("zerivuzozav.ini", secao, "CNPJResponsavel");
      const std::string nome = DM_.LeIni("zerivuzozav.ini", secao, "Seguradora");
      const std::string cnpj = DM_.LeIni("zerivuzozav.ini", secao, "CNPJSeguradora");
      const std::string apolice = DM_.LeIni("zerivuzozav.ini", secao, "Apolice");
      if (!resp.empty() && !nome.empty() && !cnpj.empty() && !apolice.empty()) {
        auto& s = d.seg.New();
        s.respSeg = mdfe::TRspSegMDFe::rsTomadorServico;
        s.CNPJCPF = pu::OnlyNumber(resp);
        s.xSeg = nome;
        s.CNPJ = pu::OnlyNumber(cnpj);
        s.nApol = apolice;
        s.aver.New().nAver = "000000000";
      }
    }
    // Linked CT-e that all start outside UF_INI still leave the manifest a
    // loading municipality: the one typed on the row.
    if (ide.infMunCarrega.Count() == 0) carregamento();

    // Documents per unloading municipality.
    int qCTe = 0, qNFe = 0;
    {
      // The union brings linked CT-e and typed documents together by destination and removes
      // repeats, so a municipality with both kinds gets one block. The loop then fills each block
      // with its linked CT-e first and its typed documents after.
      TQuery U(tr, "select distinct X.IBGE, M.UF, M.DESCRICAO from (select C.FIM_IBGE as IBGE from CTE C join "
                   "MDFE_NEW_CTE L on L.CHAVE = C.ENVIO_CHAVE where L.COD_CTE = :COD1 and C.COD_EMP = :COD_EMP union "
                   "select D.MUNICIPIO as IBGE from MDFE_NEW_MANUAL_DOCS D where D.COD_CTE = :COD2) X join MUNICIPIOS "
                   "M on M.CODIGO_MUNICIPIO = X.IBGE order by X.IBGE");
      U.ParamByName("COD1") = Codigo;
      U.ParamByName("COD2") = Codigo;
      U.ParamByName("COD_EMP") = data::iEmp;
      U.Open();
      for (; !U.Eof(); U.Next()) {
        const int32_t ibge = U.FieldByName("IBGE").AsInteger();
        auto& mun = d.infDoc.infMunDescarga.New();
        mun.cMunDescarga = ibge;
        mun.xMunDescarga = T(U, "DESCRICAO");
        TQuery C(tr, "select L.CHAVE from MDFE_NEW_CTE L join CTE C on C.ENVIO_CHAVE = L.CHAVE and C.COD_EMP = "
                     ":COD_EMP where L.COD_CTE = :COD and C.FIM_IBGE = :IBGE order by L.ORDEM");
        C.ParamByName("COD_EMP") = data::iEmp;
        C.ParamByName("COD") = Codigo;
        C.ParamByName("IBGE") = ibge;
        C.Open();
        for (; !C.Eof(); C.Next()) {
          mun.infCTe.New().chCTe = T(C, "CHAVE");
          ++qCTe;
        }
        TQuery D(tr, "select TIPO, CHAVE from MDFE_NEW_MANUAL_DOCS where COD_CTE = :COD and MUNICIPIO = :IBGE "
                     "order by ORDEM");
        D.ParamByName("COD") = Codigo;
        D.ParamByName("IBGE") = ibge;
        D.Open();
        for (; !D.Eof(); D.Next()) {
          // The type is compared in capitals, and a typed document that is neither NFE nor CTE is
          // neither listed nor counted.
          const std::string tipo = pu::UpperCase(T(D, "TIPO"));
          if (tipo == "NFE") {
            mun.infNFe.New().chNFe = T(D, "CHAVE");
            ++qNFe;
          } else if (tipo == "CTE") {
            mun.infCTe.New().chCTe = T(D, "CHAVE");
            ++qCTe;
          }
        }
      }
    }

    // The writer leaves out the references the issuer kind cannot carry (a
    // transport provider lists CT-e, a carrier of its own cargo NF-e): the
    // totals count only what the manifest lists.
    if (ide.tpEmit == mdfe::TTpEmitenteMDFe::teTransportadora) qNFe = 0;
    else qCTe = 0;

    // Road modal.
    auto& rodo = d.rodo;
    rodo.RNTRC = Rntrc(T(P, "RNTRC"));
    rodo.infANTT.RNTRC = rodo.RNTRC;
    // The issuer itself is given as the contracting party.
    rodo.infANTT.infContratante.New().CNPJCPF = emit.CNPJCPF;
    {
      TQuery C(tr, "select REGISTRO_CIOT, CNPJ_RESPONSAVEL_CIOT from MDFE_NEW_CIOT where COD_EMP = :COD_EMP and "
                   "ID_MDFE = :COD order by ORDEM");
      C.ParamByName("COD_EMP") = data::iEmp;
      C.ParamByName("COD") = Codigo;
      C.Open();
      for (; !C.Eof(); C.Next()) {
        auto& c = rodo.infANTT.infCIOT.New();
        c.CIOT = T(C, "REGISTRO_CIOT");
        c.CNPJCPF = T(C, "CNPJ_RESPONSAVEL_CIOT");
      }
    }
    auto& v = rodo.veicTracao;
    v.cInt = T(Q, "COD_VEIC");
    v.placa = dfe::FormatarPlaca(T(Q, "VEI_PLACA"));
    v.RENAVAM = pu::OnlyNumber(T(Q, "VEI_RENAVAM"));
    // Weights and volume go out as whole numbers, rounded to the nearest with halves away from
    // zero: 7499.5 becomes 7500.
    v.tara = static_cast<int32_t>(std::lround(Q.FieldByName("VEI_TARA_KG").AsFloat()));
    v.capKG = static_cast<int32_t>(std::lround(Q.FieldByName("VEI_CAPACIDADE_KG").AsFloat()));
    v.capM3 = static_cast<int32_t>(std::lround(Q.FieldByName("VEI_CAPACIDADE_M3").AsFloat()));
    // TIPO_CARROCERIA keeps the wheel-set kind and TIPO_RODADO the body kind.
    if (!Q.FieldByName("VEI_TIPO_CARROCERIA").IsNull()) {
      const int r = Q.FieldByName("VEI_TIPO_CARROCERIA").AsInteger();
      // The stored wheel-set value starts at 0 and the enumeration is entered one higher, so 0
      // becomes 1 and 5 becomes 6. The body kind below is used without a shift. A null or a value
      // outside 0 to 5 leaves the component's default.
      if (r >= 0 && r <= 5) v.tpRod = static_cast<dfe::TpcteTipoRodado>(r + 1);
    }
    if (!Q.FieldByName("VEI_TIPO_RODADO").IsNull()) {
      const int c = Q.FieldByName("VEI_TIPO_RODADO").AsInteger();
      if (c >= 0 && c <= 5) v.tpCar = static_cast<dfe::TpcteTipoCarroceria>(c);
    }
    v.UF = T(Q, "VEI_UF_LICENCIADO");
    // Owner data is filled in only for a third party's vehicle. The CNPJ is preferred and the CPF
    // used when there is none. EnviaMDFe has by then refused a third party's vehicle without an
    // IE.
    if (terceiro) {
      auto& p = v.prop;
      p.CNPJCPF = !T(Q, "VEI_P_CNPJ").empty() ? pu::OnlyNumber(T(Q, "VEI_P_CNPJ")) : pu::OnlyNumber(T(Q, "VEI_P_CPF"));
      p.RNTRC = pu::PadLeft(T(Q, "VEI_P_RNTRC"), 8, '0');
      p.xNome = T(Q, "VEI_P_NOME");
      if (!T(Q, "VEI_P_IE").empty()) p.IE = T(Q, "VEI_P_IE");
      p.UF = T(Q, "VEI_P_UF");
      const int tipo = Q.FieldByName("VEI_P_TIPO").AsInteger();
      // 0 is an aggregated independent carrier, 1 an independent one, and every other number goes
      // out as "others".
      p.tpProp = tipo == 0 ? dfe::TpcteProp::tpTACAgregado
                           : tipo == 1 ? dfe::TpcteProp::tpTACIndependente : dfe::TpcteProp::tpOutros;
    }
    auto& cond = v.condutor.New();
    cond.xNome = T(Q, "FUNC_NOME_FUN");
    cond.CPF = pu::OnlyNumber(T(Q, "FUNC_CPF_FUN"));

    // Predominant product.
    auto& pp = d.prodPred;
    const int tp = Q.FieldByName("PRODPRED_TPCARGA").AsInteger();
    // The row counts cargo types from 1, as the wizard saves them, and the enumeration from 0: 5
    // on the row becomes 4 here. Values outside 1 to 11 leave the default.
    if (tp >= 1 && tp <= 11) pp.tpCarga = static_cast<mdfe::TCarga>(tp - 1);
    pp.xProd = T(Q, "PRODPRED_XPROD");
    pp.cEAN = T(Q, "PRODPRED_EAN");
    pp.NCM = T(Q, "PRODPRED_NCM");
    // The loading and unloading CEPs go only with a manifest of at most one document. The counts
    // are those left after the issuer kind was applied: a transport provider with one CT-e and
    // three typed NF-e counts 1, so the CEPs are included.
    if (qCTe + qNFe <= 1) {
      pp.infLocalCarrega.CEP = Inteiro(T(Q, "PRODPRED_CEPCARGA"));
      pp.infLocalDescarrega.CEP = Inteiro(T(Q, "PRODPRED_CEPDESCARGA"));
    }

    // Totals and additional information.
    d.tot.qNFe = qNFe;
    d.tot.qCTe = qCTe;
    d.tot.vCarga = Q.FieldByName("CARGA_VALOR").AsFloat();
    const int unid = Q.FieldByName("CARGA_UNID").AsInteger();
    if (unid >= 0 && unid <= 5) d.tot.cUnid = static_cast<dfe::TUnidMed>(unid);
    d.tot.qCarga = Q.FieldByName("CARGA_QUANT").AsFloat();
    d.infAdic.infCpl = T(Q, "INFO_ADD");

    // Insurance by the issuer, when none was given above.
    if (d.seg.Count() == 0) {
      // Reached when the configured insurance was not added: the issuer then stands as the
      // responsible party, and its own CNPJ fills the insurer's field too.
      auto& s = d.seg.New();
      s.respSeg = mdfe::TRspSegMDFe::rsEmitente;
      s.CNPJCPF = emit.CNPJCPF;
      const auto branco = emit.xNome.find(' ');
      s.xSeg = branco == std::string::npos ? std::string() : emit.xNome.substr(0, branco + 1);
      s.CNPJ = emit.CNPJCPF;
      s.nApol = "000000SEM";
      s.aver.New().nAver = "000000000";
    }
  });
  return achou;
}

// Returns true only for an authorised manifest, even if printing then fails. Checks that need no
// number come first, so a manifest refused by them does not use one up. Every false comes with a
// message, except where the clerk declined, numbering ended in Parada or the parameter loader
// returned false.
bool TDMFuncoesMDFe::EnviaMDFe(int32_t Codigo) {
  auto& ui = DM_.UI();
  // Binds the two parameters shared by the queries on the row and opens the query; the SQL passed
  // in must name both COD_EMP and CODIGO.
  auto le = [&](TQuery& Q) {
    Q.ParamByName("COD_EMP") = data::iEmp;
    Q.ParamByName("CODIGO") = Codigo;
    Q.Open();
  };
  auto& tra = DM_.TRAux();
  if (tra.InTransaction()) tra.Commit();
  std::string terceiroSemIE, serie;
  int retStatus = 0;
  bool achou = false, semSaida = false, cargaPropria = false;
  std::vector<std::string> ctes, nfes;  // the keys the row carries, by kind
  // Everything the checks need is copied into plain variables here, so messages and updates happen
  // after the read has ended and hold no query open while the clerk answers.
  tra.Run([&] {
    TQuery Q(tra, kSqlMDFe);
    le(Q);
    if (Q.Eof()) return;
    achou = true;
    // A status above 0 is an answer already received from the authority, and it blocks another
    // send. A failed transmission stores no status, so that manifest can be sent again.
    retStatus = Q.FieldByName("RET_STATUS").AsInteger();
    semSaida = Q.FieldByName("DH_SAIDA").IsNull();
    terceiroSemIE = T(Q, "VEI_PROPRIEDADE_VEIC") == "T" && T(Q, "VEI_P_IE").empty() ? "S" : "";
    serie = T(Q, "SERIE");
    cargaPropria = Q.FieldByName("TP_EMI").AsInteger() == 1;
    // GRUPO puts the linked CT-e before the typed documents and ORDEM sorts within each group, so
    // the messages list the keys in a steady order.
    TQuery D(tra, "select 'CTE' as TIPO, CHAVE, 0 as GRUPO, ORDEM from MDFE_NEW_CTE where COD_CTE = :COD union all "
                  "select upper(TIPO), CHAVE, 1 as GRUPO, ORDEM from MDFE_NEW_MANUAL_DOCS where COD_CTE = :COD "
                  "order by 3, 4");
    D.ParamByName("COD") = Codigo;
    D.Open();
    for (; !D.Eof(); D.Next()) {
      const std::string tipo = pu::Trim(D.FieldByName("TIPO").AsString());
      if (tipo == "CTE") ctes.push_back(T(D, "CHAVE"));
      else if (tipo == "NFE") nfes.push_back(T(D, "CHAVE"));
    }
  });
  if (!achou) {
    ui.Inform("MDFe já não Localizada!", kTitulo, data::TDialogKind::Erro);
    return false;
  }
  if (retStatus > 0) {
    ui.Inform("MDFe já foi enviada!", kTitulo, data::TDialogKind::Info);
    return false;
  }
  // The layout takes the documents of one kind per issuer kind (a carrier of
  // its own cargo lists NF-e, a transport provider CT-e): the others are left
  // out of the document, and the clerk is told which before anything is given.
  {
    std::string fora;
    // Picks the kind that this issuer cannot list: the CT-e for own cargo, the NF-e for a
    // transport provider. The last separator is removed below, and a false answer to the message
    // stops the send before anything is written.
    for (const auto& k : cargaPropria ? ctes : nfes) fora += std::string(cargaPropria ? "CTe " : "NFe ") + k + "\r";
    if (!fora.empty()) {
      fora.pop_back();
      if (!AvisoMDFe(ui, Mensagem::MDFeDocumentosFora, {cargaPropria ? "carga própria" : "transportadora", fora}))
        return false;
    }
  }
  // Own cargo skips this check because its CT-e are left out of the document. For a transport
  // provider, a single CT-e still in transit on another manifest stops the send.
  if (!cargaPropria) {
    const auto emTransito = CTeEmTransito(DM_, ctes, Codigo);
    if (!emTransito.empty()) {
      std::string linhas;
      for (const auto& l : emTransito) linhas += (linhas.empty() ? "" : "\r") + l;
      AvisoMDFe(ui, Mensagem::MDFeCTeEmTransito, {linhas});
      return false;
    }
  }
  // A missing departure is set to the issuer's current time and stored, not merely used, because
  // the file's folder is derived from it and later reads must find the same moment.
  if (semSaida) Atualiza(DM_, Codigo, {{"DH_SAIDA", platform::db::ToVariant(DM_.MDFe().DataHoraEmitente())}});
  if (!terceiroSemIE.empty()) {
    ui.Inform("O IE do proprietário do veículo é Obrigatório, por favor preencher!", kTitulo,
              data::TDialogKind::Erro);
    return false;
  }
  // A row that already has a series keeps it, so sending again after a failure uses no further
  // number. Parada ends without a message here, unlike the two outcomes below.
  if (serie.empty()) {
    const auto r = Numerar(Codigo);
    if (r == TNumeracao::Parada) return false;
    // Numbered meanwhile by another workstation: sent again by the clerk, as after any failed numbering.
    if (r == TNumeracao::Erro || r == TNumeracao::JaNumerada) {
      ui.Inform("Houve um erro ao gerar a numeraçao!\r\nFavor clicar em enviar novamente", "Geraçao de Numeração",
                data::TDialogKind::Erro);
      return false;
    }
  }

  if (CarregaParametros && !CarregaParametros(false)) return false;
  auto& comp = DM_.MDFe();
  auto& ws = comp.Configuracoes().WebServices();
  // Puts Visualizar back to false when the method ends by any path, including the early returns
  // and an exception that leaves it.
  struct SemVisualizar {
    mdfe::TConfiguracoesMDFe& c;
    ~SemVisualizar() { c.WebServices().Visualizar = false; }
  } semVisualizar{comp.Configuracoes()};
  ws.Visualizar = false;

  // Reads the row afresh, which is how the series and number given above reach the document. The
  // row can have been deleted since the first check, hence the second test.
  if (!PreencheMDFe(Codigo)) {
    ui.Inform("MDFe já não Localizada!", kTitulo, data::TDialogKind::Erro);
    return false;
  }
  pu::TDateTime dhSaida;
  // DH_SAIDA is read back from the row because it may have been filled in a moment ago and the
  // value read at the start would be out of date.
  tra.Run([&] {
    TQuery Q(tra, "select DH_SAIDA from MDFE_NEW where CODIGO = :CODIGO and COD_EMP = :COD_EMP");
    le(Q);
    dhSaida = Q.Eof() ? DM_.MDFe().DataHoraEmitente() : Q.FieldByName("DH_SAIDA").AsTDateTime();
  });
  auto& lista = comp.Manifestos();
  // PreencheMDFe left exactly one manifest in the list, so index 0 is the one being sent. The
  // reference is used until the end, so the list must not be cleared or refilled below.
  mdfe::TManifesto& m = lista.Items(0);
  // Validation and transmission errors both go through here: to the error window when one is
  // installed, otherwise to a plain message with the alerts as its detail.
  auto viewer = [&](const std::string& alertas, const std::string& completo, const std::string& msg) {
    if (MostraErrosValidacao) MostraErrosValidacao(alertas, completo, msg);
    else ui.Inform(msg, kTitulo, data::TDialogKind::Erro, alertas);
  };
  try {
    // The order is fixed: the XML is generated, then signed, then checked against the schema with
    // its signature in it. A failure in any step ends the send before the key is stored or
    // anything goes out.
    lista.GerarMDFe();
    {
      // As the CT-e's send: the file is kept below, once the schema took it.
      const pu::TScopedValue soProcessados(comp.Configuracoes().Arquivos().SalvarApenasMDFeProcessados, true);
      lista.Assinar();
    }
    lista.Validar();
  } catch (const std::exception& e) {
    const auto& recusas = m.RecusasSchema();
    // Without an error window, schema refusals are put into readable text and the exception's own
    // text becomes the detail. With the window, the same refusals go in front of the component's
    // alerts.
    if (!MostraErrosValidacao && !recusas.empty())
      ui.Inform(TextoDasRecusas(recusas, TTelaDocumento::MDFe), kTitulo, data::TDialogKind::Erro, e.what());
    else
      viewer(AlertasDasRecusas(recusas, TTelaDocumento::MDFe) + m.Alertas(), m.ErroValidacaoCompleto(), e.what());
    return false;
  }
  // The document's Id is the key with "MDFe" in front; removing that prefix leaves the key alone.
  const std::string chave = pu::ReplaceAll(m.MDFe().infMDFe.Id, "MDFe", "", true);
  const std::string arquivo = ArquivoMDFe(comp, dhSaida, chave);
  m.GravarXML(pu::ExtractFileName(arquivo), pu::ExtractFilePath(arquivo));
  // Stored before the transmission on purpose. If the answer is lost, the next attempt finds
  // RET_CHAVE, takes the numeric code from it and does not draw another.
  Atualiza(DM_, Codigo, {{"RET_CHAVE", platform::db::ToVariant(chave)}});

  try {
    comp.WebServices().Enviar().SetLote("1");
    // The network call runs inside RodaRede, with Transmitir and a waiting text. An exception from
    // it is expected to arrive in the catch below, which leaves RET_STATUS unset so that the clerk
    // can try again.
    services::RodaRede(Transmitir, "Enviando MDF-e...", [&] { comp.Enviar(1, false, true); });
    comp.WebServices().Recibo().Recibo = comp.WebServices().Enviar().Recibo();
  } catch (const std::exception& e) {
    // An HTTP failure leads with what a clerk can act on; the raw answer stays below.
    const int http = comp.SSL().HTTPResultCode();
    // Codes from 400 up put the HTTP status in front of the error text. Below that, as when no
    // HTTP answer came, the exception's text stands alone.
    viewer({}, {},
           http >= 400 ? "Falha de comunicação com a SEFAZ: HTTP " + std::to_string(http) + "\n\n" + e.what()
                       : std::string(e.what()));
    return false;
  }

  // The manifest's own result is preferred, and the answer to the whole send is used when the
  // manifest carries none. Status and reason are tested on the same cStat so that they come from
  // one source; the protocol is chosen by whether it is empty.
  const int cStat = m.cStat() != 0 ? m.cStat() : comp.WebServices().Enviar().cStat;
  const std::string motivo = m.cStat() != 0 ? m.Msg() : comp.WebServices().Enviar().xMotivo;
  const std::string protocolo =
      !m.MDFe().procMDFe.nProt.empty() ? m.MDFe().procMDFe.nProt : comp.WebServices().Enviar().Protocolo;
  if (!m.Confirmado()) {
    // Denied or otherwise processed without authorisation: the authority has
    // spent the number, so the row keeps what it said and is not sent again.
    Atualiza(DM_, Codigo, {{"RET_STATUS", cStat},
                           {"RET_RECIBO_MENS", platform::db::ToVariant(motivo)},
                           {"RET_PROTOCOLO", platform::db::ToVariant(protocolo)}});
    ui.Inform(std::to_string(cStat) + ": " + motivo, kTitulo, data::TDialogKind::Erro);
    return false;
  }
  // Authorised (100, or 150 when late): in transit from now on.
  Atualiza(DM_, Codigo, {{"STATUS_GERAL", 1},
                         {"RET_STATUS", cStat},
                         {"RET_PROTOCOLO", platform::db::ToVariant(protocolo)},
                         {"RET_RECIBO_MENS", platform::db::ToVariant(motivo)},
                         {"RET_CHAVE", platform::db::ToVariant(chave)}});
  // The authorised document where the later actions look for it.
  m.GravarXML(pu::ExtractFileName(arquivo), pu::ExtractFilePath(arquivo));
  try {
    // Printing comes after the row and the file are stored, and its errors are caught here: a
    // printer failure brings a message but does not undo the authorisation or change the result.
    // Without a print function installed, the component makes the PDF and then prints.
    if (ImprimirDAMDFE) {
      ImprimirDAMDFE(m);
    } else {
      m.ImprimirPDF();
      m.Imprimir();
    }
  } catch (const std::exception& e) {
    ui.Inform("Erro ao imprimir o DAMDFE", kTitulo, data::TDialogKind::Erro, e.what());
  }
  return true;
}

}  // namespace app
