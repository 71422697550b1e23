/*
 * Takes one CT-e document through generation, signing, schema and rule checks, saving, printing
 * and e-mail. The model FCTe is the centre: the writer turns it into XML and the reader fills it
 * from XML, and both paths pass through SetXMLOriginal, which updates the stored text and its
 * signed twin together. Assinar generates the XML itself, while Validar and VerificarAssinatura
 * work on the stored texts and need an earlier GerarXML, Assinar or LerXML. Validar reports a
 * failure by exception; VerificarAssinatura and ValidarRegrasdeNegocios return false and keep a
 * message.
 */
#include "cte/conhecimento.h"

#include "cte/xml/protcte.h"
#include "dfe/util.h"
#include "dfe/ssl/facade.h"
#include "dfe/xml/reader.h"
#include "platform/util/dates/datetime.h"
#include "platform/util/text/encoding.h"
#include "platform/util/files/files.h"
#include "platform/util/numbers/numbers.h"
#include "platform/util/text/text.h"

namespace cte {

namespace pu = platform::util;

namespace {

const std::string kDeclaracaoUTF8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// The text as it is when it already declares UTF-8, else with that declaration.
std::string FormaUTF8(const std::string& xml) {
  // Only the first 50 characters are searched, in lower case; the declaration above is 38
  // characters long and fits. The charset must come after the word encoding to count.
  std::string inicio = pu::LowerCase(xml.substr(0, 50));
  size_t enc = inicio.find("encoding");
  if (enc != std::string::npos && inicio.find("utf-8", enc) != std::string::npos) return xml;
  return kDeclaracaoUTF8 + xml;
}

}  // namespace

// Confirmed codes are a subset of the processed ones. The cancelled codes are in neither set, so a
// document with status 101 is neither Confirmado nor Processado.
bool cStatConfirmado(int AValue) { return AValue == 100 || AValue == 150; }
bool cStatProcessado(int AValue) {
  return AValue == 100 || AValue == 110 || AValue == 150 || AValue == 301 || AValue == 302;
}
bool cStatCancelado(int AValue) { return AValue == 101 || AValue == 151 || AValue == 155; }

TSchemaCTe IdentificaSchemaModal(const std::string& AXML) {
  // The start mark leaves out the closing bracket because the infModal tag can carry attributes.
  std::string modal = pu::Trim(pu::RetornarConteudoEntre(AXML, "<infModal", "</infModal>"));
  const std::pair<const char*, TSchemaCTe> modais[] = {
      {"<rodo>", TSchemaCTe::schcteModalRodoviario},   {"<rodoOS>", TSchemaCTe::schcteModalRodoviarioOS},
      {"<aereo>", TSchemaCTe::schcteModalAereo},       {"<aquav>", TSchemaCTe::schcteModalAquaviario},
      {"<duto>", TSchemaCTe::schcteModalDutoviario},   {"<ferrov>", TSchemaCTe::schcteModalFerroviario},
      {"<multimodal>", TSchemaCTe::schcteMultiModal},
  };
  // The tags are compared with their closing bracket, so <rodo> does not match inside <rodoOS>.
  // With more than one group present, the order of the table decides, not the order in the text.
  for (const auto& [tag, schema] : modais)
    if (modal.find(tag) != std::string::npos) return schema;
  return TSchemaCTe::schErro;
}

// The writer and the reader are built on *FCTe, so FCTe must stay declared before them in the
// class: members are initialised in declaration order. The body then copies the configured model,
// version, environment and emission form into the new document; later changes to the configuration
// do not reach these fields by themselves.
Conhecimento::Conhecimento(TVAZaCTeComponente& AComponente)
    : FComponente(AComponente),
      FCTe(std::make_unique<TCTe>()),
      FCTeW(std::make_unique<TCTeW>(*FCTe)),
      FCTeR(std::make_unique<TCTeR>(*FCTe)) {
  auto& conf = Configuracoes();
  auto& ide = FCTe->ide;
  ide.tpCTe = TpcteTipoCTe::tcNormal;
  ide.verProc = "VAZaCTe";
  ide.indGlobalizado = dfe::TIndicador::tiNao;
  FCTe->infCTeNorm.infCteSub.indAlteraToma = dfe::TIndicador::tiNao;
  ide.modelo = pu::StrToIntDef(ModeloCTeToStr(conf.Geral().ModeloDF()), 57);
  FCTe->infCTe.versao = VersaoCTeToDbl(conf.Geral().VersaoDF());
  ide.tpAmb = conf.WebServices().Ambiente();
  ide.tpEmis = conf.Geral().FormaEmissao();
  // The printer is optional here; without one tpImp keeps the value the model gave it.
  if (auto* dacte = FComponente.DACTE()) ide.tpImp = dacte->GetTipoDACTE();
}

void Conhecimento::SetXMLOriginal(const std::string& AValue) {
  FXMLOriginal = FormaUTF8(AValue);
  // FXMLAssinado is either equal to FXMLOriginal or empty, so a signed text from an earlier step
  // cannot outlive a new unsigned one.
  FXMLAssinado = dfe::XmlEstaAssinado(FXMLOriginal) ? FXMLOriginal : std::string();
}

std::string Conhecimento::NumID() const { return pu::Trim(pu::OnlyNumber(FCTe->infCTe.Id)); }

std::string Conhecimento::GerarXML() {
  auto& conf = Configuracoes();
  // Kept before writing, because the writer can recompute the key and replace the Id in the model.
  std::string idAnterior = FCTe->infCTe.Id;

  // The options are copied at each generation, so a configuration change takes effect at the next
  // GerarXML without rebuilding the writer.
  auto& og = FCTeW->Gerador.Opcoes;
  og.FormatoAlerta = conf.Geral().FormatoAlerta();
  og.RetirarAcentos = conf.Geral().RetirarAcentos;
  og.RetirarEspacos = conf.Geral().RetirarEspacos;
  og.IdentarXML = conf.Geral().IdentarXML;
  FCTeW->Opcoes.NormatizarMunicipios = conf.Arquivos().NormatizarMunicipios;
  FCTeW->Opcoes.PathArquivoMunicipios = conf.Arquivos().PathArquivoMunicipios;
  og.TimeZoneConf = conf.WebServices().TimeZoneConf;
  FCTeW->IdCSRT = conf.RespTec().IdCSRT;
  FCTeW->CSRT = conf.RespTec().CSRT;

  FCTeW->GerarXml();
  SetXMLOriginal(FCTeW->Gerador.ArquivoFormatoXML);

  // A recomputed key renames the file in the folder it already had.
  if (!NomeArq.empty() && idAnterior != FCTe->infCTe.Id)
    NomeArq = CalcularNomeArquivoCompleto("", pu::ExtractFilePath(NomeArq));

  FAlertas.clear();
  for (size_t i = 0; i < FCTeW->Gerador.ListaDeAlertas.size(); ++i) {
    if (i) FAlertas += "\r\n";
    FAlertas += FCTeW->Gerador.ListaDeAlertas[i];
  }
  return FXMLOriginal;
}

// Works in two passes. The first generates and signs the XML; the signature values are then read
// back into the model and the QR code address is added, and the second GerarXML writes the final
// text from that completed model.
void Conhecimento::Assinar() {
  auto& comp = FComponente.Componente();
  auto& conf = Configuracoes();
  // The certificate is checked against the issuer's CNPJ only when no AntesDeAssinar hook is set.
  if (!comp.SSL().AntesDeAssinar) comp.SSL().ValidarCNPJCertificado(FCTe->emit.CNPJ);

  // Through the single-byte code page and back, as the document travels in it.
  std::string xml = pu::Win1252ToUtf8(pu::Utf8ToWin1252(FormaUTF8(GerarXML())));

  std::string raiz;
  // The root name comes from the configured model, whereas NomeElemento takes it from the model
  // number held in the document; the constructor starts the two off equal.
  switch (conf.Geral().ModeloDF()) {
    case TModeloCTe::moCTeOS: raiz = "CTeOS"; break;
    case TModeloCTe::moGTVe: raiz = "GTVe"; break;
    default: raiz = "CTe"; break;
  }
  std::string assinado = comp.SSL().Assinar(xml, raiz, "infCte");
  FXMLAssinado = assinado;
  FXMLOriginal = assinado;

  // GerarXML writes from the model alone, so the signature has to be stored there or the second
  // pass would lose it.
  dfe::TLeitor leitor;
  leitor.Grupo = assinado;
  FCTe->signature.URI = leitor.rAtributo("Reference URI=");
  FCTe->signature.DigestValue = leitor.rCampo(dfe::TpcnTipoCampo::tcStr, "DigestValue").AsString();
  FCTe->signature.SignatureValue = leitor.rCampo(dfe::TpcnTipoCampo::tcStr, "SignatureValue").AsString();
  FCTe->signature.X509Certificate = leitor.rCampo(dfe::TpcnTipoCampo::tcStr, "X509Certificate").AsString();

  // Must run after the first generation, which settles the Id passed here, and before the second
  // one, which writes the address into the XML.
  FCTe->infCTeSupl.qrCodCTe = FComponente.GetURLQRCode(FCTe->ide.cUF, FCTe->ide.tpAmb, FCTe->ide.tpEmis,
                                                       FCTe->infCTe.Id, FCTe->infCTe.versao);
  // Replaces both stored texts through SetXMLOriginal, so the file saved below holds this second
  // text and not the direct result of the signing call.
  GerarXML();

  if (conf.Arquivos().Salvar && !conf.Arquivos().SalvarApenasCTeProcessados) {
    std::string nome = NomeArq.empty() ? CalcularNomeArquivoCompleto() : NomeArq;
    comp.Gravar(nome, FXMLAssinado);
  }
}

// Gives the root element and, when a pointer is passed, the matching reception layout. A model
// other than 67 or 64 falls into the plain CT-e case.
std::string Conhecimento::NomeElemento(TLayOutCTe* ALayOut) const {
  bool ok = false;
  TModeloCTe modelo = StrToModeloCTe(ok, std::to_string(FCTe->ide.modelo));
  switch (modelo) {
    case TModeloCTe::moCTeOS:
      if (ALayOut) *ALayOut = TLayOutCTe::LayCTeRecepcaoOS;
      return "CTeOS";
    case TModeloCTe::moGTVe:
      if (ALayOut) *ALayOut = TLayOutCTe::LayCTeRecepcaoGTVe;
      return "GTVe";
    default:
      if (ALayOut) *ALayOut = TLayOutCTe::LayCTeRecepcao;
      return "CTe";
  }
}

void Conhecimento::Validar() {
  auto& comp = FComponente.Componente();
  auto& conf = Configuracoes();
  // The signed text is preferred; an unsigned document is still checked, using the text last
  // generated or read.
  std::string xml = FXMLAssinado.empty() ? FXMLOriginal : FXMLAssinado;

  std::string modal = pu::Trim(pu::RetornarConteudoEntre(xml, "<infModal", "</infModal>"));
  // The namespace is removed first so that the plain opening tag can be found below; it is put
  // back on the new root.
  modal = pu::ReplaceAll(modal, " xmlns=\"" + std::string(kNameSpaceCTe) + "\"", "", true);
  TSchemaCTe schemaModal = IdentificaSchemaModal(xml);
  const char* nomeModal = nullptr;
  switch (schemaModal) {
    case TSchemaCTe::schcteModalAereo: nomeModal = "aereo"; break;
    case TSchemaCTe::schcteModalAquaviario: nomeModal = "aquav"; break;
    case TSchemaCTe::schcteModalDutoviario: nomeModal = "duto"; break;
    case TSchemaCTe::schcteModalFerroviario: nomeModal = "ferrov"; break;
    case TSchemaCTe::schcteModalRodoviario: nomeModal = "rodo"; break;
    case TSchemaCTe::schcteMultiModal: nomeModal = "multimodal"; break;
    case TSchemaCTe::schcteModalRodoviarioOS: nomeModal = "rodoOS"; break;
    default: break;
  }
  // The modal group is checked as a document of its own, so it is rebuilt with its tag as the root
  // and the namespace on it. For road transport the result is <rodo xmlns="...">content</rodo>,
  // without the infModal wrapper.
  if (nomeModal) {
    std::string n = nomeModal;
    modal = "<" + n + " xmlns=\"" + std::string(kNameSpaceCTe) + "\">" +
            pu::Trim(pu::RetornarConteudoEntre(modal, "<" + n + ">", "</" + n + ">")) + "</" + n + ">";
  }
  modal = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>" + modal;

  TLayOutCTe layout{};
  std::string elemento = NomeElemento(&layout);
  std::string documento = dfe::ObterDFeXML(xml, elemento, kNameSpaceCTe);
  const std::string numero = std::to_string(FCTe->ide.nCT);

  // Always ends in an exception, so nothing after a call to it runs. The short message holds the
  // document number and the alerts; the complete one adds the schema error, and ExibirErroSchema
  // chooses which of them is thrown. Both stay readable afterwards.
  auto falhar = [&](const std::string& inicio, const std::string& erro) {
    FErroValidacao = inicio + numero + "\r\n" + FAlertas;
    FErroValidacaoCompleto = FErroValidacao + "\r\n" + erro;
    throw EVAZaCTeException(conf.Geral().ExibirErroSchema ? FErroValidacaoCompleto : FErroValidacao);
  };

  if (documento.empty()) falhar("Falha na validação dos dados do Conhecimento: ", elemento + " não encontrada no XML");

  std::string erro;
  auto& ide = FCTe->ide;
  bool normal = ide.tpCTe == TpcteTipoCTe::tcNormal || ide.tpCTe == TpcteTipoCTe::tcSubstituto;
  // The modal check applies to normal and substitute documents only: model 57 with whichever
  // modal, and model 67 only for road transport other than the carriage of valuables. A model 64
  // document goes straight to the main schema.
  bool validaModal = normal && (ide.modelo == 57 || (ide.modelo == 67 && ide.modal == dfe::TpcteModal::mdRodoviario &&
                                                     ide.tpServ != TpcteTipoServico::tsTranspValores));
  // The refusals read again one by one, each named by the field written there.
  auto recusas = [&](const std::string& texto, const std::string& schema) {
    FRecusasSchema = dfe::RecusasDoSchema(texto, schema);
    std::vector<dfe::TCampoDescrito> campos;
    try {
      // A second writer over the same model collects the field descriptions, leaving FCTeW and the
      // stored XML texts alone. If it throws, the refusals are still kept.
      TCTeW w(*FCTe);
      w.Gerador.Descricoes = &campos;
      w.GerarXml();
    } catch (const std::exception&) {
      // named by their tags alone
    }
    dfe::DescreverRecusas(FRecusasSchema, campos);
  };
  // Cleared before the two checks, so a successful run leaves no refusals from an earlier one.
  FRecusasSchema.clear();
  if (validaModal) {
    const std::string schemaModal = FComponente.GerarNomeArqSchemaModal(xml, FCTe->infCTe.versao);
    if (!comp.SSL().Validar(modal, schemaModal, erro)) {
      recusas(modal, schemaModal);
      falhar("Falha na validação do Modal do Conhecimento: ", erro);
    }
  }

  // Reached only when the modal part passed or was not checked; a modal error therefore hides
  // errors of the main schema until it is solved.
  const std::string schema = FComponente.GerarNomeArqSchema(layout, FCTe->infCTe.versao);
  if (!comp.SSL().Validar(documento, schema, erro)) {
    recusas(documento, schema);
    falhar("Falha na validação dos dados do Conhecimento: ", erro);
  }
}

bool Conhecimento::VerificarAssinatura() {
  std::string elemento = NomeElemento();
  const std::string inicio = "Falha na validação da assinatura do Conhecimento: " + std::to_string(FCTe->ide.nCT);
  // An unsigned document has no signature that could hold: signing it here
  // would only check our own fresh signature.
  if (FXMLAssinado.empty() || !dfe::XmlEstaAssinado(FXMLAssinado)) {
    FErroValidacao = inicio + "\r\n" + "Documento não assinado";
    return false;
  }
  std::string documento = dfe::ObterDFeXML(FXMLAssinado, elemento, kNameSpaceCTe);
  std::string erro;
  bool ok;
  if (documento.empty()) {
    erro = elemento + " não encontrada no XML";
    ok = false;
  } else {
    ok = FComponente.Componente().SSL().VerificarAssinatura(documento, erro, "infCte");
  }
  // The message is written on failure only, so ErroValidacao means something for this check just
  // after a false result.
  if (!ok) FErroValidacao = inicio + "\r\n" + erro;
  return ok;
}

// Compares the Id with the fields it is built from. Positions count from 1 and include the
// three-letter prefix, so the key itself starts at 4. The last digit of the key, at position 47,
// is not compared here.
bool Conhecimento::ValidarConcatChave() {
  const auto& ide = FCTe->ide;
  std::string id = FCTe->infCTe.Id;
  auto partes = pu::DecodeDateTime(ide.dhEmi);
  // Both ends are inclusive: parte(4, 5) is substr(3, 2). An Id too short for the range gives an
  // empty text, which makes the comparison fail instead of throwing.
  auto parte = [&](size_t ini, size_t fim) { return id.size() >= fim ? id.substr(ini - 1, fim - ini + 1) : ""; };
  std::string cnpj = pu::PadRight(pu::OnlyNumber(FCTe->emit.CNPJ), 14, '0');
  // Numbers are compared at their fixed width: year 2024 is 24, series 1 is 001 and number 1234 is
  // 000001234.
  return parte(4, 5) == pu::IntToStrZero(ide.cUF, 2) && parte(6, 7) == pu::IntToStrZero(partes.Year % 100, 2) &&
         parte(8, 9) == pu::IntToStrZero(partes.Month, 2) && parte(10, 23) == cnpj &&
         parte(24, 25) == std::to_string(ide.modelo) && parte(26, 28) == pu::IntToStrZero(ide.serie, 3) &&
         parte(29, 37) == pu::IntToStrZero(ide.nCT, 9) && parte(38, 38) == dfe::TpEmisToStr(ide.tpEmis) &&
         parte(39, 46) == pu::IntToStrZero(ide.cCT, 8);
}

bool Conhecimento::ValidarRegrasdeNegocios() {
  auto& conf = Configuracoes();
  const auto& ide = FCTe->ide;
  std::string erros;
  // Each broken rule adds a line and the checks go on, so the caller gets the whole list at once.
  auto regra = [&](bool falhou, const char* msg) {
    if (falhou) erros += std::string(msg) + "\r\n";
  };
  regra(!ValidarConcatChave(),
        "502-Rejeição: Erro na Chave de Acesso - Campo Id não corresponde à concatenação dos campos correspondentes");
  regra(!dfe::ValidarCodigoDFe(ide.cCT, ide.nCT, 8), "897-Rejeição: Código numérico em formato inválido ");
  regra(conf.WebServices().Ambiente() != ide.tpAmb,
        "252-Rejeição: Ambiente informado diverge do Ambiente de recebimento (Tipo do ambiente do CT-e difere do "
        "ambiente do Web Service)");
  regra(ide.serie > 889, "503-Rejeição: Série utilizada fora da faixa permitida no Web Service (0-889)");
  // The first two digits of the municipality code are its state: 3550308 gives 35.
  regra(std::to_string(FCTe->emit.enderEmit.cMun).substr(0, 2) != std::to_string(conf.WebServices().UFCodigo()),
        "226-Rejeição: Código da UF do Emitente diverge da UF autorizadora");

  bool ok = erros.empty();
  if (!ok) erros = "Erro(s) nas Regras de negócios do Conhecimento: " + std::to_string(ide.nCT) + "\r\n" + erros;
  // Also assigned on success, when it is empty, so messages of an earlier run disappear.
  FErroRegrasdeNegocios = erros;
  return ok;
}

bool Conhecimento::LerXML(const std::string& AXML) {
  SetXMLOriginal(AXML);
  // Entities are decoded field by field by the reader; decoding the whole
  // text first would turn escaped user text into markup.
  FCTeR->Leitor.Arquivo = AXML;
  FCTeR->LerXml();
  // Content the model has no place for is named in the alerts: nothing is
  // dropped without a word.
  FAlertas.clear();
  for (const auto& a : FCTeR->Alertas) FAlertas += (FAlertas.empty() ? "" : "\r\n") + a;
  return true;
}

std::string Conhecimento::CalcularPathArquivo() {
  auto& conf = Configuracoes();
  pu::TDateTime data = conf.Arquivos().EmissaoPathCTe ? FCTe->ide.dhEmi : pu::Now();
  return pu::PathWithDelim(conf.Arquivos().GetPathCTe(data, FCTe->emit.CNPJ, FCTe->emit.IE, 0));
}

// A NomeArquivo that already has a folder is used as it is and PathArquivo is ignored. A bare name
// goes into PathArquivo, or into the configured folder when that is empty. Without a name the
// digits of the Id are used, and an Id without digits is an error.
std::string Conhecimento::CalcularNomeArquivoCompleto(std::string NomeArquivo, std::string PathArquivo) {
  if (NomeArquivo.empty()) {
    if (NumID().empty()) throw EVAZaCTeException("ID Inválido. Impossível Salvar XML");
    NomeArquivo = NumID() + "-cte.xml";
  }
  std::string pasta;
  if (pu::ExtractFilePath(NomeArquivo).empty())
    pasta = PathArquivo.empty() ? CalcularPathArquivo() : pu::PathWithDelim(PathArquivo);
  return pasta + NomeArquivo;
}

bool Conhecimento::GravarXML(const std::string& NomeArquivo, const std::string& PathArquivo) {
  // Generates only when there is no text yet; changes made to the model after that need a GerarXML
  // call before saving.
  if (FXMLOriginal.empty()) GerarXML();
  // NomeArq is set before the write, so it holds the new path even when Gravar fails.
  NomeArq = CalcularNomeArquivoCompleto(NomeArquivo, PathArquivo);
  return FComponente.Componente().Gravar(NomeArq, FXMLOriginal);
}

bool Conhecimento::GravarStream(std::string& AStream) {
  if (FXMLOriginal.empty()) GerarXML();
  // XMLOriginal always declares UTF-8, so its bytes go out as UTF-8.
  AStream = FXMLOriginal;
  return true;
}

void Conhecimento::EnviarEmail(const std::string& sPara, const std::string& sAssunto,
                               const std::vector<std::string>& sMensagem, bool EnviaPDF,
                               const std::vector<std::string>* sCC, const std::vector<std::string>* Anexos,
                               const std::vector<std::string>* sReplyTo) {
  auto& comp = FComponente.Componente();
  if (!comp.MAIL()) throw EVAZaCTeException("Componente VAZaMail não associado");

  // Works on a copy, so adding the PDF leaves the caller's attachment list unchanged.
  std::vector<std::string> anexos = Anexos ? *Anexos : std::vector<std::string>();
  std::string stream;
  GravarStream(stream);
  if (EnviaPDF) {
    // Without a linked printer the message goes out with no PDF, unlike ImprimirPDF, which throws.
    if (auto* dacte = FComponente.DACTE()) {
      dacte->ImprimirDACTePDF(FCTe.get());
      anexos.push_back(pu::PathWithDelim(dacte->GetPathPDF()) + NumID() + "-cte.pdf");
    }
  }
  comp.EnviarEmail(sPara, sAssunto, &sMensagem, sCC, &anexos, &stream, NumID() + "-cte.xml", sReplyTo, nullptr);
}

TVAZaCTeDACTEClass& Conhecimento::DACTEObrigatorio() {
  auto* dacte = FComponente.DACTE();
  if (!dacte) throw EVAZaCTeException("Componente DACTE não associado.");
  return *dacte;
}

void Conhecimento::Imprimir() { DACTEObrigatorio().ImprimirDACTe(FCTe.get()); }

void Conhecimento::ImprimirPDF() { DACTEObrigatorio().ImprimirDACTePDF(FCTe.get()); }

void Conhecimento::ImprimirPDF(std::string& AStream) {
  auto& dacte = DACTEObrigatorio();
  AStream.clear();
  dacte.ImprimirDACTePDF(AStream, FCTe.get());
}

}  // namespace cte
