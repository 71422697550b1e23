/*
 * Fills one object from a text that may hold an event request, the authority's answer, or both.
 * Two passes share the same reader: the first takes eventoMDFe into InfEvento and signature, the
 * second adds one retEvento item for each infEvento of the answer. Either pass is enough for a
 * true result. Payments are read by LerPagamentos, which works below the detEvento group that
 * LerXml has just extracted. Lists are appended to without being cleared, so an object serves for
 * one text.
 */
#include "mdfe/xml/evento_ret.h"

#include "mdfe/model/conversions.h"
#include "platform/util/text/text.h"

namespace mdfe {

namespace pu = platform::util;
using dfe::TpcnTipoCampo;
using dfe::TIndicador;

namespace {

// The success flag is dropped, so a caller cannot tell an unknown or absent code from a real one
// that converts to the same value.
template <class Conv>
auto Codigo(Conv conv, const std::string& texto) {
  bool ok = false;
  return conv(ok, texto);
}

}  // namespace

bool TRetEventoMDFe::LerXml() {
  bool result = false;
  auto& L = Leitor;
  auto Str = [&](std::string_view tag) { return L.rCampo(TpcnTipoCampo::tcStr, tag).AsString(); };
  auto Int = [&](std::string_view tag) { return L.rCampo(TpcnTipoCampo::tcInt, tag).AsInteger(); };
  auto DatHor = [&](std::string_view tag) { return L.rCampo(TpcnTipoCampo::tcDatHor, tag).AsDateTime(); };
  try {
    // The request and the answer both contain an infEvento. Extracting eventoMDFe as level 1 first
    // keeps this pass inside the request.
    if (!L.rExtrai(1, "eventoMDFe").empty()) {
      if (!L.rExtrai(2, "infEvento").empty()) {
        InfEvento.Id = L.rAtributo("Id=", "infEvento");
        InfEvento.FcOrgao = Int("cOrgao");
        InfEvento.tpAmb = Codigo(dfe::StrToTpAmb, Str("tpAmb"));
        InfEvento.CNPJCPF = Str("CNPJ");
        if (InfEvento.CNPJCPF.empty()) InfEvento.CNPJCPF = Str("CPF");
        InfEvento.chMDFe = Str("chMDFe");
        InfEvento.dhEvento = DatHor("dhEvento");
        InfEvento.tpEvento = Codigo(StrToTpEventoMDFe, Str("tpEvento"));
        InfEvento.nSeqEvento = Int("nSeqEvento");
      }
      if (!L.rExtrai(3, "detEvento").empty()) {
        auto& det = InfEvento.detEvento;
        InfEvento.versaoEvento = L.rAtributo("versaoEvento=", "detEvento");
        det.descEvento = Str("descEvento");
        det.nProt = Str("nProt");
        det.dtEnc = L.rCampo(TpcnTipoCampo::tcDat, "dtEnc").AsDateTime();
        det.cUF = Int("cUF");
        det.cMun = Int("cMun");
        det.xJust = Str("xJust");
        det.xNome = Str("xNome");
        det.CPF = Str("CPF");
        // Any other text leaves the indicator at the value it already had.
        if (Str("indEncPorTerceiro") == "1") det.indEncPorTerceiro = TIndicador::tiSim;
        det.cMunCarrega = Int("cMunCarrega");
        det.xMunCarrega = Str("xMunCarrega");

        if (!L.rExtrai(4, "infViagens").empty()) {
          det.infViagens.qtdViagens = Int("qtdViagens");
          det.infViagens.nroViagem = Int("nroViagem");
        }
        for (int i = 1; !L.rExtrai(4, "infDoc", "", i).empty(); ++i) {
          auto& d = det.infDoc.New();
          d.cMunDescarga = Int("cMunDescarga");
          d.xMunDescarga = Str("xMunDescarga");
          d.chNFe = Str("chNFe");
        }
        // Must stay inside this block: the level 4 groups it asks for are looked up below
        // detEvento.
        LerPagamentos();
      }
      // The signature sits beside infEvento, hence level 2 again. It has to be read before the
      // answer's group takes over level 1 below.
      if (!L.rExtrai(2, "Signature").empty()) {
        signature.URI = L.rAtributo("URI=", "Reference");
        signature.DigestValue = Str("DigestValue");
        signature.SignatureValue = Str("SignatureValue");
        signature.X509Certificate = Str("X509Certificate");
      }
      result = true;
    }

    std::string grupo = L.rExtrai(1, "retEnvEvento");
    if (grupo.empty()) grupo = L.rExtrai(1, "retEventoMDFe");
    if (grupo.empty()) return result;

    // The tag name is cut from the extracted text, since either of two roots may have matched. In
    // "<retEventoMDFe versao=..." the first space is at 14, so 13 characters from position 1 give
    // retEventoMDFe.
    versao = L.rAtributo("versao=", grupo.substr(1, grupo.find_first_of(" >") - 1));
    for (int i = 1;; ++i) {
      std::string inf = L.rExtrai(2, "infEvento", "", i);
      if (inf.empty()) break;
      auto& r = retEvento.New().RetInfEvento;
      r.XML = inf;
      r.Id = L.rAtributo("Id=", "infEvento");
      r.tpAmb = Codigo(dfe::StrToTpAmb, Str("tpAmb"));
      r.verAplic = Str("verAplic");
      r.cOrgao = Int("cOrgao");
      r.cStat = Int("cStat");
      r.xMotivo = Str("xMotivo");
      r.chMDFe = Str("chMDFe");
      r.tpEvento = Codigo(StrToTpEventoMDFe, Str("tpEvento"));
      r.xEvento = Str("xEvento");
      r.nSeqEvento = Int("nSeqEvento");
      r.dhRegEvento = DatHor("dhRegEvento");
      r.nProt = Str("nProt");
      // The object's own fields repeat the infEvento read last: with two items they show the
      // second one's result.
      tpAmb = r.tpAmb;
      cStat = r.cStat;
      xMotivo = r.xMotivo;
    }
    // Gives callers an item 0 to look at even when the answer carries no infEvento; that item is
    // blank.
    if (retEvento.Count() == 0) retEvento.New();
    return true;
  } catch (const std::exception&) {
    // An exception while reading the answer gives false even if the request had been read
    // completely.
    return false;
  }
}

void TRetEventoMDFe::LerPagamentos() {
  auto& L = Leitor;
  auto Str = [&](std::string_view tag) { return L.rCampo(TpcnTipoCampo::tcStr, tag).AsString(); };
  auto Int = [&](std::string_view tag) { return L.rCampo(TpcnTipoCampo::tcInt, tag).AsInteger(); };
  auto Dec = [&](std::string_view tag) { return L.rCampo(TpcnTipoCampo::tcDe2, tag).AsDouble(); };
  auto& det = InfEvento.detEvento;
  for (int i = 1; !L.rExtrai(4, "infPag", "", i).empty(); ++i) {
    auto& p = det.infPag.New();
    p.xNome = Str("xNome");
    p.idEstrangeiro = Str("idEstrangeiro");
    p.CNPJCPF = Str("CNPJ");
    if (p.CNPJCPF.empty()) p.CNPJCPF = Str("CPF");
    p.vContrato = Dec("vContrato");
    p.indPag = Codigo(StrToTIndPag, Str("indPag"));
    p.vAdiant = Dec("vAdiant");
    const std::string antecipa = Str("indAntecipaAdiant");
    // Text other than "1" or "0", an empty one included, leaves the indicator untouched.
    if (antecipa == "1") p.indAntecipaAdiant = TIndicador::tiSim;
    else if (antecipa == "0") p.indAntecipaAdiant = TIndicador::tiNao;
    p.tpAntecip = Codigo(StrTotpAntecip, Str("tpAntecip"));
    for (int k = 1; !L.rExtrai(5, "Comp", "", k).empty(); ++k) {
      auto& c = p.Comp.New();
      c.tpComp = Codigo(StrToTComp, Str("tpComp"));
      c.vComp = Dec("vComp");
      c.xComp = Str("xComp");
    }
    // Instalments depend on indPag, which therefore has to be converted earlier in the loop.
    if (p.indPag == TIndPag::ipPrazo) {
      for (int k = 1; !L.rExtrai(5, "infPrazo", "", k).empty(); ++k) {
        auto& pz = p.infPrazo.New();
        pz.nParcela = Int("nParcela");
        pz.dVenc = L.rCampo(TpcnTipoCampo::tcDat, "dVenc").AsDateTime();
        pz.vParcela = Dec("vParcela");
      }
    }
    if (!L.rExtrai(5, "infBanc").empty()) {
      auto& b = p.infBanc;
      b.PIX = Str("PIX");
      // The three ways to pay exclude each other here: PIX first, then CNPJIPEF, then bank and
      // branch. Once one is found, the later ones are not read.
      if (b.PIX.empty()) {
        b.CNPJIPEF = Str("CNPJIPEF");
        if (b.CNPJIPEF.empty()) {
          b.codBanco = Str("codBanco");
          b.codAgencia = Str("codAgencia");
        }
      }
    }
  }
}

}  // namespace mdfe
