// Events read from an INI text: one "EVENTOnnn" section per event and
// numbered sections for the repeated groups.
#include <string>

#include "cte/evento.h"
#include "dfe/ini_formato.h"
#include "platform/util/dates/datetime.h"
#include "platform/util/ini/ini.h"
#include "platform/util/numbers/numbers.h"

namespace cte::evento {

namespace {

using dfe::ini_formato::Num;
using platform::util::TMemIniFile;

// A numbered list ends at a section without the marker key, or with "FIM".
bool Fim(const TMemIniFile& ini, const std::string& secao, const char* marcador) {
  // The default makes a missing section, a missing key and the closing word look alike, and an
  // empty value ends the list too. Numbering must therefore run without gaps: with EVENTO001 and
  // EVENTO003 only the first is read.
  const std::string v = ini.ReadString(secao, marcador, "FIM");
  return v.empty() || v == "FIM";
}

TDateTime Data(const TMemIniFile& ini, const std::string& secao, const char* chave) {
  return platform::util::StringToDateTime(ini.ReadString(secao, chave, ""));
}

double Decimal(const TMemIniFile& ini, const std::string& secao, const char* chave) {
  // A missing key gives an empty text and so 0, which the caller can't tell from a 0 written in
  // the INI.
  return platform::util::StringToFloatDef(ini.ReadString(secao, chave, ""), 0);
}

Currency Valor(const TMemIniFile& ini, const std::string& secao, const char* chave) {
  return Currency::FromDouble(Decimal(ini, secao, chave));
}

void LerEntregas(const TMemIniFile& ini, TDetEvento& det) {
  det.infEntrega.Clear();
  for (int k = 1;; ++k) {
    // Four digits here, as in "infEntrega0001", while the other lists of this reader use three.
    // The name carries no event number, so all delivery events of one INI share the same list.
    const std::string s = "infEntrega" + Num(k, 4);
    if (Fim(ini, s, "chNFe")) break;
    det.infEntrega.New().chNFe = ini.ReadString(s, "chNFe", "");
  }
}

void LerRemDest(const TMemIniFile& ini, const std::string& s, TInfRemDest& p) {
  p.CNPJCPF = ini.ReadString(s, "CNPJCPF", "");
  p.IE = ini.ReadString(s, "IE", "");
  p.UF = ini.ReadString(s, "UF", "");
  p.xNome = ini.ReadString(s, "xNome", "");
}

void LerGTV(const TMemIniFile& ini, TDetEvento& det) {
  det.infGTV.Clear();
  for (int j = 1;; ++j) {
    const std::string s = "infGTV" + Num(j, 3);
    if (Fim(ini, s, "nDoc")) break;
    // The reference stays good for the whole pass: the inner loop adds to this item's own
    // infEspecie, and infGTV grows again only on the next pass.
    auto& g = det.infGTV.New();
    g.nDoc = ini.ReadString(s, "nDoc", "");
    g.id = ini.ReadString(s, "id", "");
    g.serie = ini.ReadString(s, "serie", "");
    g.subserie = ini.ReadString(s, "subserie", "");
    g.dEmi = Data(ini, s, "dEmi");
    g.nDV = ini.ReadInteger(s, "nDV", 0);
    g.qCarga = Valor(ini, s, "qCarga");
    g.placa = ini.ReadString(s, "placa", "");
    g.UF = ini.ReadString(s, "UF", "");
    g.RNTRC = ini.ReadString(s, "RNTRC", "");
    for (int k = 1;; ++k) {
      // Two positions make the name: "infEspecie002001" is the first kind of valuables of the
      // second GTV.
      const std::string e = "infEspecie" + Num(j, 3) + Num(k, 3);
      if (Fim(ini, e, "tpEspecie")) break;
      auto& esp = g.infEspecie.New();
      bool ok = false;
      esp.tpEspecie = StrToTEspecie(ok, ini.ReadString(e, "tpEspecie", ""));
      esp.vEspecie = Valor(ini, e, "vEspecie");
    }
    // A GTV item without its sender or receiver closes this event's list.
    const std::string r = "rem" + Num(j, 3);
    // The item was added before this test, so it stays in the list with what has been read. If
    // infGTV002 has no rem002, the event keeps two items, the second without either party, and
    // infGTV003 is not looked at.
    if (Fim(ini, r, "CNPJCPF")) break;
    LerRemDest(ini, r, g.rem);
    const std::string d = "dest" + Num(j, 3);
    if (Fim(ini, d, "CNPJCPF")) break;
    LerRemDest(ini, d, g.dest);
  }
}

}  // namespace

bool TEventoCTe::LerFromIni(const std::string& AIniString, bool /*CCe*/) {
  // Emptied before the text is loaded, so events of an earlier reading are gone even when the new
  // text holds none; the result is true in that case as well.
  Evento.Clear();
  TMemIniFile ini;
  platform::util::LerIniArquivoOuString(AIniString, ini);

  // The batch number sits in the unnumbered "EVENTO" section, apart from the events in "EVENTO001"
  // and on.
  idLote = ini.ReadInt64("EVENTO", "idLote", 0);
  for (int n = 1;; ++n) {
    const std::string sec = "EVENTO" + Num(n, 3);
    if (Fim(ini, sec, "chCTe")) break;
    auto& item = Evento.New();
    TInfEvento& ev = item.InfEvento;
    TDetEvento& det = ev.detEvento;
    ev.chCTe = ini.ReadString(sec, "chCTe", "");
    // 0 means not given; TInfEvento::getcOrgao then takes the code from the first two digits of
    // chCTe.
    ev.cOrgao = ini.ReadInteger(sec, "cOrgao", 0);
    ev.CNPJ = ini.ReadString(sec, "CNPJ", "");
    ev.dhEvento = Data(ini, sec, "dhEvento");
    bool ok = false;
    ev.tpEvento = StrToTpEventoCTe(ok, ini.ReadString(sec, "tpEvento", ""));
    // An unknown code is set to the unmapped kind, so the switch below reads nothing and the event
    // keeps only the common fields.
    if (!ok) ev.tpEvento = dfe::TpcnTpEvento::teNaoMapeado;
    ev.nSeqEvento = ini.ReadInteger(sec, "nSeqEvento", 1);
    // The argument is ignored by the setter. The call is what fills in the conditions text, and it
    // is made for every kind of event, not just the correction letter.
    det.SetxCondUso("");
    // Read before the switch because several kinds need only these. A cancellation, for one, has
    // no case of its own and gets its protocol and reason from here.
    det.xJust = ini.ReadString(sec, "xJust", "");
    det.nProt = ini.ReadString(sec, "nProt", "");
    det.nProtCE = ini.ReadString(sec, "nProtCE", "");
    det.nProtIE = ini.ReadString(sec, "nProtIE", "");

    switch (ev.tpEvento) {
      case dfe::TpcnTpEvento::teCCe:
        // The correction sections carry no event number: every correction
        // letter of one INI reads the same list.
        det.infCorrecao.Clear();
        for (int j = 1;; ++j) {
          const std::string s = "DETEVENTO" + Num(j, 3);
          if (Fim(ini, s, "grupoAlterado")) break;
          auto& c = det.infCorrecao.New();
          c.grupoAlterado = ini.ReadString(s, "grupoAlterado", "");
          c.campoAlterado = ini.ReadString(s, "campoAlterado", "");
          c.valorAlterado = ini.ReadString(s, "valorAlterado", "");
          c.nroItemAlterado = ini.ReadInteger(s, "nroItemAlterado", 0);
        }
        break;
      case dfe::TpcnTpEvento::teEPEC:
        det.vICMS = Valor(ini, sec, "vICMS");
        det.vICMSST = Valor(ini, sec, "vICMSST");
        det.vTPrest = Valor(ini, sec, "vTPrest");
        det.vCarga = Valor(ini, sec, "vCarga");
        det.modal = dfe::StrToTpModal(ok, ini.ReadString(sec, "modal", "01"));
        det.UFIni = ini.ReadString(sec, "UFIni", "");
        det.UFFim = ini.ReadString(sec, "UFFim", "");
        det.dhEmi = Data(ini, sec, "dhEmi");
        // There is one "TOMADOR" section for the whole INI, so every EPEC event in it gets the
        // same payer.
        det.toma = StrToTpTomador(ok, ini.ReadString("TOMADOR", "toma", "1"));
        det.UF = ini.ReadString("TOMADOR", "UF", "");
        det.CNPJCPF = ini.ReadString("TOMADOR", "CNPJCPF", "");
        det.IE = ini.ReadString("TOMADOR", "IE", "");
        break;
      case dfe::TpcnTpEvento::teMultiModal:
        det.xRegistro = ini.ReadString(sec, "xRegistro", "");
        det.nDoc = ini.ReadString(sec, "nDoc", "");
        break;
      case dfe::TpcnTpEvento::tePrestDesacordo:
        det.xOBS = ini.ReadString(sec, "xObs", "");
        break;
      case dfe::TpcnTpEvento::teCancPrestDesacordo:
        det.nProt = ini.ReadString(sec, "nProt", "");
        break;
      case dfe::TpcnTpEvento::teGTV:
        LerGTV(ini, det);
        break;
      case dfe::TpcnTpEvento::teComprEntrega:
        det.UF = ini.ReadString(sec, "UF", "");
        det.dhEntrega = Data(ini, sec, "dhEntrega");
        det.nDoc = ini.ReadString(sec, "nDoc", "");
        det.xNome = ini.ReadString(sec, "xNome", "");
        det.latitude = Decimal(ini, sec, "latitude");
        det.longitude = Decimal(ini, sec, "longitude");
        det.hashEntrega = ini.ReadString(sec, "hashEntrega", "");
        det.dhHashEntrega = Data(ini, sec, "dhHashEntrega");
        LerEntregas(ini, det);
        break;
      case dfe::TpcnTpEvento::teInsucessoEntregaCTe:
        det.dhTentativaEntrega = Data(ini, sec, "dhTentativaEntrega");
        det.nTentativa = ini.ReadInteger(sec, "nTentativa", 0);
        // A missing key is read as code "1", not left at the tmNaoEncontrado that a new TDetEvento
        // starts with.
        det.tpMotivo = StrTotpMotivo(ok, ini.ReadString(sec, "tpMotivo", "1"));
        det.xJustMotivo = ini.ReadString(sec, "xJustMotivo", "");
        det.latitude = Decimal(ini, sec, "latitude");
        det.longitude = Decimal(ini, sec, "longitude");
        det.hashTentativaEntrega = ini.ReadString(sec, "hashTentativaEntrega", "");
        det.dhHashTentativaEntrega = Data(ini, sec, "dhHashTentativaEntrega");
        LerEntregas(ini, det);
        break;
      default:
        break;
    }
  }
  return true;
}

}  // namespace cte::evento
