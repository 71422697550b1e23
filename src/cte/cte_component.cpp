/*
 * Holds the CT-e component together: it owns the document list and the event message, keeps the
 * two-way link with the printer, and turns the configuration into service addresses, schema names
 * and contingency keys. A lookup goes from a layout to its service name and from there to a
 * parameter entry or an .xsd name, and the form of emission decides which section supplies the
 * service address. Printing of events and inutilizations passes through one check that throws when
 * no printer is linked. The list is created after the base set-up, and the printer is released
 * before the list is destroyed.
 */
#include "cte/cte_component.h"

#include "cte/cte_conhecimentos.h"
#include "dfe/ssl.h"
#include "platform/util/datetime.h"
#include "platform/util/files.h"
#include "platform/util/numbers.h"
#include "platform/util/text.h"

namespace cte {

namespace pu = platform::util;
using dfe::TpcnTipoAmbiente;
using dfe::TpcnTipoEmissao;
using dfe::TpcnTpEvento;

namespace {

// Marked noreturn so that callers with a result type need no return statement after the call.
// Control leaves through the exception, whose text starts with the operation's name.
[[noreturn]] void AindaNao(const char* operacao) {
  throw EVAZaCTeException(std::string(operacao) + ": not yet");
}

}  // namespace

// Inicializar is called from here because virtual calls made during the base constructor would not
// reach this class's overrides, CreateConfiguracoes among them. The list comes after it, since
// TConhecimentos binds references to this component and its configuration for its whole life.
TVAZaCTe::TVAZaCTe() {
  Inicializar();
  FConhecimentos = std::make_unique<TConhecimentos>(this);
  FEventoCTe = std::make_unique<evento::TEventoCTe>();
}

// The printer is released first, while this object is still whole, because SetDACTE calls into the
// printer and the printer may call back. Without this step the printer would keep a pointer to a
// destroyed component.
TVAZaCTe::~TVAZaCTe() {
  SetDACTE(nullptr);
  FConhecimentos.reset();
  FEventoCTe.reset();
}

// Supplies the CT-e configuration type, built with this component as its argument. Ownership
// passes to the caller with the unique_ptr.
std::unique_ptr<dfe::TConfiguracoes> TVAZaCTe::CreateConfiguracoes() {
  return std::make_unique<TConfiguracoesCTe>(this);
}

TinutCTe& TVAZaCTe::InutCTe() const { AindaNao("InutCTe"); }
TWebServices& TVAZaCTe::WebServices() const { AindaNao("WebServices"); }

// The new value is stored before the handler runs, so a handler that reads the component sees it.
// Setting the current status again is silent, and an unset handler is skipped.
void TVAZaCTe::SetStatus(TStatusVAZaCTe stNewStatus) {
  if (stNewStatus == FStatus) return;
  FStatus = stNewStatus;
  if (OnStatusChange) OnStatusChange(*this);
}

// ---- printer link -------------------------------------------------------------

void TVAZaCTe::SetDACTE(TVAZaCTeDACTEClass* Value) {
  // Also ends the mutual calls: a printer that answers SetVAZaCTE by setting itself here again
  // finds the link already made, and nothing more happens.
  if (Value == FDACTE) return;
  TVAZaCTeDACTEClass* antigo = FDACTE;
  // Free notifications exist only for printers that are also a TComponent. The cast gives null for
  // another kind, or when there was no printer, and the step is skipped.
  if (auto* c = dynamic_cast<pu::TComponent*>(antigo)) RemoveFreeNotification(c);
  // The old printer is told while this component holds no printer: when it
  // lets go and clears our side in turn, the new printer is not lost.
  FDACTE = nullptr;
  // The old printer is told only if it still points here; one that has already moved to another
  // component must keep its newer link.
  if (antigo && antigo->VAZaCTE() == this) antigo->SetVAZaCTE(nullptr);
  FDACTE = Value;
  if (Value) {
    // Registers for word of the printer's destruction, which lets Notification clear the pointer
    // before it dangles.
    if (auto* c = dynamic_cast<pu::TComponent*>(Value)) FreeNotification(c);
    Value->SetVAZaCTE(this);
  }
}

pu::TComponent* TVAZaCTe::GetImpressora() const { return dynamic_cast<pu::TComponent*>(FDACTE); }

// A component that is not a CT-e printer casts to null, so passing one unlinks the current printer
// just as null does.
void TVAZaCTe::SetImpressora(pu::TComponent* printer) { SetDACTE(dynamic_cast<TVAZaCTeDACTEClass*>(printer)); }

void TVAZaCTe::Notification(pu::TComponent* AComponent, pu::TOperation Operation) {
  dfe::ZEVIrAZa::Notification(AComponent, Operation);
  // The printer is going away: compare addresses only, call nothing on it.
  if (Operation == pu::TOperation::opRemove && FDACTE && AComponent == dynamic_cast<pu::TComponent*>(FDACTE))
    FDACTE = nullptr;
}

// The path data comes from the first document alone, even when the list holds several. An empty
// list gives nullopt, so callers must test the result before using it.
std::optional<dfe::TDadosPathPDF> TVAZaCTe::DadosPathPDF() const {
  if (FConhecimentos->Count() == 0) return std::nullopt;
  TCTe& c = FConhecimentos->Items(0).CTe();
  dfe::TDadosPathPDF d;
  d.EmissaoPath = Configuracoes().Arquivos().EmissaoPathCTe;
  d.AdicionarLiteral = Configuracoes().Arquivos().AdicionarLiteral;
  d.Modelo = c.ide.modelo;
  // GetNomeModeloDFe is not declared const although it only reads the configuration, hence the
  // cast in this const method.
  d.NomeModeloDFe = const_cast<TVAZaCTe*>(this)->GetNomeModeloDFe();
  d.dhEmi = c.ide.dhEmi;
  d.CNPJ = c.emit.CNPJ;
  d.IE = c.emit.IE;
  return d;
}

std::string TVAZaCTe::GetPath(const std::string& path, const std::string& literal, const std::string& cnpj,
                              const std::string& ie, pu::TDateTime data, const std::string& modeloDescr) {
  return Configuracoes().Arquivos().GetPath(path, literal, cnpj, ie, data, modeloDescr);
}

// Gives the printing calls a reference instead of a pointer, so a missing printer ends in this
// exception and not in a null access.
TVAZaCTeDACTEClass& TVAZaCTe::DACTEObrigatorio() const {
  if (!FDACTE) throw EVAZaCTeException("Componente DACTE não associado.");
  return *FDACTE;
}

// ---- rules ----------------------------------------------------------------------

std::string TVAZaCTe::GetNomeModeloDFe() { return ModeloCTeToPrefixo(Configuracoes().Geral().ModeloDF()); }

std::string TVAZaCTe::GetNameSpaceURI() { return std::string(kNameSpaceCTe); }

// Goes from service name to layout, then to schema, then to the schema's text. An unknown service
// gives an empty string, which GerarNomeArqSchema takes as its signal to stop.
std::string TVAZaCTe::NomeServicoToNomeSchema(const std::string& NomeServico) {
  bool ok = false;
  const TLayOutCTe layout = ServicoToLayOut(ok, NomeServico);
  if (!ok) return {};
  return SchemaCTeToStr(LayOutToSchema(layout));
}

// Names the parameter section whose services are used: a fixed one for each SVC form, one chosen
// by state code for teDPEC, and the configured UF for the remaining forms.
std::string TVAZaCTe::GetUFFormaEmissao() {
  auto& ws = Configuracoes().WebServices();
  switch (Configuracoes().Geral().FormaEmissao()) {
    case TpcnTipoEmissao::teSVCAN: return "SVC-AN";
    case TpcnTipoEmissao::teSVCRS: return "SVC-RS";
    case TpcnTipoEmissao::teSVCSP: return "SVC-SP";
    // The numeric state code selects the section: 35 gives SVC-RS, while 31 falls in the range 31
    // to 33 and gives SVC-SP. A code in neither list yields an empty name.
    case TpcnTipoEmissao::teDPEC: {
      const int c = ws.UFCodigo();
      if (c == 26 || c == 35 || c == 50 || c == 51) return "SVC-RS";
      if ((c >= 11 && c <= 17) || (c >= 21 && c <= 25) || (c >= 27 && c <= 29) || (c >= 31 && c <= 33) ||
          (c >= 41 && c <= 43) || c == 52 || c == 53)
        return "SVC-SP";
      return {};
    }
    default: return ws.UF();
  }
}

// Versao starts from the configured document version and URL from empty, so an address left over
// in the caller's variable cannot pass for an answer. The section comes from GetUFFormaEmissao, so
// a contingency form changes where the service is looked up.
void TVAZaCTe::LerServicoDeParams(TLayOutCTe LayOutServico, double& Versao, std::string& URL) {
  Versao = VersaoCTeToDbl(Configuracoes().Geral().VersaoDF());
  URL.clear();
  dfe::ZEVIrAZa::LerServicoDeParams(GetNomeModeloDFe(), GetUFFormaEmissao(), Configuracoes().WebServices().Ambiente(),
                                    LayOutToServico(LayOutServico), Versao, URL);
}

// Looks under the configured UF itself, unlike LerServicoDeParams, which follows the form of
// emission. The number found is returned as text with two decimals.
std::string TVAZaCTe::LerVersaoDeParams(TLayOutCTe LayOutServico) {
  auto& ws = Configuracoes().WebServices();
  const double v = dfe::ZEVIrAZa::LerVersaoDeParams(GetNomeModeloDFe(), ws.UF(), ws.Ambiente(),
                                                    LayOutToServico(LayOutServico),
                                                    VersaoCTeToDbl(Configuracoes().Geral().VersaoDF()));
  return pu::FormatDecimal(v, 2);
}

// The state code is turned into the section name. The version argument takes no part: the lookup
// is made with 0.
std::string TVAZaCTe::GetURLConsulta(int CUF, TpcnTipoAmbiente TipoAmbiente, double /*Versao*/) {
  return LerURLDeParams("CTe", dfe::CUFtoUF(CUF), TipoAmbiente, "URL-ConsultaCTe", 0);
}

std::string TVAZaCTe::GetURLQRCode(int CUF, TpcnTipoAmbiente TipoAmbiente, TpcnTipoEmissao TipoEmissao,
                                   const std::string& AChaveCTe, double /*Versao*/) {
  // The test environment of the SVC-SP states answers in the SVC section.
  const bool svcsp = TipoAmbiente == TpcnTipoAmbiente::taHomologacao && TipoEmissao == TpcnTipoEmissao::teSVCSP &&
                     (CUF == 41 || CUF == 50 || CUF == 51);
  std::string url = LerURLDeParams("CTe", svcsp ? GetUFFormaEmissao() : dfe::CUFtoUF(CUF), TipoAmbiente,
                                   "URL-QRCode", 0);
  // The query needs a question mark before it; an entry that already contains one is left alone so
  // that it is not doubled.
  if (url.find('?') == std::string::npos) url += "?";
  // The key is reduced to digits first, so one carrying a text prefix gives the same query and the
  // same hash as the bare key.
  const std::string chave = pu::OnlyNumber(AChaveCTe);
  std::string params = "chCTe=" + chave + "&tpAmb=" + dfe::TpAmbToStr(TipoAmbiente);
  // These two forms add a hash made from the key's digits with the certificate, so the certificate
  // has to be loaded before CalcHash runs. The other forms need no certificate here.
  if (TipoEmissao == TpcnTipoEmissao::teDPEC || TipoEmissao == TpcnTipoEmissao::teFSDA) {
    SSL().CarregarCertificadoSeNecessario();
    params += "&sign=" + SSL().CalcHash(chave, dfe::TSSLDgst::dgstSHA1, dfe::TSSLHashOutput::outBase64, true);
  }
  return url + params;
}

// Recognises a message by its marker, tested in the order document, inutilization, event. The
// markers leave out the closing bracket because attributes such as Id may follow the tag name.
TSchemaCTe TVAZaCTe::IdentificaSchema(const std::string& AXML) {
  TSchemaCTe inicial = TSchemaCTe::schCTe;
  // The infCte marker does not tell the document models apart, so the configured model chooses
  // among the three document schemas.
  switch (Configuracoes().Geral().ModeloDF()) {
    case TModeloCTe::moGTVe: inicial = TSchemaCTe::schGTVe; break;
    case TModeloCTe::moCTeOS: inicial = TSchemaCTe::schCTeOS; break;
    default: break;
  }
  if (AXML.find("<infCte") != std::string::npos) return inicial;
  if (AXML.find("<infInut") != std::string::npos) return TSchemaCTe::schInutCTe;
  if (AXML.find("<infEvento") == std::string::npos) return TSchemaCTe::schErro;
  bool ok = false;
  switch (StrToTpEventoCTe(ok, pu::Trim(pu::RetornarConteudoEntre(AXML, "<tpEvento>", "</tpEvento>")))) {
    case TpcnTpEvento::teCCe:
    case TpcnTpEvento::teCancelamento:
    case TpcnTpEvento::teEPEC:
    case TpcnTpEvento::teMultiModal:
    case TpcnTpEvento::tePrestDesacordo:
    case TpcnTpEvento::teGTV:
    case TpcnTpEvento::teComprEntrega:
    case TpcnTpEvento::teCancComprEntrega:
    case TpcnTpEvento::teCancPrestDesacordo: return TSchemaCTe::schEventoCTe;
    default: return TSchemaCTe::schErro;
  }
}

TSchemaCTe TVAZaCTe::IdentificaSchemaEvento(const std::string& /*AXML*/) { return TSchemaCTe::schErro; }

// An unknown layout returns before any search. Otherwise AchaArquivoSchema fills arq, and the
// result stays empty if it puts nothing there.
std::string TVAZaCTe::GerarNomeArqSchema(TLayOutCTe layOut, double VersaoServico) {
  const std::string nome = NomeServicoToNomeSchema(LayOutToServico(layOut));
  if (nome.empty()) return {};
  std::string arq;
  AchaArquivoSchema(nome, VersaoServico, arq);
  return arq;
}

std::string TVAZaCTe::GerarNomeArqSchemaModal(const std::string& AXML, double VersaoServico) {
  return GerarNomeArqSchemaEvento(IdentificaSchemaModal(AXML), VersaoServico);
}

// Composes the path from the schema folder, the schema name and the version with two decimals,
// without looking whether the file exists. Version 0 returns an empty name.
std::string TVAZaCTe::GerarNomeArqSchemaEvento(TSchemaCTe ASchemaEventoCTe, double VersaoServico) {
  if (VersaoServico == 0) return {};
  return pu::PathWithDelim(Configuracoes().Arquivos().PathSchemas()) + SchemaCTeToStr(ASchemaEventoCTe) + "_v" +
         pu::FormatDecimal(VersaoServico, 2) + ".xsd";
}

// With a payer found, the key has 36 digits: state 2, form of emission 1, payer 14, amount 14, two
// ICMS flags of 1 each, day 2 and the check digit. The padding matters because the weights of the
// check digit go by position.
std::string TVAZaCTe::GerarChaveContingencia(const TCTe& FCTe) {
  struct TTomador {
    const std::string* CNPJCPF;
    const TEndereco* ender;
  };
  std::optional<TTomador> tomador;
  // Model 67 carries its payer in toma. Other models use toma4 when its document number is filled,
  // and otherwise toma03 points at one of four parties. Only pointers into FCTe are kept, so no
  // party is copied.
  if (FCTe.ide.modelo == 67) {
    tomador = TTomador{&FCTe.toma.CNPJCPF, &FCTe.toma.enderToma};
  } else if (!FCTe.ide.toma4.CNPJCPF.empty()) {
    tomador = TTomador{&FCTe.ide.toma4.CNPJCPF, &FCTe.ide.toma4.enderToma};
  } else {
    switch (FCTe.ide.toma03.Toma) {
      case TpcteTomador::tmRemetente: tomador = TTomador{&FCTe.rem.CNPJCPF, &FCTe.rem.enderReme}; break;
      case TpcteTomador::tmExpedidor: tomador = TTomador{&FCTe.exped.CNPJCPF, &FCTe.exped.enderExped}; break;
      case TpcteTomador::tmRecebedor: tomador = TTomador{&FCTe.receb.CNPJCPF, &FCTe.receb.enderReceb}; break;
      case TpcteTomador::tmDestinatario: tomador = TTomador{&FCTe.dest.CNPJCPF, &FCTe.dest.enderDest}; break;
      default: break;
    }
  }

  std::string chave;
  if (tomador) {
    const bool exterior = tomador->ender->UF == "EX";
    // The state code is the first two digits of the municipality code: 3550308 gives 35. A payer
    // abroad gets 99 instead, and 14 zeros where the document number would stand.
    chave += exterior ? "99" : std::to_string(tomador->ender->cMun).substr(0, 2);
    chave += FCTe.ide.tpEmis == TpcnTipoEmissao::teContingencia || FCTe.ide.tpEmis == TpcnTipoEmissao::teDPEC ? "2"
             : FCTe.ide.tpEmis == TpcnTipoEmissao::teFSDA                                                       ? "5"
                                                                                                                : "0";
    chave += exterior ? std::string(14, '0') : pu::PadLeft(*tomador->CNPJCPF, 14, '0');
  } else {
    chave += FCTe.ide.tpEmis == TpcnTipoEmissao::teContingencia || FCTe.ide.tpEmis == TpcnTipoEmissao::teDPEC ? "2"
             : FCTe.ide.tpEmis == TpcnTipoEmissao::teFSDA                                                       ? "5"
                                                                                                                : "0";
  }
  // The amount goes in without its separator: 150.75 becomes 15075 and then 00000000015075.
  chave += pu::PadLeft(pu::OnlyNumber(pu::FormatDecimal(FCTe.vPrest.vTPrest, 2)), 14, '0');
  // In both ICMS flags 1 means that there is a value and 2 that it is zero.
  chave += FCTe.imp.ICMS.ICMS00.vICMS.IsZero() ? "2" : "1";
  chave += FCTe.imp.ICMS.ICMSOutraUF.vICMSOutraUF.IsZero() ? "2" : "1";
  chave += pu::IntToStrZero(pu::DecodeDateTime(FCTe.ide.dhEmi).Day, 2);

  static constexpr const char* kPesos = "43298765432987654329876543298765432";
  int digito = 0;
  // The sum needs 35 leading digits; this test also keeps other characters out of the digit
  // arithmetic and the index within the text. When it fails, digito stays 0.
  if (chave.size() >= 35 && pu::IsAllDigits(chave.substr(0, 35))) {
    int soma = 0;
    // Read from the right, the weights run from 2 to 9 and start again, as is usual for modulus
    // 11.
    for (size_t i = 0; i < 35; ++i) soma += (chave[i] - '0') * (kPesos[i] - '0');
    const int resto = soma % 11;
    // A sum of 105 leaves 6 and gives 5. Remainders 0 and 1 would give 11 and 10, which do not fit
    // in one digit, so both become 0.
    digito = resto <= 1 ? 0 : 11 - resto;
  }
  return chave + std::to_string(digito);
}

// ---- document operations ----------------------------------------------------------

bool TVAZaCTe::Enviar(int64_t ALote, bool Imprimir, bool ASincrono) {
  return Enviar(std::to_string(ALote), Imprimir, ASincrono);
}

bool TVAZaCTe::Enviar(const std::string&, bool, bool) { AindaNao("Enviar"); }
bool TVAZaCTe::Consultar(const std::string&, bool) { AindaNao("Consultar"); }
bool TVAZaCTe::Cancelamento(const std::string&, int64_t) { AindaNao("Cancelamento"); }
bool TVAZaCTe::EnviarEvento(int64_t) { AindaNao("EnviarEvento"); }
bool TVAZaCTe::Inutilizar(const std::string&, const std::string&, int, int, int, int) { AindaNao("Inutilizar"); }
bool TVAZaCTe::Distribuicao(int, const std::string&, const std::string&, const std::string&, const std::string&) {
  AindaNao("Distribuicao");
}

bool TVAZaCTe::DistribuicaoDFe(int AcUFAutor, const std::string& ACNPJCPF, const std::string& AultNSU,
                               const std::string& ANSU, const std::string& AchCTe) {
  // A query by document key is refused before Distribuicao is reached. Without a key both NSU
  // values are passed on, while the two narrower calls below fill just one of them.
  if (!AchCTe.empty()) {
    GerarException("Aguardando a SEFAZ implementar consulta pela chave, já existente para a NF-e.");
    return false;
  }
  return Distribuicao(AcUFAutor, ACNPJCPF, AultNSU, ANSU, "");
}

bool TVAZaCTe::DistribuicaoDFePorUltNSU(int AcUFAutor, const std::string& ACNPJCPF, const std::string& AultNSU) {
  return Distribuicao(AcUFAutor, ACNPJCPF, AultNSU, "", "");
}

bool TVAZaCTe::DistribuicaoDFePorNSU(int AcUFAutor, const std::string& ACNPJCPF, const std::string& ANSU) {
  return Distribuicao(AcUFAutor, ACNPJCPF, "", ANSU, "");
}

bool TVAZaCTe::DistribuicaoDFePorChaveCTe(int, const std::string&, const std::string&) {
  GerarException("Aguardando a SEFAZ implementar esse recurso já existente para a NF-e.");
  return false;
}

void TVAZaCTe::EnviarEmail(const std::string& sPara, const std::string& sAssunto,
                           const std::vector<std::string>* sMensagem, const std::vector<std::string>* sCC,
                           const std::vector<std::string>* Anexos, const std::string* StreamCTe,
                           const std::string& NomeArq, const std::vector<std::string>* sReplyTo,
                           const std::vector<std::string>* sBCC) {
  // The status goes back to idle on both ways out, so a failed send does not leave the component
  // marked as mailing. The exception still reaches the caller.
  SetStatus(TStatusVAZaCTe::stCTeEmail);
  try {
    dfe::ZEVIrAZa::EnviarEmail(sPara, sAssunto, sMensagem, sCC, Anexos, StreamCTe, NomeArq, sReplyTo, sBCC);
  } catch (...) {
    SetStatus(TStatusVAZaCTe::stCTeIdle);
    throw;
  }
  SetStatus(TStatusVAZaCTe::stCTeIdle);
}

void TVAZaCTe::EnviarEmailEvento(const std::string&, const std::string&, const std::vector<std::string>*,
                                 const std::vector<std::string>*, const std::vector<std::string>*,
                                 const std::vector<std::string>*) {
  AindaNao("EnviarEmailEvento");
}

// Hands out the event text and builds it only when none is there. Text from an earlier build is
// reused as it stands, so events changed since then need GerarXML first. Alerts stay in the
// generator's list; the result does not carry them.
bool TVAZaCTe::GravarStream(std::string& AStream) {
  if (FEventoCTe->Gerador.ArquivoFormatoXML.empty()) FEventoCTe->GerarXML();
  AStream = FEventoCTe->Gerador.ArquivoFormatoXML;
  return true;
}

// Here and in the next three calls the printer check comes first, so with no printer linked the
// exception is thrown before printing starts.
void TVAZaCTe::ImprimirEvento() { DACTEObrigatorio().ImprimirEVENTO(nullptr); }
void TVAZaCTe::ImprimirEventoPDF() { DACTEObrigatorio().ImprimirEVENTOPDF(nullptr); }
void TVAZaCTe::ImprimirInutilizacao() { DACTEObrigatorio().ImprimirINUTILIZACAO(nullptr); }
void TVAZaCTe::ImprimirInutilizacaoPDF() { DACTEObrigatorio().ImprimirINUTILIZACAOPDF(nullptr); }

}  // namespace cte
