/*
 * Turns one row of the CTE table into a CT-e document and carries it through preview or sending.
 * Preencher reads the row, the company, the parties and the child tables into the first item of
 * the component's list, which EnviarCte then signs, validates, saves, transmits, records, prints
 * and mails, in that order. The open row in qcte_ and the component's list are shared by these
 * steps, so they must run one after another for a single document. The row is posted first with
 * the key, just before transmission, and again with the authority's answer; Fechar drops whatever
 * was not posted.
 */
#include "issuing/cte/funcoes_cte.h"

#include <algorithm>

#include <cmath>
#include <exception>
#include <vector>

#include <QDate>
#include <QDateTime>
#include <QTime>

#include "cte/component.h"
#include "cte/conhecimentos.h"
#include "cte/ws/recepcao.h"
#include "cte/ws/servicos.h"
#include "data/dm.h"
#include "data/login_context.h"
#include "dfe/util.h"
#include "issuing/cte/erros_validacao.h"
#include "platform/db/query.h"
#include "platform/util/crypto/crypto.h"
#include "platform/util/dates/datetime.h"
#include "platform/util/files/files.h"
#include "platform/util/numbers/numbers.h"
#include "platform/util/text/text.h"
#include "platform/util/scoped_value.h"
#include "services/servicos_config.h"
#include "shell/dialogos/ask_inform.h"
#include "shell/func.h"

