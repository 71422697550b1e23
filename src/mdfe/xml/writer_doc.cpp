// The documents carried (infDoc), the cargo insurance (seg) and the
// predominant product (prodPred).
#include "dfe/util.h"
#include "mdfe/xml/writer.h"
#include "platform/util/text/text.h"

namespace mdfe {

namespace pu = platform::util;
using dfe::TpcnTipoCampo;

namespace {

// 44 digits whose last one is the modulo-11 digit of the first 43.
bool ChaveConfere(const std::string& digitos) {
  // The size test has to come first, because digitos[43] exists only in a key of 44 digits. A key
  // with 43 or 45 digits is reported as not matching and its check digit is never computed.
  if (digitos.size() != 44) return false;
  int dv = 0;
  dfe::GerarDigito(dv, digitos.substr(0, 43));
  // The last digit is still a character here; subtracting '0' turns '7' into 7 so that it can be
  // compared with the computed number.
  return dv == digitos[43] - '0';
}

constexpr std::string_view kMsgTipoEmitente = "Documento não permitido para o Tipo do Emitente; não foi gerado";

}  // namespace

// Used for the CT-e, NF-e and MDF-e keys alike. Punctuation and spaces are stripped first, so a
// key stored in printed groups is written as bare digits, and both the size and the check digit
// are judged on that stripped text.
void TMDFeW::GerarChave(std::string_view ID, std::string_view TAG, const std::string& chave,
                        std::string_view Descricao) {
  const std::string digitos = pu::OnlyNumber(chave);
  Gerador.wCampo(TpcnTipoCampo::tcEsp, ID, TAG, 44, 44, 1, digitos, Descricao);
  // An empty key is left to wCampo alone, since there is no digit to check. A key with a wrong
  // size or last digit gets this alert, yet the field has already been handed to the writer.
  if (!digitos.empty() && !ChaveConfere(digitos)) Gerador.wAlerta(ID, TAG, Descricao, dfe::kMsgInvalido);
}

// Walks the unloading municipalities and hands the document lists of each to the matching method.
// The groups nest as infDoc, infMunDescarga, then the documents, and each must be closed before
// its parent is. The calls follow the element order of the layout, so they must not be rearranged.
void TMDFeW::GerarInfDoc() {
  auto& g = Gerador;
  const auto& lista = MDFe.infDoc.infMunDescarga;
  // Only teTransportadora selects the CT-e side. Every other issuer kind, teTranspCTeGlobalizado
  // included, takes the NF-e side below.
  const bool transportadora = MDFe.Ide.tpEmit == TTpEmitenteMDFe::teTransportadora;
  g.wGrupo("infDoc", "#040");
  for (const auto& m : lista) {
    g.wGrupo("infMunDescarga", "#045");
    g.wCampo(TpcnTipoCampo::tcInt, "#046", "cMunDescarga", 7, 7, 1, m.cMunDescarga, "Código IBGE do município");
    if (!dfe::ValidarMunicipio(m.cMunDescarga))
      g.wAlerta("#045", "cMunDescarga", "Código IBGE do município", dfe::kMsgInvalido);
    g.wCampo(TpcnTipoCampo::tcStr, "#046", "xMunDescarga", 2, 60, 1, m.xMunDescarga, "Nome do município");
    // The issuer kind decides which references the layout takes; those of
    // the other kind are left out, and said so, rather than lost unseen.
    if (transportadora) {
      GerarInfCTe(m.infCTe);
      GerarInfCT(m.infCT);
      // These alerts are raised once per municipality that holds documents of the other kind, not
      // once per document.
      if (m.infNFe.Count() > 0)
        g.wAlerta("#057", "infNFe", "Chave de acesso das NF-e referenciadas", kMsgTipoEmitente);
      if (m.infNF.Count() > 0) g.wAlerta("#060", "infNF", "Numero do Documento Fiscal", kMsgTipoEmitente);
    } else {
      GerarInfNFe(m.infNFe);
      GerarInfNF(m.infNF);
      if (m.infCTe.Count() > 0) g.wAlerta("#048", "infCTe", "Chave de acesso do CT-e referenciado", kMsgTipoEmitente);
      if (m.infCT.Count() > 0) g.wAlerta("#051", "infCT", "Número do CT", kMsgTipoEmitente);
    }
    // This depends on the modal alone, so a waterway manifest can carry MDF-e references next to
    // either kind of document above.
    if (MDFe.Ide.modal == TModalMDFe::moAquaviario) GerarInfMDFeTransp(m.infMDFeTransp);
    g.wGrupo("/infMunDescarga");
  }
  // The limit is tested after the loop: with 1001 municipalities all of them are written, and then
  // one alert is added.
  if (lista.Count() > 1000) AlertaOcorrencias("#045", "infMunDescarga", 1000);
  g.wGrupo("/infDoc");
}

// Besides the key, a CT-e can carry transport units and, in layout 3.00, dangerous goods and
// partial delivery. The two Versao300 tests are separate because infUnidTransp, which both layouts
// have, stands between indReentrega and peri.
void TMDFeW::GerarInfCTe(const TinfCTeCollection& lista) {
  auto& g = Gerador;
  for (const auto& d : lista) {
    g.wGrupo("infCTe", "#048");
    GerarChave("#049", "chCTe", d.chCTe, "Chave de acesso do CT-e referenciado");
    g.wCampo(TpcnTipoCampo::tcStr, "#050", "SegCodBarra", 36, 36, 0, d.SegCodBarra, "Segundo código de barras");
    if (Versao300())
      g.wCampo(TpcnTipoCampo::tcStr, "#050", "indReentrega", 1, 1, 0, d.indReentrega, "Indicador de reentrega");
    GerarInfUnidTransp(d.infUnidTransp);
    if (Versao300()) {
      GerarPeri(d.peri, "#89");
      const auto& ep = d.infEntregaParcial;
      // Partial delivery belongs to air transport only. One quantity other than zero is enough to
      // write both: a total of 10 with a partial of 0 still produces the group with its two
      // fields.
      if (MDFe.Ide.modal == TModalMDFe::moAereo && (ep.qtdTotal != 0 || ep.qtdParcial != 0)) {
        g.wGrupo("infEntregaParcial", "#96");
        g.wCampo(TpcnTipoCampo::tcDe4, "#97", "qtdTotal", 1, 15, 1, ep.qtdTotal, "Quantidade Total");
        g.wCampo(TpcnTipoCampo::tcDe4, "#98", "qtdParcial", 1, 15, 1, ep.qtdParcial, "Quantidade Parcial");
        g.wGrupo("/infEntregaParcial");
      }
    }
    g.wGrupo("/infCTe");
  }
  if (lista.Count() > 20000) AlertaOcorrencias("#048", "infCTe", 20000);
}

// A paper CT has no access key, so it is identified by number, series, subseries and date. It has
// no fields that depend on the layout version.
void TMDFeW::GerarInfCT(const TinfCTCollection& lista) {
  auto& g = Gerador;
  for (const auto& d : lista) {
    g.wGrupo("infCT", "#051");
    g.wCampo(TpcnTipoCampo::tcStr, "#052", "nCT", 1, 20, 1, d.nCT, "Número do CT");
    g.wCampo(TpcnTipoCampo::tcInt, "#053", "serie", 1, 3, 1, d.serie, "Série do Documento Fiscal");
    g.wCampo(TpcnTipoCampo::tcInt, "#054", "subser", 1, 2, 1, d.subser, "Subsérie do CT");
    g.wCampo(TpcnTipoCampo::tcDat, "#055", "dEmi", 10, 10, 1, d.dEmi, "Data de emissão");
    g.wCampo(TpcnTipoCampo::tcDe2, "#056", "vCarga", 1, 15, 1, d.vCarga, "Valor do documento");
    GerarInfUnidTransp(d.infUnidTransp);
    g.wGrupo("/infCT");
  }
  if (lista.Count() > 10000) AlertaOcorrencias("#051", "infCT", 10000);
}

// Same shape as GerarInfCTe without the partial delivery. It passes its own alert id to GerarPeri,
// so that an excess of dangerous goods under an NF-e is reported as #369 and not as #89.
void TMDFeW::GerarInfNFe(const TinfNFeCollection& lista) {
  auto& g = Gerador;
  for (const auto& d : lista) {
    g.wGrupo("infNFe", "#057");
    GerarChave("#058", "chNFe", d.chNFe, "Chave de acesso das NF-e referenciadas");
    g.wCampo(TpcnTipoCampo::tcStr, "#059", "SegCodBarra", 36, 36, 0, d.SegCodBarra, "Segundo código de barras");
    if (Versao300())
      g.wCampo(TpcnTipoCampo::tcStr, "#050", "indReentrega", 1, 1, 0, d.indReentrega, "Indicador de reentrega");
    GerarInfUnidTransp(d.infUnidTransp);
    if (Versao300()) GerarPeri(d.peri, "#369");
    g.wGrupo("/infNFe");
  }
  if (lista.Count() > 20000) AlertaOcorrencias("#057", "infNFe", 20000);
}

void TMDFeW::GerarInfNF(const TinfNFCollection& lista) {
  auto& g = Gerador;
  for (const auto& d : lista) {
    g.wGrupo("infNF", "#060");
    g.wCampoCNPJ("#061", d.CNPJ, 1058, true);
    g.wCampo(TpcnTipoCampo::tcStr, "#062", "UF", 2, 2, 1, d.UF, "Sigla da UF");
    // The number is turned into text for a tcStr field, so a zero reaches the field writer as "0"
    // and not as an empty value.
    g.wCampo(TpcnTipoCampo::tcStr, "#063", "nNF", 1, 20, 1, std::to_string(d.nNF), "Numero do Documento Fiscal");
    g.wCampo(TpcnTipoCampo::tcInt, "#064", "serie", 1, 3, 1, d.serie, "Série do Documento Fiscal");
    g.wCampo(TpcnTipoCampo::tcDat, "#065", "dEmi", 10, 10, 1, d.dEmi, "Data de emissão");
    g.wCampo(TpcnTipoCampo::tcDe2, "#066", "vNF", 1, 15, 1, d.vNF, "Valor do documento");
    g.wCampo(TpcnTipoCampo::tcInt, "#067", "PIN", 2, 9, 0, d.PIN, "PIN SUFRAMA");
    GerarInfUnidTransp(d.infUnidTransp);
    g.wGrupo("/infNF");
  }
  if (lista.Count() > 10000) AlertaOcorrencias("#060", "infNF", 10000);
}

// Called for waterway manifests only. The ids are the same as those of GerarInfNFe, so an alert
// has to be told apart by its tag, infMDFeTransp or chMDFe.
void TMDFeW::GerarInfMDFeTransp(const TinfMDFeTranspCollection& lista) {
  auto& g = Gerador;
  for (const auto& d : lista) {
    g.wGrupo("infMDFeTransp", "#057");
    GerarChave("#058", "chMDFe", d.chMDFe, "");
    if (Versao300())
      g.wCampo(TpcnTipoCampo::tcStr, "#050", "indReentrega", 1, 1, 0, d.indReentrega, "Indicador de reentrega");
    GerarInfUnidTransp(d.infUnidTransp);
    if (Versao300()) GerarPeri(d.peri, "#369");
    g.wGrupo("/infMDFeTransp");
  }
  if (lista.Count() > 20000) AlertaOcorrencias("#057", "infMDFeTransp", 20000);
}

// Shared by all five kinds of document. Each transport unit holds its seals, then its load units,
// which hold seals of their own; the prorated quantity closes each level. An empty list writes
// nothing, so callers need no test of their own.
void TMDFeW::GerarInfUnidTransp(const TinfUnidTranspCTeCollection& lista) {
  auto& g = Gerador;
  for (const auto& u : lista) {
    g.wGrupo("infUnidTransp", "#051");
    g.wCampo(TpcnTipoCampo::tcStr, "#052", "tpUnidTransp", 1, 1, 1, dfe::UnidTranspToStr(u.tpUnidTransp),
             "Tipo de Unidade de Transporte");
    g.wCampo(TpcnTipoCampo::tcStr, "#053", "idUnidTransp", 1, 20, 1, u.idUnidTransp,
             "Identificação da Unidade de Transporte");
    for (const auto& l : u.lacUnidTransp) {
      g.wGrupo("lacUnidTransp", "#054");
      g.wCampo(TpcnTipoCampo::tcStr, "#055", "nLacre", 1, 20, 1, l.nLacre, "Número dos Lacres");
      g.wGrupo("/lacUnidTransp");
    }
    for (const auto& c : u.infUnidCarga) {
      g.wGrupo("infUnidCarga", "#056");
      g.wCampo(TpcnTipoCampo::tcStr, "#057", "tpUnidCarga", 1, 1, 1, dfe::UnidCargaToStr(c.tpUnidCarga),
               "Tipo de Unidade de Carga");
      g.wCampo(TpcnTipoCampo::tcStr, "#058", "idUnidCarga", 1, 20, 1, c.idUnidCarga,
               "Identificação da Unidade de Carga");
      for (const auto& l : c.lacUnidCarga) {
        g.wGrupo("lacUnidCarga", "#059");
        g.wCampo(TpcnTipoCampo::tcStr, "#060", "nLacre", 1, 20, 1, l.nLacre, "Número dos Lacres");
        g.wGrupo("/lacUnidCarga");
      }
      // The load unit's own share, written after its seals; the share of the whole transport unit
      // follows once all load units are closed.
      g.wCampo(TpcnTipoCampo::tcDe2, "#061", "qtdRat", 1, 5, 0, c.qtdRat, "Quantidade Rateada");
      g.wGrupo("/infUnidCarga");
    }
    g.wCampo(TpcnTipoCampo::tcDe2, "#062", "qtdRat", 1, 5, 0, u.qtdRat, "Quantidade Rateada");
    g.wGrupo("/infUnidTransp");
  }
}

// idAlerta serves only the alert on the number of items; the group and its fields keep their fixed
// ids whichever document they belong to. The caller decides on the layout version, as there is no
// test here.
void TMDFeW::GerarPeri(const TPeriCTeCollection& lista, std::string_view idAlerta) {
  auto& g = Gerador;
  for (const auto& p : lista) {
    g.wGrupo("peri", "#89");
    g.wCampo(TpcnTipoCampo::tcStr, "#90", "nONU", 1, 4, 1, p.nONU, "Número ONU/UN");
    g.wCampo(TpcnTipoCampo::tcStr, "#91", "xNomeAE", 1, 150, 1, p.xNomeAE, "Nome apropriado para embarque do produto");
    g.wCampo(TpcnTipoCampo::tcStr, "#92", "xClaRisco", 1, 40, 1, p.xClaRisco, "Classe e Risco secundário");
    g.wCampo(TpcnTipoCampo::tcStr, "#93", "grEmb", 1, 6, 0, p.grEmb, "Grupo de Embalagem");
    g.wCampo(TpcnTipoCampo::tcStr, "#94", "qTotProd", 1, 20, 1, p.qTotProd, "Quantidade total por produto");
    g.wCampo(TpcnTipoCampo::tcStr, "#95", "qVolTipo", 1, 60, 0, p.qVolTipo, "Quantidade e tipo de volumes");
    g.wGrupo("/peri");
  }
  if (lista.Count() > 990) AlertaOcorrencias(idAlerta, "peri", 990);
}

// Writes one seg group per policy: the party in charge, the insurer where it applies, the policy
// number and its endorsements. The group is repeated for each policy, and an empty list leaves
// nothing in the XML.
void TMDFeW::GerarInfSeg() {
  auto& g = Gerador;
  const auto& lista = MDFe.seg;
  const auto tpEmit = MDFe.Ide.tpEmit;
  for (const auto& s : lista) {
    g.wGrupo("seg", "#118");
    g.wGrupo("infResp", "#119");
    g.wCampo(TpcnTipoCampo::tcStr, "#120", "respSeg", 1, 1, 1, RspSeguroMDFeToStr(s.respSeg), "Responsável pelo Seguro");
    // The layout allows the party for either party in charge, so a value read
    // is written back; an empty one is left out.
    g.wCampoCNPJCPF("#121", "#122", s.CNPJCPF, false);
    g.wGrupo("/infResp");
    // For the two carrier kinds infSeg is written even when the insurer is blank. For another
    // issuer both name and CNPJ must be filled: a name alone leaves the group out.
    if (tpEmit == TTpEmitenteMDFe::teTransportadora || tpEmit == TTpEmitenteMDFe::teTranspCTeGlobalizado ||
        (!s.xSeg.empty() && !s.CNPJ.empty())) {
      g.wGrupo("infSeg", "#123");
      g.wCampo(TpcnTipoCampo::tcStr, "#124", "xSeg", 1, 30, 1, s.xSeg, "Nome da Seguradora");
      // The schema takes an empty insurer's CNPJ: it is written empty, without an alert.
      if (pu::Trim(s.CNPJ).empty())
        g.wCampo(TpcnTipoCampo::tcStr, "#125", "CNPJ", 0, 14, 1, "", "CNPJ(MF)");
      else
        g.wCampoCNPJ("#125", s.CNPJ, 1058, true);
      g.wGrupo("/infSeg");
    }
    g.wCampo(TpcnTipoCampo::tcStr, "#126", "nApol", 1, 20, 0, s.nApol, "Número da Apólice");
    for (const auto& a : s.aver)
      g.wCampo(TpcnTipoCampo::tcStr, "#127", "nAver", 1, 40, 0, a.nAver, "Número da Averbação");
    // Counted per policy, so two policies with 600 endorsements each raise no alert.
    if (s.aver.Count() > 990) AlertaOcorrencias("#369", "nAver", 990);
    g.wGrupo("/seg");
  }
  if (lista.Count() > 990) AlertaOcorrencias("#118", "seg", 990, "Informações de seguro da carga");
}

// Writes one place, whose group name comes from the caller. The postal code wins over the
// coordinates, and when it is missing one coordinate other than zero is enough to write both.
void TMDFeW::GerarInfLocal(std::string_view grupo, const TinfLocal& local) {
  auto& g = Gerador;
  g.wGrupo(grupo, "#");
  if (local.CEP > 0) {
    g.wCampo(TpcnTipoCampo::tcInt, "#", "CEP", 8, 8, 1, local.CEP, "CEP");
  } else if (local.latitude != 0 || local.longitude != 0) {
    g.wCampo(TpcnTipoCampo::tcDe6, "#", "latitude", 1, 10, 1, local.latitude, "Latitude");
    g.wCampo(TpcnTipoCampo::tcDe6, "#", "longitude", 1, 11, 1, local.longitude, "Longitude");
  }
  g.wGrupo("/" + std::string(grupo));
}

void TMDFeW::GerarProdPred() {
  auto& g = Gerador;
  const auto& p = MDFe.prodPred;
  // The product description decides on the whole group: without it the load type, codes and places
  // are dropped too, with no alert.
  if (p.xProd.empty()) return;
  g.wGrupo("prodPred", "#");
  g.wCampo(TpcnTipoCampo::tcStr, "#", "tpCarga", 2, 2, 1, TCargaToStr(p.tpCarga), "Tipo de Carga");
  g.wCampo(TpcnTipoCampo::tcStr, "#", "xProd", 1, 120, 1, p.xProd, "Descrição do Produto ou Serviço");
  g.wCampo(TpcnTipoCampo::tcStr, "#", "cEAN", 0, 14, 0, p.cEAN, "Código de Barra do Item");
  g.wCampo(TpcnTipoCampo::tcStr, "#", "NCM", 2, 8, 0, p.NCM, "Código NCM");
  // Must agree with the tests in GerarInfLocal, so that a place counted as known here also gets
  // its fields there. Latitude 0 with longitude 0 means no coordinates.
  auto temLocal = [](const TinfLocal& l) { return l.CEP > 0 || l.latitude != 0 || l.longitude != 0; };
  // One known place is enough to open infLotacao, and both the loading and the unloading group are
  // then written.
  if (temLocal(p.infLocalCarrega) || temLocal(p.infLocalDescarrega)) {
    g.wGrupo("infLotacao", "#");
    GerarInfLocal("infLocalCarrega", p.infLocalCarrega);
    GerarInfLocal("infLocalDescarrega", p.infLocalDescarrega);
    g.wGrupo("/infLotacao");
  }
  g.wGrupo("/prodPred");
}

}  // namespace mdfe
