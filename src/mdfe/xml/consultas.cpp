#include "mdfe/xml/consultas.h"

#include "dfe/util.h"
#include "platform/util/text.h"

namespace mdfe {

namespace pu = platform::util;
using dfe::TpcnTipoCampo;

namespace {

std::string Str(dfe::TLeitor& L, std::string_view tag) { return L.rCampo(TpcnTipoCampo::tcStr, tag).AsString(); }
int32_t Int(dfe::TLeitor& L, std::string_view tag) { return L.rCampo(TpcnTipoCampo::tcInt, tag).AsInteger(); }
pu::TDateTime DatHor(dfe::TLeitor& L, std::string_view tag) {
  return L.rCampo(TpcnTipoCampo::tcDatHor, tag).AsDateTime();
}
dfe::TpcnTipoAmbiente Amb(dfe::TLeitor& L) {
  bool ok = false;
  return dfe::StrToTpAmb(ok, Str(L, "tpAmb"));
}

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
  if (!dfe::ValidarChave(chMDFe)) g.wAlerta("CP05", "chMDFe", "", "Chave do MDFe inválida");
  g.wGrupo("/consSitMDFe");
  return g.ListaDeAlertas.empty();
}

bool TConsMDFeNaoEnc::GerarXML() {
  auto& g = Gerador;
  g.ArquivoFormatoXML.clear();
  g.wGrupo(std::string("consMDFeNaoEnc xmlns=\"") + kNameSpaceMDFe + "\" versao=\"" + Versao + "\"");
  g.wCampo(TpcnTipoCampo::tcStr, "CP03", "tpAmb", 1, 1, 1, dfe::TpAmbToStr(tpAmb), "Identificação do Ambiente");
  g.wCampo(TpcnTipoCampo::tcStr, "CP04", "xServ", 24, 24, 1, "CONSULTAR NÃO ENCERRADOS");
  g.wCampoCNPJCPF("CP05", "CP05a", CNPJCPF, true, true);
  g.wGrupo("/consMDFeNaoEnc");
  return g.ListaDeAlertas.empty();
}

bool TRetConsSitMDFe::LerXml() {
  auto& L = Leitor;
  try {
    if (L.rExtrai(1, "retConsSitMDFe").empty()) return false;
    versao = VersaoDaRaiz(L, "retConsSitMDFe");
    tpAmb = Amb(L);
    verAplic = Str(L, "verAplic");
    cStat = Int(L, "cStat");
    xMotivo = Str(L, "xMotivo");
    cUF = Int(L, "cUF");

    if (cStat == 100 || cStat == 101 || cStat == 132) {
      std::string prot = L.rExtrai(1, "protMDFe");
      if (!prot.empty()) {
        XMLprotMDFe = prot;
        if (!L.rExtrai(2, "infProt").empty()) {
          protMDFe.tpAmb = Amb(L);
          protMDFe.verAplic = Str(L, "verAplic");
          protMDFe.chMDFe = Str(L, "chMDFe");
          protMDFe.dhRecbto = DatHor(L, "dhRecbto");
          protMDFe.nProt = Str(L, "nProt");
          protMDFe.digVal = Str(L, "digVal");
          protMDFe.cStat = Int(L, "cStat");
          protMDFe.xMotivo = Str(L, "xMotivo");
          // The authority's message sits beside infProt, in infFisco.
          L.Grupo = prot;
          protMDFe.cMsg = Int(L, "cMsg");
          protMDFe.xMsg = Str(L, "xMsg");
          chMDFe = protMDFe.chMDFe;
        }
      }
      if (!L.rExtrai(1, "procInfraSA").empty()) {
        procInfraSA.nProtDTe = Str(L, "nProtDTe");
        procInfraSA.dhProt = DatHor(L, "dhProt");
      }
    }

    procEventoMDFe.Clear();
    for (int k = 1;; ++k) {
      std::string ev = L.rExtrai(1, "procEventoMDFe", "", k);
      if (ev.empty()) break;
      auto& item = procEventoMDFe.New();
      item.RetEventoMDFe.Leitor.Arquivo = ev;
      item.RetEventoMDFe.XML = ev;
      item.RetEventoMDFe.LerXml();
    }
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool TRetConsMDFeNaoEnc::LerXml() {
  auto& L = Leitor;
  try {
    if (L.rExtrai(1, "retConsMDFeNaoEnc").empty()) return false;
    versao = VersaoDaRaiz(L, "retConsMDFeNaoEnc");
    tpAmb = Amb(L);
    verAplic = Str(L, "verAplic");
    cStat = Int(L, "cStat");
    xMotivo = Str(L, "xMotivo");
    cUF = Int(L, "cUF");
    InfMDFe.Clear();
    for (int k = 1; !L.rExtrai(1, "infMDFe", "", k).empty(); ++k) {
      auto& item = InfMDFe.New();
      item.chMDFe = Str(L, "chMDFe");
      item.nProt = Str(L, "nProt");
    }
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool TretEnvMDFe::LerXml() {
  auto& L = Leitor;
  try {
    L.Grupo = L.Arquivo;
    if (L.rExtrai(1, "retEnviMDFe").empty()) return false;
    versao = VersaoDaRaiz(L, "retEnviMDFe");
    tpAmb = Amb(L);
    cUF = Int(L, "cUF");
    verAplic = Str(L, "verAplic");
    cStat = Int(L, "cStat");
    xMotivo = Str(L, "xMotivo");
    infRec.nRec = Str(L, "nRec");
    infRec.dhRecbto = DatHor(L, "dhRecbto");
    infRec.tMed = Int(L, "tMed");
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace mdfe