namespace app {

namespace pu = platform::util;
using platform::db::TDataSet;
using platform::db::TQuery;
using platform::db::TValue;

namespace {

constexpr const char* kTitulo = "Envio de Cte";
// Day zero of TDateTime values: a value of 2.0 is 1 January 1900. ParaQDate and DeQDate both count
// from it.
const QDate kEpoca(1899, 12, 30);

std::string Sem(const std::string& s) { return Ubibli1::RetiraCaracter(s); }
pu::Currency Moeda(const TValue& v) { return pu::Currency::FromDouble(v.AsFloat()); }
pu::TDateTime Data(const TValue& v) { return v.IsNull() ? pu::TDateTime() : pu::DateOf(v.AsTDateTime()); }
// Time as a fraction of a day, ready to be added to a date from Data: 06:00 is 21600000 ms /
// 86400000 = 0.25.
pu::TDateTime Hora(const TValue& v) {
  if (v.IsNull()) return {};
  const QTime t = v.AsTime();
  return t.isValid() ? t.msecsSinceStartOfDay() / 86400000.0 : 0.0;
}
QDate ParaQDate(pu::TDateTime d) { return kEpoca.addDays(static_cast<qint64>(std::floor(d.Value()))); }
// The seconds are rounded rather than cut, because a fraction of a day often lands a hair below
// the whole second. For 0.25 this gives 21600 seconds, or 06:00:00; the modulo applies before the
// multiplication by 1000.
QTime ParaQTime(pu::TDateTime d) {
  const double f = d.Value() - std::floor(d.Value());
  // Whole seconds: the layout carries no fractions.
  return QTime::fromMSecsSinceStartOfDay(static_cast<int>(std::llround(f * 86400.0)) % 86400 * 1000);
}
pu::TDateTime DeQDate(const QDate& d) { return static_cast<double>(kEpoca.daysTo(d)); }

// A floating column that holds a whole number (RNTRC, CIOT) as integer text.
std::string Inteiro(const TValue& v) {
  // A null column gives empty text and not "0", which lets RNTRC8 tell a missing number from a
  // real one.
  if (v.IsNull()) return {};
  return std::to_string(std::llround(v.AsFloat()));
}
// Pads to eight digits, so 123456 becomes "00123456". Empty stays empty, otherwise a missing
// registration would go out as eight zeros.
std::string RNTRC8(const TValue& v) {
  const std::string s = Inteiro(v);
  return s.empty() ? s : pu::PadLeft(s, 8, '0');
}

// Every amount of the observation lines, in the Brazilian currency format.
std::string FormatoMoeda(double v) {
  // The digits are made from the absolute value so the sign can stand before the currency mark:
  // -1234.5 becomes "1234,50" and then "-R$ 1.234,50". The cuts below rely on the decimal comma
  // being there.
  std::string s = pu::FormatDecimal(std::fabs(v), 2, ',');
  const size_t virgula = s.find(',');
  std::string inteiro = s.substr(0, virgula), milhar;
  for (size_t i = 0; i < inteiro.size(); ++i) {
    // A dot goes before a digit when the digits left, itself included, are a multiple of three.
    // For 1234567 that is at i = 1 (six left) and i = 4 (three left), giving 1.234.567; testing i
    // first prevents a leading dot on "123".
    if (i && (inteiro.size() - i) % 3 == 0) milhar += '.';
    milhar += inteiro[i];
  }
  return std::string(v < 0 ? "-" : "") + "R$ " + milhar + s.substr(virgula);
}

// The delimited text of a strict ";" list: items with ";" or a double quote quoted.
std::string TextoDelimitado(const std::vector<std::string>& itens) {
  std::string out;
  for (size_t i = 0; i < itens.size(); ++i) {
    if (i) out += ';';
    const std::string& s = itens[i];
    // Plain items go out untouched. Others are wrapped in quotes with inner quotes doubled, so
    // a;b"c becomes "a;b""c" and a reader can split the list again.
    if (s.find(';') == std::string::npos && s.find('"') == std::string::npos) {
      out += s;
      continue;
    }
    out += '"';
    for (char c : s) {
      if (c == '"') out += '"';
      out += c;
    }
    out += '"';
  }
  return out;
}

// The search resumes after the inserted text, so a replacement that contains the searched text
// cannot loop. The searched text must not be empty, since that matches at every position.
std::string Substituir(std::string s, const std::string& de, const std::string& para) {
  for (size_t i = s.find(de); i != std::string::npos; i = s.find(de, i + para.size())) s.replace(i, de.size(), para);
  return s;
}

// A query that binds the company and document numbers only when the SQL names them, so the same
// helper serves statements with further parameters. It is not opened here: the caller sets the
// remaining parameters first and then calls Open.
struct TConsulta {
  TQuery q;
  TConsulta(platform::db::TTransaction& tr, const std::string& sql, int cod_emp, int cod_cte) : q(tr, sql) {
    if (sql.find(":cod_emp") != std::string::npos) q.ParamByName("cod_emp") = cod_emp;
    if (sql.find(":cod_cte") != std::string::npos) q.ParamByName("cod_cte") = cod_cte;
  }
  TQuery* operator->() { return &q; }
};

}  // namespace

// ---- TDadosCliente --------------------------------------------------------------------

void TDadosCliente::Limpar() {
  CNPJCPF = IE = Nome = Fantasia = Fone = Endereco = Numero = Complemento = Bairro = Cidade = {};
  Estado = Email = Pais = Suframa = {};
  Ibge = Cep = cPais = 0;
}

// Loads one customer into the members. They are cleared first because Preencher reuses a single
// object for all the parties, and a value left from the previous one would end up in the wrong
// group. Retorno is written only on failure; the members may be filled even when the result is
// false, so callers must test it.
bool TDadosCliente::BuscaCliente(int32_t Cod, std::string& Retorno) {
  Limpar();
  TQuery q(dm_.TRPrinc(),
           "select c.*, p.DESCRICAO as PAIS_NOME from CLIENTE c left outer join PAISES p on p.COD = c.COD_PAIS "
           "where c.COD_CLI = :cod_cli");
  q.ParamByName("cod_cli") = Cod;
  q.Open();
  if (q.Eof()) {
    Retorno = "Registro não econtrado!";
    return false;
  }
  IE = q.FieldByName("DOC_CLI").AsString();
  CNPJCPF = Sem(q.FieldByName("CNPJ_CLI").AsString());
  Nome = q.FieldByName("NOME_CLI").AsString();
  Fantasia = q.FieldByName("NOME_FANTASIA").AsString();
  Fone = Sem(q.FieldByName("TELRES_CLI").AsString());
  Endereco = q.FieldByName("ENDRES_CLI").AsString();
  Numero = q.FieldByName("NUMRES_CLI").AsString();
  Bairro = q.FieldByName("BAIRES_CLI").AsString();
  Ibge = q.FieldByName("CODIGO_IBGE").AsInteger();
  Cidade = q.FieldByName("CIDRES_CLI").AsString();
  // The postcode is kept as a number, with 0 for text that cannot be read as one. The completeness
  // test below does not look at it.
  Cep = pu::StrToIntDef(Sem(pu::Trim(q.FieldByName("CEPRES_CLI").AsString())), 0);
  Estado = q.FieldByName("ESTRES_CLI").AsString();
  Email = q.FieldByName("EMAIL_CLI").AsString();
  Suframa = q.FieldByName("INSC_SUFRAMA").AsString();
  // The outer join keeps a customer whose country is unset or unknown; the country name is then
  // null and the customer counts as being in Brazil.
  if (q.FieldByName("PAIS_NOME").IsNull()) {
    Pais = "BRASIL";
    cPais = 1058;
  } else {
    cPais = q.FieldByName("COD_PAIS").AsInteger();
    Pais = q.FieldByName("PAIS_NOME").AsString();
  }
  q.Close();
  auto vazio = [](const std::string& s) { return pu::Trim(s).empty(); };
  // The house number is tested apart from the rest so that its absence gets its own message; the
  // other address fields share one.
  if (vazio(Numero)) {
    Retorno = "Número do endereço não informado!";
    return false;
  }
  if (vazio(Endereco) || vazio(Bairro) || vazio(Cidade) || vazio(Estado) || Ibge == 0) {
    Retorno = "Endereço incompleto preencha todos os campos do cadastro!";
    return false;
  }
  return true;
}

// ---- TdmFuncoesCte -----------------------------------------------------------------

TdmFuncoesCte::TdmFuncoesCte(data::TDM& DM) : DM_(DM) {
  // Kept as a replaceable function: Preencher calls it when it is set, skips it when it is empty,
  // and stops if it returns false.
  CarregaParametros = [this](bool CTEOS) { return DM_.CarregaParametros(CTEOS); };
  qcte_ = std::make_unique<TDataSet>(DM_.TRPrinc(), "select * from CTE where COD_EMP = :cod_emp and COD = :cod");
  // Names the table and the key columns that posts of this dataset are written by, company and
  // document together.
  qcte_->SetUpdateTable("CTE", {"COD_EMP", "COD"});
}

TdmFuncoesCte::~TdmFuncoesCte() = default;

std::string TdmFuncoesCte::OnlyNumber(const std::string& s) { return pu::OnlyNumber(s); }

// Opens the row of the current company. The dataset is closed first, so the new parameters take
// effect with a fresh read.
void TdmFuncoesCte::AbrirQCTe(int32_t Cod) {
  qcte_->Close();
  qcte_->ParamByName("cod_emp") = data::iEmp;
  qcte_->ParamByName("cod") = Cod;
  qcte_->Open();
}

// Ends the work on the current row. A pending edit is cancelled, so a code or issue time set by
// Preencher but not yet posted is discarded. It is called more than once on some paths, for
// example by Preencher on a refusal and then by EnviarCte.
void TdmFuncoesCte::Fechar() {
  if (qcte_->State() == platform::db::TDataSetState::dsEdit) qcte_->Cancel();
  DM_.QEmpresa().Close();
  qcte_->Close();
}

// Accepts exactly 44 ASCII digits. Spaces are not tolerated, which is why callers trim the column
// first.
bool TdmFuncoesCte::ChaveValida(const std::string& chave) {
  return chave.size() == 44 && std::all_of(chave.begin(), chave.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Builds the path without checking that the file exists; an invalid key gives an empty path. The
// folder depends on ENVIO_DATA, so the row must still hold the date under which the file was
// saved.
std::string TdmFuncoesCte::ArquivoXml(const TDataSet& row) {
  // The key names the file: nothing but its 44 digits reaches a path.
  const std::string chave = pu::Trim(row.FieldByName("ENVIO_CHAVE").AsString());
  if (!ChaveValida(chave)) return {};
  const pu::TDateTime data = Data(row.FieldByName("ENVIO_DATA"));
  return pu::PathWithDelim(DM_.CTe().Configuracoes().Arquivos().GetPathCTe(data, pu::OnlyNumber(data::sCNPJEmpresa))) +
         chave + "-cte.xml";
}

// Unlike ArquivoXml this returns only a file that exists. The folder for the issue date is tried
// first, then the printing component's own folder; empty means there is no PDF.
std::string TdmFuncoesCte::ArquivoPdf(const TDataSet& row) {
  const std::string chave = pu::Trim(row.FieldByName("ENVIO_CHAVE").AsString());
  if (!ChaveValida(chave)) return {};
  const std::string nome = chave + "-cte.pdf";
  const std::string datado = pu::PathWithDelim(DM_.GetPathPDF(row.FieldByName("ENVIO_DATA").AsDate(), 57)) + nome;
  if (pu::FileExists(datado)) return datado;
  const std::string impressora = pu::PathWithDelim(DM_.DACQR().GetPathPDF()) + nome;
  return pu::FileExists(impressora) ? impressora : std::string();
}

// Builds the document model from the row. With Envio the row may be put in edit state to receive a
// missing code or issue time, without being posted; a preview never edits it. On success the row
// stays open for the caller, who must call Fechar in the end. Once the row has been opened, a
// refusal closes it, shows its message and returns false.
bool TdmFuncoesCte::Preencher(int32_t Cod, bool Envio) {
  if (CarregaParametros && !CarregaParametros(false)) return false;
  AbrirQCTe(Cod);
  TDataSet& Q = *qcte_;
  auto F = [&](const char* campo) { return Q.FieldByName(campo); };
  auto S = [&](const char* campo) { return Q.FieldByName(campo).AsString(); };
  auto I = [&](const char* campo) { return Q.FieldByName(campo).AsInteger(); };
  // The row is closed before the message box appears, so no dataset stays open or in edit while
  // the user reads it. Returning false lets each check end with a single return.
  auto erro = [&](const std::string& msg) {
    Fechar();
    DM_.UI().Inform(msg, kTitulo, data::TDialogKind::Erro);
    return false;
  };
  if (Q.IsEmpty()) return erro("CT-e não Encontrado");
  if (F("INI_IBGE").IsNull()) return erro("Preencha o Municipio de Início do Transporte");
  if (F("FIM_IBGE").IsNull()) return erro("Preencha o Municipio de Final do Transporte");

  TDataSet& E = DM_.QEmpresa();
  E.Close();
  E.SetSQL("select * from empresa where cod_emp=:cod_emp");
  E.ParamByName("cod_emp") = data::iEmp;
  E.Open();
  auto EF = [&](const char* campo) { return E.FieldByName(campo).AsString(); };
  const std::string ieEmp = pu::Trim(EF("INSC_EMP"));
  // The issuer's registration goes out as it is: a company without one cannot issue.
  if (ieEmp.empty() || pu::UpperCase(ieEmp) == "ISENTO")
    return erro("Empresa sem Inscrição Estadual: informe a inscrição estadual no cadastro da empresa antes de "
                "enviar o CT-e.");

  auto& lista = DM_.CTe().Conhecimentos();
  // The list is emptied so that this document is item 0, where EnviarCte looks for it. The
  // refusals above come earlier and leave the list's former contents alone.
  lista.Clear();
  cte::Conhecimento& item = lista.Add();
  cte::TCTe& c = item.CTe();
  c.infCTe.versao = 4.00;
  const int codEmp = data::iEmp;
  auto& tr = DM_.TRPrinc();

  // Identification.
  auto& ide = c.ide;
  const std::string munEmp = EF("CODIGO_MUNICIPIO");
  // The first two digits of a Brazilian municipality code are its state's code: 3550308 gives 35.
  // A missing code ends as 0.
  ide.cUF = pu::StrToIntDef(munEmp.substr(0, 2), 0);
  ide.CFOP = pu::StrToIntDef(S("CFOP"), 0);
  {
    TQuery q(tr, "select NOME_CFO from CFOP where COD_CFO = :cod");
    q.ParamByName("cod") = ide.CFOP;
    q.Open();
    // The layout takes 60 characters; several CFOP names of the table are longer.
    ide.natOp = q.Eof() ? std::string() : pu::Utf8Copy(q.FieldByName("NOME_CFO").AsString(), 0, 60);
  }
  // Clamping before the cast keeps an odd stored number within the range: 7 becomes 2 and -1
  // becomes 0. The other clamped casts below work the same way.
  ide.forPag = static_cast<cte::TpcteFormaPagamento>(std::clamp(I("FORMA_PAG"), 0, 2));
  ide.modelo = 57;
  // A row without a series has no number of its own yet, so it shows the fixed pair 999 and 9999,
  // whatever NUMERO holds.
  if (F("SERIE").IsNull()) {
    ide.serie = 999;
    ide.nCT = 9999;
  } else {
    ide.serie = I("SERIE");
    ide.nCT = I("NUMERO");
  }
  const std::string ufEmp = EF("EST_EMP");
  int32_t cCT = I("CT");
  pu::TDateTime envio;
  if (!F("ENVIO_DATA").IsNull()) envio = Data(F("ENVIO_DATA")) + Hora(F("ENVIO_HORA"));
  // Only what is missing is generated, so values already on the row are kept when it is sent
  // again. After a rejection that cleared the issue time, the code in CT remains and just the time
  // is renewed.
  if (Envio && (cCT <= 0 || envio.IsZero())) {
    if (Q.State() == platform::db::TDataSetState::dsBrowse) Q.Edit();
    if (cCT <= 0) {
      cCT = pu::RandomEightDigits();
      Q.SetField("CT", cCT);
    }
    if (envio.IsZero()) {
      // The state's wall clock, kept as date and time values.
      const pu::TDateTime agora = pu::NowInUF(DM_.CTe().Configuracoes().WebServices().TimeZoneConf, ufEmp);
      Q.SetField("ENVIO_DATA", ParaQDate(agora));
      Q.SetField("ENVIO_HORA", ParaQTime(agora));
      // The time is rebuilt from the rounded parts and not taken from the clock value, so the
      // document and the row carry the same second: 10:15:30.7 is 10:15:31 in both.
      envio = DeQDate(ParaQDate(agora)) + Hora(TValue(QVariant(ParaQTime(agora))));
      // A row made without the window has no date of its own: the list's
      // "Data" shows the document's.
      if (F("DH_EMI").IsNull()) Q.SetField("DH_EMI", QDateTime(ParaQDate(agora), ParaQTime(agora)));
    }
    // Posted with the key: a document that fails before that leaves nothing behind.
  }
  if (cCT <= 0) cCT = pu::RandomEightDigits();  // a preview shows a code it does not keep
  if (envio.IsZero()) envio = pu::NowInUF(DM_.CTe().Configuracoes().WebServices().TimeZoneConf, ufEmp);
  ide.cCT = cCT;
  ide.dhEmi = envio;
  ide.tpImp = dfe::TpcnTipoImpressao::tiRetrato;
  ide.tpCTe = static_cast<cte::TpcteTipoCTe>(std::clamp(I("MODO"), 0, 3));
  ide.procEmi = dfe::TpcnProcessoEmissao{};
  ide.verProc = "2.00";
  ide.cMunEnv = pu::StrToIntDef(munEmp, 0);
  ide.xMunEnv = EF("CID_EMP");
  ide.UFEnv = ufEmp;
  // Any MODELO other than 1 means road. The choice also decides, near the end, whether the road
  // group or the waterway group is filled.
  ide.modal = I("MODELO") == 1 ? dfe::TpcteModal::mdAquaviario : dfe::TpcteModal::mdRodoviario;
  ide.tpServ = static_cast<cte::TpcteTipoServico>(std::clamp(I("TIPO_SERVICO"), 0, 4));
  // Looks up name and state by municipality code. An unknown code leaves both outputs as they
  // were; the two states are compared later to recognise an interstate service.
  auto municipio = [&](int cod, std::string& nome, std::string& uf) {
    TQuery q(tr, "select DESCRICAO, UF from MUNICIPIOS where CODIGO_MUNICIPIO = :cod");
    q.ParamByName("cod") = cod;
    q.Open();
    if (!q.Eof()) {
      nome = q.FieldByName("DESCRICAO").AsString();
      uf = q.FieldByName("UF").AsString();
    }
  };
  ide.cMunIni = I("INI_IBGE");
  municipio(ide.cMunIni, ide.xMunIni, ide.UFIni);
  ide.cMunFim = I("FIM_IBGE");
  municipio(ide.cMunFim, ide.xMunFim, ide.UFFim);
  ide.retira = pu::Trim(S("RETIRA")) == "S" ? cte::TpcteRetira::rtSim : cte::TpcteRetira::rtNao;
  ide.xDetRetira = S("RETIRA_DETALHE");
  ide.indGlobalizado = dfe::TIndicador::tiNao;
  const int comTomador = I("COM_TOMADOR");
  ide.toma03.Toma = static_cast<cte::TpcteTomador>(std::clamp(comTomador, 0, 4));

  // The same CHAVE_REF column goes to a different group for each document type. Annulment also
  // needs the date of the referenced document, and substitution takes the key of the taker's
  // invoice.
  switch (ide.tpCTe) {
    case cte::TpcteTipoCTe::tcNormal: ide.refCTe = S("CHAVE_REF"); break;
    case cte::TpcteTipoCTe::tcComplemento: c.infCteComp10.New().chCTe = S("CHAVE_REF"); break;
    case cte::TpcteTipoCTe::tcAnulacao:
      c.infCteAnu.chCTe = S("CHAVE_REF");
      c.infCteAnu.dEmi = Data(F("CHAVE_REF_DH"));
      break;
    case cte::TpcteTipoCTe::tcSubstituto:
      c.infCTeNorm.infCteSub.chCte = S("CHAVE_REF");
      c.infCTeNorm.infCteSub.tomaICMS.refNFe = S("NFE_ANULACAO");
      break;
    default: break;
  }

  // Parties.
  TDadosCliente d(DM_);
  // Loads a customer into the shared `d`, which the next call overwrites, so each party must be
  // copied out before the following one is loaded. On failure the label goes before the reason, as
  // in "Remetente :Número do endereço não informado!", and the row is closed.
  auto parte = [&](const char* campo, const char* rotulo) {
    std::string retorno;
    if (d.BuscaCliente(I(campo), retorno)) return true;
    Fechar();
    DM_.UI().Inform(std::string(rotulo) + retorno, kTitulo, data::TDialogKind::Erro);
    return false;
  };
  // Copies the address of whichever customer `d` holds now; it is meaningful only right after a
  // successful `parte`.
  auto endereco = [&](cte::TEndereco& e) {
    e.xLgr = d.Endereco;
    e.nro = d.Numero;
    e.xCpl = d.Complemento;
    e.xBairro = d.Bairro;
    e.cMun = d.Ibge;
    e.xMun = d.Cidade;
    e.CEP = d.Cep;
    e.UF = d.Estado;
    e.cPais = d.cPais;
    e.xPais = d.Pais;
  };
  // Collects the registration of whoever pays: 0 is the sender, 1 the dispatcher, 2 the receiver,
  // 3 the recipient and 4 another customer. Each block below sets it only when it is the chosen
  // one, and the indicator is derived from it once all the parties are loaded.
  std::string ieToma;
  if (comTomador == 4) {
    if (!parte("COD_TOMADOR", "Tomador :")) return false;
    auto& t = ide.toma4;
    t.toma = cte::TpcteTomador::tmOutros;
    t.CNPJCPF = d.CNPJCPF;
    t.IE = d.IE;
    t.xNome = d.Nome;
    t.xFant = d.Fantasia;
    t.fone = d.Fone;
    endereco(t.enderToma);
    if (!d.Email.empty()) t.email = d.Email;
    ieToma = d.IE;
  }

  // Issuer.
  auto& emit = c.emit;
  emit.IE = ieEmp;
  emit.CNPJ = Sem(EF("CNPJ_EMP"));
  emit.xNome = EF("RAZAO_EMP");
  emit.xFant = EF("FANTASIA_EMP");
  emit.enderEmit.xLgr = EF("END_EMP");
  emit.enderEmit.nro = EF("NUMERO_EMP");
  emit.enderEmit.xBairro = EF("BAI_EMP");
  emit.enderEmit.cMun = pu::StrToIntDef(munEmp, 0);
  emit.enderEmit.xMun = EF("CID_EMP");
  emit.enderEmit.CEP = pu::StrToIntDef(Sem(pu::Trim(EF("CEP_EMP"))), 0);
  emit.enderEmit.UF = ufEmp;
  emit.enderEmit.fone = Sem(EF("TEL_EMP"));
  const std::string tipoEmp = pu::Trim(EF("TIPO_EMP"));
  // A TIPO_EMP outside these three leaves the regime at the model's own default.
  if (tipoEmp == "0") emit.CRT = cte::TCRT::crtSimplesNacional;
  else if (tipoEmp == "1") emit.CRT = cte::TCRT::crtRegimeNormal;
  else if (tipoEmp == "2") emit.CRT = cte::TCRT::crtSimplesExcessoReceita;

  // The flags that include a party do not share one convention: REMETENTE includes the sender at
  // 0, COM_EXPEDIDOR and COM_RECEBEDOR want "1", and COM_DESTINATARIO wants "S".
  if (I("REMETENTE") == 0) {
    if (!parte("COD_REMETENTE", "Remetente :")) return false;
    c.rem.CNPJCPF = d.CNPJCPF;
    c.rem.IE = d.IE;
    c.rem.xNome = d.Nome;
    c.rem.xFant = d.Fantasia;
    endereco(c.rem.enderReme);
    c.rem.email = d.Email;
    if (comTomador == 0) ieToma = d.IE;
  }
  if (pu::Trim(S("COM_EXPEDIDOR")) == "1") {
    if (!parte("COD_EXPEDIDOR", "Expedidor :")) return false;
    c.exped.CNPJCPF = d.CNPJCPF;
    c.exped.IE = d.IE;
    c.exped.xNome = d.Nome;
    endereco(c.exped.enderExped);
    c.exped.email = d.Email;
    if (comTomador == 1) ieToma = d.IE;
  }
  if (pu::Trim(S("COM_RECEBEDOR")) == "1") {
    if (!parte("COD_RECEBEDOR", "Recebedor :")) return false;
    c.receb.CNPJCPF = d.CNPJCPF;
    c.receb.IE = d.IE;
    c.receb.xNome = d.Nome;
    endereco(c.receb.enderReceb);
    c.receb.email = d.Email;
    if (comTomador == 2) ieToma = d.IE;
  }
  if (pu::Trim(S("COM_DESTINATARIO")) == "S") {
    if (!parte("COD_DESTINATARIO", "Destinatario :")) return false;
    c.dest.CNPJCPF = d.CNPJCPF;
    c.dest.IE = d.IE;
    c.dest.xNome = d.Nome;
    endereco(c.dest.enderDest);
    c.dest.email = d.Email;
    if (!d.Suframa.empty()) c.dest.ISUF = d.Suframa;
    if (comTomador == 3) ieToma = d.IE;
    // Loading the delivery place overwrites the recipient in `d`, so this must stay after the
    // recipient's fields and registration have been taken. Without a recipient the flag is not
    // looked at.
    if (pu::Trim(S("LOCAL_ENTREGA_DIFERENTE")) == "1") {
      if (!parte("COD_LOCAL_ENTREGA", "Local da Entrega :")) return false;
      auto& l = c.dest.locEnt;
      l.CNPJCPF = d.CNPJCPF;
      l.xNome = d.Nome;
      l.xLgr = d.Endereco;
      l.nro = d.Numero;
      l.xCpl = d.Complemento;
      l.xBairro = d.Bairro;
      l.cMun = d.Ibge;
      l.xMun = d.Cidade;
      l.UF = d.Estado;
    }
  }
  // The taker's registration decides the indicator; a taker outside 0 to 4 counts as a contributor.
  const std::string ie = pu::Trim(ieToma);
  if (comTomador < 0 || comTomador > 4) ide.indIEToma = dfe::TpcnindIEDest::inContribuinte;
  else
    ide.indIEToma = ie.empty()        ? dfe::TpcnindIEDest::inNaoContribuinte
                    : ie == "ISENTO" ? dfe::TpcnindIEDest::inIsento
                                      : dfe::TpcnindIEDest::inContribuinte;

  // Complementary data.
  std::vector<std::string> obs;
  auto& compl_ = c.compl_;
  compl_.xCaracAd = S("INF_TRANSPORTE");
  compl_.xCaracSer = S("INF_SERVICO");
  compl_.xEmi = S("INF_EMITENTE");
  if (!F("FLUXO_ROTA").IsNull()) {
    // Both joins are inner, so a route with an unregistered end gives no row. The origin and
    // destination texts then stay empty, while the route number and its stops are still filled
    // below.
    TQuery r(tr,
             "select r.SIGLA_ORIGEM, r.SIGLA_DESTINO, o.ENDERECO as ORIGEM, d.ENDERECO as DESTINO from CTE_ROTAS r "
             "join CTE_SIGLAS o on o.COD_EMP = r.COD_EMP and o.SIGLA = r.SIGLA_ORIGEM "
             "join CTE_SIGLAS d on d.COD_EMP = r.COD_EMP and d.SIGLA = r.SIGLA_DESTINO "
             "where r.COD = :cod and r.COD_EMP = :cod_emp");
    r.ParamByName("cod") = I("FLUXO_ROTA");
    r.ParamByName("cod_emp") = I("COD_EMP");
    r.Open();
    if (!r.Eof()) {
      compl_.fluxo.xOrig = r.FieldByName("SIGLA_ORIGEM").AsString();
      compl_.fluxo.xDest = r.FieldByName("SIGLA_DESTINO").AsString();
      compl_.origCalc = r.FieldByName("ORIGEM").AsString();
      compl_.destCalc = r.FieldByName("DESTINO").AsString();
    }
    compl_.fluxo.xRota = S("FLUXO_ROTA");
    TQuery p(tr, "select SIGLA from CTE_ROTAS_PARADAS where COD_ROTA = :cod_rota and COD_EMP = :cod_emp order by ORDEM");
    p.ParamByName("cod_rota") = I("FLUXO_ROTA");
    p.ParamByName("cod_emp") = I("COD_EMP");
    for (p.Open(); !p.Eof(); p.Next()) compl_.fluxo.pass.New().xPass = p.FieldByName("SIGLA").AsString();
  }
  auto& ent = compl_.Entrega;
  const int prev = I("PREVISAO_ENTREGA");
  // 0 means no date, 1 to 3 one scheduled date, and 4 a period. PERIODO_INI therefore serves
  // either as the single date or as the start of the period. A number outside the range leaves the
  // group untouched.
  if (prev >= 0 && prev <= 4) {
    ent.TipoData = static_cast<cte::TpcteTipoDataPeriodo>(prev);
    if (prev == 0) ent.semData.tpPer = ent.TipoData;
    else if (prev <= 3) ent.comData.tpPer = ent.TipoData, ent.comData.dProg = Data(F("PERIODO_INI"));
    else {
      ent.noPeriodo.tpPer = ent.TipoData;
      ent.noPeriodo.dIni = Data(F("PERIODO_INI"));
      ent.noPeriodo.dFim = Data(F("PERIODO_FIM"));
    }
  }
  const int prevHora = I("PREV_HORA_ENTREGA");
  // The delivery hour follows the same scheme as the date, independently of it: 0 without an hour,
  // 1 to 3 one hour, 4 an interval.
  if (prevHora >= 0 && prevHora <= 4) {
    ent.TipoHora = static_cast<cte::TpcteTipoHorarioIntervalo>(prevHora);
    if (prevHora == 0) ent.semHora.tpHor = ent.TipoHora;
    else if (prevHora <= 3) ent.comHora.tpHor = ent.TipoHora, ent.comHora.hProg = Hora(F("PERIODO_HORA_INI"));
    else {
      ent.noInter.tpHor = ent.TipoHora;
      ent.noInter.hIni = Hora(F("PERIODO_HORA_INI"));
      ent.noInter.hFim = Hora(F("PERIODO_HORA_FIM"));
    }
  }
  // Shared tail of the child table queries. It starts with a space and ends without an order, so
  // callers can append another condition or an "order by" directly. Both parameter names are in
  // it, which makes TConsulta bind them.
  const std::string filhos = " where COD_EMP = :cod_emp and COD_CTE = :cod_cte";
  {
    TConsulta q(tr, "select CAMPOS, TEXTO from CTE_OBS_CONT" + filhos + " order by ORDEM", codEmp, Cod);
    for (q->Open(); !q->Eof(); q->Next()) {
      auto& o = compl_.ObsCont.New();
      o.xCampo = q->FieldByName("CAMPOS").AsString();
      o.xTexto = q->FieldByName("TEXTO").AsString();
    }
  }
  {
    TConsulta q(tr, "select COMPOS, TEXTO from CTE_OBS_FISCO" + filhos + " order by ORDEM", codEmp, Cod);
    for (q->Open(); !q->Eof(); q->Next()) {
      auto& o = compl_.ObsFisco.New();
      o.xCampo = q->FieldByName("COMPOS").AsString();
      o.xTexto = q->FieldByName("TEXTO").AsString();
    }
  }
  // The order in which lines are pushed into `obs` is their order in the final text. Windows line
  // breaks become separators here, "a\r\nb" turning into "a | b".
  if (!S("OBS").empty()) obs.push_back(Substituir(S("OBS"), "\r\n", " | "));
  const std::string cst = pu::Trim(S("CST"));
  if (cst == "99")
    obs.push_back("Documento emitido por ME ou EPP optante pelo Simples Nacional | Nao gera direito a credito fiscal "
                  "de ICMS");

  auto& norm = c.infCTeNorm;
  // Previous documents, per issuer.
  {
    TConsulta g(tr,
                "select a.COD_CLI, c.NOME_CLI, c.CNPJ_CLI, c.DOC_CLI, c.ESTRES_CLI from CTE_DOC_ANT a "
                "join CLIENTE c on c.COD_CLI = a.COD_CLI where a.COD_EMP = :cod_emp and a.COD_CTE = :cod_cte "
                "group by a.COD_CLI, c.NOME_CLI, c.CNPJ_CLI, c.DOC_CLI, c.ESTRES_CLI",
                codEmp, Cod);
    // The grouped query yields one row per issuer, and a second query inside the loop fetches that
    // issuer's documents in their order.
    for (g->Open(); !g->Eof(); g->Next()) {
      auto& e = norm.docAnt.emiDocAnt.New();
      e.CNPJCPF = pu::OnlyNumber(g->FieldByName("CNPJ_CLI").AsString());
      if (!g->FieldByName("DOC_CLI").AsString().empty()) e.IE = pu::OnlyNumber(g->FieldByName("DOC_CLI").AsString());
      e.UF = g->FieldByName("ESTRES_CLI").AsString();
      e.xNome = g->FieldByName("NOME_CLI").AsString();
      TConsulta a(tr, "select * from CTE_DOC_ANT" + filhos + " and COD_CLI = :cod_cli order by ORDEM", codEmp, Cod);
      a->ParamByName("cod_cli") = g->FieldByName("COD_CLI").AsInteger();
      for (a->Open(); !a->Eof(); a->Next()) {
        // Each previous document gets a group of its own holding a single entry: the access key
        // when it is electronic, or type, series, number and date when it is on paper.
        auto& grupo = e.idDocAnt.New();
        if (a->FieldByName("ELETRONICO").AsInteger() == 1) {
          grupo.idDocAntEle.New().chCTe = a->FieldByName("CHAVE").AsString();
        } else {
          auto& p = grupo.idDocAntPap.New();
          bool ok = false;
          p.tpDoc = cte::StrToTpDocumentoAnterior(ok, pu::IntToStrZero(a->FieldByName("TP_DOC").AsInteger(), 2));
          p.serie = a->FieldByName("SERIE").AsString();
          p.nDoc = a->FieldByName("NUMERO").AsString();
          p.dEmi = Data(a->FieldByName("DH_EMI"));
        }
      }
    }
  }
  // Documents carried.
  {
    TConsulta q(tr, "select * from CTE_NOTAS" + filhos + " order by ORDEM", codEmp, Cod);
    for (q->Open(); !q->Eof(); q->Next()) {
      auto V = [&](const char* campo) { return q->FieldByName(campo); };
      // The type decides which of the row's columns are read: 0 for a paper invoice, 1 for an
      // electronic one known by its key, 2 for another kind of document. A row with any other type
      // adds nothing.
      const int tipo = V("NF_TIPO").AsInteger();
      if (tipo == 0) {
        auto& n = norm.infDoc.infNF.New();
        n.nRoma = V("NF_ROMANEIO").AsString();
        n.nPed = V("NF_PEDIDO").AsString();
        n.modelo = V("NF_MODELO").AsInteger() == 4 ? dfe::TpcteModeloNF::moNFProdutor : dfe::TpcteModeloNF::moNF011AAvulsa;
        n.serie = V("NF_SERIE").AsString();
        n.nDoc = V("NF_NUM_DOC").AsString();
        n.dEmi = Data(V("NF_DATA_EMISSAO"));
        n.vBC = Moeda(V("NF_BC_ICMS"));
        n.vICMS = Moeda(V("NF_ICMS"));
        n.vBCST = Moeda(V("NF_BC_ST"));
        n.vST = Moeda(V("NF_ST"));
        n.vProd = Moeda(V("NF_V_PROD"));
        n.vNF = Moeda(V("NF_VALOR"));
        n.nCFOP = V("NF_CFOP").AsInteger();
        n.nPeso = Moeda(V("NF_PESO"));
        n.PIN = V("NF_PIN").AsString();
      } else if (tipo == 1) {
        auto& n = norm.infDoc.infNFe.New();
        n.chave = V("NFE_CHAVE").AsString();
        n.PIN = V("NFE_PIN").AsString();
      } else if (tipo == 2) {
        auto& o = norm.infDoc.infOutros.New();
        // 10 and 99 have their own kinds and everything else is treated as a declaration. The free
        // description is copied only for 99.
        const int t = V("OUT_TIPO").AsInteger();
        if (t == 10) o.tpDoc = cte::TpcteTipoDocumento::tdDutoviario;
        else if (t == 99) o.tpDoc = cte::TpcteTipoDocumento::tdOutros, o.descOutros = V("OUT_DESCRICAO").AsString();
        else o.tpDoc = cte::TpcteTipoDocumento::tdDeclaracao;
        o.nDoc = V("OUT_NUM_DOC").AsString();
        o.dEmi = Data(V("OUT_DATA"));
        o.vDocFisc = Moeda(V("OUT_VALOR"));
      }
    }
  }
  // Cargo.
  norm.infCarga.vCarga = Moeda(F("CARGA_VALOR"));
  norm.infCarga.proPred = S("CARGA_PRODUTO_PRED");
  norm.infCarga.xOutCat = S("CARGA_OUTRAS_CARAC");
  {
    // The position in this table is cast to dfe::TUnidMed, so its order must match that enum;
    // moving an entry would silently change the unit sent.
    static const char* const unidades[] = {"M3", "KG", "TON", "UNIDADE", "LITROS", "MMBTU"};
    TConsulta q(tr, "select * from CTE_CARGA" + filhos + " order by ORDEM", codEmp, Cod);
    for (q->Open(); !q->Eof(); q->Next()) {
      auto& i = norm.infCarga.infQ.New();
      const std::string u = pu::UpperCase(pu::Trim(q->FieldByName("UNIDADE").AsString()));
      // A unit outside the list counts as units.
      i.cUnid = dfe::TUnidMed::uUNIDADE;
      for (int k = 0; k < 6; ++k)
        if (u == unidades[k]) i.cUnid = static_cast<dfe::TUnidMed>(k);
      i.tpMed = q->FieldByName("DESCRICAO").AsString();
      i.qCarga = Moeda(q->FieldByName("QUANTIDADE"));
      // A description that is itself a known unit overrides the unit column and is replaced by a
      // readable label. With UNIDADE "KG" and DESCRICAO "TON" the quantity goes out in tonnes,
      // labelled "Toneladas".
      const std::string desc = pu::UpperCase(i.tpMed);
      if (desc == "KG") i.cUnid = dfe::TUnidMed::uKG, i.tpMed = "Kg";
      else if (desc == "M3") i.cUnid = dfe::TUnidMed::uM3, i.tpMed = "Volume";
      else if (desc == "TON") i.cUnid = dfe::TUnidMed::uTON, i.tpMed = "Toneladas";
      else if (desc == "LITROS") i.cUnid = dfe::TUnidMed::uLITROS, i.tpMed = "Litros";
      else if (desc == "CAIXA") i.cUnid = dfe::TUnidMed::uUNIDADE, i.tpMed = "Caixa";
    }
  }
  // Insurance.
  {
    TConsulta q(tr, "select * from CTE_SEGURO" + filhos + " order by ORDEM", codEmp, Cod);
    for (q->Open(); !q->Eof(); q->Next()) {
      auto& s = norm.seg.New();
      s.respSeg = static_cast<cte::TpcteRspSeg>(std::clamp(q->FieldByName("RESPONSAVEL").AsInteger(), 0, 5));
      s.xSeg = q->FieldByName("NOME_SEGURADORA").AsString();
      s.nApol = q->FieldByName("NUMERO_APOLICE").AsString();
      s.nAver = q->FieldByName("NUMERO_AVERBACAO").AsString();
      s.vCarga = Moeda(q->FieldByName("VALOR_CARGA"));
      // Every policy also leaves a line in the observations, besides its entry in the insurance
      // group.
      obs.push_back("SEGURO/SEG:" + s.xSeg + "  Apol.:" + s.nApol +
                    "  Valor:" + FormatoMoeda(q->FieldByName("VALOR_CARGA").AsFloat()));
    }
    // The group always has at least one entry: without insurance rows, the sender is named as
    // responsible.
    if (norm.seg.Count() == 0) norm.seg.New().respSeg = cte::TpcteRspSeg::rsRemetente;
  }
  {
    TConsulta q(tr, "select * from CTE_PERIGOSOS" + filhos + " order by ORDEM", codEmp, Cod);
    for (q->Open(); !q->Eof(); q->Next()) {
      auto& p = norm.peri.New();
      p.nONU = q->FieldByName("NUMERO_ONU").AsString();
      p.xNomeAE = q->FieldByName("NOME_APROPRIADO").AsString();
      p.xClaRisco = q->FieldByName("CLASSE").AsString();
      p.grEmb = q->FieldByName("GRUPO_EMBALAGEM").AsString();
      p.qTotProd = q->FieldByName("QUANTIDADE_POR_PROD").AsString();
      p.qVolTipo = q->FieldByName("TIPO_VOLUMES").AsString();
      p.pontoFulgor = q->FieldByName("PONTO_FULGOR").AsString();
    }
  }
  {
    TConsulta q(tr, "select * from CTE_VEICULOS_NOVOS" + filhos + " order by ORDEM", codEmp, Cod);
    for (q->Open(); !q->Eof(); q->Next()) {
      auto& v = norm.veicNovos.New();
      v.chassi = q->FieldByName("CHASSI").AsString();
      v.cCor = q->FieldByName("COD_COR").AsString();
      v.xCor = q->FieldByName("COR").AsString();
      v.cMod = q->FieldByName("COD_MARCA").AsString();
      v.vUnit = Moeda(q->FieldByName("VALOR_UNITARIO"));
      v.vFrete = Moeda(q->FieldByName("FERTE_UNITARIO"));
    }
  }
  // Values and invoice.
  c.vPrest.vTPrest = Moeda(F("VALOR_PRESTACAO"));
  // The insurance is taken off what is to be received but not off the total of the service:
  // 1000.00 receivable with 25.50 of insurance gives 974.50, while vTPrest is unaffected.
  c.vPrest.vRec = pu::Currency::FromDouble(F("VALOR_RECEBER").AsFloat() - F("VALOR_SEGURO").AsFloat());
  {
    TConsulta q(tr, "select DESCRICAO, VALOR from CTE_SERVICOS" + filhos + " order by ORDEM", codEmp, Cod);
    for (q->Open(); !q->Eof(); q->Next()) {
      auto& comp = c.vPrest.Comp.New();
      comp.xNome = q->FieldByName("DESCRICAO").AsString();
      comp.vComp = Moeda(q->FieldByName("VALOR"));
    }
  }
  // One invoice, always numbered "1", covers the whole service, so its original and net values are
  // both the total.
  norm.cobr.fat.nFat = "1";
  norm.cobr.fat.vOrig = c.vPrest.vTPrest;
  norm.cobr.fat.vLiq = c.vPrest.vTPrest;

  // ICMS.
  auto& icms = c.imp.ICMS;
  bool okCst = false;
  icms.SituTrib = dfe::StrToCSTICMS(okCst, cst);
  const auto BC = Moeda(F("BC")), pICMS = Moeda(F("P_ICMS")), vICMS = Moeda(F("V_ICMS")),
             pRed = Moeda(F("PC_RED_BC")), vCred = Moeda(F("V_CRED"));
  // Compared as a number, so "00" selects case 0. An empty or non-numeric code becomes -1, which
  // matches no case, and no tax group is filled.
  const int cstN = pu::StrToIntDef(cst, -1);
  switch (cstN) {
    // The braces fill the group by position: status, base, rate, tax. They depend on the order in
    // which the group's fields are declared.
    case 0: icms.ICMS00 = {icms.SituTrib, BC, pICMS, vICMS}; break;
    case 20:
      icms.ICMS20.CST = icms.SituTrib;
      icms.ICMS20.pRedBC = pRed;
      icms.ICMS20.vBC = BC;
      icms.ICMS20.pICMS = pICMS;
      icms.ICMS20.vICMS = vICMS;
      break;
    case 40:
    case 41:
    case 51:
      // Three codes share this group and are told apart by its CST. No amounts are stored in it
      // here, which is why code 51 writes the base and the retained tax into the observations.
      icms.ICMS45.CST = icms.SituTrib;
      if (cstN == 51)
        obs.push_back("ICMS S/TRANSPORTE RETIDO PELO REMETENTE\r\nBASE DE CÁLCULO " +
                      FormatoMoeda(F("BC").AsFloat()) + "\r\nVALOR DO IMPOSTO RETIDO " +
                      FormatoMoeda(F("V_ICMS").AsFloat()));
      break;
    case 60:
      // The base, rate and tax columns of the row mean retained values under this code, so they go
      // to the group's "Ret" fields.
      icms.ICMS60.CST = icms.SituTrib;
      icms.ICMS60.vBCSTRet = BC;
      icms.ICMS60.vICMSSTRet = vICMS;
      icms.ICMS60.pICMSSTRet = pICMS;
      icms.ICMS60.vCred = vCred;
      break;
    case 90:
      icms.ICMS90.CST = icms.SituTrib;
      icms.ICMS90.pRedBC = pRed;
      icms.ICMS90.vBC = BC;
      icms.ICMS90.pICMS = pICMS;
      icms.ICMS90.vICMS = vICMS;
      icms.ICMS90.vCred = vCred;
      break;
    case 99:
      // The row's 99 marks a company under Simples Nacional, the same value that added the notice
      // to the observations. The status converted earlier is replaced by the one for that regime.
      icms.SituTrib = dfe::TpcnCSTIcms::cstICMSSN;
      icms.ICMSSN.CST = dfe::TpcnCSTIcms::cstICMSSN;
      icms.ICMSSN.indSN = 1;
      // The share is set only when the service crosses a state border and the taker is not a
      // contributor. The indicator must therefore be decided before this point, and both states
      // looked up.
      if (ide.UFIni != ide.UFFim && ide.indIEToma == dfe::TpcnindIEDest::inNaoContribuinte)
        c.imp.ICMSUFFim.pICMSInterPart = pu::Currency::FromInt(80);
      break;
    default: break;
  }

  // Modal.
  if (ide.modal == dfe::TpcteModal::mdRodoviario) {
    auto& rodo = norm.rodo;
    // The road group: the carrier's registration and payment code, then vehicles, drivers and toll
    // vouchers, each from its own table and in its stored order.
    rodo.RNTRC = RNTRC8(F("RNTRC"));
    rodo.dPrev = Data(F("DATA_PREVISTA_ENTREGA"));
    rodo.lota = I("LOTACAO") == 1 ? cte::TpcteLotacao::ltSim : cte::TpcteLotacao::ltNao;
    rodo.CIOT = Inteiro(F("CIOT"));
    {
      TConsulta q(tr,
                  "select v.* from CTE_VEICULOS cv join VEICULOS v on v.COD = cv.COD_VEICULO and v.COD_EMP = cv.COD_EMP "
                  "where cv.COD_EMP = :cod_emp and cv.COD_CTE = :cod_cte order by cv.ORDEM",
                  codEmp, Cod);
      for (q->Open(); !q->Eof(); q->Next()) {
        auto V = [&](const char* campo) { return q->FieldByName(campo); };
        auto& v = rodo.veic.New();
        v.cInt = V("COD").AsString();
        v.RENAVAM = V("RENAVAM").AsString();
        v.placa = dfe::FormatarPlaca(V("PLACA").AsString());
        // A null measure leaves the model's default in place instead of writing a weight or volume
        // of zero. Present values are rounded to whole units, 7499.6 becoming 7500.
        if (!V("TARA_KG").IsNull()) v.tara = static_cast<int32_t>(std::lround(V("TARA_KG").AsFloat()));
        if (!V("CAPACIDADE_KG").IsNull()) v.capKG = static_cast<int32_t>(std::lround(V("CAPACIDADE_KG").AsFloat()));
        if (!V("CAPACIDADE_M3").IsNull()) v.capM3 = static_cast<int32_t>(std::lround(V("CAPACIDADE_M3").AsFloat()));
        const bool terceiro = pu::Trim(V("PROPRIEDADE_VEIC").AsString()) == "T";
        v.tpProp = terceiro ? cte::TpcteTipoPropriedade::tpTerceiro : cte::TpcteTipoPropriedade::tpProprio;
        v.tpVeic = V("TIPO_VEICULO").AsInteger() == 1 ? cte::TpcteTipoVeiculo::tvReboque : cte::TpcteTipoVeiculo::tvTracao;
        // tpRod is TIPO_CARROCERIA plus one, so a stored 0 becomes 1; tpCar takes TIPO_RODADO
        // without a shift. The clamps hold the results within 0 to 6 and 0 to 5.
        v.tpRod = static_cast<dfe::TpcteTipoRodado>(std::clamp(V("TIPO_CARROCERIA").AsInteger() + 1, 0, 6));
        v.tpCar = static_cast<dfe::TpcteTipoCarroceria>(std::clamp(V("TIPO_RODADO").AsInteger(), 0, 5));
        v.UF = V("UF_LICENCIADO").AsString();
        if (terceiro) {
          // Owner data is sent only for a third party's vehicle. The company number is preferred,
          // and the personal one is used when P_CNPJ is null.
          v.Prop.CNPJCPF = V("P_CNPJ").IsNull() ? Sem(V("P_CPF").AsString()) : Sem(V("P_CNPJ").AsString());
          v.Prop.RNTRC = RNTRC8(V("P_RNTRC"));
          v.Prop.xNome = V("P_NOME").AsString();
          v.Prop.IE = V("P_IE").AsString();
          v.Prop.UF = V("P_UF").AsString();
          v.Prop.tpProp = static_cast<dfe::TpcteProp>(std::clamp(V("P_TIPO").AsInteger(), 0, 2));
        }
        obs.push_back("VEICULO : " + v.placa + "(" + v.RENAVAM + ")");
      }
    }
    {
      TConsulta q(tr,
                  "select f.NOME_FUN, f.CPF_FUN from CTE_MOTORISTAS m join FUNCIONARIO f on f.COD_FUN = m.COD_FUNCIONARIO "
                  "where m.COD_EMP = :cod_emp and m.COD_CTE = :cod_cte order by m.ORDEM",
                  codEmp, Cod);
      for (q->Open(); !q->Eof(); q->Next()) {
        auto& m = rodo.moto.New();
        m.xNome = q->FieldByName("NOME_FUN").AsString();
        m.CPF = Sem(q->FieldByName("CPF_FUN").AsString());
        // The observation shows the CPF as the register has it, while the field in the model holds
        // the stripped form.
        obs.push_back("MOTORISTA : " + m.xNome + "(" + q->FieldByName("CPF_FUN").AsString() + ")");
      }
    }
    {
      TConsulta q(tr, "select * from CTE_VALE_PEDAGIO" + filhos + " order by ORDEM", codEmp, Cod);
      for (q->Open(); !q->Eof(); q->Next()) {
        auto& v = rodo.valePed.New();
        v.CNPJForn = Sem(q->FieldByName("CNPJ_FORN").AsString());
        v.nCompra = q->FieldByName("NUMERO_COMPROVANTE").AsString();
        v.CNPJPg = Sem(q->FieldByName("CNPJ_PAG").AsString());
        v.vValePed = Moeda(q->FieldByName("VALOR"));
      }
    }
  } else {
    // The waterway group is filled from the row itself except for the barges, which have a table
    // of their own. No vehicle or driver lines reach the observations on this path.
    auto& a = norm.aquav;
    a.vPrest = Moeda(F("AQUA_VPREST"));
    a.vAFRMM = Moeda(F("AQUA_VAFRMM"));
    a.nBooking = S("AQUA_NUM_BOOKING");
    a.nCtrl = S("AQUA_CONTROLE");
    a.xNavio = S("AQUA_NAVIO");
    a.nViag = S("AQUA_NUM_VIAGEM");
    bool ok = false;
    a.direc = cte::StrToTpDirecao(ok, pu::Trim(S("AQUA_DIRECAO")));
    a.prtEmb = S("AQUA_PORTO_EMBARQUE");
    a.prtTrans = S("AQUA_PROTO_TRANSBORDO");
    a.prtDest = S("AQUA_PORTO_DESTINO");
    a.tpNav = I("AQUA_TIPO_NAV") == 1 ? dfe::TTipoNavegacao::tnCabotagem : dfe::TTipoNavegacao::tnInterior;
    a.irin = S("AQUA_IRIN");
    TConsulta q(tr, "select BALSA from CTE_BALSAS" + filhos + " order by ORDEM", codEmp, Cod);
    for (q->Open(); !q->Eof(); q->Next()) a.balsa.New().xBalsa = q->FieldByName("BALSA").AsString();
  }
  if (F("VALOR_SEGURO").AsFloat() > 0) obs.push_back("SEGURO = " + FormatoMoeda(F("VALOR_SEGURO").AsFloat()));
  // Must come after both modal branches and the insurance line, since they still add to `obs`.
  // Joining earlier would lose the vehicles, drivers and insurance.
  compl_.xObs = TextoDelimitado(obs);
  // Only the company is closed. The CT-e row stays open, possibly with unposted values, because
  // EnviarCte goes on to write the key into it.
  E.Close();
  return true;
}

// ---- send and preview -----------------------------------------------------------------

void TdmFuncoesCte::GravaResposta(const std::function<void()>& campos) {
  TDataSet& Q = *qcte_;
  // Writes the authority's answer even if someone changed the row during transmission. A refused
  // post is tried again up to three times in all, and other errors leave at once. `campos` runs on
  // every pass because its values have to be set again on the refreshed row, so it must be
  // harmless to repeat.
  for (int tentativa = 1;; ++tentativa) {
    if (Q.State() == platform::db::TDataSetState::dsBrowse) Q.Edit();
    campos();
    try {
      Q.Post();
      return;
    } catch (const platform::db::ERowChangedError&) {
      // The refusal left the row as it now is; a row deleted meanwhile stays refused.
      if (tentativa >= 3 || Q.IsEmpty()) throw;
    }
  }
}

// Sends one document from beginning to end. `resultado_` starts as not sent and is updated as soon
// as an outcome is known, so it remains right for the caller even if a later step throws. Refusals
// and rejections are shown in a box; a transmission without an answer is thrown on. Whatever the
// path, the row is closed at the end.
void TdmFuncoesCte::EnviarCte(int32_t Cod) {
  resultado_ = TResultadoEnvio::NaoEnviado;
  if (!Preencher(Cod, true)) {
    Fechar();
    return;
  }
  // Reports each step by name once it is finished, not when it starts; the hook is optional.
  auto etapa = [this](const char* e) {
    if (Etapa) Etapa(e);
  };
  etapa("preencher");
  TDataSet& Q = *qcte_;
  auto& comp = DM_.CTe();
  auto& lista = comp.Conhecimentos();
  cte::Conhecimento& c = lista.Items(0);
  // A single attempt, unlike GravaResposta. Nothing has been transmitted yet when this is used, so
  // a conflict with another user may simply stop the sending.
  auto posta = [&](const std::function<void()>& campos) {
    if (Q.State() == platform::db::TDataSetState::dsBrowse) Q.Edit();
    campos();
    Q.Post();
  };
  try {
    lista.GerarCTe();
    {
      // Signing saves nothing: the file is kept below, once the schema took
      // the CT-e, so a CT-e refused before it was sent never lies among the
      // sent ones (the monthly archive, the restore's numbering).
      const pu::TScopedValue soProcessados(comp.Configuracoes().Arquivos().SalvarApenasCTeProcessados, true);
      lista.Assinar();
    }
    etapa("assinar");
    try {
      lista.Validar();
      etapa("validar");
    } catch (const std::exception& e) {
      resultado_ = TResultadoEnvio::ErroValidacao;
      const auto& recusas = c.RecusasSchema();
      // The schema's refusals come first, followed by the alerts the component gathered itself, as
      // one text for the tree of fields.
      const std::string alertas = AlertasDasRecusas(recusas, TTelaDocumento::CTe) + c.Alertas();
      // The detailed viewer is used when one was supplied. Otherwise a box lists the schema's
      // refusals in plain words, or shows the raw message when there are none.
      if (MostraErrosValidacao) MostraErrosValidacao(alertas, c.ErroValidacaoCompleto(), e.what());
      else if (!recusas.empty())
        DM_.UI().Inform(TextoDasRecusas(recusas, TTelaDocumento::CTe), kTitulo, data::TDialogKind::Erro, e.what());
      else DM_.UI().Inform(e.what(), kTitulo, data::TDialogKind::Erro, c.Alertas());
      Fechar();
      return;
    }
    // Saved where the status repair and the later actions look for it.
    {
      // Read from the row and not from the clock, so that ArquivoXml, which goes by the same
      // column, later finds the same folder, even if sending passes midnight.
      const pu::TDateTime data = Data(Q.FieldByName("ENVIO_DATA"));
      const std::string pasta =
          DM_.CTe().Configuracoes().Arquivos().GetPathCTe(data, pu::OnlyNumber(data::sCNPJEmpresa));
      c.GravarXML(c.NumID() + "-cte.xml", pasta);
    }

    // The payer's address is taken now because the list is cleared before the mail goes out, and
    // the document it comes from goes with it.
    std::string para;
    switch (c.CTe().ide.toma03.Toma) {
      case cte::TpcteTomador::tmRemetente: para = c.CTe().rem.email; break;
      case cte::TpcteTomador::tmExpedidor: para = c.CTe().exped.email; break;
      case cte::TpcteTomador::tmRecebedor: para = c.CTe().receb.email; break;
      case cte::TpcteTomador::tmDestinatario: para = c.CTe().dest.email; break;
      default: para = c.CTe().ide.toma4.email; break;
    }
    // The identifier is a three-letter prefix followed by the key: 47 characters leave the 44
    // digits. An identifier of three characters or fewer gives an empty key.
    const std::string chave = c.CTe().infCTe.Id.size() > 3 ? c.CTe().infCTe.Id.substr(3) : std::string();
    // The key must be in the database before anything is transmitted. If the answer gets lost, the
    // row still tells which document to ask about. The same post stores the code and issue time
    // that Preencher left pending.
    posta([&] { Q.SetField("ENVIO_CHAVE", chave); });
    etapa("gravar");

    auto& recepcao = comp.WebServices().Enviar();
    auto rejeitar = [&](int cStat, const std::string& motivo) {
      // The authority answered and kept nothing: the row can be corrected and
      // sent again under its number, with a fresh issue time. A duplicate
      // keeps its key, for the status repair to settle.
      resultado_ = TResultadoEnvio::Rejeitado;
      if (cStat != 204)
        GravaResposta([&] {
          Q.SetField("ENVIO_CHAVE", nullptr);
          Q.SetField("ENVIO_DATA", nullptr);
          Q.SetField("ENVIO_HORA", nullptr);
        });
      Fechar();
      DM_.UI().Inform(std::to_string(cStat) + ": " + motivo, kTitulo, data::TDialogKind::Erro);
    };
    try {
      recepcao.SetLote("1");
      auto envia = [&] { comp.Enviar(1, false, true); };
      // The call goes through `Transmitir`, the caller's hook for running network work; an error
      // raised by the sending is expected to arrive in the catch below.
      services::RodaRede(Transmitir, "Enviando CT-e...", envia);
      etapa("transmitir");
    } catch (const std::exception& e) {
      // The document's own status counts before the one for the whole batch, and its message goes
      // with it. A status other than 0 means the authority did answer, so the exception is treated
      // as a rejection.
      const int cStat = c.cStat() != 0 ? c.cStat() : recepcao.cStat;
      if (cStat != 0) {
        rejeitar(cStat, c.cStat() != 0 ? c.Msg() : recepcao.xMotivo);
        return;
      }
      // No status at all: the document may or may not have arrived. The key therefore stays on the
      // row, and the error is passed to the caller.
      resultado_ = TResultadoEnvio::SemResposta;
      Fechar();
      throw;
    }

    // The call ended without an error, yet the document was not authorised. If it was processed it
    // is denied and marked as transmitted without being marked as received; otherwise it is an
    // ordinary rejection.
    if (!c.Confirmado()) {
      const int cStat = c.cStat() != 0 ? c.cStat() : recepcao.cStat;
      if (c.Processado()) {
        // Denied: the number is spent at the authority.
        resultado_ = TResultadoEnvio::Denegado;
        GravaResposta([&] { Q.SetField("ENVIO_STATUS_TRANSMITIDA", "S"); });
        Fechar();
        DM_.UI().Inform(std::to_string(cStat) + ": " + c.Msg(), kTitulo, data::TDialogKind::Erro);
        return;
      }
      rejeitar(cStat, c.cStat() != 0 ? c.Msg() : recepcao.xMotivo);
      return;
    }

    // Authorised: the flags and the protocol go in together, before anything
    // that could fail afterwards.
    resultado_ = TResultadoEnvio::Autorizado;
    // The protocol comes from the document's own record, with the service's answer as the fallback
    // when that is empty.
    const std::string protocolo = !c.CTe().procCTe.nProt.empty() ? c.CTe().procCTe.nProt : recepcao.Protocolo;
    GravaResposta([&] {
      Q.SetField("ENVIO_STATUS_TRANSMITIDA", "S");
      Q.SetField("ENVIO_STATUS_RECEBIDO", "S");
      Q.SetField("PROTOCOLO", protocolo);
    });
    comp.WebServices().Retorno().SetRecibo(recepcao.Recibo());
    // The path comes from the key and date already posted, and the document is saved there now
    // that it is authorised. Printing and mail both work from this file.
    const std::string arquivo = ArquivoXml(Q);
    c.GravarXML(pu::ExtractFileName(arquivo), pu::ExtractFilePath(arquivo));
    etapa("registrar");
    // The DACTE is drawn from the file just kept, as "Imprimir" does: the
    // authorised text (in homologation the authority's fixed names), not
    // the model it was written from.
    bool lido = false;
    try {
      // Clearing the list destroys the document that `c` refers to, so neither `c` nor its model
      // may be used from here on.
      lista.Clear();
      lido = lista.LoadFromFile(arquivo) && lista.Count() > 0;
      // Thrown only to reach the catch below, so a failed load and a failed print give the same
      // message. The file's path stands in when the component gives no reason.
      if (!lido) throw std::runtime_error(lista.MsgErro().empty() ? arquivo : lista.MsgErro());
      cte::Conhecimento& autorizado = lista.Items(0);
      if (ImprimirDACTE) ImprimirDACTE(autorizado);
      else autorizado.Imprimir();
    } catch (const std::exception& e) {
      DM_.UI().Inform("Erro ao imprimir o DACTE", kTitulo, data::TDialogKind::Erro, e.what());
    }
    // Kept apart from the printing so that a printer failure does not cost the PDF, which needs
    // only the loaded file. Neither failure changes the authorised result.
    try {
      if (lido) lista.ImprimirPDF();
    } catch (const std::exception& e) {
      DM_.UI().Inform("Erro ao gerar o PDF do DACTE", kTitulo, data::TDialogKind::Erro, e.what());
    }
    etapa("imprimir");
    // Last of all, since the mail attaches the PDF made just above. It is skipped without an
    // address or when the authorised file is not on disk.
    if (pu::FileExists(arquivo) && !pu::Trim(para).empty()) EnviarEmail(Cod, para);
  } catch (...) {
    // Covers errors that no inner block handled, from signing to mailing. Closing here cancels a
    // pending edit before the caller sees the error.
    Fechar();
    throw;
  }
  Fechar();
}

namespace {

// The outside sender's hand-off speaks to the screens' service; a plain
// data-layer service gets the plain boxes as its dialogs.
class TAskInformTelas : public IAskInform {
public:
  // Holds only a reference, so the adapter must not outlive the service it wraps; EnviarEmail uses
  // it as a local object for a single call.
  explicit TAskInformTelas(data::TAskInform& ui) : ui_(ui) {}
  bool Ask(const std::string& t, const std::string& c) override { return ui_.Ask(t, c); }
  void Inform(const std::string& t, const std::string& c, data::TDialogKind k, const std::string& d) override {
    ui_.Inform(t, c, k, d);
  }
  std::optional<std::string> AskText(const std::string& p, const std::string& c, bool s) override {
    return ui_.AskText(p, c, s);
  }
  void ShowStatus(const std::string& t) override { ui_.ShowStatus(t); }
  void HideStatus() override { ui_.HideStatus(); }
  void Informa(const std::string& t, const std::string& c) override { ui_.Inform(t, c, data::TDialogKind::Info); }
  bool Pergunta(const std::string& t, const std::string& c) override { return ui_.Ask(t, c); }

private:
  data::TAskInform& ui_;
};

}  // namespace

// Mails the XML, and the PDF if there is one, to a single address. The row must still be open,
// because both paths are derived from it. Errors end in a message box and are not thrown, so a
// mail failure cannot undo an authorised sending.
void TdmFuncoesCte::EnviarEmail(int32_t Cod, const std::string& para) {
  auto& comp = DM_.CTe();
  TDataSet& Q = *qcte_;
  // The closure below may run after this method has returned, so it captures the data module and
  // copies of the two numbers instead of `this`. The data module must outlive the sending.
  data::TDM& dm = DM_;
  const int32_t emp = data::iEmp;
  // ENVIO_STATUS_EMAIL says the mail has gone: written only on that news.
  auto enviado = [&dm, Cod, emp] {
    // Written by a statement of its own through the auxiliary transaction, because by the time the
    // news arrives the dataset may be closed or on another row.
    TQuery q(dm.TRAux(), "update CTE set ENVIO_STATUS_EMAIL = 'S' where COD = :cod and COD_EMP = :cod_emp");
    q.ParamByName("cod") = Cod;
    q.ParamByName("cod_emp") = emp;
    dm.TRAux().Run([&] { q.ExecSQL(); });
  };
  auto* smtp = dynamic_cast<platform::mail::TVAZaMailSMTP*>(comp.MAIL());
  try {
    const data::TConfigEmail cfg = DM_.ConfigurarEmail();
    std::vector<std::string> anexos = {ArquivoXml(Q)};
    const std::string pdf = ArquivoPdf(Q);
    if (!pdf.empty()) anexos.push_back(pdf);
    const services::TConfigServicos servicos = services::TConfigServicos::Ler(DM_.ProgramFolder());
    // The outside sender does the whole job and returns here, so it works even when the component
    // has no mailer. The row is marked only if it reports success.
    if (services::UsaEnvioExterno(servicos, cfg.remetente, cfg.host)) {
      const services::TArquivosEnvio a(DM_.ProgramFolder());
      // A missing folder or program offers the download first; the sending is attempted afterwards
      // either way.
      if ((!pu::DirectoryExists(a.pasta) || !pu::FileExists(a.programa)) && AbreDownload)
        AbreDownload(servicos.sendEmailURL, services::kMsgBaixarEnvio);
      // A service that already is the screens' interface is used directly; otherwise the adapter
      // stands in for it.
      IAskInform* telas = dynamic_cast<IAskInform*>(&DM_.UI());
      TAskInformTelas adaptado(DM_.UI());
      if (services::SendEmailExterno(DM_.ProgramFolder(), telas ? *telas : adaptado, pu::Trim(para), anexos, false,
                                     OpcoesEnvioExterno))
        enviado();
      return;
    }
    if (!comp.MAIL()) return;
    // A component that sends on its own thread tells later whether this message went.
    const bool depois = smtp && smtp->UseThread;
    // The callback must be in place before the message is handed over, since the sending thread
    // could finish before the next line runs. A failed sending leaves the row unmarked.
    if (depois)
      smtp->OnNextSendDone = [enviado](bool ok) {
        if (!ok) return;
        try {
          enviado();
        } catch (const std::exception&) {
          // The mail has gone; only its mark is missing, which the list shows.
        }
      };
    const std::vector<std::string> mensagem = {cfg.mensagem};
    comp.EnviarEmail(pu::Trim(para), cfg.assunto, &mensagem, nullptr, &anexos);
    // Without a thread, coming back from the call without an exception is the sign that the
    // message went. With one, the callback does the marking.
    if (!depois) enviado();
  } catch (const std::exception& e) {
    if (smtp) smtp->OnNextSendDone = nullptr;  // never another message's news
    DM_.UI().Inform("Erro ao enviar o e-mail do CT-e", kTitulo, data::TDialogKind::Erro, e.what());
  }
}

// Prints the document without signing, validating or storing anything. The row is never put in
// edit, so a code or issue time made up for the preview disappears with it. Every path ends in
// Fechar, including a failure while drawing.
void TdmFuncoesCte::Previsualizar(int32_t Cod) {
  try {
    if (Preencher(Cod, false)) {
      DM_.CTe().Conhecimentos().GerarCTe();
      DM_.CTe().Conhecimentos().Imprimir();
    }
  } catch (...) {
    Fechar();
    throw;
  }
  Fechar();
}

}  // namespace app
