// TDM::CarregaParametros: the company's parameter row into the document
// components and their printers.
#include <filesystem>
#include <system_error>

#include "data/dm.h"
#include "data/login_context.h"
#include "data/pastas_documentos.h"
#include "data/senhas.h"
#include "dfe/ssl/facade.h"
#include "platform/util/dates/datetime.h"
#include "platform/util/exceptions.h"
#include "platform/util/files/files.h"
#include "platform/util/text/text.h"

namespace data {

using platform::db::TDataSet;

namespace {

namespace u = platform::util;

// Given to both components in AplicaParametros, so alerts of the CT-e and of the MDF-e keep one
// layout.
constexpr const char* kFormatoAlerta = "%TAGNIVEL%|%ID%|%TAG%|%DESCRICAO%|%MSG%";
constexpr const char* kSistema = "Sistema: Controle de Conhecimentos Halvorin Automação";

// `base` combined with a relative part.
std::string Junta(const std::string& base, const std::string& parte) { return u::PathWithDelim(base) + parte; }

// Creates the folder with its missing parents and accepts one that already exists. A failure
// throws, which CarregaParametros turns into a message and a false result.
void CriaPasta(const std::string& pasta) {
  std::error_code ec;
  // The error_code form reports a failure in ec instead of throwing, so the exception below can
  // name the folder.
  std::filesystem::create_directories(pasta, ec);
  // The second test catches a path that gave no error and still is not a folder; ec is then clear
  // and the message ends after the path.
  if (ec || !std::filesystem::is_directory(pasta))
    throw u::EVAZaException("Não foi possível criar a pasta " + pasta + (ec ? ": " + ec.message() : std::string()));
}

// A stored code that must lie in [0, maximo]: out of range (or missing) stops the load.
int Codigo(const platform::db::TDataSet& q, const char* coluna, int maximo, const char* oQue) {
  const platform::db::TValue v = q.FieldByName(coluna);
  // The fallback of -1 lies below every accepted code, so a value read that way fails the range
  // test. With maximo 7, a stored 7 passes and 8 throws; a null is shown as "vazio".
  const int codigo = v.AsInteger(-1);
  if (v.IsNull() || codigo < 0 || codigo > maximo)
    throw u::EVAZaException(std::string(oQue) + " inválido nos parâmetros da empresa (" + coluna + " = " +
                            (v.IsNull() ? std::string("vazio") : v.AsString()) +
                            "). Corrija em Configurações da empresa.");
  return codigo;
}

}  // namespace

// Leaves both components without serial number and password, so that after a failed load neither
// can go on with the certificate of the company loaded before.
void TDM::DescarregaCertificados() {
  // The casts to the common base give the list one element type, which the range-based loop needs.
  for (dfe::TConfiguracoes* c : {static_cast<dfe::TConfiguracoes*>(&cte_->Configuracoes()),
                                 static_cast<dfe::TConfiguracoes*>(&mdfe_->Configuracoes())}) {
    c->Certificados().SetNumeroSerie("");
    c->Certificados().SetSenha("");
  }
}

// One try covers the query and AplicaParametros, so a database error, a refused code and a folder
// that cannot be created all reach the same catch and never leave this method as exceptions.
bool TDM::CarregaParametros(bool CTEOS) {
  TDataSet& q = QParametros();
  bool carregou = false;
  try {
    // Closed before the parameter is set, so that Open reads the row of the company now in iEmp.
    q.Close();
    q.ParamByName("COD_EMP") = iEmp;
    q.Open();
    // This branch returns early and skips the shared Close below, so it closes the query itself.
    if (q.IsEmpty()) {
      q.Close();
      DescarregaCertificados();
      ui_.Inform("Parametros não cadastrados", kTituloErro, TDialogKind::Erro,
                 "Vá até o menu configuração para o cadastro dos parametros");
      return false;
    }
    AplicaParametros(CTEOS);
    carregou = true;
  } catch (const std::exception& e) {
    // AplicaParametros may have stopped halfway: if an MDF-e folder cannot be created, the CT-e
    // side already has the new certificate while the MDF-e side still has the old one. Clearing
    // both ends that mix.
    DescarregaCertificados();
    ui_.Inform("Erro ao carregar Parâmetros", kTituloErro, TDialogKind::Erro, e.what());
  }
  q.Close();
  // Also reached after a caught exception, so the CT-e component is at version 4.00 even if
  // AplicaParametros stopped before setting it.
  cte_->Configuracoes().Geral().SetVersaoDF(cte::TVersaoCTe::ve400);
  return carregou;
}

// Needs QParametros open on a row. It works in the order checks, CT-e settings, CT-e printer,
// MDF-e settings, MDF-e printer, and reports a failure by throwing.
void TDM::AplicaParametros(bool CTEOS) {
  const TDataSet& q = QParametros();
  auto texto = [&](const char* coluna) { return u::Trim(q.FieldByName(coluna).AsString()); };

  // Every stored code is checked before anything is applied: a bad row changes nothing.
  static constexpr dfe::TpcnTipoEmissao kFormas[] = {
      dfe::TpcnTipoEmissao::teNormal, dfe::TpcnTipoEmissao::teContingencia, dfe::TpcnTipoEmissao::teSCAN,
      dfe::TpcnTipoEmissao::teDPEC,   dfe::TpcnTipoEmissao::teFSDA,         dfe::TpcnTipoEmissao::teSVCAN,
      dfe::TpcnTipoEmissao::teSVCRS,  dfe::TpcnTipoEmissao::teSVCSP};
  // The code is the index into kFormas: 0 gives teNormal, 3 gives teDPEC. The bound 7 is the last
  // of the eight entries and must change together with the table.
  const dfe::TpcnTipoEmissao forma = kFormas[Codigo(q, "TIPO_EMISSAO", 7, "Tipo de emissão")];
  // Codigo has already limited the value to 0 or 1, so the second branch stands for 1 alone.
  const auto ambiente = [](int c) { return c == 0 ? dfe::TpcnTipoAmbiente::taProducao : dfe::TpcnTipoAmbiente::taHomologacao; };
  const dfe::TpcnTipoAmbiente ambienteCTe = ambiente(Codigo(q, "AMBIENTE", 1, "Ambiente do CT-e"));
  const dfe::TpcnTipoAmbiente ambienteMDFe = ambiente(Codigo(q, "MDFE_HAMBIENTE", 1, "Ambiente do MDF-e"));

  // The same folders every reader looks in.
  const TPastasDocumentos pastas = PastasDocumentos(texto("PASTA_BASE"), programFolder_, sCNPJEmpresa);
  const std::string& baseCTe = pastas.cte;
  const std::string& baseMDFe = pastas.mdfe;
  const std::string uf = texto("EST_EMP");
  // The stored text goes to AbreSegredo untrimmed; trimming is done on the opened password. When
  // it cannot be opened, the user is told and the load goes on with an empty password.
  const std::optional<std::string> aberta = AbreSegredo(ChaveInstalacao(), q.FieldByName("SENHA").AsString());
  if (!aberta) ui_.Inform(TextoSegredoIlegivel("A senha do certificado"), kTituloErro, TDialogKind::Info);
  const std::string senha = u::Trim(aberta.value_or(""));
  const std::string serie = texto("CERTIFICADO_SERIE");

  auto& cfg = cte_->Configuracoes();
  // The model first: this month's folder below follows it.
  cfg.Geral().SetModeloDF(CTEOS ? cte::TModeloCTe::moCTeOS : cte::TModeloCTe::moCTe);

  auto& arq = cfg.Arquivos();
  arq.AdicionarLiteral = true;
  arq.EmissaoPathCTe = true;
  arq.SetSepararPorMes(true);
  arq.SepararPorModelo = true;
  arq.PathEvento = Junta(baseCTe, kPastaEventos);
  arq.PathInu = Junta(baseCTe, kPastaInutilizados);
  arq.PathCTe = Junta(baseCTe, kPastaTransmitidas);
  arq.Salvar = true;
  arq.SetPathSalvar(Junta(baseCTe, kPastaLogs));
  arq.SepararPorCNPJ = false;
  // Must stay below the model, PathCTe and the month and model separation, since the monthly
  // folder depends on them.
  PathMensal = arq.GetPathCTe();
  for (const char* pasta : kSubpastasCTe) CriaPasta(Junta(baseCTe, pasta));

  cfg.Certificados().SetNumeroSerie(serie);
  cfg.Certificados().SetSenha(senha);
  cfg.Geral().SetFormaEmissao(forma);
  arq.SetPathSchemas(u::PathWithDelim(programFolder_ + "SchemasCTe"));
  // Only "S" turns this on; an empty or different text turns it off.
  cfg.Geral().Salvar = texto("SALVAR_LOGS") == "S";
  auto& ws = cfg.WebServices();
  ws.AguardarConsultaRet = 0;
  ws.AjustaAguardaConsultaRet = false;
  ws.SetAmbiente(ambienteCTe);
  ws.SetIntervaloTentativas(0);
  ws.SetTentativas(5);
  ws.SetUF(uf);
  // Every date-time the issuer writes carries the offset of the company's
  // state and is given as that state's wall clock, whatever the machine's zone.
  ws.TimeZoneConf.SetModoDeteccao(u::TTimeZoneModoDeteccao::tzPCN);
  u::SetProcessTimeZone(ws.TimeZoneConf);
  ws.Visualizar = false;
  cfg.Geral().SetFormatoAlerta(kFormatoAlerta);
  // The roots of the authorities' chains, which the system store lacks: an
  // installation setting, kept when a company is loaded.
  const std::string ca = u::Trim(LeIni("zerivuzozav.ini", "ServicosExternos", "CABundle"));
  // Without an entry both CABundle values stay as they were instead of being emptied.
  if (!ca.empty()) {
    cte_->SSL().CABundle = ca;
    mdfe_->SSL().CABundle = ca;
  }

  auto& dacte = *dacqr_;
  dacte.ExpandeLogoMarca = false;
  dacte.ImprimeDescPorc = false;
  dacte.ImprimirHoraSaida = true;
  dacte.ImprimirHoraSaida_Hora = u::FormatDateTime("dd/mm/yyyy", u::Now());
  dacte.Logo = texto("CAMINHO_LOGOMARCA_DANFE");
  dacte.MostraPreview = true;
  dacte.Sistema = kSistema;
  dacte.Site.clear();
  dacte.SetPathPDF(Junta(baseCTe, kPastaPDFs));
  // Anything but "R", an empty column included, gives landscape. The MDF-e printer follows the
  // same rule with its own column, MDFE_IMP.
  dacte.TipoDACTE = texto("IMPRESSAO") == "R" ? dfe::TpcnTipoImpressao::tiRetrato : dfe::TpcnTipoImpressao::tiPaisagem;
  dacte.Usuario = "Usuário: " + UsuarioStr;
  // The printer object is shared and outlives a single document, so the cancelled mark and
  // protocol of an earlier one are reset here.
  dacte.Cancelada = false;
  dacte.Protocolo.clear();

  // Copied out of the row because CarregaParametros closes the query as soon as this method
  // returns.
  RNTRC = q.FieldByName("RNTRC").AsString();
  CIOT = q.FieldByName("CIOT").AsString();
  cfg.Geral().SetVersaoDF(cte::TVersaoCTe::ve400);

  auto& m = mdfe_->Configuracoes();
  m.Geral().SetVersaoDF(mdfe::TVersaoMDFe::ve300);
  auto& marq = m.Arquivos();
  marq.SetPathSchemas(programFolder_ + "SchemasMDFe");
  marq.PathMDFe = Junta(baseMDFe, kPastaTransmitidas);
  marq.SepararPorCNPJ = false;
  marq.SepararPorModelo = true;
  marq.SetSepararPorMes(true);
  marq.PathEvento = Junta(baseMDFe, kPastaEventos);
  marq.SetPathSalvar(Junta(baseMDFe, kPastaLogs));
  auto& mws = m.WebServices();
  mws.AguardarConsultaRet = 0;
  mws.AjustaAguardaConsultaRet = false;
  mws.SetAmbiente(ambienteMDFe);
  mws.SetIntervaloTentativas(0);
  mws.SetTentativas(5);
  mws.SetUF(uf);
  // Takes over the CT-e setting, so both components work with the same time zone configuration.
  mws.TimeZoneConf.Assign(ws.TimeZoneConf);
  mws.Visualizar = false;
  m.Geral().SetFormatoAlerta(kFormatoAlerta);
  for (const char* pasta : kSubpastasMDFe) CriaPasta(Junta(baseMDFe, pasta));
  m.Certificados().SetNumeroSerie(serie);
  // Also an empty one: the previous company's password must not stay.
  m.Certificados().SetSenha(senha);

  auto& damdfe = *damdfe_;
  damdfe.Sistema = kSistema;
  damdfe.Site.clear();
  damdfe.SetPathPDF(Junta(baseMDFe, kPastaPDFs));
  damdfe.Usuario = "Usuário: " + UsuarioStr;
  damdfe.TipoDAMDFe = texto("MDFE_IMP") == "R" ? dfe::TpcnTipoImpressao::tiRetrato : dfe::TpcnTipoImpressao::tiPaisagem;
}

}  // namespace data
