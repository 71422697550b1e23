/*
 * Turns the manifest tree in MDFe into XML text, which builds up in Gerador together with a list
 * of alerts. GerarXml drives the run: it settles the access key, writes it back into the model,
 * then calls the group methods in the order their elements must appear. Those methods share
 * Gerador and the model, and a bad value raises an alert without stopping the run. The key has to
 * be settled first because the ide group, the Id attribute, the signature reference and the
 * technical contact's hash all depend on it.
 */
#include "mdfe/xml/writer.h"

#include "dfe/util.h"
#include "platform/util/dates/datetime.h"
#include "platform/util/numbers/numbers.h"
#include "platform/util/text/text.h"

namespace mdfe {

namespace pu = platform::util;
using dfe::TpcnTipoCampo;
using dfe::TIndicador;

TMDFeW::TMDFeW(TMDFe& AOwner) : MDFe(AOwner) {
  // The root and infMDFe never appear in an alert's location.
  Gerador.IgnorarTagNivel = "|?xml version|MDFe xmlns|infMDFe versao|";
  Gerador.Opcoes.QuebraLinha = ";";
}

// The zone offset follows the state of Ide.cUF, so that code must be set before any date is
// written. The result fills the 25 characters the 3.00 date fields ask for, as in
// 2024-05-10T14:30:00-03:00.
std::string TMDFeW::DataHoraComFuso(pu::TDateTime d) const {
  return pu::DateTimeTodhUTC(Gerador.Opcoes.FusoHorario(), d, dfe::CUFtoUF(MDFe.Ide.cUF));
}

// Reports a group that occurs too often; it removes nothing. Callers write the entries first and
// compare the count afterwards, so a list over its limit gives one alert, not one per extra entry.
void TMDFeW::AlertaOcorrencias(std::string_view ID, std::string_view TAG, int maximo, std::string_view Descricao) {
  Gerador.wAlerta(ID, TAG, Descricao, std::string(dfe::kMsgMaiorMaximo) + std::to_string(maximo));
}

// Returns true only when no alert was raised; on false the text is still in Gerador for the caller
// to inspect. The call also changes the model: infMDFe.Id, Ide.cDV and, unless the key was kept as
// read, Ide.cMDF.
bool TMDFeW::GerarXml() {
  // Text and alerts of an earlier run are dropped, so the same writer can be run again without
  // mixing two documents or failing on old alerts.
  Gerador.ListaDeAlertas.clear();
  Gerador.LayoutArquivoTXT.clear();
  Gerador.ArquivoFormatoXML.clear();
  Gerador.ArquivoFormatoTXT.clear();

  VersaoDF = MDFe.infMDFe.versao == 3.0 ? TVersaoMDFe::ve300 : TVersaoMDFe::ve100;
  const std::string atrVersao = "versao=\"" + pu::FormatDecimal(MDFe.infMDFe.versao, 2) + "\"";

  auto& ide = MDFe.Ide;
  const int tpEmisCodigo = pu::StrToIntDef(dfe::TpEmisToStr(ide.tpEmis), 0);
  // Decides where the key comes from. If it holds, the digits of the existing Id are the key; if
  // not, a key is built from the ide fields and the issuer's document, and ChaveMantida receives
  // it along with the existing Id. Both paths need the Id as it came in, so this must run before
  // Id is overwritten below.
  const bool chaveLida = dfe::ChaveLidaSemCodigo(ide.cMDF, MDFe.infMDFe.Id);
  FChaveMDFe = chaveLida ? pu::OnlyNumber(MDFe.infMDFe.Id)
                         : dfe::ChaveMantida(dfe::GerarChaveAcesso(ide.cUF, ide.dhEmi,
                                                                   pu::OnlyNumber(MDFe.emit.CNPJCPF), ide.serie,
                                                                   ide.nMDF, tpEmisCodigo, ide.cMDF,
                                                                   pu::StrToInt(ide.modelo)),
                                             MDFe.infMDFe.Id);
  MDFe.infMDFe.Id = "MDFe" + FChaveMDFe;
  // The key has 44 digits, counted from 0: cMDF takes positions 35 to 42 and the check digit is
  // position 43. A key shorter than 43 characters makes substr throw out_of_range. Both fields
  // must be set before GerarIde, which writes them and has to agree with the key.
  ide.cDV = pu::StrToIntDef(FChaveMDFe.substr(43, 1), 0);
  // A key kept as read keeps the code of zero written beside it.
  if (!chaveLida) ide.cMDF = pu::StrToIntDef(FChaveMDFe.substr(35, 8), 0);

  // A protocol number is what makes this a processed document. The same flag opens mdfeProc here
  // and closes it at the end, so the wrapper's tags stay balanced.
  const bool processado = !MDFe.procMDFe.nProt.empty();
  if (processado) Gerador.wGrupo("mdfeProc " + atrVersao + " xmlns=\"" + kNameSpaceMDFe + "\"");
  Gerador.wGrupo(std::string("MDFe xmlns=\"") + kNameSpaceMDFe + "\"");
  Gerador.wGrupo("infMDFe " + atrVersao + " Id=\"" + MDFe.infMDFe.Id + "\"");

  GerarIde();
  GerarEmit();
  GerarInfModal();
  GerarInfDoc();
  if (Versao300()) {
    GerarInfSeg();
    GerarProdPred();
  }
  GerarTot();
  GerarLacres();
  GerarAutXML();
  GerarInfAdic();
  if (Versao300()) GerarInfRespTec();

  Gerador.wGrupo("/infMDFe");

  // Written after infMDFe is closed, because the supplement is its sibling and not part of the
  // element the signature refers to. CDATA lets characters such as & in the QR text stand
  // unescaped; the wrapper adds 12 characters to the value passed to wCampo.
  if (!MDFe.infMDFeSupl.qrCodMDFe.empty()) {
    Gerador.wGrupo("infMDFeSupl");
    Gerador.wCampo(TpcnTipoCampo::tcStr, "#196", "qrCodMDFe", 50, 1000, 1,
                   "<![CDATA[" + MDFe.infMDFeSupl.qrCodMDFe + "]]>", "Texto com o QR-Code impresso no DAMDFE", false);
    Gerador.wGrupo("/infMDFeSupl");
  }

  auto& sig = MDFe.signature;
  // A signature with only some of its three values is neither assinada nor semAssinatura. Both
  // conditional options then leave it out, and only taSempre writes it.
  const bool assinada = !sig.DigestValue.empty() && !sig.SignatureValue.empty() && !sig.X509Certificate.empty();
  const bool semAssinatura = sig.DigestValue.empty() && sig.SignatureValue.empty() && sig.X509Certificate.empty();
  bool gerarAssinatura = false;
  switch (Opcoes.GerarTagAssinatura) {
    case dfe::TpcnTagAssinatura::taNunca: gerarAssinatura = false; break;
    case dfe::TpcnTagAssinatura::taSempre: gerarAssinatura = true; break;
    case dfe::TpcnTagAssinatura::taSomenteSeAssinada: gerarAssinatura = assinada; break;
    case dfe::TpcnTagAssinatura::taSomenteParaNaoAssinada: gerarAssinatura = semAssinatura; break;
  }
  if (gerarAssinatura) {
    // The reference must equal the Id attribute of infMDFe character for character. OnlyNumber
    // strips the MDFe prefix already stored in Id, so adding it again does not double it.
    sig.URI = "#MDFe" + pu::OnlyNumber(MDFe.infMDFe.Id);
    sig.Gerador.Opcoes.IdentarXML = Gerador.Opcoes.IdentarXML;
    sig.GerarXML();
    // The signature is built by its own generator and appended as finished text. Its indentation
    // option is copied beforehand so that both parts are laid out alike.
    Gerador.wTexto(sig.Gerador.ArquivoFormatoXML);
  }

  Gerador.wGrupo("/MDFe");

  if (processado) {
    // The protocol follows the closed MDFe element, as its sibling inside mdfeProc.
    GerarProtMDFe();
    Gerador.wGrupo("/mdfeProc");
  }

  Gerador.gtAjustarRegistros(MDFe.infMDFe.Id);
  return Gerador.ListaDeAlertas.empty();
}

void TMDFeW::GerarProtMDFe() {
  Gerador.wTexto(MDFe.procMDFe.ProtocoloDosCampos(pu::FormatDecimal(MDFe.infMDFe.versao, 2), Gerador.Opcoes.FusoHorario()));
}

void TMDFeW::GerarIde() {
  auto& g = Gerador;
  auto& ide = MDFe.Ide;
  g.wGrupo("ide", "#004");
  g.wCampo(TpcnTipoCampo::tcInt, "#005", "cUF", 2, 2, 1, ide.cUF, "Código IBGE da UF");
  // The code has already been written at this point; the check only adds an alert, which makes
  // GerarXml return false. The UF checks further down work the same way.
  if (!dfe::ValidarCodigoUF(ide.cUF)) g.wAlerta("#005", "cUF", "Código IBGE da UF", dfe::kMsgInvalido);
  g.wCampo(TpcnTipoCampo::tcStr, "#006", "tpAmb", 1, 1, 1, dfe::TpAmbToStr(ide.tpAmb), "Identificação do Ambiente");
  g.wCampo(TpcnTipoCampo::tcStr, "#007", "tpEmit", 1, 1, 1, TpEmitenteToStr(ide.tpEmit), "Tipo do Emitente");
  if (Versao300() && ide.tpTransp != TTransportadorMDFe::ttNenhum)
    g.wCampo(TpcnTipoCampo::tcStr, "#007", "tpTransp", 1, 1, 0, TTransportadorToStr(ide.tpTransp),
             "Tipo de Transportador");
  g.wCampo(TpcnTipoCampo::tcInt, "#008", "mod", 2, 2, 1, ide.modelo, "Modelo do Documento Fiscal");
  g.wCampo(TpcnTipoCampo::tcInt, "#009", "serie", 1, 3, 1, ide.serie, "Série do Documento Fiscal");
  g.wCampo(TpcnTipoCampo::tcInt, "#010", "nMDF", 1, 9, 1, ide.nMDF, "Número do Manifesto");
  // Written as text to keep the leading zeros: 123 becomes 00000123, the same eight digits it
  // takes up inside the key.
  g.wCampo(TpcnTipoCampo::tcStr, "#011", "cMDF", 8, 8, 1, pu::IntToStrZero(ide.cMDF, 8),
           "Código numérico que compõe a Chave de Acesso");
  g.wCampo(TpcnTipoCampo::tcInt, "#012", "cDV", 1, 1, 1, ide.cDV, "Digito Verificador");
  g.wCampo(TpcnTipoCampo::tcStr, "#013", "modal", 1, 1, 1, ModalToStr(ide.modal), "Tipo de Modal");
  // Layout 3.00 wants the zone offset, hence 25 characters; the earlier layout takes the bare date
  // and time in 19, as in 2024-05-10T14:30:00.
  if (Versao300())
    g.wCampo(TpcnTipoCampo::tcStr, "#014", "dhEmi", 25, 25, 1, DataHoraComFuso(ide.dhEmi), "Data de emissão");
  else
    g.wCampo(TpcnTipoCampo::tcDatHor, "#014", "dhEmi", 19, 19, 1, ide.dhEmi, "Data de emissão");
  g.wCampo(TpcnTipoCampo::tcStr, "#015", "tpEmis", 1, 1, 1, dfe::TpEmisToStr(ide.tpEmis), "Tipo de Emissão");
  g.wCampo(TpcnTipoCampo::tcStr, "#016", "procEmi", 1, 1, 1, dfe::procEmiToStr(ide.procEmi),
           "Processo de emissão do DF-e");
  g.wCampo(TpcnTipoCampo::tcStr, "#017", "verProc", 1, 20, 1, ide.verProc, "Versão do processo de emissão");
  g.wCampo(TpcnTipoCampo::tcStr, "#018", "UFIni", 2, 2, 1, ide.UFIni, "Sigla da UF do Carregamento");
  if (!dfe::ValidarUF(ide.UFIni)) g.wAlerta("#018", "UFIni", "Sigla da UF do Carregamento", dfe::kMsgInvalido);
  g.wCampo(TpcnTipoCampo::tcStr, "#019", "UFFim", 2, 2, 1, ide.UFFim, "Sigla da UF do Descarregamento");
  if (!dfe::ValidarUF(ide.UFFim)) g.wAlerta("#019", "UFFim", "Sigla da UF do Descarregamento", dfe::kMsgInvalido);

  for (const auto& m : ide.infMunCarrega) {
    g.wGrupo("infMunCarrega", "#020");
    g.wCampo(TpcnTipoCampo::tcInt, "#021", "cMunCarrega", 7, 7, 1, m.cMunCarrega,
             "Código do Município de Carregamento");
    g.wCampo(TpcnTipoCampo::tcStr, "#022", "xMunCarrega", 2, 60, 1, m.xMunCarrega, "Nome do Município de Carregamento");
    g.wGrupo("/infMunCarrega");
  }
  if (ide.infMunCarrega.Count() > 50) AlertaOcorrencias("#020", "infMunCarrega", 50);

  for (const auto& p : ide.infPercurso) {
    g.wGrupo("infPercurso", "#023");
    g.wCampo(TpcnTipoCampo::tcStr, "#024", "UFPer", 2, 2, 1, p.UFPer, "Sigla da UF do percurso do veículo");
    g.wGrupo("/infPercurso");
  }
  if (ide.infPercurso.Count() > 25) AlertaOcorrencias("#023", "infPercurso", 25);

  // A date value of zero means the start of the trip was not given, and the element is left out.
  if (ide.dhIniViagem.Value() > 0) {
    if (Versao300())
      g.wCampo(TpcnTipoCampo::tcStr, "#024a", "dhIniViagem", 25, 25, 0, DataHoraComFuso(ide.dhIniViagem),
               "Data e Hora previstas de Inicio da Viagem");
    else
      g.wCampo(TpcnTipoCampo::tcDatHor, "#024a", "dhIniViagem", 19, 19, 0, ide.dhIniViagem,
               "Data e Hora previstas de Inicio da Viagem");
  }
  // The indicator appears only as 1. A "no" is expressed by leaving the element out, and the same
  // goes for indCarregaPosterior.
  if (MDFe.infMDFe.versao >= 3.0 && ide.indCanalVerde == TIndicador::tiSim)
    g.wCampo(TpcnTipoCampo::tcStr, "#027", "indCanalVerde", 1, 1, 0, "1", "Indicador de Canal Verde");
  if (MDFe.infMDFe.versao >= 3.0 && ide.indCarregaPosterior == TIndicador::tiSim)
    g.wCampo(TpcnTipoCampo::tcStr, "#028", "indCarregaPosterior", 1, 1, 0, "1", "Indicador de Carregamento Posterior");
  g.wGrupo("/ide");
}

void TMDFeW::GerarEmit() {
  auto& g = Gerador;
  auto& emit = MDFe.emit;
  g.wGrupo("emit", "#025");
  g.wCampoCNPJCPF("#026", "026a", emit.CNPJCPF);
  // Punctuation is stripped before the length is checked, so 123.456.789 counts as 9 characters.
  g.wCampo(TpcnTipoCampo::tcStr, "#027", "IE", 2, 14, 1, pu::OnlyNumber(emit.IE), "Inscrição Estadual");
  g.wCampo(TpcnTipoCampo::tcStr, "#028", "xNome", 2, 60, 1, emit.xNome, "Razão social ou Nome");
  g.wCampo(TpcnTipoCampo::tcStr, "#029", "xFant", 1, 60, 0, emit.xFant, "Nome fantasia");
  GerarEnderEmit();
  g.wGrupo("/emit");
}

void TMDFeW::GerarEnderEmit() {
  auto& g = Gerador;
  const auto& end = MDFe.emit.enderEmit;
  // The issuer is always Brazilian, so only the municipality table can change the values.
  std::string xMun = end.xMun;
  std::string UF = end.UF;
  int cMun = end.cMun;
  // Fills in whichever half of the municipality is missing. A code of 0 is looked up from name and
  // UF; an empty name is looked up from the code, except for 9999999. With code 0 and the name
  // EXTERIOR neither branch applies. The results stay in local copies, so the model keeps what it
  // had.
  if (Opcoes.NormatizarMunicipios) {
    if (cMun == 0 && xMun != "EXTERIOR") {
      cMun = dfe::ObterCodigoMunicipio(xMun, UF, Opcoes.PathArquivoMunicipios);
    } else if (xMun.empty() && cMun != 9999999) {
      // The lookup gets its own uf, so the address keeps the UF from the model whatever the table
      // says.
      std::string uf;
      xMun = dfe::ObterNomeMunicipio(cMun, uf, Opcoes.PathArquivoMunicipios);
    }
  }

  g.wGrupo("enderEmit", "#030");
  g.wCampo(TpcnTipoCampo::tcStr, "#031", "xLgr", 2, 60, 1, end.xLgr, "Logradouro");
  g.wCampo(TpcnTipoCampo::tcStr, "#032", "nro", 1, 60, 1, end.nro, "Número do Logradouro");
  g.wCampo(TpcnTipoCampo::tcStr, "#033", "xCpl", 1, 60, 0, end.xCpl, "Complemento");
  g.wCampo(TpcnTipoCampo::tcStr, "#034", "xBairro", 2, 60, 1, end.xBairro, "Bairro");
  g.wCampo(TpcnTipoCampo::tcInt, "#035", "cMun", 7, 7, 1, cMun, "Código IBGE do município");
  if (!dfe::ValidarMunicipio(end.cMun)) g.wAlerta("#035", "cMun", "Código IBGE do município", dfe::kMsgInvalido);
  g.wCampo(TpcnTipoCampo::tcStr, "#036", "xMun", 1, 60, 1, xMun, "Nome do município");
  g.wCampo(TpcnTipoCampo::tcInt, "#037", "CEP", 8, 8, 0, end.CEP, "CEP");
  g.wCampo(TpcnTipoCampo::tcStr, "#038", "UF", 2, 2, 1, UF, "Sigla da UF");
  if (!dfe::ValidarUF(UF)) g.wAlerta("#038", "UF", "Sigla da UF", dfe::kMsgInvalido);
  g.wCampo(TpcnTipoCampo::tcStr, "#039", "fone", 7, 12, 0, pu::OnlyNumber(end.fone), "Telefone");
  g.wCampo(TpcnTipoCampo::tcStr, "#040", "email", 1, 60, 0, end.email, "Endereço de E-mail");
  g.wGrupo("/enderEmit");
}

// The totals are written as stored in tot. Nothing here recounts the documents listed in the
// manifest, so whoever fills the model must keep the two in step.
void TMDFeW::GerarTot() {
  auto& g = Gerador;
  const auto& tot = MDFe.tot;
  g.wGrupo("tot", "#068");
  g.wCampo(TpcnTipoCampo::tcInt, "#069", "qCTe", 1, 4, 0, tot.qCTe, "Quantidade total de CTe relacionados no Manifesto");
  g.wCampo(TpcnTipoCampo::tcInt, "#070", "qCT", 1, 4, 0, tot.qCT, "Quantidade total de CT relacionados no Manifesto");
  g.wCampo(TpcnTipoCampo::tcInt, "#071", "qNFe", 1, 4, 0, tot.qNFe, "Quantidade total de NFe relacionados no Manifesto");
  g.wCampo(TpcnTipoCampo::tcInt, "#072", "qNF", 1, 4, 0, tot.qNF, "Quantidade total de NF relacionados no Manifesto");
  g.wCampo(TpcnTipoCampo::tcInt, "#072", "qMDFe", 1, 4, 0, tot.qMDFe, "");
  g.wCampo(TpcnTipoCampo::tcDe2, "#073", "vCarga", 1, 15, 1, tot.vCarga, "Valor do documento");
  g.wCampo(TpcnTipoCampo::tcStr, "#074", "cUnid", 2, 2, 1, dfe::UnidMedToStr(tot.cUnid), "Código da unidade de medida");
  g.wCampo(TpcnTipoCampo::tcDe4, "#075", "qCarga", 1, 15, 1, tot.qCarga,
           "Peso Bruto Total da Carga / Mercadoria Transportada");
  g.wGrupo("/tot");
}

void TMDFeW::GerarLacres() {
  auto& g = Gerador;
  for (const auto& l : MDFe.lacres) {
    g.wGrupo("lacres", "#076");
    g.wCampo(TpcnTipoCampo::tcStr, "#077", "nLacre", 1, 60, 1, l.nLacre, "Número dos Lacres");
    g.wGrupo("/lacres");
  }
  // With 991 seals, all 991 are written and a single alert is raised.
  if (MDFe.lacres.Count() > 990) AlertaOcorrencias("#076", "lacres", 990, "Grupo de lacres");
}

void TMDFeW::GerarAutXML() {
  auto& g = Gerador;
  for (const auto& a : MDFe.autXML) {
    g.wGrupo("autXML", "#140");
    g.wCampoCNPJCPF("#141", "#142", a.CNPJCPF);
    g.wGrupo("/autXML");
  }
  if (MDFe.autXML.Count() > 10) AlertaOcorrencias("#140", "autXML", 10);
}

void TMDFeW::GerarInfAdic() {
  auto& g = Gerador;
  const auto& a = MDFe.infAdic;
  // One filled text is enough to open the group; with both empty it is omitted, which avoids an
  // empty infAdic element.
  if (a.infAdFisco.empty() && a.infCpl.empty()) return;
  g.wGrupo("infAdic", "#078");
  g.wCampo(TpcnTipoCampo::tcStr, "#079", "infAdFisco", 1, 2000, 0, a.infAdFisco,
           "Informações adicionais de interesse do Fisco");
  g.wCampo(TpcnTipoCampo::tcStr, "#080", "infCpl", 1, 2000, 0, a.infCpl,
           "Informações complementares de interesse do Contribuinte");
  g.wGrupo("/infAdic");
}

void TMDFeW::GerarInfRespTec() {
  auto& g = Gerador;
  const auto& r = MDFe.infRespTec;
  // The CNPJ decides whether the whole group exists; without it the other contact fields are
  // ignored.
  if (r.CNPJ.empty()) return;
  g.wGrupo("infRespTec", "#081");
  g.wCampoCNPJ("#82", r.CNPJ, 1058, true);
  g.wCampo(TpcnTipoCampo::tcStr, "#083", "xContato", 2, 60, 1, r.xContato, "Nome da pessoa a ser contatada");
  g.wCampo(TpcnTipoCampo::tcStr, "#084", "email", 6, 60, 1, r.email, "Endereço de E-mail");
  g.wCampo(TpcnTipoCampo::tcStr, "#085", "fone", 7, 12, 1, r.fone, "Telefone");
  // The identifier and the hash go together, so both IdCSRT and CSRT must be set. The hash covers
  // FChaveMDFe, so it is only right once GerarXml has settled the key of this document.
  if (IdCSRT != 0 && !CSRT.empty()) {
    g.wCampo(TpcnTipoCampo::tcInt, "#086", "idCSRT", 3, 3, 1, IdCSRT,
             "Identificador do código de segurança do responsável técnico");
    g.wCampo(TpcnTipoCampo::tcStr, "#087", "hashCSRT", 28, 28, 1, dfe::CalcularHashCSRT(CSRT, FChaveMDFe),
             "Hash do token do código de segurança do responsável técnico");
  }
  g.wGrupo("/infRespTec");
}

}  // namespace mdfe
