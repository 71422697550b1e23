/*
 * Turns an event text, its answer, or both into one TRetEventoCTe. LerXml looks for an event root
 * and then for an answer root, and hands the group just cut to LerEvento or LerResposta. The
 * reader holds one current group that a new cut replaces, so the fields of a group are read before
 * its nested groups are cut. Lists are added to and not cleared here, so a fresh object is needed
 * for each text.
 */
#include "cte/xml/evento_ret.h"

#include <cctype>
#include <exception>

#include "dfe/ws/cabecalho_retorno.h"
#include "platform/util/text/text.h"

namespace cte::evento {

namespace pu = platform::util;
using dfe::TpcnTipoCampo;

using namespace dfe::retorno;

namespace {

Currency Valor(dfe::TLeitor& l, TpcnTipoCampo tipo, std::string_view tag) {
  return Currency::FromDouble(l.rCampo(tipo, tag).AsDouble());
}

}  // namespace

bool TRetEventoCTe::LerXml() {
  bool result = false;
  try {
    // The name found first wins and the second one is then not tried, so the group that LerEvento
    // starts from is the one that matched.
    if (!Leitor.rExtrai(1, "eventoCTe").empty() || !Leitor.rExtrai(1, "evento").empty()) {
      LerEvento();
      result = true;
    }

    std::string raiz;
    // The loop stops at the first root found, which leaves that root's group current for
    // LerResposta.
    for (const char* r : {"retEnvEvento", "retEventoCTe", "retEvento"}) {
      if (!Leitor.rExtrai(1, r).empty()) {
        raiz = r;
        break;
      }
    }
    if (!raiz.empty()) {
      LerResposta();
      result = true;
    }
  } catch (const std::exception&) {
    // An error in the answer part also turns the result for an event already read into false,
    // though its fields stay filled.
    result = false;
  }
  return result;
}

void TRetEventoCTe::LerEvento() {
  auto& l = Leitor;
  bool ok = false;

  if (!l.rExtrai(2, "infEvento").empty()) {
    InfEvento.Id = l.rAtributo("Id");
    InfEvento.cOrgao = Inteiro(l, "cOrgao");
    InfEvento.tpAmb = dfe::StrToTpAmb(ok, Texto(l, "tpAmb"));
    InfEvento.CNPJ = l.rCampoCNPJCPF();
    InfEvento.chCTe = Texto(l, "chCTe");
    InfEvento.dhEvento = DataHora(l, "dhEvento");
    // The wall clock is read above; its offset is kept beside it.
    const std::string dh = Texto(l, "dhEvento");
    InfEvento.dhEventoFuso.clear();
    // The last six characters are tested as an offset: a time ending in 10:30:00-03:00 gives
    // -03:00, while one ending in 10:30:00 gives :30:00, which has no sign and leaves the field
    // empty.
    if (dh.size() >= 6) {
      const std::string f = dh.substr(dh.size() - 6);
      // The cast is needed because isdigit is undefined for negative char values.
      if ((f[0] == '-' || f[0] == '+') && std::isdigit(static_cast<unsigned char>(f[1])) &&
          std::isdigit(static_cast<unsigned char>(f[2])) && f[3] == ':' &&
          std::isdigit(static_cast<unsigned char>(f[4])) && std::isdigit(static_cast<unsigned char>(f[5])))
        InfEvento.dhEventoFuso = f;
    }
    InfEvento.tpEvento = StrToTpEventoCTe(ok, Texto(l, "tpEvento"));
    InfEvento.nSeqEvento = Inteiro(l, "nSeqEvento");
  }

  if (!l.rExtrai(3, "detEvento").empty()) {
    auto& d = InfEvento.detEvento;
    InfEvento.versaoEvento = l.rAtributo("versaoEvento");
    d.descEvento = Texto(l, "descEvento");
    d.nProt = Texto(l, "nProt");
    // The disagreement's cancellation names its protocol differently; without
    // this it would be lost on reading back.
    if (d.nProt.empty()) d.nProt = Texto(l, "nProtEvPrestDes");
    d.xJust = Texto(l, "xJust");
    d.vICMS = Valor(l, TpcnTipoCampo::tcDe2, "vICMS");
    d.vICMSST = Valor(l, TpcnTipoCampo::tcDe2, "vICMSST");
    d.vTPrest = Valor(l, TpcnTipoCampo::tcDe2, "vTPrest");
    d.vCarga = Valor(l, TpcnTipoCampo::tcDe2, "vCarga");
    d.toma = StrToTpTomador(ok, Texto(l, "toma"));
    d.UF = Texto(l, "UF");
    d.CNPJCPF = l.rCampoCNPJCPF();
    d.IE = Texto(l, "IE");
    d.modal = dfe::StrToTpModal(ok, Texto(l, "modal"));
    d.UFIni = Texto(l, "UFIni");
    d.UFFim = Texto(l, "UFFim");
    d.xOBS = Texto(l, "xObs");
    d.dhEntrega = DataHora(l, "dhEntrega");
    d.nDoc = Texto(l, "nDoc");
    d.xNome = Texto(l, "xNome");
    d.latitude = l.rCampo(TpcnTipoCampo::tcDe6, "latitude").AsDouble();
    d.longitude = l.rCampo(TpcnTipoCampo::tcDe6, "longitude").AsDouble();
    d.hashEntrega = Texto(l, "hashEntrega");
    d.dhHashEntrega = DataHora(l, "dhHashEntrega");
    d.nProtCE = Texto(l, "nProtCE");
    d.dhTentativaEntrega = DataHora(l, "dhTentativaEntrega");
    d.nTentativa = Inteiro(l, "nTentativa");
    d.tpMotivo = StrTotpMotivo(ok, Texto(l, "tpMotivo"));
    d.xJustMotivo = Texto(l, "xJustMotivo");
    d.hashTentativaEntrega = Texto(l, "hashTentativaEntrega");
    d.dhHashTentativaEntrega = DataHora(l, "dhHashTentativaEntrega");
    d.nProtIE = Texto(l, "nProtIE");

    for (int i = 1; !l.rExtrai(4, "infCorrecao", "", i).empty(); ++i) {
      auto& c = d.infCorrecao.New();
      c.grupoAlterado = Texto(l, "grupoAlterado");
      c.campoAlterado = Texto(l, "campoAlterado");
      c.valorAlterado = Texto(l, "valorAlterado");
      c.nroItemAlterado = Inteiro(l, "nroItemAlterado");
    }

    for (int i = 1; !l.rExtrai(4, "infGTV", "", i).empty(); ++i) {
      // The item's text is kept because the UF step below shortens the current group and then puts
      // this back.
      const std::string gtv = l.Grupo;
      auto& g = d.infGTV.New();
      g.nDoc = Texto(l, "nDoc");
      g.id = Texto(l, "id");
      g.serie = Texto(l, "serie");
      g.subserie = Texto(l, "subserie");
      g.dEmi = l.rCampo(TpcnTipoCampo::tcDat, "dEmi").AsDateTime();
      g.nDV = Inteiro(l, "nDV");
      g.qCarga = Valor(l, TpcnTipoCampo::tcDe4, "qCarga");
      g.placa = Texto(l, "placa");
      g.RNTRC = Texto(l, "RNTRC");
      // The item's own UF follows the parties, each of which has a UF of its
      // own: it is taken after the receiver so it is not the sender's.
      size_t fimDest = gtv.find("</dest>");
      // Without a receiver the search runs over the whole item. With UF SP in rem, RJ in dest and
      // MG after them, the cut text starts at the end of dest and yields MG.
      l.Grupo = fimDest == std::string::npos ? gtv : gtv.substr(fimDest);
      g.UF = Texto(l, "UF");
      l.Grupo = gtv;

      for (int j = 1; !l.rExtrai(5, "infEspecie", "", j).empty(); ++j) {
        auto& e = g.infEspecie.New();
        e.tpEspecie = StrToTEspecie(ok, Texto(l, "tpEspecie"));
        e.vEspecie = Valor(l, TpcnTipoCampo::tcDe2, "vEspecie");
      }
      // Sender and receiver have the same fields, so one loop fills both; a party that is absent
      // is skipped and keeps its defaults.
      for (auto [tag, parte] : {std::pair<const char*, TInfRemDest*>{"rem", &g.rem}, {"dest", &g.dest}}) {
        if (l.rExtrai(5, tag).empty()) continue;
        parte->CNPJCPF = l.rCampoCNPJCPF();
        parte->IE = Texto(l, "IE");
        parte->UF = Texto(l, "UF");
        parte->xNome = Texto(l, "xNome");
      }
    }

    for (int i = 1; !l.rExtrai(4, "infEntrega", "", i).empty(); ++i) d.infEntrega.New().chNFe = Texto(l, "chNFe");
  }

  // The signature is cut at level 2, beside infEvento and not within it.
  if (!l.rExtrai(2, "Signature").empty()) {
    signature.URI = l.rAtributo("Reference URI=");
    signature.DigestValue = Texto(l, "DigestValue");
    signature.SignatureValue = Texto(l, "SignatureValue");
    signature.X509Certificate = Texto(l, "X509Certificate");
  }
}

void TRetEventoCTe::LerResposta() {
  auto& l = Leitor;
  bool ok = false;
  // The version is an attribute of the answer root, so it is read before the first item replaces
  // the group.
  versao = l.rAtributo("versao");

  // The counter lives outside the loop because its value afterwards tells whether an item was
  // found: 1 means none.
  int i = 1;
  for (; !l.rExtrai(2, "infEvento", "", i).empty(); ++i) {
    auto& r = retEvento.New().RetInfEvento;
    r.XML = l.Grupo;
    r.Id = l.rAtributo("Id");
    r.tpAmb = dfe::StrToTpAmb(ok, Texto(l, "tpAmb"));
    r.verAplic = Texto(l, "verAplic");
    r.cOrgao = Inteiro(l, "cOrgao");
    r.cStat = Inteiro(l, "cStat");
    r.xMotivo = Texto(l, "xMotivo");
    r.chCTe = Texto(l, "chCTe");
    r.tpEvento = StrToTpEventoCTe(ok, Texto(l, "tpEvento"));
    r.xEvento = Texto(l, "xEvento");
    r.nSeqEvento = Inteiro(l, "nSeqEvento");
    r.dhRegEvento = DataHora(l, "dhRegEvento");
    r.nProt = Texto(l, "nProt");
    tpAmb = r.tpAmb;
    cStat = r.cStat;
    xMotivo = r.xMotivo;
  }
  // An answer always yields at least one item, so callers can read the first.
  if (i == 1) retEvento.New();
}

}  // namespace cte::evento
