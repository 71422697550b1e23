/*
 * Writes two query requests and reads three kinds of answer. A writer empties the generator's
 * text, opens the root, adds the fields and reports success when the generator holds no alerts. A
 * reader finds its root element, takes the version and the common header, then the groups of its
 * own. Each rExtrai chooses the group that the following field reads work on, so the order of
 * those calls is part of the logic.
 */
#include "mdfe/xml/consultas.h"

#include "dfe/util.h"
#include "platform/util/text/text.h"

namespace mdfe {

namespace pu = platform::util;
using dfe::TpcnTipoCampo;

using namespace dfe::retorno;

namespace {

// The root's versao attribute, written either as versao="..." or versao "...".
std::string VersaoDaRaiz(dfe::TLeitor& L, std::string_view raiz) {
  std::string v = L.rAtributo("versao=", raiz);
  if (v.empty()) v = L.rAtributo("versao ", raiz);
  return v;
}

}  // namespace

bool TConsSitMDFe::GerarXML() {
  auto& g = Gerador;
  g.ArquivoFormatoXML.clear();
  g.wGrupo(std::string("consSitMDFe xmlns=\"") + kNameSpaceMDFe + "\" versao=\"" + Versao + "\"");
  g.wCampo(TpcnTipoCampo::tcStr, "CP03", "tpAmb", 1, 1, 1, dfe::TpAmbToStr(tpAmb), "Identificação do Ambiente");
  g.wCampo(TpcnTipoCampo::tcStr, "CP04", "xServ", 9, 9, 1, "CONSULTAR");
  g.wCampo(TpcnTipoCampo::tcEsp, "CP05", "chMDFe", 44, 44, 1, pu::OnlyNumber(chMDFe), "Chave do DFe");
  // A bad key adds an alert without stopping the writer: the XML is completed, but the function
  // returns false.
  if (!dfe::ValidarChave(chMDFe)) g.wAlerta("CP05", "chMDFe", "", "Chave do MDFe inválida");
  g.wGrupo("/consSitMDFe");
  return g.ListaDeAlertas.empty();
}

bool TConsMDFeNaoEnc::GerarXML() {
  auto& g = Gerador;
  g.ArquivoFormatoXML.clear();
  g.wGrupo(std::string("consMDFeNaoEnc xmlns=\"") + kNameSpaceMDFe + "\" versao=\"" + Versao + "\"");
  g.wCampo(TpcnTipoCampo::tcStr, "CP03", "tpAmb", 1, 1, 1, dfe::TpAmbToStr(tpAmb), "Identificação do Ambiente");
  // The size counts characters: 9 + 1 + 3 + 1 + 10 = 24, although Ã takes two bytes in UTF-8.
  g.wCampo(TpcnTipoCampo::tcStr, "CP04", "xServ", 24, 24, 1, "CONSULTAR NÃO ENCERRADOS");
  g.wCampoCNPJCPF("CP05", "CP05a", CNPJCPF, true, true);
  g.wGrupo("/consMDFeNaoEnc");
  return g.ListaDeAlertas.empty();
}

bool TRetConsSitMDFe::LerXml() {
  auto& L = Leitor;
  try {
    if (L.rExtrai(1, "retConsSitMDFe").empty()) return false;
    // An answer of another namespace is no MDF-e situation answer, whatever its root is called.
    const std::string ns = dfe::NamespaceDoElemento(L.Arquivo, "retConsSitMDFe");
    // An answer that declares no namespace is accepted. The refusal leaves its reason in xMotivo
    // and comes before the header is read, so cStat is not updated.
    if (!ns.empty() && ns != kNameSpaceMDFe) {
      xMotivo = "Resposta recusada: namespace " + ns + " não é o do MDF-e";
      return false;
    }
    versao = VersaoDaRaiz(L, "retConsSitMDFe");
    LerCabecalho();

    // With other codes the protocol fields keep what they held before, so they say nothing about
    // such an answer.
    if (cStat == 100 || cStat == 101 || cStat == 132) {
      // Kept in a variable because extracting infProt replaces the reader's current group, and the
      // whole protocol is needed again below.
      std::string prot = L.rExtrai(1, "protMDFe");
      if (!prot.empty()) {
        XMLprotMDFe = prot;
        if (!L.rExtrai(2, "infProt").empty()) {
          protMDFe.tpAmb = Ambiente(L);
          protMDFe.verAplic = Texto(L, "verAplic");
          protMDFe.chMDFe = Texto(L, "chMDFe");
          protMDFe.dhRecbto = DataHora(L, "dhRecbto");
          protMDFe.nProt = Texto(L, "nProt");
          protMDFe.digVal = Texto(L, "digVal");
          protMDFe.cStat = Inteiro(L, "cStat");
          protMDFe.xMotivo = Texto(L, "xMotivo");
          // The authority's message sits beside infProt, in infFisco.
          L.Grupo = prot;
          protMDFe.cMsg = Inteiro(L, "cMsg");
          protMDFe.xMsg = Texto(L, "xMsg");
          chMDFe = protMDFe.chMDFe;
        }
      }
      if (!L.rExtrai(1, "procInfraSA").empty()) {
        procInfraSA.nProtDTe = Texto(L, "nProtDTe");
        procInfraSA.dhProt = DataHora(L, "dhProt");
      }
    }

    procEventoMDFe.Clear();
    for (int k = 1;; ++k) {
      std::string ev = L.rExtrai(1, "procEventoMDFe", "", k);
      if (ev.empty()) break;
      auto& item = procEventoMDFe.New();
      // Each event is handed as a text of its own to its own reader. The result is not checked: an
      // event that cannot be read still takes its place in the list, with its text in XML.
      item.RetEventoMDFe.Leitor.Arquivo = ev;
      item.RetEventoMDFe.XML = ev;
      item.RetEventoMDFe.LerXml();
    }
    return true;
  } catch (const std::exception&) {
    // Fields read before the exception keep their new values, so after false the object is no
    // complete answer.
    return false;
  }
}

bool TRetConsMDFeNaoEnc::LerXml() {
  auto& L = Leitor;
  try {
    if (L.rExtrai(1, "retConsMDFeNaoEnc").empty()) return false;
    versao = VersaoDaRaiz(L, "retConsMDFeNaoEnc");
    LerCabecalho();
    InfMDFe.Clear();
    for (int k = 1; !L.rExtrai(1, "infMDFe", "", k).empty(); ++k) {
      auto& item = InfMDFe.New();
      item.chMDFe = Texto(L, "chMDFe");
      item.nProt = Texto(L, "nProt");
    }
    // An answer without infMDFe groups is still a good one: the result is true and the list is
    // empty.
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool TretEnvMDFe::LerXml() {
  auto& L = Leitor;
  try {
    L.Grupo = L.Texto();
    if (L.rExtrai(1, "retEnviMDFe").empty()) return false;
    versao = VersaoDaRaiz(L, "retEnviMDFe");
    LerCabecalho();
    // The receipt fields are taken straight from the root group, without extracting a group of
    // their own.
    infRec.nRec = Texto(L, "nRec");
    infRec.dhRecbto = DataHora(L, "dhRecbto");
    infRec.tMed = Inteiro(L, "tMed");
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace mdfe
