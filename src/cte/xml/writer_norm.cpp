// TCTeW: infCTeNorm with cargo, carried and previous documents, insurance,
// CT-e OS service data, substitution, global CT-e and linked services.
#include "cte/xml/writer.h"

#include "dfe/util.h"
#include "platform/util/numbers/numbers.h"
#include "platform/util/text/text.h"

namespace cte {

namespace pu = platform::util;
using T = dfe::TpcnTipoCampo;
using dfe::kMsgInvalido;

namespace {
// Text made of blanks alone counts as empty, because the value is trimmed before the test. The
// anonymous namespace keeps this helper private to the file; writer_outros.cpp has an identical
// copy, so a change of rule has to be made in both.
bool Vazio(std::string_view s) { return pu::Trim(s).empty(); }
}  // namespace

// Writes the infCTeNorm group for normal and substitute CT-e and returns without output for other
// types; GerarInfCTeComp and GerarInfCTeAnu handle the complement and annulment types with guards
// of their own. The content has three stages: service or cargo data, the transport mode, then a
// tail that depends on the document model. The calls follow the element order of the XML, so
// moving one moves its tags in the output.
void TCTeW::GerarInfCTeNorm() {
  auto& ide = CTe.ide;
  if (ide.tpCTe != TpcteTipoCTe::tcNormal && ide.tpCTe != TpcteTipoCTe::tcSubstituto) return;
  auto& g = Gerador;
  auto& n = CTe.infCTeNorm;
  const bool os = ModeloDF == TModeloCTe::moCTeOS;

  g.wGrupo("infCTeNorm", "#252");
  // The service layout needs both conditions. A CT-e OS for which Ve200() holds takes the cargo
  // branch below, together with the other models.
  if (os && !Ve200()) {
    GerarinfServico();
    GerarinfDocRef();
    GerarInfSeg();
  } else {
    GerarinfCarga();
    // Intermediary and multimodal services go out without infDoc. The test has to sit here, since
    // GerarinfDoc opens its group unconditionally.
    if (ide.tpServ != TpcteTipoServico::tsIntermediario && ide.tpServ != TpcteTipoServico::tsMultimodal) GerarinfDoc();
    // GerarDocAnt opens docAnt without looking at the list, so this check is what prevents an
    // empty group.
    if (!n.docAnt.emiDocAnt.Empty()) GerarDocAnt();
    // In the cargo branch insurance belongs to the Ve200() layout, whereas in the service branch
    // above it is written when Ve200() is false.
    if (Ve200()) GerarInfSeg();
  }

  // A CT-e OS carries infModal just for road transport that is not transport of valuables; the
  // other models get it whatever the mode or service.
  if (!os || (ide.modal == dfe::TpcteModal::mdRodoviario && ide.tpServ != TpcteTipoServico::tsTranspValores)) {
    // The version attribute travels inside the group name, so the opening call takes the whole
    // text while the closing call below takes the bare name.
    g.wGrupo("infModal versaoModal=\"" + GetVersaoModalCTe(VersaoDF, ide.modal) + "\"", "#366");
    // The mode's text code is turned into a number to select the writer. Text that is not a number
    // gives 0, which matches no case, and infModal is then opened and closed with nothing inside.
    switch (pu::StrToIntDef(dfe::TpModalToStr(ide.modal), 0)) {
      case 1:
        // The condition around infModal already limits CT-e OS to the road mode, so this is the
        // one case that has to tell the two models apart.
        if (os) GerarRodoOS();
        else GerarRodo();
        break;
      case 2: GerarAereo(); break;
      case 3: GerarAquav(); break;
      case 4: GerarFerrov(); break;
      case 5: GerarDuto(); break;
      case 6: GerarMultimodal(); break;
      default: break;
    }
    g.wGrupo("/infModal");
  }

  // The two tails are not interchangeable: here billing comes before the substitution data, while
  // the CT-e OS tail writes substitution first and billing later. A model that is neither of the
  // two gets no tail at all.
  if (ModeloDF == TModeloCTe::moCTe) {
    if (Ve200()) GerarPeri();
    GerarVeicNovos();
    GerarCobr();
    GerarInfCTeSub();
    // The check is made here because GerarInfGlobalizado writes its group without testing xObs.
    // GerarInfServVinc on the next line tests its own list instead.
    if (!Ve200() && !Vazio(n.infGlobalizado.xObs)) GerarInfGlobalizado();
    if (!Ve200()) GerarInfServVinc();
  } else if (os) {
    GerarInfCTeSub();
    // The reference to a cancelled CT-e exists just for transport of valuables, the same service
    // for which infModal was left out above.
    if (ide.tpServ == TpcteTipoServico::tsTranspValores) {
      g.wCampo(T::tcEsp, "#", "refCTeCanc", 44, 44, 0, pu::OnlyNumber(n.refCTeCanc), "Chave do DFe");
      // The check receives the key as stored in the document, while the tag above receives its
      // digits alone. The other uses of AlertaChave follow the same pattern.
      AlertaChave("#", "refCTeCanc", "Chave de acesso do CT-e referenciado", n.refCTeCanc);
    }
    GerarCobr();
    GerarInfGTVe();
  }
  g.wGrupo("/infCTeNorm");
}

// Called for CT-e OS when Ve200() is false, in the place where other documents have infCarga. It
// describes a service, with at most one quantity, instead of a list of measures.
void TCTeW::GerarinfServico() {
  auto& s = CTe.infCTeNorm.infServico;
  auto& g = Gerador;
  g.wGrupo("infServico", "#132");
  g.wCampo(T::tcStr, "#133", "xDescServ", 1, 30, 1, s.xDescServ, "Descrição do Serviço");
  // A zero or negative quantity drops the whole infQ group, not just the qCarga tag, so no empty
  // group is left behind.
  if (s.qCarga.Raw() > 0) {
    g.wGrupo("infQ", "#134");
    g.wCampo(T::tcDe4, "#135", "qCarga", 1, 15, 1, s.qCarga, "Quantidade de Carga");
    g.wGrupo("/infQ");
  }
  g.wGrupo("/infServico");
}

// Writes one infDocRef per referenced document, directly under infCTeNorm with no enclosing list
// group. An empty list therefore leaves no trace in the XML.
void TCTeW::GerarinfDocRef() {
  auto& g = Gerador;
  auto& lista = CTe.infCTeNorm.infDocRef;
  for (const auto& d : lista) {
    g.wGrupo("infDocRef", "#136");
    // A document is identified either by its BP-e key or by number, series, date and value. The
    // key wins: when chBPe is filled, the other fields are not written even if they hold data.
    if (!d.chBPe.empty()) {
      g.wCampo(T::tcStr, "#137", "chBPe", 44, 44, 1, pu::OnlyNumber(d.chBPe), "Chave do BP-e");
      AlertaChave("#137", "chBPe", "Chave do BP-e", d.chBPe);
    } else {
      g.wCampo(T::tcEsp, "#137", "nDoc", 1, 20, 1, pu::OnlyNumber(d.nDoc), "Número da Nota Fiscal");
      g.wCampo(T::tcStr, "#138", "serie", 1, 3, 0, d.serie, "Série do Documento Fiscal");
      g.wCampo(T::tcStr, "#139", "subserie", 1, 3, 0, d.subserie, "Série do Documento Fiscal");
      g.wCampo(T::tcDat, "#140", "dEmi", 10, 10, 1, d.dEmi, "Data de emissão");
      g.wCampo(T::tcDe2, "#141", "vDoc", 1, 15, 0, d.vDoc, "Valor Total do DF-e");
    }
    g.wGrupo("/infDocRef");
  }
  // The loop does not stop at 990. With 991 documents there are 991 groups in the XML, and the
  // count is passed on for the alert once they are written. The other lists in this file treat
  // their limits the same way.
  AlertaMaximo(lista.Count(), 990, "990", "#136", "infDocRef", "Documentos referenciados");
}

// The order of the calls gives the order of the tags: the infQ groups fall between xOutCat and
// vCargaAverb, which is why the last field is not grouped with the first three.
void TCTeW::GerarinfCarga() {
  auto& c = CTe.infCTeNorm.infCarga;
  auto& g = Gerador;
  g.wGrupo("infCarga", "#253");
  g.wCampo(T::tcDe2, "#254", "vCarga", 1, 15, 1, c.vCarga, "Valor total da mercadoria");
  g.wCampo(T::tcStr, "#255", "proPred", 1, 60, 1, c.proPred, "Produto predominante");
  g.wCampo(T::tcStr, "#256", "xOutCat", 1, 30, 0, c.xOutCat, "Outras características da carga");
  GerarInfQ();
  // The value for insurance endorsement belongs to the layouts where Ve200() is false. Under
  // Ve200() a vCarga goes out per policy in GerarInfSeg, for the CT-e model.
  if (!Ve200()) g.wCampo(T::tcDe2, "#250", "vCargaAverb", 1, 15, 0, c.vCargaAverb, "Valor total da mercadoria");
  g.wGrupo("/infCarga");
}

// Writes the measures of the cargo, one infQ each, inside the infCarga opened by the caller. This
// is a list with unit and measure type, unlike the single infQ of the service layout, which has
// the quantity alone.
void TCTeW::GerarInfQ() {
  auto& g = Gerador;
  auto& lista = CTe.infCTeNorm.infCarga.infQ;
  for (const auto& q : lista) {
    g.wGrupo("infQ", "#257");
    g.wCampo(T::tcStr, "#258", "cUnid", 2, 2, 1, dfe::UnidMedToStr(q.cUnid), "Código da unidade de medida");
    g.wCampo(T::tcStr, "#259", "tpMed", 1, 20, 1, q.tpMed, "Tipo da Medida");
    g.wCampo(T::tcDe4, "#260", "qCarga", 1, 15, 1, q.qCarga, "Quantidade");
    g.wGrupo("/infQ");
  }
  AlertaMaximo(lista.Count(), 990, "990", "#257", "infQ", "Informações de quantidades da Carga");
}

// The three kinds of document are written one after another, with no choice made between them:
// each method loops over its own list and adds nothing when that list is empty. If all three are
// empty, infDoc is still opened and closed.
void TCTeW::GerarinfDoc() {
  Gerador.wGrupo("infDoc", "#261");
  GerarInfNF();
  GerarInfNFe();
  GerarInfOutros();
  Gerador.wGrupo("/infDoc");
}

// ids: infUnidCarga group, tpUnidCarga, idUnidCarga, lacUnidCarga, nLacre, qtdRat;
// infUnidTransp group, tpUnidTransp, idUnidTransp, lacUnidTransp, nLacre;
// nested infUnidCarga group, tpUnidCarga, idUnidCarga, lacUnidCarga, nLacre, qtdRat;
// qtdRat of the transport unit.
void TCTeW::GerarUnidades(const TinfUnidCargaCollection& carga, const TinfUnidTranspNFCollection& transp,
                          const char* const ids[18]) {
  auto& g = Gerador;
  // The field type for the apportioned quantity is chosen once, so that cargo units and transport
  // units in the same call are formatted alike.
  const T tipoRat = DefineArredondamentoQtdRat();
  // Writes one cargo unit for either place where it can occur. The id pointer must lead to six
  // consecutive entries: group, type, identification, seal group, seal number and apportioned
  // quantity.
  auto unidCarga = [&](const TinfUnidCargaCollectionItem& u, const char* const* id) {
    g.wGrupo("infUnidCarga", id[0]);
    g.wCampo(T::tcStr, id[1], "tpUnidCarga", 1, 1, 1, dfe::UnidCargaToStr(u.tpUnidCarga), "Tipo de Unidade de Carga");
    g.wCampo(T::tcStr, id[2], "idUnidCarga", 1, 20, 1, u.idUnidCarga, "Identificação da Unidade de Carga");
    for (const auto& l : u.lacUnidCarga) {
      g.wGrupo("lacUnidCarga", id[3]);
      g.wCampo(T::tcStr, id[4], "nLacre", 1, 20, 1, l.nLacre, "Número dos Lacres");
      g.wGrupo("/lacUnidCarga");
    }
    g.wCampo(tipoRat, id[5], "qtdRat", 1, 5, 0, u.qtdRat, "Quantidade Rateada");
    g.wGrupo("/infUnidCarga");
  };
  // Cargo units that hang directly from the document use entries 0 to 5 of the table and come
  // before the transport units.
  for (const auto& u : carga) unidCarga(u, ids);
  for (const auto& t : transp) {
    g.wGrupo("infUnidTransp", ids[6]);
    g.wCampo(T::tcStr, ids[7], "tpUnidTransp", 1, 1, 1, dfe::UnidTranspToStr(t.tpUnidTransp),
             "Tipo de Unidade de Transporte");
    g.wCampo(T::tcStr, ids[8], "idUnidTransp", 1, 20, 1, t.idUnidTransp, "Identificação da Unidade de Transporte");
    for (const auto& l : t.lacUnidTransp) {
      g.wGrupo("lacUnidTransp", ids[9]);
      g.wCampo(T::tcStr, ids[10], "nLacre", 1, 20, 1, l.nLacre, "Número dos Lacres");
      g.wGrupo("/lacUnidTransp");
    }
    // Shifting the pointer by 11 makes id[0] to id[5] inside the lambda read entries 11 to 16. For
    // infNF that is #284 to #289, against #291 to #296 for units outside a transport unit. Entry
    // 17, #290 there, is left for the transport unit's own quantity.
    for (const auto& u : t.infUnidCarga) unidCarga(u, ids + 11);
    g.wCampo(tipoRat, ids[17], "qtdRat", 1, 5, 0, t.qtdRat, "Quantidade Rateada");
    g.wGrupo("/infUnidTransp");
  }
}

// Writes paper invoices, which have no access key and so carry their identification, tax bases and
// totals in full.
void TCTeW::GerarInfNF() {
  // The table is ordered by the roles GerarUnidades expects, not by number, which is why #291
  // stands before #279. Sorting it would attach the wrong ids to the fields.
  static const char* const ids[18] = {"#291", "#292", "#293", "#294", "#295", "#296", "#279", "#280", "#281",
                                      "#282", "#283", "#284", "#285", "#286", "#287", "#288", "#289", "#290"};
  auto& g = Gerador;
  auto& lista = CTe.infCTeNorm.infDoc.infNF;
  for (const auto& d : lista) {
    g.wGrupo("infNF", "#262");
    g.wCampo(T::tcStr, "#263", "nRoma", 1, 20, 0, d.nRoma, "Numero do Romaneio");
    g.wCampo(T::tcStr, "#264", "nPed", 1, 20, 0, d.nPed, "Numero do Pedido");
    g.wCampo(T::tcStr, "#265", "mod", 2, 2, 1, dfe::ModeloNFToStr(d.modelo), "Modelo do Documento Fiscal");
    g.wCampo(T::tcStr, "#266", "serie", 1, 3, 1, d.serie, "Série do Documento Fiscal");
    g.wCampo(T::tcEsp, "#267", "nDoc", 1, 20, 1, pu::OnlyNumber(d.nDoc), "Número da Nota Fiscal");
    g.wCampo(T::tcDat, "#268", "dEmi", 10, 10, 1, d.dEmi, "Data de emissão");
    g.wCampo(T::tcDe2, "#269", "vBC", 1, 15, 1, d.vBC, "Valor da BC do ICMS");
    g.wCampo(T::tcDe2, "#270", "vICMS", 1, 15, 1, d.vICMS, "Valor do ICMS");
    g.wCampo(T::tcDe2, "#271", "vBCST", 1, 15, 1, d.vBCST, "Valor da BC do ICMS ST");
    g.wCampo(T::tcDe2, "#272", "vST", 1, 15, 1, d.vST, "Valor do ICMS Substituição Tributária");
    g.wCampo(T::tcDe2, "#273", "vProd", 1, 15, 1, d.vProd, "Valor Total Bruto dos Produtos ou Serviços");
    g.wCampo(T::tcDe2, "#274", "vNF", 1, 15, 1, d.vNF, "Valor Total do DF-e");
    g.wCampo(T::tcInt, "#275", "nCFOP", 4, 4, 1, d.nCFOP, "CFOP");
    g.wCampo(T::tcDe3, "#276", "nPeso", 1, 15, 0, d.nPeso, "Peso");
    g.wCampo(T::tcStr, "#277", "PIN", 2, 9, 0, d.PIN, "Inscrição na SUFRAMA");
    // The PIN is optional, so a blank one raises no alert. Validation also depends on the
    // ValidarInscricoes option, and the value is written whatever the outcome.
    if (Opcoes.ValidarInscricoes && !Vazio(d.PIN) && !dfe::ValidarISUF(d.PIN))
      g.wAlerta("#277", "PIN", "Inscrição na SUFRAMA", kMsgInvalido);
    g.wCampo(T::tcDat, "#278", "dPrev", 10, 10, 0, d.dPrev, "Data prevista de entrega");
    GerarUnidades(d.infUnidCarga, d.infUnidTransp, ids);
    g.wGrupo("/infNF");
  }
  AlertaMaximo(lista.Count(), 990, "990", "#262", "infNF", "Informações da Nota Fiscal");
}

// An electronic invoice is identified by its 44-digit key, so series, dates of issue and totals
// are not repeated here. What remains is the data the key cannot give: PIN, expected delivery and
// the units.
void TCTeW::GerarInfNFe() {
  // Same role order as in GerarInfNF: #313 to #318 for direct cargo units, #301 to #312 for
  // transport units and what they contain.
  static const char* const ids[18] = {"#313", "#314", "#315", "#316", "#317", "#318", "#301", "#302", "#303",
                                      "#304", "#305", "#306", "#307", "#308", "#309", "#310", "#311", "#312"};
  auto& g = Gerador;
  auto& lista = CTe.infCTeNorm.infDoc.infNFe;
  for (const auto& d : lista) {
    g.wGrupo("infNFe", "#297");
    g.wCampo(T::tcEsp, "#298", "chave", 44, 44, 1, pu::OnlyNumber(d.chave), "Chave de acesso das NF-e referenciadas");
    AlertaChave("#298", "chave", "Chave de acesso das NF-e referenciadas", d.chave);
    g.wCampo(T::tcStr, "#299", "PIN", 2, 9, 0, d.PIN, "Inscrição na SUFRAMA");
    if (Opcoes.ValidarInscricoes && !Vazio(d.PIN) && !dfe::ValidarISUF(d.PIN))
      g.wAlerta("#299", "PIN", "Inscrição na SUFRAMA", kMsgInvalido);
    g.wCampo(T::tcDat, "#300", "dPrev", 10, 10, 0, d.dPrev, "Data prevista de entrega");
    GerarUnidades(d.infUnidCarga, d.infUnidTransp, ids);
    g.wGrupo("/infNFe");
  }
  AlertaMaximo(lista.Count(), 990, "990", "#297", "infNFe", "Informações da Nota Fiscal Eletrônica");
}

// Covers the documents that are neither paper invoices nor NF-e. Here nDoc goes out as typed,
// whereas GerarInfNF reduces it to digits, so letters in the number survive.
void TCTeW::GerarInfOutros() {
  static const char* const ids[18] = {"#338", "#339", "#340", "#341", "#342", "#343", "#326", "#327", "#328",
                                      "#329", "#330", "#331", "#332", "#333", "#334", "#335", "#336", "#337"};
  auto& g = Gerador;
  auto& lista = CTe.infCTeNorm.infDoc.infOutros;
  for (const auto& d : lista) {
    g.wGrupo("infOutros", "#319");
    g.wCampo(T::tcStr, "#320", "tpDoc", 2, 2, 1, TpDocumentoToStr(d.tpDoc), "Tipo de documento originário");
    g.wCampo(T::tcStr, "#321", "descOutros", 1, 100, 0, d.descOutros, "Descrição");
    g.wCampo(T::tcStr, "#322", "nDoc", 1, 20, 0, d.nDoc, "Número do documento");
    g.wCampo(T::tcDat, "#323", "dEmi", 10, 10, 0, d.dEmi, "Data de emissão");
    g.wCampo(T::tcDe2, "#324", "vDocFisc", 1, 15, 0, d.vDocFisc, "Valor do documento");
    g.wCampo(T::tcDat, "#325", "dPrev", 10, 10, 0, d.dPrev, "Data prevista de entrega");
    GerarUnidades(d.infUnidCarga, d.infUnidTransp, ids);
    g.wGrupo("/infOutros");
  }
  AlertaMaximo(lista.Count(), 990, "990", "#319", "infOutros", "informações dos demais documentos");
}

// Writes the earlier transport documents as a tree: issuer, then idDocAnt, then paper and
// electronic documents. The caller guarantees at least one issuer.
void TCTeW::GerarDocAnt() {
  auto& g = Gerador;
  auto& emis = CTe.infCTeNorm.docAnt.emiDocAnt;
  g.wGrupo("docAnt", "#344");
  for (const auto& e : emis) {
    g.wGrupo("emiDocAnt", "#345");
    g.wCampoCNPJCPF("#346", "#347", e.CNPJCPF);
    // The word ISENTO is kept as text, because reducing it to digits would leave nothing. Other
    // registrations lose their punctuation: 123.456.789 becomes 123456789.
    if (pu::Trim(e.IE) != "ISENTO")
      g.wCampo(T::tcStr, "#348", "IE", 2, 14, 1, pu::OnlyNumber(e.IE), "Inscrição Estadual");
    else
      g.wCampo(T::tcStr, "#348", "IE", 0, 14, 1, e.IE, "Inscrição Estadual");
    // The state goes along with the number because the format and check digits of a state
    // registration differ from one state to another.
    if (Opcoes.ValidarInscricoes && !dfe::ValidarIE(e.IE, e.UF))
      g.wAlerta("#348", "IE", "Inscrição Estadual", kMsgInvalido);
    g.wCampo(T::tcStr, "#349", "UF", 2, 2, 1, e.UF, "Sigla da UF");
    // Unlike the registration check above, the state code is checked even when ValidarInscricoes
    // is off.
    if (!dfe::ValidarUF(e.UF)) g.wAlerta("#349", "UF", "Sigla da UF", kMsgInvalido);
    g.wCampo(T::tcStr, "#350", "xNome", 2, 60, 1, e.xNome, "Razão social ou Nome");
    for (const auto& id : e.idDocAnt) {
      g.wGrupo("idDocAnt", "#351");
      for (const auto& p : id.idDocAntPap) {
        g.wGrupo("idDocAntPap", "#352");
        g.wCampo(T::tcStr, "#353", "tpDoc", 2, 2, 1, TpDocumentoAnteriorToStr(p.tpDoc), "Tipo do Documento Fiscal");
        g.wCampo(T::tcStr, "#354", "serie", 1, 3, 1, p.serie, "Série do Documento Fiscal");
        g.wCampo(T::tcStr, "#355", "subser", 1, 2, 0, p.subser, "Série do Documento Fiscal");
        g.wCampo(T::tcStr, "#356", "nDoc", 1, 30, 1, p.nDoc, "Numero do Documento Fiscal");
        g.wCampo(T::tcDat, "#357", "dEmi", 10, 10, 1, p.dEmi, "Data de emissão");
        g.wGrupo("/idDocAntPap");
      }
      AlertaMaximo(id.idDocAntPap.Count(), 990, "990", "#352", "idDocAntPap", "Documentos de transporte anterior de Papel");
      for (const auto& el : id.idDocAntEle) {
        g.wGrupo("idDocAntEle", "#358");
        // Tag and source field have to change together: chave is read from el.chave under Ve200(),
        // chCTe from el.chCTe otherwise. Filling just the field of the other layout leaves the
        // value blank here.
        const std::string tag = Ve200() ? "chave" : "chCTe";
        const std::string& chave = Ve200() ? el.chave : el.chCTe;
        g.wCampo(T::tcStr, "#359", tag, 44, 44, 1, pu::OnlyNumber(chave), "Chave do DFe");
        AlertaChave("#359", tag, "Chave de acesso do CT-e referenciado", chave);
        g.wGrupo("/idDocAntEle");
      }
      AlertaMaximo(id.idDocAntEle.Count(), 990, "990", "#358", "idDocAntEle",
                   "Documentos de transporte anterior eletrônicos");
      g.wGrupo("/idDocAnt");
    }
    // This limit is per issuer, and the two limits of 990 inside the loop are per idDocAnt, so the
    // counts start afresh for each parent.
    AlertaMaximo(e.idDocAnt.Count(), 2, "02", "#351", "idDocAnt", "Documentos de transporte anterior");
    g.wGrupo("/emiDocAnt");
  }
  AlertaMaximo(emis.Count(), 990, "990", "#345", "emiDocAnt", "Emissor do documento anterior");
  g.wGrupo("/docAnt");
}

// Used by both layouts of GerarInfCTeNorm. The seg groups have no enclosing element, so an empty
// list writes nothing.
void TCTeW::GerarInfSeg() {
  auto& g = Gerador;
  auto& lista = CTe.infCTeNorm.seg;
  const bool cte = ModeloDF == TModeloCTe::moCTe;
  for (const auto& s : lista) {
    g.wGrupo("seg", "#360");
    g.wCampo(T::tcStr, "#361", "respSeg", 1, 1, 1, TpRspSeguroToStr(s.respSeg), "Responsável pelo Seguro");
    g.wCampo(T::tcStr, "#362", "xSeg", 1, 30, 0, s.xSeg, "Nome da Seguradora");
    g.wCampo(T::tcStr, "#363", "nApol", 1, 20, 0, s.nApol, "Número da Apólice");
    // Endorsement number and cargo value are specific to the CT-e model; a CT-e OS has the party
    // responsible, insurer and policy alone.
    if (cte) {
      g.wCampo(T::tcStr, "#364", "nAver", 1, 20, 0, s.nAver, "Número da Averbação");
      g.wCampo(T::tcDe2, "#365", "vCarga", 1, 15, 0, s.vCarga, "Valor da mercadoria para efeito de averbação");
    }
    g.wGrupo("/seg");
  }
  AlertaMaximo(lista.Count(), 990, "990", "#360", "seg", "Informações de seguro da carga");
}

// Both tails of GerarInfCTeNorm call this without a test, so the check on the type is made here.
// It writes the key of the replaced CT-e and, depending on the layout, the document that supports
// the replacement.
void TCTeW::GerarInfCTeSub() {
  if (CTe.ide.tpCTe != TpcteTipoCTe::tcSubstituto) return;
  auto& g = Gerador;
  auto& s = CTe.infCTeNorm.infCteSub;
  const char* descCTe = "Chave de acesso do CT-e referenciado";
  g.wGrupo("infCteSub", "#394");
  g.wCampo(T::tcEsp, "#395", "chCte", 44, 44, 1, pu::OnlyNumber(s.chCte), "Chave do DFe");
  AlertaChave("#395", "chCte", descCTe, s.chCte);
  // Under Ve400() the supporting document disappears, and the group is reduced to the replaced key
  // plus, where it applies, indAlteraToma.
  if (!Ve400()) {
    // The choice rests on whether an annulment CT-e was given, and the layout decides which field
    // is looked at. Under Ve200() with tomaNaoICMS.refCteAnu blank, tomaICMS is written, even if
    // s.refCteAnu is filled, since that field counts just for the other layouts.
    const bool tomaICMS = (Ve200() && Vazio(s.tomaNaoICMS.refCteAnu)) || (!Ve200() && Vazio(s.refCteAnu));
    if (tomaICMS) {
      auto& t = s.tomaICMS;
      g.wGrupo("tomaICMS", "#396");
      // One reference is written, by precedence: NF-e key, then paper invoice recognised by its
      // CNPJ or CPF, then CT-e key. The last is the fallback, so it is also reached when none of
      // the three is filled.
      if (!Vazio(t.refNFe)) {
        g.wCampo(T::tcEsp, "#397", "refNFe", 44, 44, 1, pu::OnlyNumber(t.refNFe), "Chave do DFe");
        AlertaChave("#397", "refNFe", "Chave de acesso das NF-e referenciadas", t.refNFe);
      } else if (!Vazio(t.refNF.CNPJCPF)) {
        g.wGrupo("refNF", "#398");
        g.wCampoCNPJCPF("#399", "#400", t.refNF.CNPJCPF);
        g.wCampo(T::tcStr, "#401", "mod", 2, 2, 1, t.refNF.modelo, "Modelo do Documento Fiscal");
        g.wCampo(T::tcInt, "#402", "serie", 1, 3, 1, t.refNF.serie, "Série do Documento Fiscal");
        g.wCampo(T::tcInt, "#403", "subserie", 1, 3, 0, t.refNF.subserie, "Série do Documento Fiscal");
        g.wCampo(T::tcInt, "#404", "nro", 1, 6, 1, t.refNF.nro, "Numero do Documento Fiscal");
        g.wCampo(T::tcDe2, "#405", "valor", 1, 15, 1, t.refNF.valor, "Valor do documento");
        g.wCampo(T::tcDat, "#406", "dEmi", 10, 10, 1, t.refNF.dEmi, "Data de emissão");
        g.wGrupo("/refNF");
      } else {
        g.wCampo(T::tcEsp, "#407", "refCte", 44, 44, 1, pu::OnlyNumber(t.refCte), "Chave do DFe");
        AlertaChave("#407", "refCte", descCTe, t.refCte);
      }
      g.wGrupo("/tomaICMS");
    } else if (!Ve200()) {
      // Outside Ve200() the annulment key stands directly under infCteSub; under Ve200() the
      // branch below wraps it in tomaNaoICMS.
      g.wCampo(T::tcEsp, "#372", "refCteAnu", 44, 44, 1, pu::OnlyNumber(s.refCteAnu), "Chave do DFe");
      AlertaChave("#372", "refCteAnu", descCTe, s.refCteAnu);
    } else {
      g.wGrupo("tomaNaoICMS", "#408");
      g.wCampo(T::tcEsp, "#409", "refCteAnu", 44, 44, 1, pu::OnlyNumber(s.tomaNaoICMS.refCteAnu), "Chave do DFe");
      AlertaChave("#409", "refCteAnu", descCTe, s.tomaNaoICMS.refCteAnu);
      g.wGrupo("/tomaNaoICMS");
    }
  }
  // The indicator is written just for yes. Its absence stands for no change of the service taker.
  if (!Ve200() && s.indAlteraToma == dfe::TIndicador::tiSim)
    g.wCampo(T::tcStr, "#385", "indAlteraToma", 1, 1, 0, dfe::TIndicadorToStr(s.indAlteraToma),
             "Indicador de alteração de Tomador");
  g.wGrupo("/infCteSub");
}

// Has no check of its own and relies on the caller having found text in xObs.
void TCTeW::GerarInfGlobalizado() {
  Gerador.wGrupo("infGlobalizado", "#386");
  Gerador.wCampo(T::tcStr, "#387", "xObs", 15, 256, 1, CTe.infCTeNorm.infGlobalizado.xObs, "Observação");
  Gerador.wGrupo("/infGlobalizado");
}

void TCTeW::GerarInfServVinc() {
  auto& lista = CTe.infCTeNorm.infServVinc.infCTeMultimodal;
  // Returning before the group is opened avoids an empty infServVinc, so the caller need not look
  // at the list.
  if (lista.Empty()) return;
  auto& g = Gerador;
  g.wGrupo("infServVinc", "#388");
  for (const auto& m : lista) {
    g.wGrupo("infCTeMultimodal", "#389");
    g.wCampo(T::tcStr, "#390", "chCTeMultimodal", 44, 44, 1, m.chCTeMultimodal, "Chave do CT-e Multimodal");
    g.wGrupo("/infCTeMultimodal");
  }
  AlertaMaximo(lista.Count(), 999, "999", "#389", "infCTeMultimodal", "Informações do CT-e Multimodal");
  g.wGrupo("/infServVinc");
}

}  // namespace cte
