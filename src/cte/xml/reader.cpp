/*
 * Fills the CT-e model from its XML and then checks whether content of the text was lost. LerXml
 * starts the bookkeeping of what is read, LerDocumento walks the groups in a set order, and
 * ConferirConteudo compares. Leitor holds one current group: a cut at a level is taken from the
 * group of the level above and replaces the current one, so field reads depend on the last cut.
 * Version and ide are read first because later steps choose by them. Where the model cannot hold
 * what was found, LeituraIncerta is called to note it.
 */
#include "cte/xml/reader.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "cte/xml/writer.h"
#include "dfe/util.h"
#include "platform/util/dates/datetime.h"
#include "platform/util/exceptions.h"
#include "platform/util/numbers/numbers.h"
#include "platform/util/text/text.h"

namespace cte {

namespace pu = platform::util;
using dfe::TpcnTipoCampo;

namespace {

// Field readers over the current group, named by how the layout reads them.
struct TCampos {
  // A reference, so a read sees the group that is current at that moment and not the one from when
  // the object was made.
  dfe::TLeitor& l;

  // The stop tag is handed on to rCampo; LerRem and LerDest give the place group that has a name
  // field of its own.
  std::string S(std::string_view tag, std::string_view parada = {}) {
    return l.rCampo(TpcnTipoCampo::tcStr, tag, parada).AsString();
  }
  std::string Esp(std::string_view tag) { return l.rCampo(TpcnTipoCampo::tcEsp, tag).AsString(); }
  int32_t I(std::string_view tag) { return l.rCampo(TpcnTipoCampo::tcInt, tag).AsInteger(); }
  // A text that must hold a whole number: an empty or other text raises.
  int32_t N(std::string_view tag) { return pu::StrToInt(S(tag)); }
  TDateTime Dat(std::string_view tag) { return l.rCampo(TpcnTipoCampo::tcDat, tag).AsDateTime(); }
  TDateTime DH(std::string_view tag) { return l.rCampo(TpcnTipoCampo::tcDatHor, tag).AsDateTime(); }
  // A date-time with zone keeps its instant: it comes as the clock time the
  // writer gives the document's state.
  TDateTime DH(std::string_view tag, int cUF) {
    // The raw text is needed beside the parsed time, since it is what holds the offset; the state
    // code picks the local zone. LerIde therefore reads cUF before its first date.
    return pu::dhUTCToLocal(S(tag), DH(tag), dfe::CUFtoUF(cUF));
  }
  TDateTime Hora(std::string_view tag) { return pu::StringToTime(S(tag)); }
  Currency C(TpcnTipoCampo t, std::string_view tag) { return l.rCampo(t, tag).AsCurrency(); }
  Currency C2(std::string_view tag) { return C(TpcnTipoCampo::tcDe2, tag); }
  // A value the layout requires: written back even when zero.
  Currency C2Obrigatorio(std::string_view tag) {
    // ZeroMantido takes no tag, so it has to follow directly on the read it speaks of.
    const Currency v = C2(tag);
    l.ZeroMantido();
    return v;
  }
  Currency C4Obrigatorio(std::string_view tag) {
    const Currency v = C4(tag);
    l.ZeroMantido();
    return v;
  }
  Currency C3(std::string_view tag) { return C(TpcnTipoCampo::tcDe3, tag); }
  Currency C4(std::string_view tag) { return C(TpcnTipoCampo::tcDe4, tag); }
  Currency C6(std::string_view tag) { return C(TpcnTipoCampo::tcDe6, tag); }
  double D2(std::string_view tag) { return l.rCampo(TpcnTipoCampo::tcDe2, tag).AsDouble(); }
  double D4(std::string_view tag) { return l.rCampo(TpcnTipoCampo::tcDe4, tag).AsDouble(); }
  std::string CNPJCPF(std::string_view parada = {}) { return l.rCampoCNPJCPF(parada); }

