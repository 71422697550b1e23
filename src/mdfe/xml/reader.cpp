/*
 * Loads a manifest's XML into the MDFe model, then checks that writing the model back would lose
 * nothing. LerXml starts the reader's record of what is read, LerDocumento walks the groups, and
 * ConferirConteudo puts into Alertas what would not survive. Extrai selects a group by level and
 * the field helpers read from the current one, so fields come before the extraction of inner
 * groups. Along the way, LeituraIncerta marks values the writer would render differently, and a
 * few flags remember which groups were present.
 */
#include "mdfe/xml/reader.h"

#include <cmath>

#include "dfe/code_tables.h"
#include "dfe/util.h"
#include "mdfe/xml/writer.h"
#include "platform/util/dates/datetime.h"
#include "platform/util/exceptions.h"
#include "platform/util/numbers/numbers.h"
#include "platform/util/text/text.h"

namespace mdfe {

namespace pu = platform::util;
using dfe::TpcnTipoCampo;
using dfe::TIndicador;

namespace {

// Reads a coded field; an unknown code takes what the conversion gives for it.
template <class Conv>
auto Codigo(Conv conv, const std::string& texto) {
  bool ok = false;
  return conv(ok, texto);
}

}  // namespace

std::string TMDFeR::Str(std::string_view tag) { return Leitor.rCampo(TpcnTipoCampo::tcStr, tag).AsString(); }

// The raw text goes along with the parsed value, and the state decides the local zone. A caller
// must therefore have read the state first, as LerIde does with cUF before dhEmi.
pu::TDateTime TMDFeR::DataHora(std::string_view tag, int cUF) {
  return pu::dhUTCToLocal(Str(tag), Leitor.rCampo(TpcnTipoCampo::tcDatHor, tag).AsDateTime(), dfe::CUFtoUF(cUF));
}
int TMDFeR::Int(std::string_view tag) { return Leitor.rCampo(TpcnTipoCampo::tcInt, tag).AsInteger(); }
// Reads four decimals; coordinates need six and are read with a direct rCampo call instead.
double TMDFeR::Dec(std::string_view tag) { return Leitor.rCampo(TpcnTipoCampo::tcDe4, tag).AsDouble(); }

// Besides answering whether the group exists, this makes it the current group for the field
// helpers. When nothing is found the current group is left empty, which LerRodo relies on.
bool TMDFeR::Extrai(int nivel, std::string_view tag, int item) {
  return !Leitor.rExtrai(nivel, tag, "", item).empty();
}

// Repeated groups are read as item 1, 2, ... up to the first one missing.
#define MDFE_PARA_CADA(nivel, tag, i) for (int i = 1; Extrai(nivel, tag, i); ++i)

bool TMDFeR::LerXml() {
  Alertas.clear();
  // Must run before LerDocumento, or the reads would not be in the record that ConferirConteudo
  // consults.
  Leitor.IniciarConferencia();
  LerDocumento();
  ConferirConteudo();
  // The result is true whenever the method returns at all: an absent Id or version is raised as an
  // exception, and content that would be lost shows up in Alertas.
  return true;
}

// The model written again must hold every element the manifest holds: what
// the reader had no place for would otherwise be lost without a word.
// The model just read is the one written; what the writer puts back into it
// (the key's parts, the signature's reference) is restored afterwards.
void TMDFeR::ConferirConteudo() {
  // The copies are taken when the object is built and put back by the destructor, so the model is
  // restored on a normal exit and also when the writer throws.
  struct TGuarda {
    TMDFe& m;
    std::string id = m.infMDFe.Id;
    int32_t cDV = m.Ide.cDV, cMDF = m.Ide.cMDF;
    dfe::TSignature assinatura = m.signature;
    ~TGuarda() {
      m.infMDFe.Id = id;
      m.Ide.cDV = cDV;
      m.Ide.cMDF = cMDF;
      m.signature = assinatura;
    }
  };
  // The CSRT identifier and hash are the writer's, from the CSRT of its settings.
  static const std::vector<std::string> kNaoConferidos{"idCSRT", "hashCSRT"};
  // Everything read, and nothing read that a rule of the writer leaves out:
  // no need to write the manifest again to know it is all kept.
  if (!EscritaDeixaDeFora() && Leitor.TodoConteudoLido("infMDFe", kNaoConferidos)) return;
  // From here on the manifest is really written and compared. Getting this far does not yet mean a
  // loss, just that the quick test could not rule one out.
  std::string escrito;
  try {
    TGuarda guarda{MDFe};
    TMDFeW w(MDFe);
    w.GerarXml();
    escrito = std::move(w.Gerador.ArquivoFormatoXML);
  } catch (const std::exception&) {
    // Alertas stays empty in this case, since LerXml cleared it at the start.
    return;  // what cannot be written again is not judged here
  }
  // The elements consumed by the reader go into the comparison as well; with an empty record a
  // null pointer is passed instead.
  const std::vector<size_t> lidos = Leitor.Lidos();
  Alertas = dfe::ConteudoNaoMantido(Leitor.Texto(), escrito, "infMDFe", kNaoConferidos, lidos.empty() ? nullptr : &lidos);
}

// The writer's rules that leave out what the model holds: the modal groups
// of another modal, the documents the issuer's kind does not take, the
// groups written only under a condition.
bool TMDFeR::EscritaDeixaDeFora() const {
  // The older layout has rules of its own at every modal: always judged by writing.
  if (!Versao300()) return true;
  const auto& ide = MDFe.Ide;
  const auto modal = ide.modal;
  // Each modal group read sets one bit. If the manifest's modal has ordinal 2, the mask should be
  // 4; a mask of 6 means a second modal group was read, which the writer would drop. Zero means no
  // modal group was there, so nothing can be lost.
  if (FModaisLidos != (1u << static_cast<unsigned>(modal)) && FModaisLidos != 0) return true;
  const bool transportadora = ide.tpEmit == TTpEmitenteMDFe::teTransportadora;
  for (const auto& m : MDFe.infDoc.infMunDescarga) {
    // A carrier's manifest is written with CT-e and CT, any other issuer's with NF-e and NF.
    // Documents of the opposite kind would vanish.
    if (transportadora ? m.infNFe.Count() > 0 || m.infNF.Count() > 0 : m.infCTe.Count() > 0 || m.infCT.Count() > 0)
      return true;
    if (m.infMDFeTransp.Count() > 0 && modal != TModalMDFe::moAquaviario) return true;
    // Partial delivery is kept for the air modal alone. Zero in both quantities counts as not
    // given.
    if (modal != TModalMDFe::moAereo)
      for (const auto& d : m.infCTe)
        if (d.infEntregaParcial.qtdTotal != 0 || d.infEntregaParcial.qtdParcial != 0) return true;
  }
  const auto& rodo = MDFe.rodo;
  const auto& antt = rodo.infANTT;
  // The road group's RNTRC and CIOT are written as those of infANTT.
  if (rodo.RNTRC != antt.RNTRC || rodo.CIOT != (antt.infCIOT.Count() > 0 ? antt.infCIOT.Items(0).CIOT : "")) return true;
  // The vehicle category is lost when the toll group has no disp entry to go with it.
  if (antt.valePed.disp.Count() == 0 && FCategoriaLida) return true;
  // True when exactly one of number and value is given. Number "12" with value 0 compares false
  // with true, so the contract goes to the full comparison; with both or neither the two sides are
  // equal.
  for (const auto& c : antt.infContratante)
    if (c.infContrato.NroContrato.empty() != (c.infContrato.vContratoGlobal == 0)) return true;
  if (!MDFe.aquav.CNPJAgeNav.empty() || (MDFe.infRespTec.CNPJ.empty() && FRespTecLido)) return true;
  // The insurer is written for a carrier, else only with both its name and CNPJ.
  const bool todoSeguro =
      ide.tpEmit == TTpEmitenteMDFe::teTransportadora || ide.tpEmit == TTpEmitenteMDFe::teTranspCTeGlobalizado;
  // For the other issuer kinds this holds when just one of xSeg and CNPJ is filled. With both the
  // insurer is written, and with neither there is nothing to lose.
  for (const auto& s : MDFe.seg)
    if (!todoSeguro && (s.xSeg.empty() || s.CNPJ.empty()) && (!s.xSeg.empty() || !s.CNPJ.empty())) return true;
  // A product without description is not written; a place is its CEP or else its coordinates.
  const auto& p = MDFe.prodPred;
  auto ambos = [](const TinfLocal& l) { return l.CEP > 0 && (l.latitude != 0 || l.longitude != 0); };
  // Without a product name the whole group is dropped, so it matters only whether one was read.
  // With a name, a place that has both CEP and coordinates would lose the coordinates.
  return p.xProd.empty() ? FProdPredLido : ambos(p.infLocalCarrega) || ambos(p.infLocalDescarrega);
}

void TMDFeR::LerDocumento() {
  // The whole text becomes the current group, so the attributes of infMDFe are found whether or
  // not the manifest is wrapped in another root.
  Leitor.Grupo = Leitor.Texto();
  MDFe.infMDFe.Id = Leitor.rAtributo("Id=", "infMDFe");
  // An Id without a single digit is refused as if it were absent.
  if (pu::OnlyNumber(MDFe.infMDFe.Id).empty()) throw pu::EVAZaException("Não encontrei o atributo: Id");
  // The default of -1 marks a version that is absent or is not a number; both end in the same
  // exception.
  MDFe.infMDFe.versao = pu::StringToFloatDef(Leitor.rAtributo("versao=", "infMDFe"), -1);
  if (MDFe.infMDFe.versao == -1) throw pu::EVAZaException("Não encontrei o atributo: versao");

  // Reset here because the methods that set these flags may return early or not be called at all,
  // which would leave values of an earlier document.
  FProdPredLido = FCategoriaLida = FRespTecLido = false;
  // Comes before the other groups because later dates, such as the train's, are converted with
  // ide.cUF.
  LerIde();
  LerEmit();
  LerInfModal();
  LerInfDoc();
  if (Versao300()) {
    LerSeg();
    LerProdPred();
  }
  LerTotais();
  LerAssinatura();
  LerProtocolo();
}

void TMDFeR::LerIde() {
  if (!Extrai(1, "ide")) return;
  auto& ide = MDFe.Ide;
  ide.cUF = Int("cUF");
  ide.tpAmb = Codigo(dfe::StrToTpAmb, Str("tpAmb"));
  ide.tpEmit = Codigo(StrToTpEmitente, Str("tpEmit"));
  if (Versao300()) {
    const std::string tpTransp = Str("tpTransp");
    ide.tpTransp = Codigo(StrToTTransportador, tpTransp);
    // No carrier kind is written as no tag.
    if (!tpTransp.empty() && ide.tpTransp == TTransportadorMDFe::ttNenhum) Leitor.LeituraIncerta();
  }
  ide.modelo = Str("mod");
  ide.serie = Int("serie");
  ide.nMDF = Int("nMDF");
  ide.cMDF = pu::StrToInt(Str("cMDF"));
  ide.cDV = Int("cDV");
  ide.modal = Codigo(StrToModal, Str("modal"));
  ide.dhEmi = DataHora("dhEmi", ide.cUF);
  ide.tpEmis = Codigo(dfe::StrToTpEmis, Str("tpEmis"));
  ide.procEmi = Codigo(dfe::StrToprocEmi, Str("procEmi"));
  ide.verProc = Str("verProc");
  ide.UFIni = Str("UFIni");
  ide.UFFim = Str("UFFim");
  ide.dhIniViagem = DataHora("dhIniViagem", ide.cUF);
  if (Versao300()) {
    // Only "1" is written back.
    auto indicador = [this](std::string_view tag) {
      // An absent tag gives "no" without a mark. An explicit "0" gives "no" too, but is marked
      // uncertain, because writing it back would drop the tag.
      const std::string t = Str(tag);
      if (!t.empty() && t != "1") Leitor.LeituraIncerta();
      return t == "1" ? TIndicador::tiSim : TIndicador::tiNao;
    };
    ide.indCanalVerde = indicador("indCanalVerde");
    ide.indCarregaPosterior = indicador("indCarregaPosterior");
  }

  // Emptied first, so reading into the same model again replaces the entries. The loops come after
  // the single fields because each extraction changes the current group.
  ide.infMunCarrega.Clear();
  MDFE_PARA_CADA(2, "infMunCarrega", i) {
    auto& m = ide.infMunCarrega.New();
    m.cMunCarrega = Int("cMunCarrega");
    m.xMunCarrega = Str("xMunCarrega");
  }
  ide.infPercurso.Clear();
  MDFE_PARA_CADA(2, "infPercurso", i) ide.infPercurso.New().UFPer = Str("UFPer");
}

void TMDFeR::LerEmit() {
  if (!Extrai(1, "emit")) return;
  auto& emit = MDFe.emit;
  emit.CNPJCPF = Leitor.rCampoCNPJCPF();
  emit.IE = Str("IE");
  emit.xNome = Str("xNome");
  emit.xFant = Str("xFant");
  // The address is extracted once the issuer's own fields are done, as Str would then read from
  // enderEmit.
  if (Extrai(2, "enderEmit")) {
    auto& e = emit.enderEmit;
    e.xLgr = Str("xLgr");
    e.nro = Str("nro");
    e.xCpl = Str("xCpl");
    e.xBairro = Str("xBairro");
    e.cMun = Int("cMun");
    e.xMun = Str("xMun");
    e.CEP = Int("CEP");
    e.UF = Str("UF");
    e.fone = Str("fone");
    e.email = Str("email");
  }
}

void TMDFeR::LerInfModal() {
  // Cleared before the early return, so a manifest without infModal does not keep the mask of the
  // one read before.
  FModaisLidos = 0;
  if (!Extrai(1, "infModal")) return;
  auto lido = [this](TModalMDFe m) { FModaisLidos |= 1u << static_cast<unsigned>(m); };
  // The groups are tried whatever ide.modal says. One that belongs to another modal is loaded too,
  // and its bit lets EscritaDeixaDeFora notice it.
  if (Extrai(2, "rodo")) lido(TModalMDFe::moRodoviario), LerRodo();
  if (Extrai(2, "aereo")) lido(TModalMDFe::moAereo), LerAereo();
  if (Extrai(2, "aquav")) lido(TModalMDFe::moAquaviario), LerAquav();
  if (Extrai(2, "ferrov")) lido(TModalMDFe::moFerroviario), LerFerrov();
}

void TMDFeR::LerRodo() {
  auto& rodo = MDFe.rodo;
  // An owner's RNTRC is no RNTRC of the road group.
  rodo.RNTRC = Leitor.rCampo(TpcnTipoCampo::tcStr, "RNTRC", "prop").AsString();
  rodo.CIOT = Str("CIOT");
  rodo.codAgPorto = Str("codAgPorto");

  // Comes after the three fields above because it changes the current group.
  if (Versao300() && Extrai(3, "infANTT")) LerInfANTT();

  const bool tracao = Extrai(3, "veicTracao");
  // Written back as veicTracao.
  if (!tracao && Extrai(3, "veicPrincipal")) Leitor.LeituraIncerta();
  // If veicTracao was not there, a non-empty group means that veicPrincipal was found just above.
  // If neither exists, the vehicle in the model is left as it is.
  if (tracao || !Leitor.Grupo.empty()) {
    auto& v = rodo.veicTracao;
    v.cInt = Str("cInt");
    v.placa = Str("placa");
    v.RENAVAM = Str("RENAVAM");
    v.tara = Int("tara");
    v.capKG = Int("capKG");
    v.capM3 = Int("capM3");
    v.tpRod = Codigo(dfe::StrToTpRodado, Str("tpRod"));
    v.tpCar = Codigo(dfe::StrToTpCarroceria, Str("tpCar"));
    LerVeiculo(3, v.UF);
    if (Extrai(4, "prop")) LerProp(v.prop);
    // Drivers are extracted at level 4, below the vehicle, which is still the level 3 group after
    // the owner has been read.
    v.condutor.Clear();
    MDFE_PARA_CADA(4, "condutor", i) {
      auto& c = v.condutor.New();
      c.xNome = Str("xNome");
      c.CPF = Str("CPF");
    }
  }

  rodo.veicReboque.Clear();
  MDFE_PARA_CADA(3, "veicReboque", i) {
    auto& v = rodo.veicReboque.New();
    v.cInt = Str("cInt");
    v.placa = Str("placa");
    v.RENAVAM = Str("RENAVAM");
    v.tara = Int("tara");
    v.capKG = Int("capKG");
    v.capM3 = Int("capM3");
    v.tpCar = Codigo(dfe::StrToTpCarroceria, Str("tpCar"));
    LerVeiculo(3, v.UF);
    if (Extrai(4, "prop")) LerProp(v.prop);
  }

  // The older layout has the toll group directly under rodo. In the other case LerInfANTT reads
  // it, into infANTT.valePed.
  if (!Versao300() && Extrai(3, "valePed")) {
    rodo.valePed.disp.Clear();
    MDFE_PARA_CADA(4, "disp", i) {
      auto& d = rodo.valePed.disp.New();
      d.CNPJForn = Str("CNPJForn");
      d.CNPJPg = Str("CNPJPg");
      d.nCompra = Str("nCompra");
    }
  }

  // The writer writes the vehicle's seals; without reading them a loaded
  // manifest saved again would lose them.
  rodo.lacRodo.Clear();
  MDFE_PARA_CADA(3, "lacRodo", i) rodo.lacRodo.New().nLacre = Str("nLacre");
}

// nivel is the level at which the vehicle was extracted. In <prop><UF>SP</UF></prop><UF>PR</UF>
// the owner's SP comes first, and cutting prop leaves PR. The cut changes just the current group:
// the stored level stays whole, so the callers can still extract prop afterwards. Fields read
// after this call would not see the owner.
void TMDFeR::LerVeiculo(int nivel, std::string& UF) {
  // The owner has a UF of its own: the vehicle's is read with the owner's group cut out.
  Leitor.Grupo = Leitor.Nivel[static_cast<size_t>(nivel)];
  Leitor.RetirarDoGrupo("prop");
  UF = Str("UF");
}

void TMDFeR::LerProp(Tprop& prop) {
  prop.CNPJCPF = Leitor.rCampoCNPJCPF();
  prop.RNTRC = Str("RNTRC");
  prop.xNome = Str("xNome");
  prop.IE = Str("IE");
  prop.UF = Str("UF");
  prop.tpProp = Codigo(dfe::StrToTpProp, Str("tpProp"));
  // An owner without document, RNTRC or name is not written.
  if (prop.CNPJCPF.empty() && prop.RNTRC.empty() && prop.xNome.empty()) Leitor.LeituraIncerta();
}

void TMDFeR::LerInfANTT() {
  auto& antt = MDFe.rodo.infANTT;
  antt.RNTRC = Str("RNTRC");

  antt.infCIOT.Clear();
  MDFE_PARA_CADA(4, "infCIOT", i) {
    auto& c = antt.infCIOT.New();
    c.CIOT = Str("CIOT");
    c.CNPJCPF = Leitor.rCampoCNPJCPF();
  }

  if (Extrai(4, "valePed")) {
    const std::string categoria = Str("categCombVeic");
    // Noted from the text, since the converted code cannot show whether the tag held anything.
    FCategoriaLida = !categoria.empty();
    antt.valePed.categCombVeic = Codigo(StrTocategCombVeic, categoria);
    antt.valePed.disp.Clear();
    MDFE_PARA_CADA(5, "disp", i) {
      auto& d = antt.valePed.disp.New();
      d.CNPJForn = Str("CNPJForn");
      d.CNPJPg = Str("CNPJPg");
      // A payer identified by CPF shares the field with one identified by CNPJ.
      if (d.CNPJPg.empty()) d.CNPJPg = Str("CPFPg");
      d.nCompra = Str("nCompra");
      d.vValePed = Dec("vValePed");
      d.tpValePed = Codigo(StrTotpValePed, Str("tpValePed"));
    }
  }

  antt.infContratante.Clear();
  MDFE_PARA_CADA(4, "infContratante", i) {
    auto& c = antt.infContratante.New();
    c.xNome = Str("xNome");
    c.idEstrangeiro = Str("idEstrangeiro");
    // A foreign identifier takes precedence, and the contractor's CNPJ or CPF is read just when
    // there is none.
    if (c.idEstrangeiro.empty()) c.CNPJCPF = Leitor.rCampoCNPJCPF();
    c.infContrato.NroContrato = Str("NroContrato");
    c.infContrato.vContratoGlobal = Dec("vContratoGlobal");
    // Its fields are read from the contractor's group: the contract's only wraps them.
    Leitor.MarcarLido("infContrato");
  }

  antt.infPag.Clear();
  MDFE_PARA_CADA(4, "infPag", i) {
    auto& p = antt.infPag.New();
    p.xNome = Str("xNome");
    p.idEstrangeiro = Str("idEstrangeiro");
    if (p.idEstrangeiro.empty()) p.CNPJCPF = Leitor.rCampoCNPJCPF();
    p.vContrato = Dec("vContrato");
    p.indAltoDesemp = Codigo(StrToindAltoDesemp, Str("indAltoDesemp"));
    p.indPag = Codigo(StrToTIndPag, Str("indPag"));
    p.vAdiant = Dec("vAdiant");
    const std::string antecipa = Str("indAntecipaAdiant");
    // Without the tag the indicator keeps its default and no conversion takes place.
    if (!antecipa.empty()) p.indAntecipaAdiant = Codigo(dfe::StrToTIndicador, antecipa);
    // Only "yes" is written.
    if (!antecipa.empty() && p.indAntecipaAdiant != TIndicador::tiSim) Leitor.LeituraIncerta();
    p.tpAntecip = Codigo(StrTotpAntecip, Str("tpAntecip"));

    p.Comp.Clear();
    MDFE_PARA_CADA(5, "Comp", k) {
      auto& c = p.Comp.New();
      c.tpComp = Codigo(StrToTComp, Str("tpComp"));
      c.vComp = Dec("vComp");
      c.xComp = Str("xComp");
    }
    // Instalments given with another indPag stay unread. The reading record then no longer covers
    // the whole manifest, and ConferirConteudo goes on to the full comparison.
    if (p.indPag == TIndPag::ipPrazo) {
      p.infPrazo.Clear();
      MDFE_PARA_CADA(5, "infPrazo", k) {
        auto& pz = p.infPrazo.New();
        pz.nParcela = Int("nParcela");
        pz.dVenc = Leitor.rCampo(TpcnTipoCampo::tcDat, "dVenc").AsDateTime();
        pz.vParcela = Dec("vParcela");
      }
    }
    if (Extrai(5, "infBanc")) {
      auto& b = p.infBanc;
      b.PIX = Str("PIX");
      // The first of PIX, CNPJIPEF and the bank pair wins. A further one in the same group is not
      // read, so it too is left to ConferirConteudo.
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

// Relies on LerInfModal having just extracted the aereo group: it extracts nothing itself.
void TMDFeR::LerAereo() {
  auto& a = MDFe.aereo;
  a.nac = Str("nac");
  a.matr = Str("matr");
  a.nVoo = Str("nVoo");
  a.cAerEmb = Str("cAerEmb");
  a.cAerDes = Str("cAerDes");
  a.dVoo = Leitor.rCampo(TpcnTipoCampo::tcDat, "dVoo").AsDateTime();
}

void TMDFeR::LerAquav() {
  auto& a = MDFe.aquav;
  a.CNPJAgeNav = Str("CNPJAgeNav");
  a.irin = Str("irin");
  a.tpEmb = Str("tpEmb");
  a.cEmbar = Str("cEmbar");
  a.xEmbar = Str("xEmbar");
  // The tag is nViag, shorter than the field's name; searching for the latter would find nothing.
  a.nViagem = Str("nViag");
  a.cPrtEmb = Str("cPrtEmb");
  a.cPrtDest = Str("cPrtDest");
  a.prtTrans = Str("prtTrans");
  // An optional value, so that an absent tag stays distinct from a real navigation code. The reset
  // drops what an earlier read left.
  a.tpNav.reset();
  if (const std::string nav = Str("tpNav"); !nav.empty()) a.tpNav = Codigo(dfe::StrToTpNavegacao, nav);

  a.infTermCarreg.Clear();
  MDFE_PARA_CADA(3, "infTermCarreg", i) {
    auto& t = a.infTermCarreg.New();
    t.cTermCarreg = Str("cTermCarreg");
    t.xTermCarreg = Str("xTermCarreg");
  }
  a.infTermDescarreg.Clear();
  MDFE_PARA_CADA(3, "infTermDescarreg", i) {
    auto& t = a.infTermDescarreg.New();
    t.cTermDescarreg = Str("cTermDescarreg");
    t.xTermDescarreg = Str("xTermDescarreg");
  }
  a.infEmbComb.Clear();
  MDFE_PARA_CADA(3, "infEmbComb", i) {
    auto& e = a.infEmbComb.New();
    e.cEmbComb = Str("cEmbComb");
    e.xBalsa = Str("xBalsa");
  }
  a.infUnidCargaVazia.Clear();
  MDFE_PARA_CADA(3, "infUnidCargaVazia", i) {
    auto& u = a.infUnidCargaVazia.New();
    u.idUnidCargaVazia = Str("idUnidCargaVazia");
    u.tpUnidCargaVazia = Codigo(dfe::StrToUnidCarga, Str("tpUnidCargaVazia"));
  }
  a.infUnidTranspVazia.Clear();
  MDFE_PARA_CADA(3, "infUnidTranspVazia", i) {
    auto& u = a.infUnidTranspVazia.New();
    u.idUnidTranspVazia = Str("idUnidTranspVazia");
    u.tpUnidTranspVazia = Codigo(dfe::StrToUnidTransp, Str("tpUnidTranspVazia"));
  }
}

void TMDFeR::LerFerrov() {
  auto& f = MDFe.ferrov;
  // Wagons are looked up after this block at the same level, so they are read even when there is
  // no trem group.
  if (Extrai(3, "trem")) {
    f.xPref = Str("xPref");
    f.dhTrem = DataHora("dhTrem", MDFe.Ide.cUF);
    f.xOri = Str("xOri");
    f.xDest = Str("xDest");
    f.qVag = Int("qVag");
  }
  f.vag.Clear();
  MDFE_PARA_CADA(3, "vag", i) {
    auto& v = f.vag.New();
    v.pesoBC = Dec("pesoBC");
    v.pesoR = Dec("pesoR");
    v.tpVag = Str("tpVag");
    v.serie = Str("serie");
    v.nVag = Int("nVag");
    v.nSeq = Int("nSeq");
    v.TU = Dec("TU");
  }
}

// nivel is the level of the peri groups themselves, one below the document that holds them. The
// list is emptied even if there are none. Quantities stay as text, exactly as the manifest gives
// them.
void TMDFeR::LerPeri(int nivel, TPeriCTeCollection& lista) {
  lista.Clear();
  MDFE_PARA_CADA(nivel, "peri", i) {
    auto& p = lista.New();
    p.nONU = Str("nONU");
    p.xNomeAE = Str("xNomeAE");
    p.xClaRisco = Str("xClaRisco");
    p.grEmb = Str("grEmb");
    p.qTotProd = Str("qTotProd");
    p.qVolTipo = Str("qVolTipo");
  }
}

// Uses three levels: nivel for the transport units, the next for their seals and cargo units, and
// the one after for the seals of a cargo unit. With a nivel of 4 these are 4, 5 and 6.
void TMDFeR::LerUnidTransp(int nivel, TinfUnidTranspCTeCollection& lista) {
  lista.Clear();
  MDFE_PARA_CADA(nivel, "infUnidTransp", i) {
    auto& u = lista.New();
    u.tpUnidTransp = Codigo(dfe::StrToUnidTransp, Str("tpUnidTransp"));
    u.idUnidTransp = Str("idUnidTransp");

    // The unit's own quantity follows its cargo units, whose quantities share the name.
    const std::string texto = Leitor.Grupo;
    const auto fimQtd = texto.rfind("</qtdRat>");
    const auto fimCarga = texto.rfind("</infUnidCarga>");
    u.qtdRat = 0;
    // The last quantity belongs to the transport unit only if it closes after the last cargo unit.
    // If 1.00 stands inside infUnidCarga and 2.50 after it, 2.50 is taken; with the 1.00 alone the
    // result is 0.
    if (fimQtd != std::string::npos && (fimCarga == std::string::npos || fimQtd > fimCarga)) {
      const auto ini = texto.rfind("<qtdRat>");
      if (ini != std::string::npos && ini < fimQtd) {
        // This value is cut out by hand instead of through rCampo, so its tag has to be entered in
        // the reading record explicitly.
        Leitor.MarcarLido(ini);
        // "<qtdRat>" is 8 characters long. With the tag at 100 and its closing tag at 112, the
        // value has 112 - 100 - 8 = 4 characters, as in 2.50. Text that is no number gives 0.
        double v = pu::StringToFloatDef(texto.substr(ini + 8, fimQtd - ini - 8), 0.0);
        // Rounds to four decimals: 1.23456 becomes 12345.6, then 12346, then 1.2346.
        u.qtdRat = std::nearbyint(v * 10000.0) / 10000.0;
      }
    }

    // From here on the extractions replace the current group, which is why the quantity above was
    // taken first.
    u.lacUnidTransp.Clear();
    MDFE_PARA_CADA(nivel + 1, "lacUnidTransp", k) u.lacUnidTransp.New().nLacre = Str("nLacre");
    u.infUnidCarga.Clear();
    MDFE_PARA_CADA(nivel + 1, "infUnidCarga", k) {
      auto& c = u.infUnidCarga.New();
      c.tpUnidCarga = Codigo(dfe::StrToUnidCarga, Str("tpUnidCarga"));
      c.idUnidCarga = Str("idUnidCarga");
      c.qtdRat = Leitor.rCampo(TpcnTipoCampo::tcDe2, "qtdRat").AsDouble();
      c.lacUnidCarga.Clear();
      MDFE_PARA_CADA(nivel + 2, "lacUnidCarga", j) c.lacUnidCarga.New().nLacre = Str("nLacre");
    }
  }
}

void TMDFeR::LerInfDoc() {
  if (!Extrai(1, "infDoc")) return;
  auto& lista = MDFe.infDoc.infMunDescarga;
  lista.Clear();
  MDFE_PARA_CADA(2, "infMunDescarga", i) {
    auto& m = lista.New();
    m.cMunDescarga = Int("cMunDescarga");
    m.xMunDescarga = Str("xMunDescarga");

    m.infCTe.Clear();
    // Documents of each kind are loaded whatever the issuer's kind is; EscritaDeixaDeFora later
    // judges which of them the writer would leave out.
    MDFE_PARA_CADA(3, "infCTe", k) {
      auto& d = m.infCTe.New();
      d.chCTe = Str("chCTe");
      d.SegCodBarra = Str("SegCodBarra");
      if (Versao300()) d.indReentrega = Str("indReentrega");
      // Follows the document's own fields because it moves the current group to the units. Level 3
      // still holds the document, so the groups asked for below are found in it.
      LerUnidTransp(4, d.infUnidTransp);
      if (Versao300()) {
        LerPeri(4, d.peri);
        if (Extrai(4, "infEntregaParcial")) {
          d.infEntregaParcial.qtdTotal = Dec("qtdTotal");
          d.infEntregaParcial.qtdParcial = Dec("qtdParcial");
        }
      }
    }

    m.infCT.Clear();
    MDFE_PARA_CADA(3, "infCT", k) {
      auto& d = m.infCT.New();
      d.nCT = Str("nCT");
      d.serie = Int("serie");
      d.subser = Int("subser");
      d.dEmi = Leitor.rCampo(TpcnTipoCampo::tcDat, "dEmi").AsDateTime();
      d.vCarga = Dec("vCarga");
      LerUnidTransp(4, d.infUnidTransp);
    }

    m.infNFe.Clear();
    MDFE_PARA_CADA(3, "infNFe", k) {
      auto& d = m.infNFe.New();
      d.chNFe = Str("chNFe");
      d.SegCodBarra = Str("SegCodBarra");
      if (Versao300()) d.indReentrega = Str("indReentrega");
      LerUnidTransp(4, d.infUnidTransp);
      if (Versao300()) LerPeri(4, d.peri);
    }

    m.infNF.Clear();
    MDFE_PARA_CADA(3, "infNF", k) {
      auto& d = m.infNF.New();
      d.CNPJ = Str("CNPJ");
      d.UF = Str("UF");
      d.nNF = pu::StrToInt(Str("nNF"));
      d.serie = Int("serie");
      d.dEmi = Leitor.rCampo(TpcnTipoCampo::tcDat, "dEmi").AsDateTime();
      d.vNF = Dec("vNF");
      d.PIN = Int("PIN");
      LerUnidTransp(4, d.infUnidTransp);
    }

    m.infMDFeTransp.Clear();
    // Read for any modal, although a manifest that is not of the waterway modal would not get
    // these back when written.
    MDFE_PARA_CADA(3, "infMDFeTransp", k) {
      auto& d = m.infMDFeTransp.New();
      d.chMDFe = Str("chMDFe");
      if (Versao300()) d.indReentrega = Str("indReentrega");
      LerUnidTransp(4, d.infUnidTransp);
      if (Versao300()) LerPeri(4, d.peri);
    }
  }
}

void TMDFeR::LerSeg() {
  MDFe.seg.Clear();
  MDFE_PARA_CADA(1, "seg", i) {
    auto& s = MDFe.seg.New();
    s.nApol = Str("nApol");
    // nAver is a repeated plain tag, not a group. Extracting each occurrence makes it the current
    // group, from which Str then takes the value.
    MDFE_PARA_CADA(2, "nAver", k) s.aver.New().nAver = Str("nAver");
    if (Extrai(2, "infResp")) {
      s.respSeg = Codigo(StrToRspSeguroMDFe, Str("respSeg"));
      // The responsible party and the insurer each have a CNPJ. Extracting infResp and infSeg
      // separately keeps the two apart.
      s.CNPJCPF = Leitor.rCampoCNPJCPF();
    }
    if (Extrai(2, "infSeg")) {
      s.xSeg = Str("xSeg");
      s.CNPJ = Str("CNPJ");
    }
  }
}

void TMDFeR::LerProdPred() {
  // Remembered because a group without xProd looks the same in the model as no group at all, yet
  // its content would be lost on writing.
  FProdPredLido = Extrai(1, "prodPred");
  if (!FProdPredLido) return;
  auto& p = MDFe.prodPred;
  p.tpCarga = Codigo(StrToTCarga, Str("tpCarga"));
  p.xProd = Str("xProd");
  p.cEAN = Str("cEAN");
  p.NCM = Str("NCM");
  if (Extrai(2, "infLotacao")) {
    auto lerLocal = [this](std::string_view tag, TinfLocal& l) {
      // A place that is not given leaves its fields alone. EscritaDeixaDeFora reads zeros there as
      // "no CEP" and "no coordinates".
      if (!Extrai(3, tag)) return;
      l.CEP = Int("CEP");
      l.latitude = Leitor.rCampo(TpcnTipoCampo::tcDe6, "latitude").AsDouble();
      l.longitude = Leitor.rCampo(TpcnTipoCampo::tcDe6, "longitude").AsDouble();
    };
    lerLocal("infLocalCarrega", p.infLocalCarrega);
    lerLocal("infLocalDescarrega", p.infLocalDescarrega);
  }
}

void TMDFeR::LerTotais() {
  if (Extrai(1, "tot")) {
    auto& t = MDFe.tot;
    t.qCTe = Int("qCTe");
    t.qCT = Int("qCT");
    t.qNFe = Int("qNFe");
    t.qNF = Int("qNF");
    t.qMDFe = Int("qMDFe");
    t.vCarga = Dec("vCarga");
    t.cUnid = Codigo(dfe::StrToUnidMed, Str("cUnid"));
    t.qCarga = Dec("qCarga");
  }

  MDFe.lacres.Clear();
  MDFE_PARA_CADA(1, "lacres", i) MDFe.lacres.New().nLacre = Str("nLacre");

  MDFe.autXML.Clear();
  MDFE_PARA_CADA(1, "autXML", i) MDFe.autXML.New().CNPJCPF = Leitor.rCampoCNPJCPF();

  if (Extrai(1, "infAdic")) {
    MDFe.infAdic.infAdFisco = Str("infAdFisco");
    MDFe.infAdic.infCpl = Str("infCpl");
  }

  // The flag separates a group that came without a CNPJ, which the writer would drop, from one
  // that was never there.
  FRespTecLido = Extrai(1, "infRespTec");
  if (FRespTecLido) {
    auto& r = MDFe.infRespTec;
    r.CNPJ = Str("CNPJ");
    r.xContato = Str("xContato");
    r.email = Str("email");
    r.fone = Str("fone");
    // Both CSRT fields are loaded, but ConferirConteudo leaves them out of its comparison.
    r.idCSRT = Int("idCSRT");
    r.hashCSRT = Str("hashCSRT");
  }
}

void TMDFeR::LerAssinatura() {
  // The preceding reads left some inner group selected. The signature lies outside them, so its
  // fields are looked up in the whole text.
  Leitor.Grupo = Leitor.Texto();
  auto& s = MDFe.signature;
  s.URI = Leitor.rAtributo("URI=", "Reference");
  s.DigestValue = Str("DigestValue");
  s.SignatureValue = Str("SignatureValue");
  s.X509Certificate = Str("X509Certificate");

  if (Extrai(1, "infMDFeSupl")) {
    std::string qr = Str("qrCodMDFe");
    // The QR code's text may be wrapped in a CDATA section, and the model keeps the bare content:
    // <![CDATA[abc]]> becomes abc. Text without the wrapper passes unchanged.
    qr = pu::ReplaceFirst(qr, "<![CDATA[", "");
    qr = pu::ReplaceFirst(qr, "]]>", "");
    MDFe.infMDFeSupl.qrCodMDFe = qr;
  }
}

void TMDFeR::LerProtocolo() {
  // A manifest without a protocol is normal input; procMDFe is then left as it was.
  if (!Extrai(1, "protMDFe")) return;
  auto& p = MDFe.procMDFe;
  // The authority's protocol is kept as received, its identifier included.
  p.Id = Leitor.rAtributo("Id=", "infProt");
  p.tpAmb = Codigo(dfe::StrToTpAmb, Str("tpAmb"));
  p.verAplic = Str("verAplic");
  p.chMDFe = Str("chMDFe");
  // The protocol's receipt time is written in the zone of the key's state.
  p.dhRecbto = DataHora("dhRecbto", pu::StrToIntDef(p.chMDFe.substr(0, 2), 0));
  p.nProt = Str("nProt");
  p.digVal = Str("digVal");
  p.cStat = Int("cStat");
  p.xMotivo = Str("xMotivo");
  p.cMsg = Int("cMsg");
  p.xMsg = Str("xMsg");
}

#undef MDFE_PARA_CADA

}  // namespace mdfe
