/*
 * Runs the shared side of a document component: once Inicializar has built the configuration and
 * copied its values into the security facade, everything else reads its settings from that
 * configuration. Service lookups go from a section name to a URL in the parsed address table,
 * following redirections between sections, and then let the schema files on disk settle the
 * version. Both tables are cached, the address table behind a flag and the schema file list by
 * folder. Failures in saving pass through the log handler, which decides whether they become
 * exceptions; the lookups throw directly.
 */
#include "dfe/component.h"

#include <algorithm>
#include <filesystem>

#include "dfe/exceptions.h"
#include "dfe/ssl/facade.h"
#include "dfe/util.h"
#include "platform/util/text/encoding.h"
#include "platform/util/files/files.h"
#include "platform/util/numbers/numbers.h"
#include "platform/util/text/text.h"

namespace dfe {

namespace u = platform::util;

// Leaves configuration and facade null: a virtual call made from here would reach this class's
// CreateConfiguracoes and not the derived one.
ZEVIrAZa::ZEVIrAZa() = default;

ZEVIrAZa::~ZEVIrAZa() {
  // The facade goes first: the configuration's setters must not reach it any more.
  FSSL.reset();
  FConfiguracoes.reset();
}

// A second call returns at once, so settings changed after the first are not copied again from
// here. The configuration must exist before the facade is filled, since each value is read from
// it.
void ZEVIrAZa::Inicializar() {
  if (FConfiguracoes) return;
  FConfiguracoes = CreateConfiguracoes();
  FSSL = std::make_unique<TDFeSSL>();
  TConfiguracoes& c = *FConfiguracoes;
  FSSL->SetURLPFX(c.Certificados().URLPFX());
  FSSL->SetArquivoPFX(c.Certificados().ArquivoPFX());
  FSSL->SetDadosPFX(c.Certificados().DadosPFX());
  FSSL->NameSpaceURI = GetNameSpaceURI();
  FSSL->SetNumeroSerie(c.Certificados().NumeroSerie());
  FSSL->SetSenha(c.Certificados().Senha());
  FSSL->ProxyHost = c.WebServices().ProxyHost();
  FSSL->ProxyPass = c.WebServices().ProxyPass();
  FSSL->ProxyPort = c.WebServices().ProxyPort();
  FSSL->ProxyUser = c.WebServices().ProxyUser();
  FSSL->TimeOut = c.WebServices().TimeOut();
  FSSL->TimeOutPorThread = c.WebServices().TimeOutPorThread();
  FSSL->SetSSLCryptLib(c.Geral().SSLCryptLib());
  FSSL->SetSSLHttpLib(c.Geral().SSLHttpLib());
  FSSL->SetSSLXmlSignLib(c.Geral().SSLXmlSignLib());
  FPIniParams.SetFileName(c.Arquivos().IniServicos());
  // The parsed table belongs to the previous file name, so the next lookup has to load it again.
  FPIniParamsCarregado = false;
}

platform::util::TDateTime ZEVIrAZa::DataHoraEmitente() const {
  const auto& ws = Configuracoes().WebServices();
  return DataHoraTimeZoneModoDeteccao(ws.TimeZoneConf, ws.UF());
}

// Throws instead of returning null, so a method that needs the configuration fails with a clear
// message when it runs before Inicializar.
TConfiguracoes& ZEVIrAZa::Configuracoes() const {
  if (!FConfiguracoes) throw EVAZaDFeException("Componente não inicializado");
  return *FConfiguracoes;
}

TDFeSSL& ZEVIrAZa::SSL() const {
  if (!FSSL) throw EVAZaDFeException("Componente não inicializado");
  return *FSSL;
}

std::unique_ptr<TConfiguracoes> ZEVIrAZa::CreateConfiguracoes() { return std::make_unique<TConfiguracoes>(this); }

// The mail component is not owned. Registering for its removal lets Notification clear the
// pointer; the old one is unregistered first, so its later destruction no longer concerns this
// object.
void ZEVIrAZa::SetMAIL(platform::mail::TVAZaMail* AValue) {
  if (AValue == FMAIL) return;
  if (FMAIL) RemoveFreeNotification(FMAIL);
  FMAIL = AValue;
  if (FMAIL) FreeNotification(FMAIL);
}

void ZEVIrAZa::SetIntegrador(TVAZaIntegrador* AValue) {
  if (AValue == FIntegrador) return;
  if (FIntegrador) RemoveFreeNotification(FIntegrador);
  FIntegrador = AValue;
  if (FIntegrador) FreeNotification(FIntegrador);
}

// Clears the link to a component that is being destroyed, so that a later EnviarEmail finds null
// and throws instead of using a dead pointer.
void ZEVIrAZa::Notification(u::TComponent* AComponent, u::TOperation Operation) {
  if (Operation != u::TOperation::opRemove) return;
  if (FMAIL && AComponent == FMAIL) FMAIL = nullptr;
  else if (FIntegrador && AComponent == FIntegrador) FIntegrador = nullptr;
}

namespace {
// Looks only at the first 50 bytes, in lower case, and wants "utf-8" after "encoding". A usual
// declaration such as <?xml version="1.0" encoding="UTF-8"?> takes 38 bytes and fits; the same
// words further into the document do not count.
bool DeclaraUTF8(const std::string& xml) {
  std::string head = u::LowerCase(xml.substr(0, 50));
  size_t enc = head.find("encoding");
  return enc != std::string::npos && head.find("utf-8", enc) != std::string::npos;
}
}  // namespace

// The folder comes from NomeArquivo itself, then from aPath, then from the configured PathSalvar,
// the first that is not empty. A name without a file part is an error.
bool ZEVIrAZa::Gravar(const std::string& NomeArquivo, const std::string& ConteudoXML, const std::string& aPath,
                      bool ConteudoEhUTF8) {
  try {
    std::string nome = u::ExtractFileName(NomeArquivo);
    if (nome.empty()) throw EVAZaDFeException("Nome de arquivo não informado");
    std::string dir = u::ExtractFilePath(NomeArquivo);
    if (dir.empty()) dir = aPath;
    if (dir.empty()) dir = Configuracoes().Arquivos().PathSalvar();
    dir = u::PathWithDelim(dir);
    // Removed before the declaration test, which would otherwise count these markers among its 50
    // bytes.
    std::string xml = u::ReplaceAll(ConteudoXML, "<-><->", "");
    // Text already in UTF-8 only gains a declaration when it has none. Other text is converted,
    // unless it declares UTF-8, in which case it is written as it stands.
    if (ConteudoEhUTF8) {
      if (!DeclaraUTF8(xml)) xml = std::string(u::kDeclaracaoUTF8) + xml;
    } else if (!DeclaraUTF8(xml)) {
      xml = u::ConverteXMLtoUTF8(xml);
    }
    if (!u::ForceDirectories(dir)) throw EVAZaDFeException("Não foi possível criar a pasta: " + dir);
    if (!u::WriteFileAtomic(dir + nome, xml)) throw EVAZaDFeException("Não foi possível gravar o arquivo: " + dir + nome);
    return true;
  } catch (const std::exception& e) {
    // Throws unless the log handler took the failure, so the return below is reached only in that
    // case.
    GerarException("Erro ao salvar.", &e);
    return false;
  }
}

// Tratado is reset first, so without a handler, or with an empty message, the caller sees the
// failure as not handled.
void ZEVIrAZa::FazerLog(const std::string& Msg, bool& Tratado) {
  Tratado = false;
  if (!Msg.empty() && OnGerarLog) OnGerarLog(Msg, Tratado);
}

// Can return normally when the handler sets Tratado, so code after a call must cope with the
// failed state, as Gravar does by returning false.
void ZEVIrAZa::GerarException(const std::string& Msg, const std::exception* E) {
  std::string texto = Msg;
  if (E) texto += std::string("\r\n") + E->what();
  bool tratado = false;
  FazerLog("ERRO: " + texto, tratado);
  if (!tratado) throw EVAZaDFeException(texto);
}

// Null pointers mean "not given" and skip their step. The mail component is reused between
// messages, so it is cleared before being filled, or recipients of an earlier message could
// remain.
void ZEVIrAZa::EnviarEmail(const std::string& sPara, const std::string& sAssunto,
                           const std::vector<std::string>* sMensagem, const std::vector<std::string>* sCC,
                           const std::vector<std::string>* Anexos, const std::string* StreamNFe,
                           const std::string& NomeArq, const std::vector<std::string>* sReplyTo,
                           const std::vector<std::string>* sBCC) {
  if (!FMAIL) throw EVAZaDFeException("Componente VAZaMail não associado");
  FMAIL->Clear();
  FMAIL->AddAddress(sPara);
  FMAIL->SetSubject(sAssunto);
  if (sMensagem) {
    std::string body;
    // The line break goes before every line but the first, so the body does not end in one.
    for (size_t i = 0; i < sMensagem->size(); ++i) body += (i ? "\r\n" : "") + (*sMensagem)[i];
    FMAIL->SetBody(body);
    FMAIL->SetAltBody(u::StripHTML(body));
  }
  FMAIL->ClearAttachments();
  // The document held in memory is attached first, under NomeArq; Anexos are paths of files on
  // disk.
  if (StreamNFe) FMAIL->AddAttachment(*StreamNFe, NomeArq);
  if (Anexos)
    for (const auto& a : *Anexos) FMAIL->AddAttachmentFile(a);
  if (sCC)
    for (const auto& a : *sCC) FMAIL->AddCC(a);
  if (sBCC)
    for (const auto& a : *sBCC) FMAIL->AddBCC(a);
  if (sReplyTo)
    for (const auto& a : *sReplyTo) FMAIL->AddReplyTo(a);
  FMAIL->Send();
}

// ---- Schema files -----------------------------------------------------------------

std::string ZEVIrAZa::NomeServicoToNomeSchema(const std::string&) { return {}; }
// A derived component has to supply the model: with this empty name LerServicoDoModelo and
// LerVersaoDoModelo end in the "ModeloDFe não pode ser vazio" exception.
std::string ZEVIrAZa::GetNomeModeloDFe() { return {}; }
std::string ZEVIrAZa::GetNameSpaceURI() { return {}; }

std::string ZEVIrAZa::VersaoSchemaDoubleToString(double AVersao) {
  return AVersao <= 0 ? std::string() : u::FormatDecimal(AVersao, 2, '.');
}

// Text that is not a number gives 0, which AchaArquivoSchema skips as no version.
double ZEVIrAZa::VersaoSchemaStringToDouble(const std::string& AVersao) {
  return u::StringToFloatDef(AVersao, 0);
}

// Returns what lies between the first separator and ".xsd": "cte_v3.00.xsd" gives "3.00". Without
// a separator the result is empty; without the extension it runs to the end of the name.
std::string ZEVIrAZa::ExtrairVersaoNomeArquivoSchema(const std::string& NomeArquivo) {
  size_t p = NomeArquivo.find(FPSeparadorVersao);
  if (p == std::string::npos) return {};
  p += FPSeparadorVersao.size();
  size_t e = u::FindText(NomeArquivo, ".xsd", p);
  return NomeArquivo.substr(p, e == std::string::npos ? std::string::npos : e - p);
}

// The version is a copy, so the caller does not learn when a file of a lower version was chosen.
std::string ZEVIrAZa::ArquivoSchemaDoServico(const std::string& NomeServico, double VersaoServico) {
  const std::string nome = NomeServicoToNomeSchema(NomeServico);
  if (nome.empty()) return {};
  std::string arq;
  AchaArquivoSchema(nome, VersaoServico, arq);
  return arq;
}

// Only composes the path; unlike AchaArquivoSchema it does not look whether the file exists.
std::string ZEVIrAZa::NomeArqSchemaVersao(const std::string& NomeSchema, double VersaoServico) {
  if (VersaoServico == 0) return {};
  return u::PathWithDelim(Configuracoes().Arquivos().PathSchemas()) + NomeSchema + "_v" +
         u::FormatDecimal(VersaoServico, 2) + ".xsd";
}

// Versao goes in as the version wanted and comes out as the version found, or 0 when nothing fits,
// with ArqSchema empty. An empty NomeSchema leaves both untouched.
void ZEVIrAZa::AchaArquivoSchema(const std::string& NomeSchema, double& Versao, std::string& ArqSchema) {
  if (NomeSchema.empty()) return;
  ArqSchema.clear();
  std::string pasta = Configuracoes().Arquivos().PathSchemas();
  // The list is kept until the folder setting changes, so files added to the same folder after a
  // successful reading are not seen.
  if (pasta != FPathDeSchemas) {
    FListaDeArquivosSchema.clear();
    FPathDeSchemas = pasta;
  }
  if (FListaDeArquivosSchema.empty()) {
    // The error code keeps a missing or unreadable folder from throwing here; it ends the loop,
    // and an empty list then raises the exception below.
    std::error_code ec;
    for (std::filesystem::directory_iterator it(pasta, ec), end; !ec && it != end; it.increment(ec)) {
      std::string nome = it->path().filename().string();
      if (nome.size() > 4 && u::SameText(nome.substr(nome.size() - 4), ".xsd")) FListaDeArquivosSchema.push_back(nome);
    }
    // Directory order is unspecified; sorting makes the choice between equal candidates
    // repeatable.
    std::sort(FListaDeArquivosSchema.begin(), FListaDeArquivosSchema.end(),
              [](const std::string& a, const std::string& b) { return u::LowerCase(a) < u::LowerCase(b); });
    if (FListaDeArquivosSchema.empty())
      throw EVAZaDFeException("Nenhum arquivo de Schema encontrado na pasta: \r\n" + pasta);
  }
  // Version 0 asks for the file without a version suffix and gets no fallback to a versioned one.
  std::string exato = Versao != 0 ? NomeSchema + FPSeparadorVersao + VersaoSchemaDoubleToString(Versao) + ".xsd"
                                  : NomeSchema + ".xsd";
  double achada = 0;
  for (const auto& nome : FListaDeArquivosSchema) {
    if (u::SameText(nome, exato)) {
      ArqSchema = nome;
      achada = Versao;
      break;
    }
  }
  if (ArqSchema.empty() && Versao > 0) {
    // The highest version not above the one asked for; the published files'
    // letter case differs from the computed names, so none of this looks at case.
    std::string prefixo = NomeSchema + FPSeparadorVersao;
    for (const auto& nome : FListaDeArquivosSchema) {
      if (!u::StartsText(prefixo, nome)) continue;
      // The schema name is cut off first, so a "_v" inside it cannot be taken for the separator.
      // With 3.00 and 3.10 on disk and 4.00 wanted, achada rises to 3.10; a file of 4.10 is passed
      // over.
      double v = VersaoSchemaStringToDouble(ExtrairVersaoNomeArquivoSchema(nome.substr(NomeSchema.size())));
      if (v > 0 && v > achada && v <= Versao) {
        achada = v;
        ArqSchema = nome;
      }
    }
  }
  Versao = achada;
  if (!ArqSchema.empty()) ArqSchema = pasta + ArqSchema;
}

// ---- Service address tables ------------------------------------------------------------

void ZEVIrAZa::LerParamsIni(bool ApenasSeNaoLido) {
  if (ApenasSeNaoLido && FPIniParamsCarregado) return;
  TWebServicesConf& ws = Configuracoes().WebServices();
  if (ws.Params.empty()) ws.LerParams();
  std::string text;
  for (const auto& l : ws.Params) text += l + "\n";
  FPIniParams.LoadFromText(text);
  FPIniParamsCarregado = true;
}

// Looks for the key of the exact version, then for the highest version below it, then for the bare
// service name. Versao returns the version of the key used, 0 for the bare name. A missing section
// gives an empty URL and leaves Versao as it was.
void ZEVIrAZa::LerServicoChaveDeParams(const std::string& NomeSessao, const std::string& NomeServico, double& Versao,
                                       std::string& URL) {
  URL.clear();
  LerParamsIni(true);
  if (!FPIniParams.SectionExists(NomeSessao)) return;
  std::string prefixo = u::UpperCase(NomeServico + "_");
  std::string chave = prefixo + u::FormatDecimal(Versao, 2, '.');
  double atual = Versao;
  if (FPIniParams.ReadString(NomeSessao, chave, "").empty()) {
    atual = 0;
    chave.clear();
    for (const auto& k : FPIniParams.ReadSection(NomeSessao)) {
      std::string ku = u::UpperCase(k);
      if (!u::StartsStr(prefixo, ku)) continue;
      double v = u::StringToFloatDef(ku.substr(prefixo.size()), 0);
      // With keys for 2.00 and 3.10 and 4.00 wanted, 3.10 wins. A suffix that is not a number
      // reads as 0 and never passes, which also skips longer service names sharing the prefix.
      if (v > atual && v <= Versao) {
        atual = v;
        chave = k;
      }
    }
  }
  Versao = atual;
  URL = Versao <= 0 ? FPIniParams.ReadString(NomeSessao, NomeServico, "") : FPIniParams.ReadString(NomeSessao, chave, "");
}

void ZEVIrAZa::LerDeParams(const std::string& NomeSessao, const std::string& NomeServico, double& Versao,
                           std::string& Servico) {
  LerServicoChaveDeParams(NomeSessao, NomeServico, Versao, Servico);
}

void ZEVIrAZa::LerServicoDeParams(const std::string& ModeloDFe, const std::string& UF, TpcnTipoAmbiente TipoAmbiente,
                                  const std::string& NomeServico, double& Versao, std::string& URL) {
  std::string servico, soapAction;
  LerServicoDeParams(ModeloDFe, UF, TipoAmbiente, NomeServico, Versao, URL, servico, soapAction);
}

// Finds URL, service and SOAP action for one service. Versao changes only at the end, so every
// section visited is searched with the version first asked for.
void ZEVIrAZa::LerServicoDeParams(const std::string& ModeloDFe, const std::string& UF, TpcnTipoAmbiente TipoAmbiente,
                                  const std::string& NomeServico, double& Versao, std::string& URL,
                                  std::string& Servico, std::string& SoapAction) {
  if (ModeloDFe.empty()) throw EVAZaDFeException("ModeloDFe não pode ser vazio");
  if (UF.empty()) throw EVAZaDFeException("UF não pode ser vazia");
  LerParamsIni(true);
  const std::string& recurso = Configuracoes().WebServices().ResourceName;
  // Model "CTe", state "SP" and taHomologacao give "CTe_SP_H"; the other environment ends in "P".
  std::string sessao =
      ModeloDFe + "_" + UF + "_" + (TipoAmbiente == TpcnTipoAmbiente::taHomologacao ? "H" : "P");
  double versaoTrabalho = Versao;
  auto lerSessao = [&]() {
    // The lookup may have lowered the working version in the previous section, so it starts again
    // from the requested one.
    versaoTrabalho = Versao;
    LerServicoChaveDeParams(sessao, NomeServico, versaoTrabalho, URL);
    Servico.clear();
    SoapAction.clear();
    // The section names other sections that hold the service and SOAP action under the same
    // service keys. Both lookups share the working version, so each can lower it further.
    std::string wsdl = FPIniParams.ReadString(sessao, "WSDL", "");
    if (!wsdl.empty()) LerDeParams(wsdl, NomeServico, versaoTrabalho, Servico);
    std::string acao = FPIniParams.ReadString(sessao, "SoapAction", "");
    if (!acao.empty()) LerDeParams(acao, NomeServico, versaoTrabalho, SoapAction);
  };
  lerSessao();
  std::vector<std::string> visitadas;
  // A section without the URL may name another in "Usar", which is then searched in full. Visited
  // names are kept, so A to B and back to A throws instead of looping for ever.
  while (URL.empty()) {
    for (const auto& v : visitadas)
      if (u::SameText(v, sessao))
        throw EVAZaDFeException("Redirecionamento circular detectado: Sessão \"" + sessao + "\" no arquivo \"" +
                                recurso + "\"");
    visitadas.push_back(sessao);
    if (!FPIniParams.SectionExists(sessao))
      throw EVAZaDFeException("Sessão \"" + sessao + "\", não encontrada no arquivo \"" + recurso + "\"");
    std::string usar = FPIniParams.ReadString(sessao, "Usar", "");
    if (usar.empty())
      throw EVAZaDFeException("URL para o serviço \"" + NomeServico + "\" não encontrada na sessão \"" + sessao +
                              "\" no arquivo \"" + recurso + "\"");
    sessao = usar;
    lerSessao();
  }
  std::string schema = NomeServicoToNomeSchema(NomeServico);
  if (!schema.empty()) {
    // The schema search starts from the requested version, not from the one the table gave, and
    // its result takes precedence: with 4.00 wanted, a URL at 3.10 and a 4.00 schema file, Versao
    // ends as 4.00.
    double v = Versao;
    std::string arq;
    AchaArquivoSchema(schema, v, arq);
    if (!arq.empty() && v > 0) versaoTrabalho = v;
  }
  // A URL stored under the bare service name yields 0; unless a schema supplied a version, the
  // caller's own is kept.
  if (versaoTrabalho > 0) Versao = versaoTrabalho;
}

// Finds the URL as well and drops it, so a service without an address throws here too.
double ZEVIrAZa::LerVersaoDeParams(const std::string& ModeloDFe, const std::string& UF, TpcnTipoAmbiente TipoAmbiente,
                                   const std::string& NomeServico, double VersaoBase) {
  double v = VersaoBase;
  std::string url;
  LerServicoDeParams(ModeloDFe, UF, TipoAmbiente, NomeServico, v, url);
  return v;
}

// UF is given by the caller and may differ from the configured state; only the environment comes
// from the configuration.
void ZEVIrAZa::LerServicoDoModelo(const std::string& UF, const std::string& NomeServico, double VersaoDF,
                                  double& Versao, std::string& URL) {
  Versao = VersaoDF;
  URL.clear();
  LerServicoDeParams(GetNomeModeloDFe(), UF, Configuracoes().WebServices().Ambiente(), NomeServico, Versao, URL);
}

std::string ZEVIrAZa::LerVersaoDoModelo(const std::string& NomeServico, double VersaoDF) {
  auto& ws = Configuracoes().WebServices();
  // The class-qualified call bypasses any override of LerVersaoDeParams in a derived component.
  const double v = ZEVIrAZa::LerVersaoDeParams(GetNomeModeloDFe(), ws.UF(), ws.Ambiente(), NomeServico, VersaoDF);
  return u::FormatDecimal(v, 2);
}

std::string ZEVIrAZa::LerURLDeParams(const std::string& ModeloDFe, const std::string& UF,
                                     TpcnTipoAmbiente TipoAmbiente, const std::string& NomeServico,
                                     double VersaoBase) {
  double v = VersaoBase;
  std::string url;
  LerServicoDeParams(ModeloDFe, UF, TipoAmbiente, NomeServico, v, url);
  return url;
}

}  // namespace dfe