  // An enumeration through its code table; unknown codes give the default.
  template <class F>
  auto E(F conv, std::string_view tag) {
    // The table functions require the flag, but it is not looked at: a bad code is not an error
    // here. Callers that must tell an absent field from a default test the text first, as LerIde
    // does for retira.
    bool ok = false;
    return conv(ok, S(tag));
  }
};

template <class F>
auto Conv(F conv, std::string_view s) {
  bool ok = false;
  return conv(ok, s);
}

// One routine serves the address types that share these fields. The country is tested at compile
// time, so a type without cPais still fits; comPais lets a caller leave the country unread.
template <class E>
void LerEndereco(TCampos& c, E& e, bool comPais) {
  e.xLgr = c.S("xLgr");
  e.nro = c.S("nro");
  e.xCpl = c.S("xCpl");
  e.xBairro = c.S("xBairro");
  e.cMun = c.I("cMun");
  e.xMun = c.S("xMun");
  e.CEP = c.I("CEP");
  e.UF = c.S("UF");
  if constexpr (requires { e.cPais; }) {
    if (comPais) {
      e.cPais = c.I("cPais");
      e.xPais = c.S("xPais");
    }
  }
}

// comFone is false for the origin and destination, which are read into the same type without a
// phone.
void LerEnderEmit(TCampos& c, TEnderEmit& e, bool comFone) {
  e.xLgr = c.S("xLgr");
  e.nro = c.S("nro");
  e.xCpl = c.S("xCpl");
  e.xBairro = c.S("xBairro");
  e.cMun = c.I("cMun");
  e.xMun = c.S("xMun");
  e.CEP = c.I("CEP");
  e.UF = c.S("UF");
  if (comFone) e.fone = c.S("fone");
}

template <class L>
void LerLocal(TCampos& c, L& loc) {
  loc.CNPJCPF = c.CNPJCPF();
  loc.xNome = c.S("xNome");
  loc.xLgr = c.S("xLgr");
  loc.nro = c.S("nro");
  loc.xCpl = c.S("xCpl");
  loc.xBairro = c.S("xBairro");
  loc.cMun = c.I("cMun");
  loc.xMun = c.S("xMun");
  loc.UF = c.S("UF");
}

// Occurrences 1, 2, ... of a group at a level, each handed to `ler`; the
// enclosing group's text is kept so every occurrence is cut from it.
template <class F>
void ParaCada(dfe::TLeitor& l, int nivel, std::string_view tag, F ler) {
  // Counting starts at 1 and ends with the first number not found: with two Comp groups, ler runs
  // for 1 and 2, and 3 leaves the loop. ler may cut deeper levels, as the next occurrence is again
  // taken from the level above.
  for (int i = 1;; ++i) {
    if (l.rExtrai(nivel, tag, "", i).empty()) break;
    ler();
  }
}

// The list is emptied first, so seals from an earlier read do not stay. nivel is the level of the
// seal group itself, one below the group that holds it.
void LerLacres(dfe::TLeitor& l, int nivel, std::string_view tag, TLacreCollection& lista) {
  TCampos c{l};
  lista.Clear();
  ParaCada(l, nivel, tag, [&] { lista.New().nLacre = c.S("nLacre"); });
}

// The unit's own fields are read before LerLacres, which cuts one level deeper and so replaces the
// current group.
void LerUnidCarga(dfe::TLeitor& l, int nivel, TinfUnidCargaCollection& lista) {
  TCampos c{l};
  lista.Clear();
  ParaCada(l, nivel, "infUnidCarga", [&] {
    auto& u = lista.New();
    u.tpUnidCarga = c.E(dfe::StrToUnidCarga, "tpUnidCarga");
    u.idUnidCarga = c.S("idUnidCarga");
    u.qtdRat = c.D2("qtdRat");
    LerLacres(l, nivel + 1, "lacUnidCarga", u.lacUnidCarga);
  });
}

// The transport unit's own quantity closes after its last cargo unit; the
// cargo units' quantities come first and must not be taken for it.
double QtdRatDaUnidade(dfe::TLeitor& l, const std::string& grupo) {
  // PosLast counts from 1 and gives 0 when nothing is found. If the last closing quantity tag
  // comes before the last closing cargo unit, that quantity belongs to the cargo unit and the
  // result is 0.
  int a = dfe::TLeitor::PosLast("</infUnidCarga>", grupo);
  int b = dfe::TLeitor::PosLast("<qtdRat>", grupo);
  int c = dfe::TLeitor::PosLast("</qtdRat>", grupo);
  if (!(a < c) || b == 0) return 0.0;
  // This value is taken from the text by position and not through rCampo, so it is marked as read
  // by hand; otherwise the content check would find it unread. The position passed counts from 0,
  // hence the minus 1.
  l.MarcarLido(static_cast<size_t>(b - 1));
  // The opening tag is 8 characters long. With the tag at b = 1 and the value 2.5, the closing tag
  // is at c = 12: the text starts at index 8 and has 12 - 1 - 8 = 3 characters.
  std::string texto = grupo.substr(static_cast<size_t>(b - 1 + 8), static_cast<size_t>(std::max(0, c - b - 8)));
  // A comma is accepted as the decimal sign, and a text that is no number gives 0. The next step
  // keeps four decimals: 1.23456 becomes 12345.6, then 12346, then 1.2346.
  double v = pu::StringToFloatDef(pu::ReplaceAll(texto, ",", "."), 0.0);
  return std::nearbyint(v * 10000.0) / 10000.0;  // ties to even under the default rounding mode
}

// The owner, written before the vehicle's own UF, has a UF of its own: the
// vehicle's is read with the owner's group cut out.
std::string UFDoVeiculo(dfe::TLeitor& l) {
  const std::string veic = l.Grupo;
  // The full group is stored and put back, because removing the owner changes the current group
  // and the caller goes on from it.
  l.GroupStore();
  l.RetirarDoGrupo("prop");
  std::string uf = l.rCampo(TpcnTipoCampo::tcStr, "UF").AsString();
  l.GroupRestore();
  return uf;
}

// Used for the three document kinds, whose groups are at level 3. Transport units are tried first;
// cargo units directly under the document are read just when there was none, since with transport
// units the cargo units lie inside them.
template <class Doc>
void LerUnidades(dfe::TLeitor& l, Doc& doc) {
  TCampos c{l};
  doc.infUnidTransp.Clear();
  ParaCada(l, 4, "infUnidTransp", [&] {
    auto& u = doc.infUnidTransp.New();
    // Copied now, because the quantity is worked out from the whole unit's text, and the nested
    // cuts that follow replace the group.
    std::string grupo = l.Grupo;
    u.tpUnidTransp = c.E(dfe::StrToUnidTransp, "tpUnidTransp");
    u.idUnidTransp = c.S("idUnidTransp");
    u.qtdRat = QtdRatDaUnidade(l, grupo);
    LerLacres(l, 5, "lacUnidTransp", u.lacUnidTransp);
    LerUnidCarga(l, 5, u.infUnidCarga);
  });
  if (doc.infUnidTransp.Count() == 0) LerUnidCarga(l, 4, doc.infUnidCarga);
}

// The CSRT identifier and hash are the writer's, from the CSRT of its settings.
const std::vector<std::string> kNaoConferidos{"idCSRT", "hashCSRT"};

// Declared here because ConferirConteudo uses it ahead of its definition; both unnamed namespace
// blocks are one and the same within a source file.
bool PartesForaDoModelo(const TCTe& CTe);

}  // namespace

bool TCTeR::LerXml() {
  Alertas.clear();
  // The bookkeeping has to start before the first field is read, as ConferirConteudo judges by
  // what was marked. Errors in LerDocumento, such as a missing Id, leave as exceptions, so a false
  // result does not occur.
  Leitor.IniciarConferencia();
  LerDocumento();
  ConferirConteudo();
  return true;
}

// The model written again must hold every element the document holds: an
// element the reader had no place for (a second group where one is allowed,
// a field outside its group) would otherwise be lost without a word.
// The model just read is the one written; what the writer puts back into it
// (the key's parts, the signature's reference) is restored afterwards, so
// the read model stays as read.
void TCTeR::ConferirConteudo() {
  // The old values are copied when the guard is made and put back by its destructor, so the model
  // is restored also when the writer throws.
  struct TGuarda {
    TCTe& c;
    std::string id = c.infCTe.Id;
    int32_t cDV = c.ide.cDV, cCT = c.ide.cCT;
    dfe::TSignature assinatura = c.signature;
    ~TGuarda() {
      c.infCTe.Id = id;
      c.ide.cDV = cDV;
      c.ide.cCT = cCT;
      c.signature = assinatura;
    }
  };
  // Every element read into the model: nothing to write again, but the
  // model is left as writing it leaves it (writing does the same).
  PaisComoNaEscrita();
  // A zero INSS is written when the taker must inform it (a company or
  // abroad, carrying people or excess baggage), else left out.
  const bool empresaOuExterior =
      pu::OnlyNumber(pu::Trim(CTe.toma.CNPJCPF)).size() == 14 || CTe.toma.enderToma.cPais != 1058;
  const bool servico =
      CTe.ide.tpServ == TpcteTipoServico::tsTranspPessoas || CTe.ide.tpServ == TpcteTipoServico::tsExcessoBagagem;
  // The two cuts test that the tax group exists and also make it current, so the mark falls on its
  // vINSS.
  if (empresaOuExterior && servico && !Leitor.rExtrai(1, "imp").empty() && !Leitor.rExtrai(2, "infTribFed").empty())
    Leitor.MarcarLido("vINSS");
  // The quick way out: when no party would be left out and the whole content was read, writing
  // again is not needed. If an authorised reader is also a party, that alone is settled by
  // dropping it; when the groups cannot be matched, the full comparison below is made.
  if (!PartesForaDoModelo(CTe) && Leitor.TodoConteudoLido("infCte", kNaoConferidos)) {
    if (!AutorizadoQueEhParte()) return;
    // All read, and the authorised readers who are parties are all writing leaves out.
    if (AutorizadosQueSaoParteDeixadosDeFora()) return;
  }
  std::string escrito;
  try {
    // The guard lives inside the try block, so the model is already restored when the texts are
    // compared.
    TGuarda guarda{CTe};
    TCTeW w(CTe);
    w.GerarXml();
    escrito = std::move(w.Gerador.ArquivoFormatoXML);
  } catch (const std::exception&) {
    // A writer error leaves Alertas empty, and the read still counts as done.
    return;  // what cannot be written again is not judged here
  }
  const std::vector<size_t> lidos = Leitor.Lidos();
  Alertas = dfe::ConteudoNaoMantido(Leitor.Texto(), escrito, "infCte", kNaoConferidos, lidos.empty() ? nullptr : &lidos);
}

namespace {
bool Vazio(std::string_view s) { return pu::Trim(s).empty(); }

// The kind of document decides its parties, and a party without the
// fields the writer looks at is left out.
bool PartesForaDoModelo(const TCTe& CTe) {
  bool ok = false;
  const TModeloCTe modelo = StrToModeloCTe(ok, std::to_string(CTe.ide.modelo));
  // algo asks whether the party holds anything, escrita whether the writer would put it out. A
  // sender with just an IE has content but is not written, so the result is true and the full
  // comparison is made.
  auto algo = [](const auto& p) { return !Vazio(p.CNPJCPF) || !Vazio(p.IE) || !Vazio(p.xNome); };
  auto escrita = [](const auto& p) { return !Vazio(p.CNPJCPF) || !Vazio(p.xNome); };
  // rem and dest are written for kinds other than CT-e OS, exped and receb for neither CT-e OS nor
  // GTV-e, and toma for CT-e OS alone.
  const bool os = modelo == TModeloCTe::moCTeOS, gtve = modelo == TModeloCTe::moGTVe;
  const bool tomaEscrito = os && (!Vazio(CTe.toma.IE) || !Vazio(CTe.toma.xNome));
  if (algo(CTe.toma) && !tomaEscrito) return true;
  const bool remDest = !os, expedReceb = !os && !gtve;
  if (algo(CTe.rem) && !(remDest && escrita(CTe.rem))) return true;
  if (algo(CTe.dest) && !(remDest && escrita(CTe.dest))) return true;
  if (algo(CTe.exped) && !(expedReceb && escrita(CTe.exped))) return true;
  if (algo(CTe.receb) && !(expedReceb && escrita(CTe.receb))) return true;
  return false;
}

}  // namespace

// Writing drops an authorised reader who is already a party to the
// document (and the check then names it as not kept).
bool TCTeR::AutorizadoQueEhParte() const {
  // The five parties are compared as trimmed text, so the documents must be written in the same
  // form to match; punctuation would make them differ.
  const std::string partes[] = {pu::Trim(CTe.rem.CNPJCPF), pu::Trim(CTe.dest.CNPJCPF), pu::Trim(CTe.exped.CNPJCPF),
                                pu::Trim(CTe.receb.CNPJCPF), pu::Trim(CTe.toma.CNPJCPF)};
  for (int i = 0; i < CTe.autXML.Count(); ++i) {
    const std::string doc = pu::Trim(CTe.autXML[i].CNPJCPF);
    for (const auto& p : partes)
      if (doc == p) return true;
  }
  return false;
}

// Writing drops an authorised reader who is a party: done here as writing does
// it, each one dropped named in Alertas. False (nothing done) when the groups
// read cannot be matched with the text.
bool TCTeR::AutorizadosQueSaoParteDeixadosDeFora() {
  // The group positions are gathered from the text itself, because the alerts are built from
  // places in it, which the model does not keep.
  const std::string_view xml = Leitor.Texto();
  std::vector<std::pair<size_t, size_t>> grupos;
  for (size_t p = xml.find("<autXML"); p != std::string_view::npos; p = xml.find("<autXML", p + 1)) {
    // The name with its opening sign is 7 characters long; the next character must end it, or a
    // longer tag name beginning the same would count.
    const char depois = p + 7 < xml.size() ? xml[p + 7] : '\0';
    if (depois != '>' && depois != ' ') continue;
    const size_t fim = xml.find("</autXML>", p);
    // An unclosed group cannot be matched with an item; the model has not been changed up to here.
    if (fim == std::string_view::npos) return false;
    grupos.emplace_back(p, fim);
  }
  // Item i is taken to be group i, which holds only if both counts agree. The test comes before
  // the first deletion, so a false result leaves the model untouched.
  if (static_cast<int>(grupos.size()) != CTe.autXML.Count()) return false;
  const std::string partes[] = {pu::Trim(CTe.rem.CNPJCPF), pu::Trim(CTe.dest.CNPJCPF), pu::Trim(CTe.exped.CNPJCPF),
                                pu::Trim(CTe.receb.CNPJCPF), pu::Trim(CTe.toma.CNPJCPF)};
  std::vector<std::pair<size_t, size_t>> fora;
  // Going from the end keeps the lower indexes valid: with items 0, 1 and 2 and parties at 0 and
  // 2, item 2 is deleted first and 0 still means the same item and group.
  for (int i = CTe.autXML.Count() - 1; i >= 0; --i) {
    const std::string doc = pu::Trim(CTe.autXML[i].CNPJCPF);
    if (std::find(std::begin(partes), std::end(partes), doc) == std::end(partes)) continue;
    fora.push_back(grupos[static_cast<size_t>(i)]);
    CTe.autXML.Delete(i);
  }
  Alertas = dfe::ConteudoDeixadoDeFora(xml, "infCte", fora);
  return true;
}

// Writing gives a party written without a country Brazil's code.
void TCTeR::PaisComoNaEscrita() {
  bool ok = false;
  const TModeloCTe modelo = StrToModeloCTe(ok, std::to_string(CTe.ide.modelo));
  auto pais = [](int32_t& cPais) {
    if (cPais == 0) cPais = 1058;
  };
  // The condition is the one escrita uses in PartesForaDoModelo, so a party that is not written is
  // not changed either.
  auto parte = [&](auto& p, int32_t& cPais) {
    if (!Vazio(p.CNPJCPF) || !Vazio(p.xNome)) pais(cPais);
  };
  auto& t4 = CTe.ide.toma4;
  if (modelo != TModeloCTe::moCTeOS && (!Vazio(t4.IE) || !Vazio(t4.xNome))) pais(t4.enderToma.cPais);
  // The cases follow the parties each kind writes: two for GTV-e, the taker for CT-e OS, four for
  // the rest.
  switch (modelo) {
    case TModeloCTe::moGTVe:
      parte(CTe.rem, CTe.rem.enderReme.cPais);
      parte(CTe.dest, CTe.dest.enderDest.cPais);
      break;
    case TModeloCTe::moCTeOS:
      if (!Vazio(CTe.toma.IE) || !Vazio(CTe.toma.xNome)) pais(CTe.toma.enderToma.cPais);
      break;
    default:
      parte(CTe.rem, CTe.rem.enderReme.cPais);
      parte(CTe.exped, CTe.exped.enderExped.cPais);
      parte(CTe.receb, CTe.receb.enderReceb.cPais);
      parte(CTe.dest, CTe.dest.enderDest.cPais);
      break;
  }
}

void TCTeR::LerDocumento() {
  Leitor.Grupo = Leitor.Texto();

  CTe.infCTe.Id = Leitor.rAtributo("Id=", "infCte");
  // The Id must hold at least one digit: a bare CTe prefix is refused like a missing attribute.
  if (pu::OnlyNumber(CTe.infCTe.Id).empty()) throw pu::EVAZaException("Não encontrei o atributo: Id");

  // A missing or unreadable version becomes -1, and this marker raises just below.
  auto versao = pu::TryStringToFloat(Leitor.rAtributo("versao=", "infCte"));
  CTe.infCTe.versao = versao ? *versao : -1.0;
  if (CTe.infCTe.versao == -1.0) throw pu::EVAZaException("Não encontrei o atributo: versao");
  {
    bool ok = false;
    // A number the table does not know is read by the rules of 2.00 and is not refused.
    VersaoDF = DblToVersaoCTe(ok, CTe.infCTe.versao);
    if (!ok) VersaoDF = TVersaoCTe::ve200;
  }

  // ide must come first: its cUF sets the zone of later dates, and its tpCTe and tpServ decide
  // which groups count as expected. LerRem comes before LerInfCTeNorm because it empties infNFe,
  // which the latter fills.
  LerIde();
  LerCompl();
  LerEmit();
  // Version tests with greater-or-equal rely on TVersaoCTe listing its versions in rising order.
  if (VersaoDF >= TVersaoCTe::ve300) LerToma();
  LerRem();
  LerExped();
  LerReceb();
  LerDest();
  LerOrigemDestino();
  LerDetGTV();
  LerVPrest();
  LerImp();
  LerInfCTeNorm();
  LerCompAnu();
  LerFinal();
}

void TCTeR::LerIde() {
  TCampos c{Leitor};
  auto& ide = CTe.ide;
  if (!Leitor.rExtrai(1, "ide").empty()) {
    ide.cUF = c.I("cUF");
    // cCT, CFOP and mod go through N, so an empty or non-numeric text in one of them stops the
    // reading with an exception.
    ide.cCT = c.N("cCT");
    ide.CFOP = c.N("CFOP");
    ide.natOp = c.S("natOp");
    // forPag is read at 2.00 alone, and an absent one leaves the model's own default instead of
    // the table's.
    if (VersaoDF == TVersaoCTe::ve200 && !c.S("forPag").empty()) ide.forPag = c.E(StrTotpforPag, "forPag");
    ide.modelo = c.N("mod");
    ide.serie = c.I("serie");
    ide.nCT = c.I("nCT");
    ide.dhEmi = c.DH("dhEmi", ide.cUF);
    ide.tpImp = c.E(dfe::StrToTpImp, "tpImp");
    ide.tpEmis = c.E(dfe::StrToTpEmis, "tpEmis");
    ide.cDV = c.I("cDV");
    ide.tpAmb = c.E(dfe::StrToTpAmb, "tpAmb");
    ide.tpCTe = c.E(StrTotpCTe, "tpCTe");
    ide.procEmi = c.E(dfe::StrToprocEmi, "procEmi");
    ide.verProc = c.S("verProc");
    if (VersaoDF >= TVersaoCTe::ve300)
      ide.indGlobalizado = c.S("indGlobalizado") == "1" ? dfe::TIndicador::tiSim : dfe::TIndicador::tiNao;
    ide.refCTe = c.S("refCTE");
    ide.cMunEnv = c.I("cMunEnv");
    ide.xMunEnv = c.S("xMunEnv");
    ide.UFEnv = c.S("UFEnv");
    ide.modal = c.E(dfe::StrToTpModal, "modal");
    ide.tpServ = c.E(StrToTpServ, "tpServ");
    ide.cMunIni = c.I("cMunIni");
    ide.xMunIni = c.S("xMunIni");
    ide.UFIni = c.S("UFIni");
    ide.cMunFim = c.I("cMunFim");
    ide.xMunFim = c.S("xMunFim");
    ide.UFFim = c.S("UFFim");
    if (!c.S("retira").empty()) ide.retira = c.E(StrToTpRetira, "retira");
    ide.xDetRetira = c.S("xDetRetira");
    ide.dhCont = c.DH("dhCont", ide.cUF);
    ide.xJust = c.S("xJust");
    if (VersaoDF >= TVersaoCTe::ve300) ide.indIEToma = c.E(dfe::StrToindIEDest, "indIEToma");
    ide.dhSaidaOrig = c.DH("dhSaidaOrig", ide.cUF);
    ide.dhChegadaDest = c.DH("dhChegadaDest", ide.cUF);

    ide.infPercurso.Clear();
    ParaCada(Leitor, 2, "infPercurso", [&] { ide.infPercurso.New().UFPer = c.S("UFPer"); });
  }

  // Each taker group is cut from a fresh ide, as every cut replaces the group.
  bool toma3 = false;
  if (!Leitor.rExtrai(1, "ide").empty()) {
    // The names are tried until one is found, and that group stays current for the read below.
    // toma3 covers the first two names and is remembered for the clash with toma4.
    toma3 = !Leitor.rExtrai(2, "toma03").empty() || !Leitor.rExtrai(2, "toma3").empty();
    if (toma3 || !Leitor.rExtrai(2, "toma").empty()) ide.toma03.Toma = c.E(StrToTpTomador, "toma");
  }

  if (!Leitor.rExtrai(1, "ide").empty()) {
    if (!Leitor.rExtrai(2, "toma4").empty() || !Leitor.rExtrai(2, "tomaTerceiro").empty()) {
      // Both takers: one is kept.
      if (toma3) Leitor.LeituraIncerta();
      auto& t = ide.toma4;
      t.toma = c.E(StrToTpTomador, "toma");
      // Both places get the taker's code, so toma03 tells who it is whichever group the document
      // has.
      ide.toma03.Toma = t.toma;
      t.CNPJCPF = c.CNPJCPF();
      t.IE = c.S("IE");
      t.xNome = c.S("xNome");
      t.xFant = c.S("xFant");
      t.fone = c.S("fone");
      t.email = c.S("email");
      if (!Leitor.rExtrai(3, "enderToma").empty()) LerEndereco(c, t.enderToma, true);
    }
  }
}

void TCTeR::LerCompl() {
  TCampos c{Leitor};
  auto& co = CTe.compl_;
  // The delivery forecast only chooses the group written: a document without
  // it, with or without compl, must not come back with one made up.
  co.Entrega.TipoData = TpcteTipoDataPeriodo::tdNaoInformado;
  co.Entrega.TipoHora = TpcteTipoHorarioIntervalo::thNaoInformado;
  if (Leitor.rExtrai(1, "compl").empty()) return;
  co.xCaracAd = c.S("xCaracAd");
  co.xCaracSer = c.S("xCaracSer");
  co.xEmi = c.S("xEmi");
  co.origCalc = c.S("origCalc");
  co.destCalc = c.S("destCalc");
  co.xObs = c.S("xObs");

  if (!Leitor.rExtrai(2, "fluxo").empty()) {
    co.fluxo.xOrig = c.S("xOrig");
    co.fluxo.xDest = c.S("xDest");
    co.fluxo.xRota = c.S("xRota");
    co.fluxo.pass.Clear();
    ParaCada(Leitor, 3, "pass", [&] { co.fluxo.pass.New().xPass = c.S("xPass"); });
  }

  auto& en = co.Entrega;
  if (!Leitor.rExtrai(2, "Entrega").empty()) {
    // The groups are tested one after the other, not as alternatives. TipoData and TipoHora name
    // the last group found, which tells a user of the model which sub-record was filled.
    if (!Leitor.rExtrai(3, "semData").empty()) {
      en.TipoData = TpcteTipoDataPeriodo::tdSemData;
      en.semData.tpPer = c.E(StrToTpDataPeriodo, "tpPer");
    }
    if (!Leitor.rExtrai(3, "comData").empty()) {
      en.TipoData = TpcteTipoDataPeriodo::tdNaData;
      en.comData.tpPer = c.E(StrToTpDataPeriodo, "tpPer");
      en.comData.dProg = c.Dat("dProg");
    }
    if (!Leitor.rExtrai(3, "noPeriodo").empty()) {
      en.TipoData = TpcteTipoDataPeriodo::tdNoPeriodo;
      en.noPeriodo.tpPer = c.E(StrToTpDataPeriodo, "tpPer");
      en.noPeriodo.dIni = c.Dat("dIni");
      en.noPeriodo.dFim = c.Dat("dFim");
    }
    if (!Leitor.rExtrai(3, "semHora").empty()) {
      en.TipoHora = TpcteTipoHorarioIntervalo::thSemHorario;
      en.semHora.tpHor = c.E(StrToTpHorarioIntervalo, "tpHor");
    }
    if (!Leitor.rExtrai(3, "comHora").empty()) {
      en.TipoHora = TpcteTipoHorarioIntervalo::thNoHorario;
      en.comHora.tpHor = c.E(StrToTpHorarioIntervalo, "tpHor");
      en.comHora.hProg = c.Hora("hProg");
    }
    if (!Leitor.rExtrai(3, "noInter").empty()) {
      en.TipoHora = TpcteTipoHorarioIntervalo::thNoIntervalo;
      en.noInter.tpHor = c.E(StrToTpHorarioIntervalo, "tpHor");
      en.noInter.hIni = c.Hora("hIni");
      en.noInter.hFim = c.Hora("hFim");
    }
  }

  // Both lists hang directly under compl, at level 2; the deeper cuts made for Entrega do not
  // disturb that. The field name is an attribute, so it is read apart from the text.
  auto lerObs = [&](std::string_view tag, TObsContCollection& lista) {
    lista.Clear();
    ParaCada(Leitor, 2, tag, [&] {
      auto& o = lista.New();
      o.xCampo = Leitor.rAtributo("xCampo");
      o.xTexto = c.S("xTexto");
    });
  };
  lerObs("ObsCont", co.ObsCont);
  lerObs("ObsFisco", co.ObsFisco);
}

void TCTeR::LerEmit() {
  TCampos c{Leitor};
  auto& e = CTe.emit;
  if (Leitor.rExtrai(1, "emit").empty()) return;
  e.CNPJ = c.S("CNPJ");
  e.IE = c.S("IE");
  e.IEST = c.S("IEST");
  e.xNome = c.S("xNome");
  e.xFant = c.S("xFant");
  if (!c.S("CRT").empty()) e.CRT = c.E(StrToCRTCTe, "CRT");
  if (!Leitor.rExtrai(2, "enderEmit").empty()) LerEnderEmit(c, e.enderEmit, true);
}

// This is the taker group at level 1, apart from the ones within ide that LerIde reads.
void TCTeR::LerToma() {
  TCampos c{Leitor};
  auto& t = CTe.toma;
  if (Leitor.rExtrai(1, "toma").empty()) return;
  t.CNPJCPF = c.CNPJCPF();
  t.IE = c.S("IE");
  t.xNome = c.S("xNome");
  t.xFant = c.S("xFant");
  t.fone = c.S("fone");
  t.email = c.S("email");
  if (!Leitor.rExtrai(2, "enderToma").empty()) LerEndereco(c, t.enderToma, true);
}

void TCTeR::LerRem() {
  TCampos c{Leitor};
  auto& r = CTe.rem;
  if (Leitor.rExtrai(1, "rem").empty()) return;
  // locColeta has a CNPJ or CPF and a name of its own. The stop tag keeps them from being taken
  // for the sender's when the sender lacks one.
  r.CNPJCPF = c.CNPJCPF("locColeta");
  r.IE = c.S("IE");
  r.xNome = c.S("xNome", "locColeta");
  r.xFant = c.S("xFant");
  r.fone = c.S("fone");
  r.email = c.S("email");
  if (!Leitor.rExtrai(2, "enderReme").empty()) LerEndereco(c, r.enderReme, true);
  if (!Leitor.rExtrai(2, "locColeta").empty()) LerLocal(c, r.locColeta);
  CTe.infCTeNorm.infDoc.infNFe.Clear();
}

void TCTeR::LerExped() {
  TCampos c{Leitor};
  auto& e = CTe.exped;
  if (Leitor.rExtrai(1, "exped").empty()) return;
  e.CNPJCPF = c.CNPJCPF();
  e.IE = c.S("IE");
  e.xNome = c.S("xNome");
  e.fone = c.S("fone");
  e.email = c.S("email");
  if (!Leitor.rExtrai(2, "enderExped").empty()) LerEndereco(c, e.enderExped, true);
}

void TCTeR::LerReceb() {
  TCampos c{Leitor};
  auto& e = CTe.receb;
  if (Leitor.rExtrai(1, "receb").empty()) return;
  e.CNPJCPF = c.CNPJCPF();
  e.IE = c.S("IE");
  e.xNome = c.S("xNome");
  e.fone = c.S("fone");
  e.email = c.S("email");
  if (!Leitor.rExtrai(2, "enderReceb").empty()) LerEndereco(c, e.enderReceb, true);
}

void TCTeR::LerDest() {
  TCampos c{Leitor};
  auto& d = CTe.dest;
  if (Leitor.rExtrai(1, "dest").empty()) return;
  d.CNPJCPF = c.CNPJCPF("locEnt");
  d.IE = c.S("IE");
  d.xNome = c.S("xNome", "locEnt");
  d.fone = c.S("fone");
  d.ISUF = c.S("ISUF");
  d.email = c.S("email");
  if (!Leitor.rExtrai(2, "enderDest").empty()) LerEndereco(c, d.enderDest, true);
  if (!Leitor.rExtrai(2, "locEnt").empty()) LerLocal(c, d.locEnt);
}

void TCTeR::LerOrigemDestino() {
  TCampos c{Leitor};
  if (!Leitor.rExtrai(1, "origem").empty()) LerEnderEmit(c, CTe.origem, false);
  if (!Leitor.rExtrai(1, "destino").empty()) LerEnderEmit(c, CTe.destino, false);
}

void TCTeR::LerDetGTV() {
  TCampos c{Leitor};
  auto& g = CTe.detGTV;
  if (Leitor.rExtrai(1, "detGTV").empty()) return;
  g.qCarga = c.D4("qCarga");
  g.infEspecie.Clear();
  ParaCada(Leitor, 2, "infEspecie", [&] {
    auto& e = g.infEspecie.New();
    e.tpEspecie = c.E(StrToTEspecie, "tpEspecie");
    e.vEspecie = c.D2("vEspecie");
    e.tpNumerario = c.E(StrTotpNumerario, "tpNumerario");
    e.xMoedaEstr = c.S("xMoedaEstr");
  });
  // The species loop has replaced the current group, so detGTV is cut again before the vehicles
  // are looked for.
  Leitor.rExtrai(1, "detGTV");
  g.infVeiculo.Clear();
  ParaCada(Leitor, 2, "infVeiculo", [&] {
    auto& v = g.infVeiculo.New();
    v.placa = c.S("placa");
    v.UF = c.S("UF");
    v.RNTRC = c.S("RNTRC");
  });
}

void TCTeR::LerVPrest() {
  TCampos c{Leitor};
  auto& v = CTe.vPrest;
  if (Leitor.rExtrai(1, "vPrest").empty()) return;
  v.vTPrest = c.C2Obrigatorio("vTPrest");
  v.vRec = c.C2Obrigatorio("vRec");
  v.Comp.Clear();
  ParaCada(Leitor, 2, "Comp", [&] {
    auto& comp = v.Comp.New();
    comp.xNome = c.S("xNome");
    comp.vComp = c.C2("vComp");
  });
}

void TCTeR::LerImp() {
  TCampos c{Leitor};
  auto& imp = CTe.imp;
  if (Leitor.rExtrai(1, "imp").empty()) return;
  imp.vTotTrib = c.C2("vTotTrib");
  imp.infAdFisco = c.S("infAdFisco");

  auto& icms = imp.ICMS;
  using dfe::TpcnCSTIcms;
  // cst reads the code from whichever ICMS group is current, so it must be called before another
  // cut.
  auto cst = [&] { return c.E(dfe::StrToCSTICMS, "CST"); };
  // One situation is kept: a second one found is content the model cannot hold.
  int situacoes = 0;
  auto situacao = [&](TpcnCSTIcms s) {
    if (++situacoes > 1) Leitor.LeituraIncerta();
    icms.SituTrib = s;
  };
  if (!Leitor.rExtrai(2, "ICMS").empty()) {
    // Group name and CST must agree: an ICMS00 whose CST is not 00 fills nothing and does not
    // count as a situation.
    if (!Leitor.rExtrai(3, "ICMS00").empty() && c.S("CST") == "00") {
      situacao(TpcnCSTIcms::cst00);
      icms.ICMS00.CST = cst();
      icms.ICMS00.vBC = c.C2Obrigatorio("vBC");
      icms.ICMS00.pICMS = c.C2Obrigatorio("pICMS");
      icms.ICMS00.vICMS = c.C2Obrigatorio("vICMS");
    }
    if (!Leitor.rExtrai(3, "ICMS20").empty() && c.S("CST") == "20") {
      situacao(TpcnCSTIcms::cst20);
      auto& g = icms.ICMS20;
      g.CST = cst();
      g.pRedBC = c.C2Obrigatorio("pRedBC");
      g.vBC = c.C2Obrigatorio("vBC");
      g.pICMS = c.C2Obrigatorio("pICMS");
      g.vICMS = c.C2Obrigatorio("vICMS");
      g.vICMSDeson = c.D2("vICMSDeson");
      g.cBenef = c.S("cBenef");
    }
    if (!Leitor.rExtrai(3, "ICMS45").empty()) {
      std::string v = c.S("CST");
      if (v == "40" || v == "41" || v == "51") {
        // One group serves three codes, and the situation follows the code: 41 gives cst41.
        // Another code leaves the rest of the group unread.
        situacao(v == "40" ? TpcnCSTIcms::cst40 : v == "41" ? TpcnCSTIcms::cst41 : TpcnCSTIcms::cst51);
        icms.ICMS45.CST = cst();
        icms.ICMS45.vICMSDeson = c.D2("vICMSDeson");
        icms.ICMS45.cBenef = c.S("cBenef");
      }
    }
    if (!Leitor.rExtrai(3, "ICMS60").empty() && c.S("CST") == "60") {
      situacao(TpcnCSTIcms::cst60);
      auto& g = icms.ICMS60;
      g.CST = cst();
      g.vBCSTRet = c.C2("vBCSTRet");
      g.vICMSSTRet = c.C2("vICMSSTRet");
      g.pICMSSTRet = c.C2("pICMSSTRet");
      g.vCred = c.C2("vCred");
      g.vICMSDeson = c.D2("vICMSDeson");
      g.cBenef = c.S("cBenef");
    }
    if (!Leitor.rExtrai(3, "ICMS90").empty() && c.S("CST") == "90") {
      situacao(TpcnCSTIcms::cst90);
      auto& g = icms.ICMS90;
      g.CST = cst();
      g.pRedBC = c.C2("pRedBC");
      g.vBC = c.C2Obrigatorio("vBC");
      g.pICMS = c.C2Obrigatorio("pICMS");
      g.vICMS = c.C2Obrigatorio("vICMS");
      g.vCred = c.C2("vCred");
      g.vICMSDeson = c.D2("vICMSDeson");
      g.cBenef = c.S("cBenef");
    }
    // This group also carries CST 90, so the group name and not the code tells it from ICMS90.
    if (!Leitor.rExtrai(3, "ICMSOutraUF").empty() && c.S("CST") == "90") {
      situacao(TpcnCSTIcms::cstICMSOutraUF);
      auto& g = icms.ICMSOutraUF;
      g.CST = cst();
      g.pRedBCOutraUF = c.C2("pRedBCOutraUF");
      g.vBCOutraUF = c.C2Obrigatorio("vBCOutraUF");
      g.pICMSOutraUF = c.C2Obrigatorio("pICMSOutraUF");
      g.vICMSOutraUF = c.C2Obrigatorio("vICMSOutraUF");
      g.vICMSDeson = c.D2("vICMSDeson");
      g.cBenef = c.S("cBenef");
    }
    if (!Leitor.rExtrai(3, "ICMSSN").empty()) {
      situacao(TpcnCSTIcms::cstICMSSN);
      // ICMSSN is taken without testing its code, which is read from 3.00 on.
      if (VersaoDF >= TVersaoCTe::ve300) icms.ICMSSN.CST = cst();
      icms.ICMSSN.indSN = c.I("indSN");
    }
  }

  if (!Leitor.rExtrai(2, "ICMSUFFim").empty()) {
    auto& f = imp.ICMSUFFim;
    f.vBCUFFim = c.C2("vBCUFFim");
    f.pFCPUFFim = c.C2("pFCPUFFim");
    f.pICMSUFFim = c.C2("pICMSUFFim");
    f.pICMSInter = c.C2("pICMSInter");
    f.pICMSInterPart = c.C2("pICMSInterPart");
    f.vFCPUFFim = c.C2("vFCPUFFim");
    f.vICMSUFFim = c.C2("vICMSUFFim");
    f.vICMSUFIni = c.C2("vICMSUFIni");
  }
  if (!Leitor.rExtrai(2, "infTribFed").empty()) {
    auto& t = imp.infTribFed;
    t.vPIS = c.C2("vPIS");
    t.vCOFINS = c.C2("vCOFINS");
    t.vIR = c.C2("vIR");
    t.vINSS = c.C2("vINSS");
    t.vCSLL = c.C2("vCSLL");
  }
}

void TCTeR::LerInfCTeNorm() {
  TCampos c{Leitor};
  auto& n = CTe.infCTeNorm;
  // Every step below starts from a fresh cut of the group, as the nested
  // reads replace the current group.
  auto norm = [&] { return !Leitor.rExtrai(1, "infCTeNorm").empty(); };
  if (!norm()) return;
  // The kind of document decides the groups it keeps.
  if (CTe.ide.tpCTe != TpcteTipoCTe::tcNormal && CTe.ide.tpCTe != TpcteTipoCTe::tcSubstituto) Leitor.LeituraIncerta();

  n.refCTeCanc = c.S("refCTeCanc");
  if (!Leitor.rExtrai(2, "infServico").empty()) {
    n.infServico.xDescServ = c.S("xDescServ");
    n.infServico.qCarga = c.C4("qCarga");
    // The service's quantity was read by its field name without cutting infQ, so the wrapper is
    // marked by hand for the content check.
    Leitor.MarcarLido("infQ");
  }

  // Between sections the group is cut anew and its result ignored: it was found once above, so it
  // is there.
  norm();
  n.infDocRef.Clear();
  ParaCada(Leitor, 2, "infDocRef", [&] {
    auto& d = n.infDocRef.New();
    d.nDoc = c.Esp("nDoc");
    d.serie = c.S("serie");
    d.subserie = c.S("subserie");
    d.dEmi = c.Dat("dEmi");
    d.vDoc = c.C2("vDoc");
    d.chBPe = c.S("chBPe");
  });

  norm();
  if (!Leitor.rExtrai(2, "infCarga").empty()) {
    auto& ca = n.infCarga;
    ca.vCarga = c.C2Obrigatorio("vCarga");
    ca.proPred = c.S("proPred");
    ca.xOutCat = c.S("xOutCat");
    ca.vCargaAverb = c.C2("vCargaAverb");
    ca.infQ.Clear();
    ParaCada(Leitor, 3, "infQ", [&] {
      auto& q = ca.infQ.New();
      // The code is the member's position: 00 is m3 ... 05 is MMBTU.
      int cod = c.N("cUnid");
      // Codes outside 0 to 5 are stored as 0: 5 stays 5, while 6 becomes 0. The range test comes
      // first because the cast itself checks nothing.
      q.cUnid = static_cast<dfe::TUnidMed>(cod >= 0 && cod <= 5 ? cod : 0);
      q.tpMed = c.S("tpMed");
      q.qCarga = c.C4Obrigatorio("qCarga");
    });
  }

  norm();
  // LerDocumentos and the sub-readers after it cut at level 2, so they depend on the norm call
  // that precedes each one.
  LerDocumentos();
  norm();
  LerDocAnt();

  norm();
  n.seg.Clear();
  ParaCada(Leitor, 2, "seg", [&] {
    auto& s = n.seg.New();
    s.respSeg = c.E(StrToTpRspSeguro, "respSeg");
    s.xSeg = c.S("xSeg");
    s.nApol = c.S("nApol");
    s.nAver = c.S("nAver");
    s.vCarga = c.C2("vCarga");
  });

  norm();
  // The modal's group is read below without its wrapper.
  Leitor.MarcarLido("infModal");
  // The modal readers follow one another without a choice by ide.modal; a group that is absent
  // makes its reader return at once.
  LerRodo();
  norm();
  LerRodoOS();
  norm();
  LerAereo();
  norm();
  LerAquav();
  norm();
  LerFerrov();

  norm();
  if (!Leitor.rExtrai(2, "duto").empty()) {
    n.duto.vTar = c.C6("vTar");
    n.duto.dIni = c.Dat("dIni");
    n.duto.dFim = c.Dat("dFim");
  }
  norm();
  if (!Leitor.rExtrai(2, "multimodal").empty()) {
    auto& m = n.multimodal;
    m.COTM = c.S("COTM");
    m.indNegociavel = c.E(StrToindNegociavel, "indNegociavel");
    m.xSeg = c.S("xSeg");
    m.CNPJ = c.S("CNPJ");
    m.nApol = c.S("nApol");
    m.nAver = c.S("nAver");
  }

  norm();
  n.peri.Clear();
  ParaCada(Leitor, 2, "peri", [&] {
    auto& p = n.peri.New();
    p.nONU = c.S("nONU");
    p.xNomeAE = c.S("xNomeAE");
    p.xClaRisco = c.S("xClaRisco");
    p.grEmb = c.S("grEmb");
    p.qTotProd = c.S("qTotProd");
    p.qVolTipo = c.S("qVolTipo");
    p.pontoFulgor = c.S("pontoFulgor");
    p.qTotEmb = c.S("qTotEmb");
    p.uniAP = c.E(StrToUniMed, "uniAP");
  });

  norm();
  n.veicNovos.Clear();
  ParaCada(Leitor, 2, "veicNovos", [&] {
    auto& v = n.veicNovos.New();
    v.chassi = c.S("chassi");
    v.cCor = c.S("cCor");
    v.xCor = c.S("xCor");
    v.cMod = c.S("cMod");
    v.vUnit = c.C2("vUnit");
    v.vFrete = c.C2("vFrete");
  });

  norm();
  if (!Leitor.rExtrai(2, "cobr").empty()) {
    auto& f = n.cobr.fat;
    f.nFat = c.S("nFat");
    f.vOrig = c.C2("vOrig");
    f.vDesc = c.C2("vDesc");
    f.vLiq = c.C2("vLiq");
    n.cobr.dup.Clear();
    ParaCada(Leitor, 3, "dup", [&] {
      auto& d = n.cobr.dup.New();
      d.nDup = c.S("nDup");
      d.dVenc = c.Dat("dVenc");
      d.vDup = c.C2("vDup");
    });
  }

  norm();
  n.infGTVe.Clear();
  ParaCada(Leitor, 2, "infGTVe", [&] {
    auto& g = n.infGTVe.New();
    g.chCTe = c.S("chCTe");
    ParaCada(Leitor, 3, "Comp", [&] {
      auto& comp = g.Comp.New();
      comp.tpComp = c.E(StrTotpComp, "tpComp");
      comp.vComp = c.C2("vComp");
      comp.xComp = c.S("xComp");
    });
  });

  norm();
  LerInfCteSub();

  norm();
  if (!Leitor.rExtrai(2, "infGlobalizado").empty()) n.infGlobalizado.xObs = c.S("xObs");
  norm();
  if (!Leitor.rExtrai(2, "infServVinc").empty()) {
    n.infServVinc.infCTeMultimodal.Clear();
    ParaCada(Leitor, 3, "infCTeMultimodal", [&] {
      n.infServVinc.infCTeMultimodal.New().chCTeMultimodal = c.S("chCTeMultimodal");
    });
  }
}

// Without infDoc the lists are left untouched. Otherwise the three are emptied and filled, and
// each document ends with LerUnidades, which must be last because its cuts replace the document's
// group.
void TCTeR::LerDocumentos() {
  TCampos c{Leitor};
  auto& doc = CTe.infCTeNorm.infDoc;
  if (Leitor.rExtrai(2, "infDoc").empty()) return;
  doc.infNF.Clear();
  doc.infNFe.Clear();
  doc.infOutros.Clear();
  ParaCada(Leitor, 3, "infNF", [&] {
    auto& d = doc.infNF.New();
    d.nRoma = c.S("nRoma");
    d.nPed = c.S("nPed");
    d.modelo = c.E(dfe::StrToModeloNF, "mod");
    d.serie = c.S("serie");
    d.nDoc = c.Esp("nDoc");
    d.dEmi = c.Dat("dEmi");
    d.vBC = c.C2("vBC");
    d.vICMS = c.C2("vICMS");
    d.vBCST = c.C2("vBCST");
    d.vST = c.C2("vST");
    d.vProd = c.C2("vProd");
    d.vNF = c.C2("vNF");
    d.nCFOP = c.I("nCFOP");
    d.nPeso = c.C3("nPeso");
    d.PIN = c.S("PIN");
    d.dPrev = c.Dat("dPrev");
    LerUnidades(Leitor, d);
  });
  ParaCada(Leitor, 3, "infNFe", [&] {
    auto& d = doc.infNFe.New();
    d.chave = c.S("chave");
    d.PIN = c.S("PIN");
    d.dPrev = c.Dat("dPrev");
    LerUnidades(Leitor, d);
  });
  ParaCada(Leitor, 3, "infOutros", [&] {
    auto& d = doc.infOutros.New();
    d.tpDoc = c.E(StrToTpDocumento, "tpDoc");
    d.descOutros = c.S("descOutros");
    d.nDoc = c.S("nDoc");
    d.dEmi = c.Dat("dEmi");
    d.vDocFisc = c.C2("vDocFisc");
    d.dPrev = c.Dat("dPrev");
    LerUnidades(Leitor, d);
  });
}

// Three loops are nested at levels 3, 4 and 5. The two level 5 loops both draw on the idDocAnt
// group, so paper and electronic documents of one group land in the same entry.
void TCTeR::LerDocAnt() {
  TCampos c{Leitor};
  auto& da = CTe.infCTeNorm.docAnt;
  if (Leitor.rExtrai(2, "docAnt").empty()) return;
  da.emiDocAnt.Clear();
  ParaCada(Leitor, 3, "emiDocAnt", [&] {
    auto& e = da.emiDocAnt.New();
    e.CNPJCPF = c.CNPJCPF();
    e.IE = c.S("IE");
    e.UF = c.S("UF");
    e.xNome = c.S("xNome");
    ParaCada(Leitor, 4, "idDocAnt", [&] {
      auto& id = e.idDocAnt.New();
      ParaCada(Leitor, 5, "idDocAntPap", [&] {
        auto& p = id.idDocAntPap.New();
        p.tpDoc = c.E(StrToTpDocumentoAnterior, "tpDoc");
        p.serie = c.S("serie");
        p.subser = c.S("subser");
        p.nDoc = c.S("nDoc");
        p.dEmi = c.Dat("dEmi");
      });
      ParaCada(Leitor, 5, "idDocAntEle", [&] {
        auto& el = id.idDocAntEle.New();
        // The key's tag and the member it goes to both change at 3.00, so a user of the model has
        // to look in the one that fits the version.
        if (VersaoDF >= TVersaoCTe::ve300)
          el.chCTe = c.S("chCTe");
        else
          el.chave = c.S("chave");
      });
    });
  });
}

void TCTeR::LerRodo() {
  TCampos c{Leitor};
  auto& r = CTe.infCTeNorm.rodo;
  std::string rodo = Leitor.rExtrai(2, "rodo");
  if (rodo.empty()) return;
  r.RNTRC = c.S("RNTRC");
  r.dPrev = c.Dat("dPrev");
  if (!c.S("lota").empty()) r.lota = c.E(StrToTpLotacao, "lota");
  r.CIOT = c.S("CIOT");

  r.occ.Clear();
  ParaCada(Leitor, 3, "occ", [&] {
    auto& o = r.occ.New();
    o.serie = c.S("serie");
    o.nOcc = c.I("nOcc");
    o.dEmi = c.Dat("dEmi");
    if (!Leitor.rExtrai(4, "emiOcc").empty()) {
      o.emiOcc.CNPJ = c.S("CNPJ");
      o.emiOcc.cInt = c.S("cInt");
      o.emiOcc.IE = c.S("IE");
      o.emiOcc.UF = c.S("UF");
      o.emiOcc.fone = c.S("fone");
    }
  });
  r.valePed.Clear();
  ParaCada(Leitor, 3, "valePed", [&] {
    auto& v = r.valePed.New();
    v.CNPJForn = c.S("CNPJForn");
    v.nCompra = c.S("nCompra");
    v.CNPJPg = c.S("CNPJPg");
    v.vValePed = c.C2("vValePed");
  });
  r.veic.Clear();
  ParaCada(Leitor, 3, "veic", [&] {
    auto& v = r.veic.New();
    v.cInt = c.S("cInt");
    v.RENAVAM = c.S("RENAVAM");
    v.placa = c.S("placa");
    v.tara = c.I("tara");
    v.capKG = c.I("capKG");
    v.capM3 = c.I("capM3");
    v.tpProp = c.E(StrToTpPropriedade, "tpProp");
    v.tpVeic = c.E(StrToTpVeiculo, "tpVeic");
    v.tpRod = c.E(dfe::StrToTpRodado, "tpRod");
    v.tpCar = c.E(dfe::StrToTpCarroceria, "tpCar");
    // The vehicle's UF must be read before prop is cut; after that the current group is the
    // owner's, and its UF is meant for Prop.
    v.UF = UFDoVeiculo(Leitor);
    if (!Leitor.rExtrai(4, "prop").empty()) {
      v.Prop.CNPJCPF = c.CNPJCPF();
      v.Prop.RNTRC = c.S("RNTRC");
      v.Prop.xNome = c.S("xNome");
      v.Prop.IE = c.S("IE");
      v.Prop.UF = c.S("UF");
      v.Prop.tpProp = c.E(dfe::StrToTpProp, "tpProp");
    }
  });
  LerLacres(Leitor, 3, "lacRodo", r.lacRodo);
  r.moto.Clear();
  ParaCada(Leitor, 3, "moto", [&] {
    auto& m = r.moto.New();
    m.xNome = c.S("xNome");
    m.CPF = c.S("CPF");
  });
}

void TCTeR::LerRodoOS() {
  TCampos c{Leitor};
  auto& r = CTe.infCTeNorm.rodoOS;
  if (Leitor.rExtrai(2, "rodoOS").empty()) return;
  r.TAF = c.S("TAF");
  r.NroRegEstadual = c.S("NroRegEstadual");
  if (!Leitor.rExtrai(3, "veic").empty()) {
    r.veic.placa = c.S("placa");
    r.veic.RENAVAM = c.S("RENAVAM");
    r.veic.UF = UFDoVeiculo(Leitor);
    if (!Leitor.rExtrai(4, "prop").empty()) {
      auto& p = r.veic.prop;
      p.CNPJCPF = c.CNPJCPF();
      p.TAF = c.S("TAF");
      p.NroRegEstadual = c.S("NroRegEstadual");
      p.xNome = c.S("xNome");
      p.IE = c.S("IE");
      p.UF = c.S("UF");
      p.tpProp = c.E(dfe::StrToTpProp, "tpProp");
    }
  }
  if (!Leitor.rExtrai(3, "infFretamento").empty()) {
    auto& f = r.infFretamento;
    f.tpFretamento = c.E(StrToTpFretamento, "tpFretamento");
    // The trip time needs cUF from LerIde for its zone. Three cases below mark the reading as
    // uncertain: another service, the type tfNenhum, or a time given beside a type other than
    // tfEventual.
    f.dhViagem = c.DH("dhViagem", CTe.ide.cUF);
    // Kept only for carrying people, and the trip's time only for an eventual charter.
    if (CTe.ide.tpServ != TpcteTipoServico::tsTranspPessoas || f.tpFretamento == TtpFretamento::tfNenhum ||
        (f.tpFretamento != TtpFretamento::tfEventual && !c.S("dhViagem").empty()))
      Leitor.LeituraIncerta();
  }
}

void TCTeR::LerAereo() {
  TCampos c{Leitor};
  auto& a = CTe.infCTeNorm.aereo;
  if (Leitor.rExtrai(2, "aereo").empty()) return;
  a.nMinu = c.I("nMinu");
  a.nOCA = c.S("nOCA");
  a.dPrevAereo = c.Dat("dPrevAereo");
  a.xLAgEmi = c.S("xLAgEmi");
  a.IdT = c.S("IdT");
  if (!Leitor.rExtrai(3, "tarifa").empty()) {
    a.tarifa.CL = c.S("CL");
    a.tarifa.cTar = c.S("cTar");
    a.tarifa.vTar = c.C2("vTar");
  }
  if (!Leitor.rExtrai(3, "natCarga").empty()) {
    a.natCarga.xDime = c.S("xDime");
    a.natCarga.cIMP = c.S("cIMP");
    a.natCarga.cinfManu.Clear();
    ParaCada(Leitor, 4, "cInfManu", [&] {
      // The same tag has different code tables before and from 3.00, so the text is read once and
      // the version picks the table.
      std::string codigo = c.S("cInfManu");
      a.natCarga.cinfManu.New().nInfManu =
          VersaoDF >= TVersaoCTe::ve300 ? Conv(StrToTpInfManu, codigo) : Conv(StrToTpInfManuV2, codigo);
    });
  }
}

void TCTeR::LerAquav() {
  TCampos c{Leitor};
  auto& a = CTe.infCTeNorm.aquav;
  if (Leitor.rExtrai(2, "aquav").empty()) return;
  a.vPrest = c.C2("vPrest");
  a.vAFRMM = c.C2("vAFRMM");
  a.nBooking = c.S("nBooking");
  a.nCtrl = c.S("nCtrl");
  a.xNavio = c.S("xNavio");
  a.nViag = c.S("nViag");
  a.direc = c.E(StrToTpDirecao, "direc");
  a.prtEmb = c.S("prtEmb");
  a.prtTrans = c.S("prtTrans");
  a.prtDest = c.S("prtDest");
  a.tpNav = c.E(dfe::StrToTpNavegacao, "tpNav");
  a.irin = c.S("irin");
  a.balsa.Clear();
  ParaCada(Leitor, 3, "balsa", [&] { a.balsa.New().xBalsa = c.S("xBalsa"); });
  a.detCont.Clear();
  ParaCada(Leitor, 3, "detCont", [&] {
    auto& d = a.detCont.New();
    d.nCont = c.S("nCont");
    // Seals and documents are both cut at level 4 from the detCont group, so neither read disturbs
    // the other; the documents' lists are at level 5.
    LerLacres(Leitor, 4, "lacre", d.Lacre);
    if (!Leitor.rExtrai(4, "infDoc").empty()) {
      ParaCada(Leitor, 5, "infNF", [&] {
        auto& nf = d.infDoc.infNF.New();
        nf.serie = c.S("serie");
        nf.nDoc = c.S("nDoc");
        nf.unidRat = c.D2("unidRat");
      });
      ParaCada(Leitor, 5, "infNFe", [&] {
        auto& nfe = d.infDoc.infNFe.New();
        nfe.chave = c.S("chave");
        nfe.unidRat = c.D2("unidRat");
      });
    }
  });
}

void TCTeR::LerFerrov() {
  TCampos c{Leitor};
  auto& f = CTe.infCTeNorm.ferrov;
  if (Leitor.rExtrai(2, "ferrov").empty()) return;
  f.tpTraf = c.E(StrToTpTrafego, "tpTraf");
  f.fluxo = c.S("fluxo");
  f.idTrem = c.S("idTrem");

  // The level is a parameter because the group's place depends on the version: from 3.00 ferroEnv
  // lies inside trafMut, at level 4, and before that directly under ferrov, at level 3. The
  // address is one level deeper still.
  auto lerFerroEnv = [&](int nivel) {
    f.ferroEnv.Clear();
    ParaCada(Leitor, nivel, "ferroEnv", [&] {
      auto& e = f.ferroEnv.New();
      e.CNPJ = c.S("CNPJ");
      e.cInt = c.S("cInt");
      e.IE = c.S("IE");
      e.xNome = c.S("xNome");
      if (!Leitor.rExtrai(nivel + 1, "enderFerro").empty()) {
        auto& en = e.enderFerro;
        en.xLgr = c.S("xLgr");
        en.nro = c.S("nro");
        en.xCpl = c.S("xCpl");
        en.xBairro = c.S("xBairro");
        en.cMun = c.I("cMun");
        en.xMun = c.S("xMun");
        en.CEP = c.I("CEP");
        en.UF = c.S("UF");
      }
    });
  };

  if (VersaoDF >= TVersaoCTe::ve300) {
    if (!Leitor.rExtrai(3, "trafMut").empty()) {
      f.trafMut.respFat = c.E(StrToTrafegoMutuo, "respFat");
      f.trafMut.ferrEmi = c.E(StrToTrafegoMutuo, "ferrEmi");
      f.trafMut.chCTeFerroOrigem = c.S("chCTeFerroOrigem");
      // From 3.00 the freight is read inside trafMut, so without that group it stays unset.
      f.vFrete = c.C2("vFrete");
      lerFerroEnv(4);
    }
  } else {
    // Before 3.00 the freight is read from ferrov itself, and so before trafMut replaces the
    // group.
    f.vFrete = c.C2("vFrete");
    if (!Leitor.rExtrai(3, "trafMut").empty()) {
      f.trafMut.respFat = c.E(StrToTrafegoMutuo, "respFat");
      f.trafMut.ferrEmi = c.E(StrToTrafegoMutuo, "ferrEmi");
    }
    lerFerroEnv(3);
    f.detVag.Clear();
    ParaCada(Leitor, 3, "detVag", [&] {
      auto& v = f.detVag.New();
      v.nVag = c.I("nVag");
      v.cap = c.C2("cap");
      v.tpVag = c.S("tpVag");
      v.pesoR = c.C2("pesoR");
      v.pesoBC = c.C2("pesoBC");
    });
  }
}

void TCTeR::LerInfCteSub() {
  TCampos c{Leitor};
  auto& s = CTe.infCTeNorm.infCteSub;
  if (Leitor.rExtrai(2, "infCteSub").empty()) return;
  // The kind of document decides the groups it keeps.
  if (CTe.ide.tpCTe != TpcteTipoCTe::tcSubstituto) Leitor.LeituraIncerta();
  s.chCte = c.S("chCte");
  if (VersaoDF >= TVersaoCTe::ve300) s.refCteAnu = c.S("refCteAnu");
  if (!c.S("indAlteraToma").empty()) s.indAlteraToma = c.E(dfe::StrToTIndicador, "indAlteraToma");
  if (!Leitor.rExtrai(3, "tomaICMS").empty()) {
    s.tomaICMS.refNFe = c.S("refNFe");
    s.tomaICMS.refCte = c.S("refCte");
    // refNFe and refCte are read first, from tomaICMS; refNF is one level deeper and replaces it
    // as the current group.
    if (!Leitor.rExtrai(4, "refNF").empty()) {
      auto& r = s.tomaICMS.refNF;
      r.CNPJCPF = c.CNPJCPF();
      r.modelo = c.S("mod");
      r.serie = c.I("serie");
      r.subserie = c.I("subserie");
      r.nro = c.I("nro");
      r.valor = c.C2("valor");
      r.dEmi = c.Dat("dEmi");
    }
  }
  if (!Leitor.rExtrai(3, "tomaNaoICMS").empty()) s.tomaNaoICMS.refCteAnu = c.S("refCteAnu");
}

void TCTeR::LerCompAnu() {
  TCampos c{Leitor};
  // The kind of document decides the groups it keeps.
  const bool complemento = CTe.ide.tpCTe == TpcteTipoCTe::tcComplemento;
  // From 4.00 the complement is a list, one entry for each group found; earlier versions fill a
  // single key, whose tag is chCTe at 3.00 and chave before.
  if (VersaoDF >= TVersaoCTe::ve400) {
    CTe.infCteComp10.Clear();
    ParaCada(Leitor, 1, "infCteComp", [&] { CTe.infCteComp10.New().chCTe = c.S("chCTe"); });
    if (!complemento && CTe.infCteComp10.Count() > 0) Leitor.LeituraIncerta();
  } else if (!Leitor.rExtrai(1, "infCteComp").empty()) {
    if (!complemento) Leitor.LeituraIncerta();
    CTe.infCteComp.chave = VersaoDF == TVersaoCTe::ve300 ? c.S("chCTe") : c.S("chave");
  }
  if (!Leitor.rExtrai(1, "infCteAnu").empty()) {
    if (CTe.ide.tpCTe != TpcteTipoCTe::tcAnulacao) Leitor.LeituraIncerta();
    CTe.infCteAnu.chCTe = c.S("chCte");
    CTe.infCteAnu.dEmi = c.Dat("dEmi");
  }
}

void TCTeR::LerFinal() {
  TCampos c{Leitor};
  // The list is emptied even when the document names no one, so old entries do not remain. Its
  // order is that of the text, which AutorizadosQueSaoParteDeixadosDeFora relies on.
  CTe.autXML.Clear();
  ParaCada(Leitor, 1, "autXML", [&] { CTe.autXML.New().CNPJCPF = c.CNPJCPF(); });

  if (!Leitor.rExtrai(1, "infRespTec").empty()) {
    auto& r = CTe.infRespTec;
    r.CNPJ = c.S("CNPJ");
    r.xContato = c.S("xContato");
    r.email = c.S("email");
    r.fone = c.S("fone");
    r.idCSRT = c.I("idCSRT");
    r.hashCSRT = c.S("hashCSRT");
  }

  // The signature stands outside infCte, so the search goes back to the whole text, and its fields
  // are looked up by name over all of it.
  Leitor.Grupo = Leitor.Texto();
  CTe.signature.URI = Leitor.rAtributo("URI=", "Reference");
  CTe.signature.DigestValue = c.S("DigestValue");
  CTe.signature.SignatureValue = c.S("SignatureValue");
  CTe.signature.X509Certificate = c.S("X509Certificate");

  if (!Leitor.rExtrai(1, "infCTeSupl").empty()) {
    std::string qr = c.S("qrCodCTe");
    // The QR code text may come wrapped in a CDATA section; just the first opening and closing
    // marks are removed, and a text without them passes unchanged.
    qr = pu::ReplaceFirst(qr, "<![CDATA[", "");
    qr = pu::ReplaceFirst(qr, "]]>", "");
    CTe.infCTeSupl.qrCodCTe = qr;
  }

  if (!Leitor.rExtrai(1, "protCTe").empty()) {
    auto& p = CTe.procCTe;
    // The authority's protocol is kept as received, its identifier included.
    p.Id = Leitor.rAtributo("Id=", "infProt");
    // These fields are read by name from the protCTe group without cutting infProt or infFisco,
    // which is how cMsg and xMsg are reached with the same kind of read.
    p.tpAmb = c.E(dfe::StrToTpAmb, "tpAmb");
    p.verAplic = c.S("verAplic");
    p.chCTe = c.S("chCTe");
    p.dhRecbto = c.DH("dhRecbto", CTe.ide.cUF);
    p.nProt = c.S("nProt");
    p.digVal = c.S("digVal");
    p.cStat = c.I("cStat");
    p.xMotivo = c.S("xMotivo");
    p.cMsg = c.I("cMsg");
    p.xMsg = c.S("xMsg");
  }
}

}  // namespace cte
