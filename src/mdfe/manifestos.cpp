/*
 * Turns a manifest tree into XML and back, and signs, checks, stores, mails and prints it, alone
 * or as a list. In TManifesto the writer and reader share one tree, while two strings hold the
 * current text and its signed form; SetXMLOriginal keeps these in step after each generation or
 * load. Signing regenerates the text first, schema validation uses the signed text when there is
 * one, and saving generates only when no text exists yet. TManifestos splits incoming text into
 * items, then runs each operation over them, gathering the messages of the signature and business
 * rule checks. Schema failures travel as exceptions, whereas those two checks return false and
 * leave a message.
 */
#include "mdfe/manifestos.h"

#include "dfe/util.h"
#include "dfe/ssl/facade.h"
#include "dfe/xml/document.h"
#include "dfe/xml/reader.h"
#include "platform/util/dates/datetime.h"
#include "platform/util/text/encoding.h"
#include "platform/util/files/files.h"
#include "platform/util/text/text.h"

namespace mdfe {

namespace pu = platform::util;

namespace {

constexpr const char* kCRLF = "\r\n";

// "encoding" and later "utf-8" within the first 50 characters.
bool DeclaraUTF8(const std::string& s) {
  // Lowercasing makes the test accept UTF-8 and utf-8 alike. The second search starts at the
  // position of "encoding", so a "utf-8" standing before that word does not count.
  const std::string inicio = pu::LowerCase(s.substr(0, 50));
  auto p = inicio.find("encoding");
  return p != std::string::npos && inicio.find("utf-8", p) != std::string::npos;
}

// Our texts are UTF-8 already; any other text gets the UTF-8 declaration in
// place of its own, so a saved file never holds two.
std::string FormaUTF8(const std::string& s) {
  if (DeclaraUTF8(s)) return s;
  return std::string(pu::kDeclaracaoUTF8) + pu::AnyToUtf8(pu::RemoverDeclaracaoXML(s));
}

std::string Juntar(const std::vector<std::string>& linhas) {
  std::string s;
  for (const auto& l : linhas) s += l + kCRLF;
  return s;
}

}  // namespace

// ---- TManifesto -------------------------------------------------------------------------

TManifesto::TManifesto(TManifestos& AOwner) : FOwner(AOwner), FMDFeW(FMDFe), FMDFeR(FMDFe) {
  // Configuracoes() goes through FOwner, which is why the owner must be bound before this body
  // runs. The writer and reader both hold FMDFe, so it has to stay declared ahead of them in the
  // class.
  auto& cfg = Configuracoes();
  FMDFe.Ide.verProc = "VAZaMDFe";
  FMDFe.Ide.modelo = "58";
  FMDFe.infMDFe.versao = VersaoMDFeToDbl(cfg.Geral().VersaoDF());
  FMDFe.Ide.tpAmb = cfg.WebServices().Ambiente();
  FMDFe.Ide.tpEmis = cfg.Geral().FormaEmissao();
}

TVAZaMDFe& TManifesto::Componente() const { return FOwner.VAZaMDFe(); }

void TManifesto::SetXMLOriginal(const std::string& v) {
  // The signed text is derived from the incoming one by a case-insensitive search for a signature
  // tag. Unsigned text clears FXMLAssinado, so an old signature never outlives a changed document
  // and XMLAssinado() knows it must sign again.
  FXMLOriginal = FormaUTF8(v);
  if (pu::LowerCase(FXMLOriginal).find("<signature") != std::string::npos)
    FXMLAssinado = FXMLOriginal;
  else
    FXMLAssinado.clear();
}

const std::string& TManifesto::XMLAssinado() {
  if (FXMLAssinado.empty()) Assinar();
  return FXMLAssinado;
}

std::string TManifesto::NumID() const { return pu::Trim(pu::OnlyNumber(FMDFe.infMDFe.Id)); }

std::string TManifesto::GerarXML() {
  // Kept because generation may change the Id, and the file name is built from it.
  const std::string idAnterior = FMDFe.infMDFe.Id;
  auto& cfg = Configuracoes();
  auto& op = FMDFeW.Gerador.Opcoes;
  // The options are copied from the configuration on every call, so a setting changed after this
  // manifest was created still reaches the next generation.
  op.FormatoAlerta = cfg.Geral().FormatoAlerta();
  op.RetirarAcentos = cfg.Geral().RetirarAcentos;
  op.RetirarEspacos = cfg.Geral().RetirarEspacos;
  op.IdentarXML = cfg.Geral().IdentarXML;
  FMDFeW.Opcoes.NormatizarMunicipios = cfg.Arquivos().NormatizarMunicipios;
  FMDFeW.Opcoes.PathArquivoMunicipios = cfg.Arquivos().PathArquivoMunicipios;
  op.TimeZoneConf = cfg.WebServices().TimeZoneConf;
  FMDFeW.VersaoDF = cfg.Geral().VersaoDF();
  FMDFeW.IdCSRT = cfg.RespTec().IdCSRT;
  FMDFeW.CSRT = cfg.RespTec().CSRT;

  FMDFeW.GerarXml();
  // This replaces both stored texts: if the generated XML carries no signature tag, the earlier
  // signed text is dropped.
  SetXMLOriginal(FMDFeW.Gerador.ArquivoFormatoXML);

  // Only a manifest that already has a file name is renamed, and it stays in its folder. With an
  // empty FNomeArq the name is left to be calculated when the file is saved.
  if (!FNomeArq.empty() && FMDFe.infMDFe.Id != idAnterior)
    FNomeArq = CalcularNomeArquivoCompleto("", pu::ExtractFilePath(FNomeArq));
  FAlertas = Juntar(FMDFeW.Gerador.ListaDeAlertas);
  return FXMLOriginal;
}

void TManifesto::Assinar() {
  auto& ssl = Componente().SSL();
  // The certificate is compared with the issuer's CNPJ or CPF before any work is done, unless
  // AntesDeAssinar is set.
  if (!ssl.AntesDeAssinar) ssl.ValidarCNPJCertificado(FMDFe.emit.CNPJCPF);

  // Signing starts from a fresh generation, so changes made in the tree since the last one are
  // included in the signed text.
  std::string xml = FormaUTF8(GerarXML());
  const std::string assinado = ssl.Assinar(xml, "MDFe", "infMDFe");
  FXMLAssinado = assinado;
  FXMLOriginal = assinado;

  // The signature values are read back from the signed text into the tree, because the second
  // generation below writes from the tree and not from this string.
  dfe::TLeitor leitor;
  leitor.Arquivo = assinado;
  leitor.Grupo = assinado;
  FMDFe.signature.URI = leitor.rAtributo("Reference URI=");
  FMDFe.signature.DigestValue = leitor.rCampo(dfe::TpcnTipoCampo::tcStr, "DigestValue").AsString();
  FMDFe.signature.SignatureValue = leitor.rCampo(dfe::TpcnTipoCampo::tcStr, "SignatureValue").AsString();
  FMDFe.signature.X509Certificate = leitor.rCampo(dfe::TpcnTipoCampo::tcStr, "X509Certificate").AsString();

  // The QR code address needs the Id as it stands after generation. It goes into infMDFeSupl,
  // which lies outside the signed infMDFe group, so adding it after signing leaves the digest
  // valid.
  FMDFe.infMDFeSupl.qrCodMDFe = Componente().GetURLQRCode(FMDFe.Ide.cUF, FMDFe.Ide.tpAmb, FMDFe.Ide.tpEmis,
                                                          FMDFe.infMDFe.Id, FMDFe.infMDFe.versao);
  // Both stored texts are rebuilt with the signature and QR code now in the tree. The file saved
  // below is this regenerated text, so the signature fields must be filled before this call.
  GerarXML();

  auto& arq = Configuracoes().Arquivos();
  if (arq.Salvar && !arq.SalvarApenasMDFeProcessados) {
    if (!FNomeArq.empty())
      Componente().Gravar(FNomeArq, FXMLAssinado, "", true);
    else
      Componente().Gravar(CalcularNomeArquivoCompleto(), FXMLAssinado, "", true);
  }
}

void TManifesto::Falha(const std::string& prefixo, const std::string& msgErro) {
  // The short message ends with the alerts of the last generation or load; the complete one adds
  // the schema error. Both are stored before the throw, so a caller who catches the exception can
  // still read the full text when the configuration shows only the short one.
  FErroValidacao = prefixo + std::to_string(FMDFe.Ide.nMDF) + kCRLF + FAlertas;
  FErroValidacaoCompleto = FErroValidacao + kCRLF + msgErro;
  throw EVAZaMDFeException(Configuracoes().Geral().ExibirErroSchema ? FErroValidacaoCompleto : FErroValidacao);
}

void TManifesto::Validar() {
  FRecusasSchema.clear();
  // Validation does not sign: an unsigned manifest is checked as it stands.
  const std::string xml = FXMLAssinado.empty() ? FXMLOriginal : FXMLAssinado;
  auto& comp = Componente();
  auto& ssl = comp.SSL();

  // The modal group is validated against a schema of its own, so its tag name is needed to cut it
  // out of the document.
  const TSchemaMDFe schModal = comp.IdentificaSchemaModal(xml);
  std::string tagModal;
  switch (schModal) {
    case TSchemaMDFe::schmdfeModalRodoviario: tagModal = "rodo"; break;
    case TSchemaMDFe::schmdfeModalAereo: tagModal = "aereo"; break;
    case TSchemaMDFe::schmdfeModalAquaviario: tagModal = "aquav"; break;
    case TSchemaMDFe::schmdfeModalFerroviario: tagModal = "ferrov"; break;
    default: break;
  }

  // Extracting the MDFe element lets a processed document, wrapped with its protocol, be checked
  // against the plain manifest schema.
  const std::string mdfe = dfe::ObterDFeXML(xml, "MDFe", kNameSpaceMDFe);
  if (mdfe.empty()) Falha("Falha na validação dos dados do Manifesto: ", "MDFe não encontrada no XML");

  // A document without a known modal group has no modal schema; the main
  // schema then rejects it.
  if (!tagModal.empty()) {
    std::string interno;
    auto ini = xml.find("<" + tagModal + ">");
    auto fim = ini == std::string::npos ? ini : xml.find("</" + tagModal + ">", ini);
    // The sums skip the opening tag, whose length is the name plus two brackets. For "rodo" with
    // ini 100 and fim 150, the content starts at 106 and is 150 - 100 - 4 - 2 = 44 long, ending
    // just before the closing tag. If either tag is missing, interno stays empty and an empty
    // group is validated.
    if (ini != std::string::npos && fim != std::string::npos)
      interno = pu::Trim(xml.substr(ini + tagModal.size() + 2, fim - ini - tagModal.size() - 2));
    // The group inherits its namespace from the enclosing document, so once cut out it must
    // declare it again for the schema to recognise its elements.
    const std::string modal = std::string(pu::kDeclaracaoUTF8) + "<" + tagModal + " xmlns=\"" + kNameSpaceMDFe +
                              "\">" + interno + "</" + tagModal + ">";
    std::string msg;
    const std::string schema = comp.GerarNomeArqSchemaModal(xml, FMDFe.infMDFe.versao);
    if (!ssl.Validar(modal, schema, msg)) {
      // The refusals must be collected before Falha, which always throws. A modal failure
      // therefore ends the validation without trying the main schema.
      LerRecusas(modal, schema);
      Falha("Falha na validação do Modal do Manifesto: ", msg);
    }
  }

  std::string msg;
  const std::string schema = comp.GerarNomeArqSchema(TLayOutMDFe::LayMDFeRecepcao, FMDFe.infMDFe.versao);
  if (!ssl.Validar(mdfe, schema, msg)) {
    LerRecusas(mdfe, schema);
    Falha("Falha na validação dos dados do Manifesto: ", msg);
  }
}

// The refusals read again one by one, each named by the field written there.
void TManifesto::LerRecusas(const std::string& AXML, const std::string& ASchema) {
  FRecusasSchema = dfe::RecusasDoSchema(AXML, ASchema);
  std::vector<dfe::TCampoDescrito> campos;
  // The writer fills this local list while generating, so the pointer must be reset before the
  // function returns. Swallowing a std::exception here lets that reset run and keeps the schema
  // error as the one reported. Calling the writer directly, not GerarXML, leaves the stored texts
  // and alerts untouched.
  FMDFeW.Gerador.Descricoes = &campos;
  try {
    FMDFeW.GerarXml();
  } catch (const std::exception&) {
    // named by their tags alone
  }
  FMDFeW.Gerador.Descricoes = nullptr;
  dfe::DescreverRecusas(FRecusasSchema, campos);
}

bool TManifesto::VerificarAssinatura() {
  std::string msg;
  bool ok = false;
  // Checking never signs: a fresh signature of our own would prove nothing
  // about the document, and signing needs the certificate.
  if (FXMLAssinado.empty() || !dfe::XmlEstaAssinado(FXMLAssinado)) {
    msg = "Documento não assinado";
  } else {
    const std::string mdfe = dfe::ObterDFeXML(FXMLAssinado, "MDFe", kNameSpaceMDFe);
    if (mdfe.empty())
      msg = "MDFe não encontrada no XML";
    else
      ok = Componente().SSL().VerificarAssinatura(mdfe, msg, "infMDFe");
  }
  // The message is written on failure alone, so the returned value, not this text, tells the
  // outcome.
  if (!ok) FErroValidacao = "Falha na validação da assinatura do Manifesto: " + std::to_string(FMDFe.Ide.nMDF) +
                            kCRLF + msg;
  return ok;
}

bool TManifesto::ValidarRegrasdeNegocios() {
  auto& cfg = Configuracoes();
  const auto& ide = FMDFe.Ide;
  const auto& emit = FMDFe.emit;
  const std::string& id = FMDFe.infMDFe.Id;
  std::string erros;
  // Each broken rule adds its own line, so one call reports them all instead of stopping at the
  // first.
  auto regra = [&](bool falha, const char* msg) {
    if (falha) erros += std::string(msg) + kCRLF;
  };
  // Positions count from 1 and include the "MDFe" prefix of the Id, so parte(5, 2) takes the first
  // two digits of the key. An Id too short for the requested piece gives an empty string instead
  // of an exception.
  auto parte = [&](size_t pos, size_t n) { return id.size() >= pos - 1 + n ? id.substr(pos - 1, n) : std::string(); };

  regra(!dfe::ValidarCodigoDFe(ide.cMDF, ide.nMDF, 8), "897-Rejeição: Código numérico em formato inválido ");
  regra(ide.tpAmb != cfg.WebServices().Ambiente(),
        "252-Rejeição: Tipo do ambiente do MDF-e difere do ambiente do Web Service");
  // The first two digits of a municipality code are its state code: 3550308 gives "35".
  regra(std::to_string(emit.enderEmit.cMun).substr(0, 2) != std::to_string(cfg.WebServices().UFCodigo()),
        "226-Rejeição: Código da UF do Emitente diverge da UF autorizadora");
  regra(emit.enderEmit.UF != cfg.WebServices().UF(),
        "247-Rejeição: Sigla da UF do Emitente difere da UF do Web Service");

  const auto partes = pu::DecodeDateTime(ide.dhEmi);
  const int ano = partes.Year, mes = partes.Month;
  std::string cnpj = pu::OnlyNumber(emit.CNPJCPF);
  // The key reserves 14 digits for the issuer, so an 11-digit CPF gets three leading zeros.
  if (cnpj.size() < 14) cnpj = std::string(14 - cnpj.size(), '0') + cnpj;
  // Compares the key piece by piece with the tree: state, two-digit year, month, issuer, model,
  // series, number, emission type and numeric code. A date in March 2024 must give "24" and "03".
  // The last digit, at position 48, is not compared here.
  const bool chaveOk = parte(5, 2) == pu::IntToStrZero(ide.cUF, 2) &&
                       parte(7, 2) == pu::IntToStrZero(ano % 100, 2) && parte(9, 2) == pu::IntToStrZero(mes, 2) &&
                       parte(11, 14) == cnpj && parte(25, 2) == ide.modelo &&
                       parte(27, 3) == pu::IntToStrZero(ide.serie, 3) &&
                       parte(30, 9) == pu::IntToStrZero(ide.nMDF, 9) && parte(39, 1) == dfe::TpEmisToStr(ide.tpEmis) &&
                       parte(40, 8) == pu::IntToStrZero(ide.cMDF, 8);
  regra(!chaveOk,
        "227-Rejeição: Chave de Acesso do Campo Id difere da concatenação dos campos correspondentes");
  // Text comparison works because both sides have two digits. An Id too short to hold the year
  // yields an empty string, which sorts lower and so breaks this rule too.
  regra(parte(7, 2) < "12", "666-Rejeição: Ano da chave de acesso é inferior a 2012");
  const auto& prop = FMDFe.rodo.veicTracao.prop.CNPJCPF;
  // The rule breaks only when every condition holds: version 3.00, a carrier type filled in, own
  // cargo, road transport, and a traction vehicle with no separate owner or one owned by the
  // issuer.
  regra(cfg.Geral().VersaoDF() == TVersaoMDFe::ve300 && ide.tpTransp != TTransportadorMDFe::ttNenhum &&
            ide.tpEmit == TTpEmitenteMDFe::teTranspCargaPropria && ide.modal == TModalMDFe::moRodoviario &&
            (prop.empty() || prop == emit.CNPJCPF),
        "458-Rejeição: Tipo de transportador (tpTransp) não deve ser preenchido");

  if (!erros.empty())
    FErroRegrasdeNegocios = "Erro(s) nas Regras de negócios do Manifesto: " + std::to_string(ide.nMDF) + kCRLF + erros;
  else
    FErroRegrasdeNegocios.clear();
  return erros.empty();
}

bool TManifesto::LerXML(const std::string& AXML) {
  // The text is stored before entities are decoded, so the stored XML keeps them as received and
  // only the reader's copy changes.
  SetXMLOriginal(AXML);
  // Accented letters written as named entities ("S&Atilde;O") become letters
  // before reading; the five XML entities stay for the reader to decode field
  // by field, so escaped text never turns into markup.
  FMDFeR.Leitor.Arquivo = pu::DecodeLatinLetterEntities(pu::RemoverDeclaracaoXML(FXMLOriginal));
  FMDFeR.LerXml();
  // Content the model has no place for is named in the alerts: nothing is
  // dropped without a word.
  FAlertas.clear();
  // The line break goes between alerts, so a single alert has none and no alerts leave the text
  // empty.
  for (const auto& a : FMDFeR.Alertas) FAlertas += (FAlertas.empty() ? "" : "\r\n") + a;
  return true;
}

std::string TManifesto::CalcularNomeArquivo() const {
  const std::string id = NumID();
  // Files are named after the key digits, so a manifest must have its Id generated or read before
  // it can be named.
  if (id.empty()) throw EVAZaMDFeException("ID Inválido. Impossível Salvar XML");
  return id + "-mdfe.xml";
}

std::string TManifesto::CalcularPathArquivo() {
  auto& arq = Configuracoes().Arquivos();
  // The folder depends on a date: the emission date when configured, otherwise the current one, in
  // which case the same manifest can resolve to different folders over time.
  const pu::TDateTime data = arq.EmissaoPathMDFe ? FMDFe.Ide.dhEmi : pu::Now();
  return pu::PathWithDelim(arq.GetPathMDFe(data, FMDFe.emit.CNPJCPF, FMDFe.emit.IE));
}

std::string TManifesto::CalcularNomeArquivoCompleto(std::string NomeArquivo, std::string PathArquivo) {
  if (NomeArquivo.empty()) NomeArquivo = CalcularNomeArquivo();
  // A folder inside NomeArquivo wins over PathArquivo. Otherwise the given path is used, and the
  // configured folder serves only when both are without one.
  if (!pu::ExtractFilePath(NomeArquivo).empty())
    PathArquivo.clear();
  else if (PathArquivo.empty())
    PathArquivo = CalcularPathArquivo();
  else
    PathArquivo = pu::PathWithDelim(PathArquivo);
  return PathArquivo + NomeArquivo;
}

bool TManifesto::GravarXML(const std::string& NomeArquivo, const std::string& PathArquivo) {
  // Generation must come before the name, since the name is built from the Id. Existing text is
  // saved as it is, so later changes to the tree reach the file only after another GerarXML.
  if (FXMLOriginal.empty()) GerarXML();
  FNomeArq = CalcularNomeArquivoCompleto(NomeArquivo, PathArquivo);
  return Componente().Gravar(FNomeArq, FXMLOriginal, "", true);
}

bool TManifesto::GravarStream(std::string& AStream) {
  if (FXMLOriginal.empty()) GerarXML();
  AStream = FXMLOriginal;
  return true;
}

void TManifesto::EnviarEmail(const std::string& sPara, const std::string& sAssunto,
                             const std::vector<std::string>& sMensagem, bool EnviaPDF,
                             const std::vector<std::string>* sCC, const std::vector<std::string>* Anexos,
                             const std::vector<std::string>* sReplyTo) {
  auto& comp = Componente();
  if (!comp.MAIL()) throw EVAZaMDFeException("Componente VAZaMail não associado");

  // Working on a copy keeps the generated PDF out of the caller's attachment list.
  std::vector<std::string> anexos = Anexos ? *Anexos : std::vector<std::string>();
  std::string stream;
  GravarStream(stream);
  if (EnviaPDF) {
    // Without a printer the mail still goes out, with the XML but no PDF.
    if (auto* damdfe = comp.DAMDFE()) {
      damdfe->ImprimirDAMDFePDF(&FMDFe);
      // The printer does not hand back the file it wrote, so the path is rebuilt here and must
      // match the printer's own naming.
      anexos.push_back(pu::PathWithDelim(damdfe->GetPathPDF()) + NumID() + "-mdfe.pdf");
    }
  }
  comp.EnviarEmail(sPara, sAssunto, &sMensagem, sCC, &anexos, &stream, NumID() + "-mdfe.xml", sReplyTo, nullptr);
}

// ---- TManifestos ---------------------------------------------------------------------------

TManifesto& TManifestos::Insert(int Index) {
  return FItens.Insert(Index, std::make_unique<TManifesto>(*this));
}

void TManifestos::GerarMDFe() {
  for (auto& m : FItens) m.GerarXML();
}

void TManifestos::Assinar() {
  for (auto& m : FItens) m.Assinar();
}

void TManifestos::Validar() {
  // A failing item throws, so the items after it are not validated in this call.
  for (auto& m : FItens) m.Validar();
}

bool TManifestos::VerificarAssinatura(std::string& Erros) {
  Erros.clear();
  // An empty list counts as a failure here, whereas ValidarRegrasdeNegocios returns true for one.
  if (FItens.Count() == 0) {
    Erros = "Nenhum MDFe carregado";
    return false;
  }
  bool ok = true;
  for (auto& m : FItens)
    if (!m.VerificarAssinatura()) {
      ok = false;
      Erros += m.ErroValidacao() + kCRLF;
    }
  return ok;
}

bool TManifestos::ValidarRegrasdeNegocios(std::string& Erros) {
  Erros.clear();
  bool ok = true;
  for (auto& m : FItens)
    if (!m.ValidarRegrasdeNegocios()) {
      ok = false;
      Erros += m.ErroRegrasdeNegocios() + kCRLF;
    }
  return ok;
}

bool TManifestos::GravarXML(const std::string& PathNomeArquivo) {
  const std::string nome = pu::ExtractFileName(PathNomeArquivo);
  const std::string pasta = pu::ExtractFilePath(PathNomeArquivo);
  bool ok = true;
  // When the argument holds only a folder, nome is empty and each item builds its name from its
  // own key. The loop stops at the first item that could not be saved.
  for (int i = 0; i < FItens.Count() && ok; ++i) ok = FItens.Items(i).GravarXML(nome, pasta);
  return ok;
}

bool TManifestos::LoadFromString(const std::string& AXMLString, bool AGerarMDFe) {
  std::string resto = DeclaraUTF8(AXMLString) ? pu::RemoverDeclaracaoXML(AXMLString) : AXMLString;
  const std::string fimMDFe = "</MDFe>";
  // Remembering the earlier count separates the manifests added by this text from those already in
  // the list.
  const int antes = FItens.Count();
  FMsgErro.clear();
  while (true) {
    const auto pMDFe = resto.find(fimMDFe);
    if (pMDFe == std::string::npos) break;
    size_t fim = pMDFe + fimMDFe.size();
    // The processed wrapper counts only when it closes around this manifest:
    // no other manifest starts before it, so a bare manifest followed by a
    // processed one stays two items.
    for (const std::string wrapper : {"</mdfeProc>", "</procMDFe>"}) {
      const auto pw = resto.find(wrapper, pMDFe);
      if (pw == std::string::npos) continue;
      // For a bare manifest followed by a processed one, the text between the first </MDFe> and
      // </mdfeProc> contains "<MDFe ", so the first piece ends at its own closing tag. The next
      // pass finds nothing but the protocol in between and takes the wrapper's end.
      const std::string entre = resto.substr(fim, pw - fim);
      if (entre.find("<MDFe ") == std::string::npos && entre.find("<MDFe>") == std::string::npos) {
        fim = pw + wrapper.size();
        break;
      }
    }
    // The piece starts at the beginning of what remains, so an opening wrapper tag before the
    // manifest goes with it. Each pass removes at least one </MDFe>, which guarantees the loop
    // ends.
    const std::string peca = resto.substr(0, fim);
    resto = pu::Trim(resto.substr(fim));
    auto& m = Add();
    m.LerXML(peca);
    if (AGerarMDFe) m.GerarXML();
  }
  if (FItens.Count() == antes) {
    // A general XML problem is reported first; the missing closing tag is named only when none was
    // found.
    FMsgErro = dfe::ProblemaDoXML(AXMLString);
    if (FMsgErro.empty()) FMsgErro = "Nenhum MDF-e encontrado no XML (falta " + fimMDFe + ")";
  }
  // The result covers the whole list, including items loaded earlier; FMsgErro is what speaks for
  // this text alone.
  return FItens.Count() > 0;
}

bool TManifestos::LoadFromFile(const std::string& CaminhoArquivo, bool AGerarMDFe) {
  auto bytes = pu::ReadFileBytes(CaminhoArquivo);
  if (!bytes) throw EVAZaMDFeException("Arquivo: " + CaminhoArquivo + " não encontrado.");
  const int antes = FItens.Count();
  // The byte order mark is resolved first, because the search for a UTF-8 declaration needs
  // readable text.
  std::string texto = pu::DecodeByteOrderMark(*bytes);
  if (!DeclaraUTF8(texto)) texto = pu::AnyToUtf8(texto);
  if (!LoadFromString(texto, AGerarMDFe)) return false;
  // Only the new items receive the path, and only after loading. Any generation asked for has
  // already run with an empty file name, so it cannot rename the loaded file.
  for (int i = antes; i < FItens.Count(); ++i) FItens.Items(i).SetNomeArq(CaminhoArquivo);
  return true;
}

bool TManifestos::LoadFromStream(const std::string& AStream, bool AGerarMDFe) {
  return LoadFromString(AStream, AGerarMDFe);
}

// ---- Printing ----------------------------------------------------------------------------------------

void TManifesto::Imprimir() { Componente().DAMDFEObrigatorio().ImprimirDAMDFe(&FMDFe); }
void TManifesto::ImprimirPDF() { Componente().DAMDFEObrigatorio().ImprimirDAMDFePDF(&FMDFe); }
bool TManifesto::ImprimirPDF(std::string& AStream) {
  // The printer is obtained before the stream is cleared, so when none is linked the exception
  // leaves the caller's content intact.
  auto& damdfe = Componente().DAMDFEObrigatorio();
  AStream.clear();
  damdfe.ImprimirDAMDFePDF(AStream, &FMDFe);
  return true;
}

// A null manifest asks the printer for the whole list, where the methods of TManifesto pass their
// own tree.
void TManifestos::Imprimir() { FVAZaMDFe.DAMDFEObrigatorio().ImprimirDAMDFe(nullptr); }
void TManifestos::ImprimirPDF() { FVAZaMDFe.DAMDFEObrigatorio().ImprimirDAMDFePDF(nullptr); }
bool TManifestos::ImprimirPDF(std::string& AStream) {
  auto& damdfe = FVAZaMDFe.DAMDFEObrigatorio();
  AStream.clear();
  damdfe.ImprimirDAMDFePDF(AStream, nullptr);
  return true;
}

}  // namespace mdfe
