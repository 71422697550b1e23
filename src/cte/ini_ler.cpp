// The CT-e filled from INI text: the sections of the export and the modal
// and other groups that other programs send.
#include <charconv>
#include <string>

#include "cte/conhecimento.h"
#include "cte/ini_formato.h"
#include "dfe/code_tables.h"
#include "platform/util/dates/datetime.h"
#include "platform/util/exceptions.h"
#include "platform/util/ini/ini.h"
#include "platform/util/numbers/numbers.h"

namespace cte {

namespace pu = platform::util;

namespace {

using ini_formato::Num;

// The reader is a cursor: r("section") selects a section and the calls that follow read their keys
// from it until another one is selected. Each helper below that selects sections therefore moves
// the cursor for its caller too. This struct adds only the money and time readings to the shared
// base.
struct Leitor : dfe::ini_formato::LeitorSecoes<Leitor> {
  // The amount passes through a double before it becomes Currency, so it takes its number parsing
  // from N.
  Currency C(const char* k) const { return Currency::FromDouble(N(k)); }
  TDateTime H(const char* k) const {
    // A missing key, an empty value and a plain "0" all give the default TDateTime, so
    // StringToTime sees only text that should hold a time.
    const std::string v = T(k, "0");
    return v == "0" || v.empty() ? TDateTime() : pu::StringToTime(v);
  }
};

// Reads from the section the caller has selected and selects none itself, so the caller can go on
// reading its own keys afterwards. The country defaults are parameters because the groups differ:
// toma4 passes 0 and no name, toma passes 1058 and no name, and the parties pass 1058 with BRASIL.
void Endereco(Leitor& r, TEndereco& e, int paisPadrao, const std::string& xPaisPadrao) {
  e.xLgr = r.T("xLgr");
  e.nro = r.T("nro");
  e.xCpl = r.T("xCpl");
  e.xBairro = r.T("xBairro");
  e.cMun = r.I("cMun");
  e.xMun = r.T("xMun");
  e.CEP = r.I("CEP");
  e.UF = r.T("UF");
  e.cPais = r.I("cPais", paisPadrao);
  e.xPais = r.T("xPais", xPaisPadrao);
}

// Address form with a phone and without a country. It serves the emitter and also the origem and
// destino groups, and like Endereco it leaves the selected section alone.
void EnderEmit(Leitor& r, TEnderEmit& e) {
  e.xLgr = r.T("xLgr");
  e.nro = r.T("nro");
  e.xCpl = r.T("xCpl");
  e.xBairro = r.T("xBairro");
  e.cMun = r.I("cMun");
  e.xMun = r.T("xMun");
  e.CEP = r.I("CEP");
  e.UF = r.T("UF");
  e.fone = r.T("fone");
}

// A template because the collection place of the sender and the delivery place of the recipient
// are separate members that share these field names. The caller selects the section first.
template <class L>
void Local(Leitor& r, L& l) {
  l.CNPJCPF = r.T("CNPJCPF");
  l.xNome = r.T("xNome");
  l.xLgr = r.T("xLgr");
  l.nro = r.T("nro");
  l.xCpl = r.T("xCpl");
  l.xBairro = r.T("xBairro");
  l.cMun = r.I("cMun");
  l.xMun = r.T("xMun");
  l.UF = r.T("UF");
}

// Numbers start at 001 and the first section where Segue fails ends the list, so seals after a gap
// are not read. With the prefix lacUnidCarga001001 the sections are lacUnidCarga001001001,
// lacUnidCarga001001002 and so on. The cursor ends on the section that failed.
void Lacres(Leitor& r, const std::string& prefixo, TLacreCollection& lista) {
  for (int k = 1; r(prefixo + Num(k, 3)).Segue("nLacre"); ++k) lista.New().nLacre = r.T("nLacre");
}

// The prefix holds the numbers of the levels above: three digits for a unit directly under a
// document, six for one inside a transport unit.
void UnidCarga(Leitor& r, const std::string& prefixo, TinfUnidCargaCollection& lista) {
  for (int k = 1; r("infUnidCarga" + prefixo + Num(k, 3)).Segue("idUnidCarga"); ++k) {
    auto& u = lista.New();
    u.tpUnidCarga = dfe::StrToUnidCarga(r.ok, r.T("tpUnidCarga", "1"));
    u.idUnidCarga = r.T("idUnidCarga");
    u.qtdRat = r.N("qtdRat");
    // Has to stay last in the body, as it moves the cursor off this unit's section and any later
    // read would look in a seal section.
    Lacres(r, "lacUnidCarga" + prefixo + Num(k, 3), u.lacUnidCarga);
  }
}

// Reads the units under one document, with d as its three-digit number. For document 001 and its
// second transport unit the sections are infUnidTransp001002, its seals lacUnidTransp001002001, a
// cargo unit in it infUnidCarga001002001, and that unit's seals lacUnidCarga001002001001.
template <class Doc>
void Unidades(Leitor& r, const std::string& d, Doc& doc) {
  for (int m = 1; r("infUnidTransp" + d + Num(m, 3)).Segue("idUnidTransp"); ++m) {
    auto& t = doc.infUnidTransp.New();
    t.tpUnidTransp = dfe::StrToUnidTransp(r.ok, r.T("tpUnidTransp", "1"));
    t.idUnidTransp = r.T("idUnidTransp");
    t.qtdRat = r.N("qtdRat");
    // Own fields are read above this point because both calls below select other sections. The
    // extended number keeps the children of this unit apart from those of its siblings.
    const std::string n = d + Num(m, 3);
    Lacres(r, "lacUnidTransp" + n, t.lacUnidTransp);
    UnidCarga(r, n, t.infUnidCarga);
  }
  // Cargo units that hang directly on the document carry only its number plus their own, such as
  // infUnidCarga001001, so they don't mix with the nine-digit sections of units inside a transport
  // unit.
  UnidCarga(r, d, doc.infUnidCarga);
}

// Fills the identification, complement and party groups. Defaults for version, model, emission
// form and environment come from the configuration, so a short text still yields values that match
// the running setup. Conversions of coded values share r.ok.
void Identificacao(Leitor& r, TCTe& c, TConfiguracoesCTe& conf) {
  bool& ok = r.ok;
  // The configured version is turned into text so that it can serve as the default of a text key,
  // and both go through the same parsing. Text that is no number gives 0.
  c.infCTe.versao = pu::StringToFloatDef(r("infCTe").T("versao", VersaoCTeToStr(conf.Geral().VersaoDF())), 0);
  TIde& i = c.ide;
  r("ide");
  i.cCT = r.I("cCT");
  i.CFOP = r.I("CFOP");
  i.natOp = r.T("natOp");
  i.forPag = StrTotpforPag(ok, r.T("forPag", "0"));
  // Without a model the configured one is kept.
  i.modelo = r.I("mod", conf.Geral().ModeloDFCodigo());
  i.serie = r.I("serie", 1);
  i.nCT = r.I("nCT");
  i.dhEmi = r.D("dhEmi");
  i.tpImp = dfe::StrToTpImp(ok, r.T("tpImp", "1"));
  // The lower-case spelling of the key makes no difference, since keys are read without regard to
  // case.
  i.tpEmis = dfe::StrToTpEmis(ok, r.T("tpemis", std::to_string(conf.Geral().FormaEmissaoCodigo())));
  i.tpAmb = dfe::StrToTpAmb(ok, r.T("tpAmb", dfe::TpAmbToStr(conf.WebServices().Ambiente())));
  i.tpCTe = StrTotpCTe(ok, r.T("tpCTe", "0"));
  i.procEmi = dfe::StrToprocEmi(ok, r.T("procEmi", "0"));
  i.verProc = r.T("verProc", "VAZaCTe");
  i.refCTe = r.T("refCTe");
  i.cMunEnv = r.I("cMunEnv");
  i.xMunEnv = r.T("xMunEnv");
  i.UFEnv = r.T("UFEnv");
  i.modal = dfe::StrToTpModal(ok, r.T("modal", "01"));
  i.tpServ = StrToTpServ(ok, r.T("tpServ", "0"));
  i.cMunIni = r.I("cMunIni");
  i.xMunIni = r.T("xMunIni");
  i.UFIni = r.T("UFIni");
  i.cMunFim = r.I("cMunFim");
  i.xMunFim = r.T("xMunFim");
  i.UFFim = r.T("UFFim");
  i.retira = StrToTpRetira(ok, r.T("retira", "0"));
  // Assigned only when there is text, so a missing key leaves the field as it was.
  if (!r.T("xDetRetira").empty()) i.xDetRetira = r.T("xDetRetira");
  i.dhCont = r.D("dhCont");
  i.xJust = r.T("xJust");
  // The taker's code sits in a section of its own, which moves the cursor; the next line goes back
  // to ide for the keys still to be read there.
  i.toma03.Toma = StrToTpTomador(ok, r("toma3").T("toma", "0"));
  r("ide");
  i.indGlobalizado = dfe::StrToTIndicador(ok, r.T("indGlobalizado", "0"));
  i.indIEToma = dfe::StrToindIEDest(ok, r.T("indIEToma", "1"));
  i.dhSaidaOrig = r.D("dhSaidaOrig");
  i.dhChegadaDest = r.D("dhChegadaDest");
  // The route states come after the last plain ide key because the loop leaves the cursor on an
  // infPercurso section.
  for (int n = 1; r("infPercurso" + Num(n, 3)).Segue("UFPer", true); ++n) i.infPercurso.New().UFPer = r.T("UFPer");

  // The name decides whether the group counts. Without it toma4 stays untouched, even if other
  // keys are filled.
  if (!r("toma4").T("xNome").empty()) {
    TToma4& t = i.toma4;
    t.toma = StrToTpTomador(ok, r.T("toma", "0"));
    t.CNPJCPF = r.T("CNPJCPF");
    t.IE = r.T("IE");
    t.xNome = r.T("xNome");
    t.xFant = r.T("xFant");
    t.fone = r.T("fone");
    Endereco(r, t.enderToma, 0, "");
    t.email = r.T("email");
  }

  TCompl& k = c.compl_;
  r("compl");
  k.xCaracAd = r.T("xCaracAd");
  k.xCaracSer = r.T("xCaracSer");
  k.xEmi = r.T("xEmi");
  k.fluxo.xOrig = r.T("xOrig");
  k.fluxo.xDest = r.T("xDest");
  k.fluxo.xRota = r.T("xRota");
  for (int n = 1; r("PASS" + Num(n, 3)).Segue("xPass", true); ++n) k.fluxo.pass.New().xPass = r.T("xPass");
  // The PASS loop has moved the cursor, so compl is selected again before the delivery keys and
  // the notes are read.
  r("compl");
  TEntrega& e = k.Entrega;
  // TipoData picks which of the three date groups is filled; the others keep their values. The
  // tpPer stored inside the group comes from its own key and is not copied from TipoData, so a
  // text has to give both.
  e.TipoData = StrToTpDataPeriodo(ok, r.T("TipoData", "0"));
  switch (e.TipoData) {
    case TpcteTipoDataPeriodo::tdSemData: e.semData.tpPer = StrToTpDataPeriodo(ok, r.T("tpPer", "0")); break;
    case TpcteTipoDataPeriodo::tdNaData:
    case TpcteTipoDataPeriodo::tdAteData:
    case TpcteTipoDataPeriodo::tdApartirData:
      e.comData.tpPer = StrToTpDataPeriodo(ok, r.T("tpPer", "0"));
      e.comData.dProg = r.D("dProg");
      break;
    case TpcteTipoDataPeriodo::tdNoPeriodo:
      e.noPeriodo.tpPer = StrToTpDataPeriodo(ok, r.T("tpPer", "0"));
      e.noPeriodo.dIni = r.D("dIni");
      e.noPeriodo.dFim = r.D("dFim");
      break;
    default: break;
  }
  // Works like the date choice, with its own selector and tpHor: no time, one programmed time, or
  // an interval with start and end.
  e.TipoHora = StrToTpHorarioIntervalo(ok, r.T("TipoHora", "0"));
  switch (e.TipoHora) {
    case TpcteTipoHorarioIntervalo::thSemHorario: e.semHora.tpHor = StrToTpHorarioIntervalo(ok, r.T("tpHor", "0")); break;
    case TpcteTipoHorarioIntervalo::thNoHorario:
    case TpcteTipoHorarioIntervalo::thAteHorario:
    case TpcteTipoHorarioIntervalo::thApartirHorario:
      e.comHora.tpHor = StrToTpHorarioIntervalo(ok, r.T("tpHor", "0"));
      e.comHora.hProg = r.H("hProg");
      break;
    case TpcteTipoHorarioIntervalo::thNoIntervalo:
      e.noInter.tpHor = StrToTpHorarioIntervalo(ok, r.T("tpHor", "0"));
      e.noInter.hIni = r.H("hIni");
      e.noInter.hFim = r.H("hFim");
      break;
    default: break;
  }
  k.origCalc = r.T("origCalc");
  k.destCalc = r.T("destCalc");
  k.xObs = r.T("xObs");
  for (const char* nome : {"ObsCont", "ObsFisco"}) {
    // Both note kinds have the same layout, so one loop body serves them and the section name
    // picks the list. It is a reference; a copy would lose the added notes.
    auto& lista = std::string(nome) == "ObsCont" ? k.ObsCont : k.ObsFisco;
    for (int n = 1;; ++n) {
      r(nome + Num(n, 3));
      // Two spellings are accepted, Campo before xCampo. FIM is the default when neither key is
      // there and so marks the end, which means a note whose field name is literally FIM also ends
      // the list.
      const std::string campo = r.T("Campo", r.T("xCampo", "FIM"));
      if (campo == "FIM" || campo.empty()) break;
      auto& o = lista.New();
      o.xCampo = campo;
      o.xTexto = r.T("Texto", r.T("xTexto"));
    }
  }

  TEmit& em = c.emit;
  r("emit");
  em.CNPJ = r.T("CNPJ");
  em.IE = r.T("IE");
  em.xNome = r.T("xNome");
  em.xFant = r.T("xFant");
  em.CRT = StrToCRTCTe(ok, r.T("CRT"));
  EnderEmit(r, em.enderEmit);
  // Must follow the emitter's address: when ide has no cUF, the state code is derived from the UF
  // just read. It also moves the cursor to ide, so no emitter key may be read after it.
  i.cUF = r("ide").I("cUF", dfe::UFtoCUF(em.enderEmit.UF));

  TRem& rem = c.rem;
  r("rem");
  rem.CNPJCPF = r.T("CNPJCPF");
  rem.IE = r.T("IE");
  rem.xNome = r.T("xNome");
  rem.xFant = r.T("xFant");
  rem.fone = r.T("fone");
  // Texts of older exports hold the sender's country under PaisCod and Pais.
  Endereco(r, rem.enderReme, r.I("PaisCod", 1058), r.T("Pais", "BRASIL"));
  rem.email = r.T("email");
  // From here on each group selects its own section before its helper runs. A section that is
  // absent still gets its fields assigned, from the defaults.
  r("locColeta");
  Local(r, rem.locColeta);

  r("origem");
  EnderEmit(r, c.origem);
  r("destino");
  EnderEmit(r, c.destino);

  // Filled only when a CNPJCPF is given. This is a separate group from toma3 and toma4, which are
  // read from ide's companion sections above.
  if (!r("toma").T("CNPJCPF").empty()) {
    TToma& t = c.toma;
    t.CNPJCPF = r.T("CNPJCPF");
    t.IE = r.T("IE");
    t.xNome = r.T("xNome");
    t.xFant = r.T("xFant");
    t.email = r.T("email");
    t.fone = r.T("fone");
    Endereco(r, t.enderToma, 1058, "");
  }
}

// Common part of the Exped, Receb and Dest groups. The address is passed separately because its
// member has a different name in each type. The cursor stays on the party's section, which lets
// the caller read further keys from it.
template <class P>
void Parte(Leitor& r, P& p, TEndereco& e) {
  p.CNPJCPF = r.T("CNPJCPF");
  p.IE = r.T("IE");
  p.xNome = r.T("xNome");
  p.fone = r.T("fone");
  p.email = r.T("email");
  Endereco(r, e, 1058, "BRASIL");
}

// Reads three independent lists, so one text may fill more than one of them. Each has its own key
// that keeps the loop going: mod for infNF, chave for infNFe and tpDoc for infOutros.
void Documentos(Leitor& r, TInfDoc& d) {
  bool& ok = r.ok;
  for (int n = 1; r("infNF" + Num(n, 3)).Segue("mod"); ++n) {
    auto& nf = d.infNF.New();
    nf.nRoma = r.T("nRoma");
    nf.nPed = r.T("nPed");
    nf.modelo = dfe::StrToModeloNF(ok, r.T("mod", "01"));
    nf.serie = r.T("serie");
    nf.nDoc = r.T("nDoc");
    nf.dEmi = r.D("dEmi");
    nf.vBC = r.C("vBC");
    nf.vICMS = r.C("vICMS");
    nf.vBCST = r.C("vBCST");
    nf.vST = r.C("vST");
    nf.vProd = r.C("vProd");
    nf.vNF = r.C("vNF");
    nf.nCFOP = r.I("nCFOP");
    nf.nPeso = r.C("nPeso");
    nf.PIN = r.T("PIN");
    nf.dPrev = r.D("dPrev");
    // Last step for each document, since it moves the cursor to the unit sections. The loop header
    // then selects the next document by its full name.
    Unidades(r, Num(n, 3), nf);
  }
  for (int n = 1; r("infNFe" + Num(n, 3)).Segue("chave"); ++n) {
    auto& nfe = d.infNFe.New();
    nfe.chave = r.T("chave");
    nfe.PIN = r.T("PIN");
    nfe.dPrev = r.D("dPrev");
    Unidades(r, Num(n, 3), nfe);
  }
  for (int n = 1; r("infOutros" + Num(n, 3)).Segue("tpDoc"); ++n) {
    auto& o = d.infOutros.New();
    o.tpDoc = StrToTpDocumento(ok, r.T("tpDoc", "01"));
    o.descOutros = r.T("descOutros");
    o.nDoc = r.T("nDoc");
    o.dEmi = r.D("dEmi");
    o.vDocFisc = r.C("vDocFisc");
    o.dPrev = r.D("dPrev");
    Unidades(r, Num(n, 3), o);
  }
}

void Impostos(Leitor& r, TImp& imp) {
  bool& ok = r.ok;
  imp.vTotTrib = Currency::FromDouble(pu::StringToFloatDef(r("Imp").T("vTotTrib", r("ICMS").T("vTotTrib")), 0));
  imp.infAdFisco = r("Imp").T("infAdFisco", r("ICMS").T("infAdFisco"));
  // The tax groups are tried in a fixed order and each one found overwrites SituTrib, so with
  // several present the last in this order decides the situation while the earlier groups keep
  // their values.
  TICMS& i = imp.ICMS;
  // Selects the section and leaves it selected, which is why the blocks below read their amounts
  // without naming it. An empty code returns false and changes neither the group's CST nor
  // SituTrib. A code of 20 in ICMS20 sets both to the matching value.
  auto cst = [&](const char* secao, const char* def, dfe::TpcnCSTIcms& destino) {
    const std::string v = r(secao).T("CST", def);
    if (v.empty()) return false;
    destino = dfe::StrToCSTICMS(ok, v);
    i.SituTrib = destino;
    return true;
  };
  if (cst("ICMS00", "", i.ICMS00.CST)) {
    i.ICMS00.vBC = r.C("vBC");
    i.ICMS00.pICMS = r.C("pICMS");
    i.ICMS00.vICMS = r.C("vICMS");
  }
  if (cst("ICMS20", "", i.ICMS20.CST)) {
    i.ICMS20.pRedBC = r.C("pRedBC");
    i.ICMS20.vBC = r.C("vBC");
    i.ICMS20.pICMS = r.C("pICMS");
    i.ICMS20.vICMS = r.C("vICMS");
    i.ICMS20.vICMSDeson = r.N("vICMSDeson");
    i.ICMS20.cBenef = r.T("cBenef");
  }
  // Only a section that is there counts: the group's default code would
  // otherwise override the situation read above.
  if (r("ICMS45").Existe() && cst("ICMS45", "40", i.ICMS45.CST)) {
    i.ICMS45.vICMSDeson = r.N("vICMSDeson");
    i.ICMS45.cBenef = r.T("cBenef");
  }
  if (cst("ICMS60", "", i.ICMS60.CST)) {
    i.ICMS60.vBCSTRet = r.C("vBCSTRet");
    i.ICMS60.vICMSSTRet = r.C("vICMSSTRet");
    i.ICMS60.pICMSSTRet = r.C("pICMSSTRet");
    i.ICMS60.vCred = r.C("vCred");
    i.ICMS60.vICMSDeson = r.N("vICMSDeson");
    i.ICMS60.cBenef = r.T("cBenef");
  }
  if (cst("ICMS90", "", i.ICMS90.CST)) {
    i.ICMS90.pRedBC = r.C("pRedBC");
    i.ICMS90.vBC = r.C("vBC");
    i.ICMS90.pICMS = r.C("pICMS");
    i.ICMS90.vICMS = r.C("vICMS");
    i.ICMS90.vCred = r.C("vCred");
    i.ICMS90.vICMSDeson = r.N("vICMSDeson");
    i.ICMS90.cBenef = r.T("cBenef");
  }
  if (cst("ICMSOutraUF", "", i.ICMSOutraUF.CST)) {
    // The helper has just set SituTrib to the plain CST. It is replaced with a value of its own so
    // that a tax due to another state can be told from an ICMS90 group with the same code; the CST
    // itself stays in the group.
    i.SituTrib = dfe::TpcnCSTIcms::cstICMSOutraUF;
    i.ICMSOutraUF.pRedBCOutraUF = r.C("pRedBCOutraUF");
    i.ICMSOutraUF.vBCOutraUF = r.C("vBCOutraUF");
    i.ICMSOutraUF.pICMSOutraUF = r.C("pICMSOutraUF");
    i.ICMSOutraUF.vICMSOutraUF = r.C("vICMSOutraUF");
    i.ICMSOutraUF.vICMSDeson = r.N("vICMSDeson");
    i.ICMSOutraUF.cBenef = r.T("cBenef");
  }
  // This group is recognised by indSN being exactly 1 and not by a CST. It comes last, so it takes
  // precedence over any situation set before.
  if (r("ICMSSN").I("indSN") == 1) {
    i.SituTrib = dfe::TpcnCSTIcms::cstICMSSN;
    i.ICMSSN.indSN = 1;
  }
  r("ICMSUFFim");
  // Keys and fields are paired by position: chaves[n] is stored in campos[n]. An added or moved
  // entry has to be changed in both arrays, and the count of 8 in the copy loop has to follow.
  const char* chaves[] = {"vBCUFFim", "pFCPUFFim", "pICMSUFFim", "pICMSInter",
                          "pICMSInterPart", "vFCPUFFim", "vICMSUFFim", "vICMSUFIni"};
  Currency* campos[] = {&imp.ICMSUFFim.vBCUFFim,   &imp.ICMSUFFim.pFCPUFFim,      &imp.ICMSUFFim.pICMSUFFim,
                        &imp.ICMSUFFim.pICMSInter, &imp.ICMSUFFim.pICMSInterPart, &imp.ICMSUFFim.vFCPUFFim,
                        &imp.ICMSUFFim.vICMSUFFim, &imp.ICMSUFFim.vICMSUFIni};
  bool algum = false;
  // One value other than zero is enough to copy the whole group. With vBCUFFim at 1000 and the
  // rest absent, all eight fields are written, seven of them as zero; if all are zero, the group
  // is not touched.
  for (const char* k : chaves) algum = algum || r.N(k) != 0;
  if (algum)
    for (int n = 0; n < 8; ++n) *campos[n] = r.C(chaves[n]);
  r("infTribFed");
  imp.infTribFed.vPIS = r.C("vPIS");
  imp.infTribFed.vCOFINS = r.C("vCOFINS");
  imp.infTribFed.vIR = r.C("vIR");
  imp.infTribFed.vINSS = r.C("vINSS");
  imp.infTribFed.vCSLL = r.C("vCSLL");
}

void Rodo(Leitor& r, TRodo& rodo) {
  bool& ok = r.ok;
  // RNTRC is the condition for the whole group: without it the occ, toll, vehicle, seal and driver
  // sections are not read either.
  if (r("Rodo").T("RNTRC").empty()) return;
  rodo.RNTRC = r.T("RNTRC");
  rodo.dPrev = r.D("dPrev");
  // An absent key keeps the value the field already has, instead of forcing the code 0 on it. The
  // vehicle codes below are handled the same way.
  if (!r.T("lota").empty()) rodo.lota = StrToTpLotacao(ok, r.T("lota", "0"));
  rodo.CIOT = r.T("CIOT");
  for (int n = 1; r("Occ" + Num(n, 3)).Segue("nOcc"); ++n) {
    auto& o = rodo.occ.New();
    o.serie = r.T("serie");
    o.nOcc = r.I("nOcc");
    o.dEmi = r.D("dEmi");
    o.emiOcc.CNPJ = r.T("CNPJ");
    o.emiOcc.cInt = r.T("cInt");
    o.emiOcc.IE = r.T("IE");
    o.emiOcc.UF = r.T("UF");
    o.emiOcc.fone = r.T("fone");
  }
  for (int n = 1; r("valePed" + Num(n, 3)).Segue("CNPJForn"); ++n) {
    auto& v = rodo.valePed.New();
    v.CNPJForn = r.T("CNPJForn");
    v.nCompra = r.T("nCompra");
    v.CNPJPg = r.T("CNPJPg");
  }
  for (int n = 1; r("veic" + Num(n, 3)).Segue("RENAVAM"); ++n) {
    auto& v = rodo.veic.New();
    v.cInt = r.T("cInt");
    v.RENAVAM = r.T("RENAVAM");
    v.placa = r.T("placa");
    v.tara = r.I("tara");
    v.capKG = r.I("capKG");
    v.capM3 = r.I("capM3");
    if (!r.T("tpProp").empty()) v.tpProp = StrToTpPropriedade(ok, r.T("tpProp"));
    if (!r.T("tpVeic").empty()) v.tpVeic = StrToTpVeiculo(ok, r.T("tpVeic"));
    if (!r.T("tpRod").empty()) v.tpRod = dfe::StrToTpRodado(ok, r.T("tpRod"));
    if (!r.T("tpCar").empty()) v.tpCar = dfe::StrToTpCarroceria(ok, r.T("tpCar"));
    v.UF = r.T("UF");
    // Testing for the owner's section already selects it. If it is not there, the cursor goes back
    // to the vehicle's section, where the owner's keys may be mixed with the vehicle's.
    if (!r("prop" + Num(n, 3)).Existe()) r("veic" + Num(n, 3));
    v.Prop.CNPJCPF = r.T("CNPJ");
    v.Prop.RNTRC = r.T("RNTRC");
    v.Prop.xNome = r.T("xNome");
    v.Prop.IE = r.T("IE");
    // The prefixed keys exist because the owner may share a section with the vehicle, where plain
    // UF and tpProp belong to the vehicle. With no PropUF the owner gets the vehicle's UF.
    v.Prop.UF = r.T("PropUF", v.UF);
    v.Prop.tpProp = dfe::StrToTpProp(ok, r.T("ProptpProp", r.T("tpProp")));
  }
  for (int n = 1; r("lacre" + Num(n, 3)).Segue("nLacre"); ++n) rodo.lacRodo.New().nLacre = r.T("nLacre");
  for (int n = 1; r("moto" + Num(n, 3)).Segue("xNome"); ++n) {
    auto& m = rodo.moto.New();
    m.xNome = r.T("xNome");
    m.CPF = r.T("CPF");
  }
}

void RodoOS(Leitor& r, TRodoOS& os) {
  bool& ok = r.ok;
  r("RodoOS");
  // Either registration is enough to go on. The veic and prop sections below carry the same names
  // as those Rodo reads, so this test keeps a plain road text from filling the RodoOS group.
  if (r.T("TAF", r.T("NroRegEstadual")).empty()) return;
  os.TAF = r.T("TAF");
  os.NroRegEstadual = r.T("NroRegEstadual");
  for (int n = 1; r("veic" + Num(n, 3)).Segue("placa"); ++n) {
    os.veic.placa = r.T("placa");
    os.veic.RENAVAM = r.T("RENAVAM");
    os.veic.UF = r.T("UF");
    if (!r("prop" + Num(n, 3)).Existe()) r("veic" + Num(n, 3));
    TPropOS& p = os.veic.prop;
    p.CNPJCPF = r.T("CNPJCPF");
    p.TAF = r.T("TAF");
    p.NroRegEstadual = r.T("NroRegEstadual");
    p.xNome = r.T("xNome");
    p.IE = r.T("IE");
    // Falls back to the UF of whichever section is selected: the owner's own if there is a prop
    // section, otherwise the vehicle's.
    p.UF = r.T("propUF", r.T("UF"));
    p.tpProp = dfe::StrToTpProp(ok, r.T("ProptpProp", r.T("tpProp")));
  }
  if (r("infFretamento").Existe()) {
    os.infFretamento.tpFretamento = StrToTpFretamento(ok, r.T("tpFretamento", "1"));
    os.infFretamento.dhViagem = r.D("dhViagem");
  }
}

// Each modal is recognised by one key of its section, CL, xNavio or tpTraf, and not by the modal
// code in ide. The version matters only for the rail group.
void Modais(Leitor& r, TInfCTeNorm& n, TVersaoCTe versao) {
  bool& ok = r.ok;
  if (!r("aereo").T("CL").empty()) {
    TAereo& a = n.aereo;
    a.nMinu = r.I("nMinu");
    a.nOCA = r.T("nOCA");
    a.dPrevAereo = r.D("dPrevAereo");
    a.xLAgEmi = r.T("xLAgEmi");
    a.IdT = r.T("IdT");
    a.tarifa.CL = r.T("CL");
    a.tarifa.cTar = r.T("cTar");
    a.tarifa.vTar = r.C("vTar");
    a.natCarga.xDime = r.T("xDime");
    a.natCarga.cIMP = r.T("cIMP");
    // These are numbered keys inside the aereo section, cInfManu001, cInfManu002 and so on, not
    // sections. The cursor must therefore stay on aereo until the loop ends at the first missing
    // number.
    for (int k = 1;; ++k) {
      const std::string chave = "cInfManu" + Num(k, 3);
      const std::string v = r.T(chave.c_str(), "FIM");
      if (v == "FIM") break;
      a.natCarga.cinfManu.New().nInfManu = StrToTpInfManu(ok, v);
    }
  }
  if (!r("aquav").T("xNavio").empty()) {
    TAquav& a = n.aquav;
    a.vPrest = r.C("vPrest");
    a.vAFRMM = r.C("vAFRMM");
    a.nBooking = r.T("nBooking", "0");
    a.nCtrl = r.T("nCtrl");
    a.xNavio = r.T("xNavio");
    a.nViag = r.T("nViag");
    a.direc = StrToTpDirecao(ok, r.T("direc"));
    a.prtEmb = r.T("prtEmb");
    a.prtTrans = r.T("prtTrans");
    a.prtDest = r.T("prtDest");
    a.tpNav = dfe::StrToTpNavegacao(ok, r.T("tpNav"));
    a.irin = r.T("irin");
    for (int k = 1; r("balsa" + Num(k, 3)).Segue("xBalsa"); ++k) a.balsa.New().xBalsa = r.T("xBalsa");
  }
  if (!r("ferrov").T("tpTraf").empty()) {
    TFerrov& f = n.ferrov;
    f.tpTraf = StrToTpTrafego(ok, r.T("tpTraf"));
    f.fluxo = r.T("fluxo", "0");
    f.trafMut.respFat = StrToTrafegoMutuo(ok, r.T("respFat"));
    f.trafMut.ferrEmi = StrToTrafegoMutuo(ok, r.T("ferrEmi"));
    f.vFrete = r.C("vFrete");
    // Version 2.00 takes the train id here and the wagon list further down; other versions take
    // the key of the originating rail CT-e instead. These keys are read before the ferroEnv loop
    // moves the cursor.
    const bool v200 = versao == TVersaoCTe::ve200;
    if (v200)
      f.idTrem = r.T("idTrem", "0");
    else
      f.trafMut.chCTeFerroOrigem = r.T("chCTeFerroOrigem");
    for (int k = 1; r("ferroEnv" + Num(k, 3)).Segue("CNPJ"); ++k) {
      auto& e = f.ferroEnv.New();
      e.CNPJ = r.T("CNPJ");
      e.IE = r.T("IE");
      e.xNome = r.T("xNome");
      e.enderFerro.xLgr = r.T("xLgr");
      e.enderFerro.nro = r.T("nro");
      e.enderFerro.xCpl = r.T("xCpl");
      e.enderFerro.xBairro = r.T("xBairro");
      e.enderFerro.cMun = r.I("cMun");
      e.enderFerro.xMun = r.T("xMun");
      e.enderFerro.CEP = r.I("CEP");
      e.enderFerro.UF = r.T("UF");
    }
    if (v200)
      for (int k = 1; r("detVag" + Num(k, 3)).Segue("nVag"); ++k) {
        auto& d = f.detVag.New();
        const std::string nVag = r.T("nVag");
        int32_t numero = 0;
        // The whole text has to be an integer that fits 32 bits. "12" passes, while "12A", " 12"
        // and "+12" fail, because from_chars skips no blanks and takes no plus sign. Comparing fim
        // with the end catches the trailing characters.
        auto [fim, erro] = std::from_chars(nVag.data(), nVag.data() + nVag.size(), numero);
        // A bad wagon number stops the reading with an exception, which nothing in these functions
        // catches. The wagon entry has been added to the list by then.
        if (erro != std::errc() || fim != nVag.data() + nVag.size())
          throw pu::EConvertError("'" + nVag + "' is not a valid integer value");
        d.nVag = numero;
        d.cap = r.C("cap");
        d.tpVag = r.T("tpVag");
        d.pesoR = r.C("pesoR");
        d.pesoBC = r.C("pesoBC");
      }
  }
}

void Normal(Leitor& r, TCTe& c, TVersaoCTe versao) {
  bool& ok = r.ok;
  TInfCTeNorm& n = c.infCTeNorm;
  n.refCTeCanc = r("infCTeNorm").T("refCTeCanc");
  Documentos(r, n.infDoc);
  r("Exped");
  Parte(r, c.exped, c.exped.enderExped);
  r("Receb");
  Parte(r, c.receb, c.receb.enderReceb);
  r("Dest");
  Parte(r, c.dest, c.dest.enderDest);
  // Works because Parte leaves the cursor on Dest. It has to come before locEnt is selected.
  c.dest.ISUF = r.T("ISUF");
  r("locEnt");
  Local(r, c.dest.locEnt);

  r("vPrest");
  c.vPrest.vTPrest = r.C("vTPrest");
  c.vPrest.vRec = r.C("vRec");
  for (int k = 1; r("Comp" + Num(k, 3)).Segue("xNome"); ++k) {
    auto& cp = c.vPrest.Comp.New();
    cp.xNome = r.T("xNome");
    cp.vComp = r.C("vComp");
  }
  Impostos(r, c.imp);

  r("infServico");
  n.infServico.xDescServ = r.T("xDescServ");
  n.infServico.qCarga = r.C("qCarga");
  for (int k = 1;; ++k) {
    r("infDocRef" + Num(k, 3));
    // A section counts if it has nDoc or chBPe, as each default leads to the next. With only
    // chBPe, nDoc takes that key's text and the loop goes on; with neither, it becomes FIM and the
    // list ends.
    const std::string chBPe = r.T("chBPe", "FIM");
    const std::string nDoc = r.T("nDoc", chBPe);
    if (nDoc == "FIM") break;
    auto& d = n.infDocRef.New();
    // A chBPe wins over the other fields: the entry then holds just that key, even if nDoc, serie
    // and the rest are also given.
    if (!r.T("chBPe").empty()) {
      d.chBPe = r.T("chBPe");
      continue;
    }
    d.nDoc = nDoc;
    d.serie = r.T("serie");
    d.subserie = r.T("subserie");
    d.dEmi = r.D("dEmi");
    d.vDoc = r.C("vDoc");
  }
  // Insurance comes under two section names. The seg sections give three fields, and the infSeg
  // sections further down append to the same list with nAver and vCarga as well, so a text with
  // both gets the entries of both.
  for (int k = 1; r("seg" + Num(k, 3)).Segue("respSeg"); ++k) {
    auto& s = n.seg.New();
    s.respSeg = StrToTpRspSeguro(ok, r.T("respSeg"));
    s.xSeg = r.T("xSeg");
    s.nApol = r.T("nApol");
  }

  r("infCarga");
  n.infCarga.vCarga = r.C("vCarga");
  n.infCarga.proPred = r.T("proPred");
  n.infCarga.xOutCat = r.T("xOutCat");
  n.infCarga.vCargaAverb = r.C("vCargaAverb");
  for (int k = 1; r("infQ" + Num(k, 3)).Segue("cUnid"); ++k) {
    auto& q = n.infCarga.infQ.New();
    q.cUnid = dfe::StrToUnidMed(ok, r.T("cUnid"));
    q.tpMed = r.T("tpMed");
    q.qCarga = r.C("qCarga");
  }

  for (int e = 1;; ++e) {
    const std::string num = Num(e, 3);
    // Two section names are accepted for the previous issuer, emiDocAnt001 before DocAnt001. The
    // Segue check that follows looks at whichever one is selected.
    if (!r("emiDocAnt" + num).Existe()) r("DocAnt" + num);
    if (!r.Segue("xNome")) break;
    auto& em = n.docAnt.emiDocAnt.New();
    em.CNPJCPF = r.T("CNPJCPF");
    em.IE = r.T("IE");
    em.UF = r.T("UF");
    em.xNome = r.T("xNome");
    // Chooses the spelling for one issuer by its first paper document: for issuer 002,
    // idDocAntPap002001 if it exists, otherwise idDocAnt names. Later documents are looked up
    // under the same spelling.
    auto prefixo = [&] { return r.ini.SectionExists("idDocAntPap" + num + "001") ? "idDocAntPap" : "idDocAnt"; };
    // The first document is tested before anything is added, so an issuer without paper documents
    // gets no empty idDocAnt. The loop then starts at 001 again and reads that first one.
    // Electronic documents go into an idDocAnt entry of their own.
    if (r(prefixo() + num + "001").Segue("nDoc")) {
      auto& id = em.idDocAnt.New();
      for (int k = 1; r(prefixo() + num + Num(k, 3)).Segue("nDoc"); ++k) {
        auto& p = id.idDocAntPap.New();
        p.tpDoc = StrToTpDocumentoAnterior(ok, r.T("tpDoc"));
        p.serie = r.T("serie");
        p.subser = r.T("subser");
        p.nDoc = r.T("nDoc");
        p.dEmi = r.D("dEmi");
      }
    }
    if (r("idDocAntEle" + num + "001").Segue("chCTe")) {
      auto& id = em.idDocAnt.New();
      for (int k = 1; r("idDocAntEle" + num + Num(k, 3)).Segue("chCTe"); ++k) id.idDocAntEle.New().chCTe = r.T("chCTe");
    }
  }

  for (int k = 1; r("infSeg" + Num(k, 3)).Segue("respSeg"); ++k) {
    auto& s = n.seg.New();
    s.respSeg = StrToTpRspSeguro(ok, r.T("respSeg"));
    s.xSeg = r.T("xSeg");
    s.nApol = r.T("nApol");
    s.nAver = r.T("nAver");
    s.vCarga = r.C("vCarga");
  }
  Rodo(r, n.rodo);
  RodoOS(r, n.rodoOS);
  Modais(r, n, versao);

  r("duto");
  // Only a text with a start date fills the pipeline group; a tariff or an end date alone is
  // ignored.
  if (!r.T("dIni").empty()) {
    n.duto.vTar = r.C("vTar");
    n.duto.dIni = r.D("dIni");
    n.duto.dFim = r.D("dFim");
  }
  for (int k = 1; r("peri" + Num(k, 3)).Segue("nONU"); ++k) {
    auto& p = n.peri.New();
    p.nONU = r.T("nONU");
    p.xNomeAE = r.T("xNomeAE");
    p.xClaRisco = r.T("xClaRisco");
    p.grEmb = r.T("grEmb");
    p.qTotProd = r.T("qTotProd");
    p.qVolTipo = r.T("qVolTipo");
    p.pontoFulgor = r.T("pontoFulgor");
  }
  for (int k = 1; r("veicNovos" + Num(k, 3)).Segue("chassi"); ++k) {
    auto& v = n.veicNovos.New();
    v.chassi = r.T("chassi");
    v.cCor = r.T("cCor");
    v.xCor = r.T("xCor");
    v.cMod = r.T("cMod");
    v.vUnit = r.C("vUnit");
    v.vFrete = r.C("vFrete");
  }
  r("cobr");
  // Just the invoice head is read here. The instalments of the same cobr group are added later, by
  // GTVeFechamento.
  n.cobr.fat.nFat = r.T("nFat");
  n.cobr.fat.vOrig = r.C("vOrig");
  n.cobr.fat.vDesc = r.C("vDesc");
  n.cobr.fat.vLiq = r.C("vLiq");
  for (int k = 1; r("infCTeMultimodal" + Num(k, 3)).Segue("chCTeMultimodal", true); ++k)
    n.infServVinc.infCTeMultimodal.New().chCTeMultimodal = r.T("chCTeMultimodal");
  for (int k = 1; r("infGTVe" + Num(k, 3)).Segue("chCTe"); ++k) {
    auto& g = n.infGTVe.New();
    g.chCTe = r.T("chCTe");
    // Components carry the number of their document and then their own: the second one of document
    // 001 is infGTVeComp001002. The outer loop selects its next section afresh, so moving the
    // cursor here does no harm.
    for (int j = 1; r("infGTVeComp" + Num(k, 3) + Num(j, 3)).Segue("vComp"); ++j) {
      auto& cp = g.Comp.New();
      cp.tpComp = StrTotpComp(ok, r.T("tpComp", "0"));
      cp.vComp = r.C("vComp");
      cp.xComp = r.T("xComp");
    }
  }
}

// Besides the transport of valuables, this reads the closing groups of the document: instalments,
// substitution, complement, annulment, authorised readers, technical contact and protocol.
void GTVeFechamento(Leitor& r, TCTe& c) {
  bool& ok = r.ok;
  c.detGTV.qCarga = r("detGTV").N("qCarga");
  for (int k = 1; r("infEspecie" + Num(k, 3)).Segue("vEspecie"); ++k) {
    auto& e = c.detGTV.infEspecie.New();
    e.tpEspecie = StrToTEspecie(ok, r.T("tpEspecie", "0"));
    e.vEspecie = r.N("vEspecie");
    e.tpNumerario = StrTotpNumerario(ok, r.T("tpNumerario", "0"));
    e.xMoedaEstr = r.T("xMoedaEstr");
  }
  for (int k = 1; r("infVeiculo" + Num(k, 3)).Segue("placa"); ++k) {
    auto& v = c.detGTV.infVeiculo.New();
    v.placa = r.T("placa");
    v.UF = r.T("UF");
    v.RNTRC = r.T("RNTRC");
  }
  TInfCTeNorm& n = c.infCTeNorm;
  for (int k = 1; r("dup" + Num(k, 3)).Segue("nDup", true); ++k) {
    auto& d = n.cobr.dup.New();
    d.nDup = r.T("nDup");
    d.dVenc = r.D("dVenc");
    d.vDup = r.C("vDup");
  }
  TInfCteSub& s = n.infCteSub;
  // The export names the section infCTeSub and the key chCTe: the same
  // names, as sections and keys are read without regard to case.
  if (!r("infCteSub").T("chCte").empty()) {
    s.chCte = r.T("chCte");
    // Read before the cursor may move to tomaICMS.
    s.indAlteraToma = dfe::StrToTIndicador(ok, r.T("indAlteraToma", "0"));
    // The taker's references may have a section of their own or stand among the keys of infCteSub.
    // When the first is missing, the cursor returns to the second and the same reads serve both
    // layouts.
    if (!r("tomaICMS").Existe()) r("infCteSub");
    s.tomaICMS.refNFe = r.T("refNFe");
    s.tomaICMS.refNF.CNPJCPF = r.T("CNPJ");
    s.tomaICMS.refNF.modelo = r.T("mod");
    s.tomaICMS.refNF.serie = r.I("serie");
    s.tomaICMS.refNF.subserie = r.I("subserie");
    s.tomaICMS.refNF.nro = r.I("nro");
    s.tomaICMS.refNF.valor = r.C("valor");
    s.tomaICMS.refNF.dEmi = r.D("dEmi");
    s.tomaICMS.refCte = r.T("refCte");
    s.tomaNaoICMS.refCteAnu = r.T("refCteAnu");
    s.refCteAnu = s.tomaNaoICMS.refCteAnu;
  }
  // The first complement is stored twice: as the single key here and as the first entry of the
  // list below. With infCteComp01 and infCteComp02, chave holds the first key and infCteComp10
  // holds both.
  if (r("infCteComp01").Existe()) c.infCteComp.chave = r.T("chCte", r.T("chave"));
  for (int k = 1;; ++k) {
    r("infCteComp" + Num(k, 2));
    // The key may be called chCte or chave. If both are missing the value is FIM, which ends the
    // list just as an empty one does. These sections are numbered with two digits, not three.
    const std::string ch = r.T("chCte", r.T("chave", "FIM"));
    if (ch == "FIM" || ch.empty()) break;
    c.infCteComp10.New().chCTe = ch;
  }
  if (!r("infCteAnu").T("chCte").empty()) {
    c.infCteAnu.chCTe = r.T("chCte");
    c.infCteAnu.dEmi = r.D("dEmi");
  }
  for (int k = 1;; ++k) {
    // Accepts autXML01 as well as autXML001. The three-digit name is tried only after the
    // two-digit one fails, so when the loop goes on the cursor is on the section that matched, and
    // the next line reads from it.
    if (!r("autXML" + Num(k, 2)).Segue("CNPJCPF", true) && !r("autXML" + Num(k, 3)).Segue("CNPJCPF", true)) break;
    c.autXML.New().CNPJCPF = r.T("CNPJCPF");
  }
  dfe::ini_formato::LerInfRespTec(r, c.infRespTec);
  if (r("procCTe").Existe()) {
    TProcCTe& p = c.procCTe;
    p.tpAmb = dfe::StrToTpAmb(ok, r.T("tpAmb"));
    p.verAplic = r.T("verAplic");
    p.chCTe = r.T("chCTe");
    TDateTime dh;
    // A receipt date that can't be parsed becomes the default TDateTime instead of raising an
    // error, so the rest of the protocol is still read.
    p.dhRecbto = pu::TryStringToDateTime(r.T("dhRecbto"), dh) ? dh : TDateTime();
    p.nProt = r.T("nProt");
    p.digVal = r.T("digVal");
    p.cStat = r.I("cStat");
    p.xMotivo = r.T("xMotivo");
  }
}

}  // namespace

bool Conhecimento::LerArqIni(const std::string& AIniString) {
  pu::TMemIniFile ini;
  pu::LerIniArquivoOuString(AIniString, ini);
  // The inner braces fill the base class and the outer ones Leitor itself, which works only while
  // both are aggregates; a constructor added to Leitor would break this line.
  Leitor r{{ini, {}}};
  TCTe& c = *FCTe;
  // The three readers fill FCTe in place and share one cursor, so each must select a section
  // before its first read. FCTe is not cleared here, and list entries are added to those it
  // already holds.
  Identificacao(r, c, Configuracoes());
  Normal(r, c, Configuracoes().Geral().VersaoDF());
  GTVeFechamento(r, c);
  // Called after all three readers so that it finds every group of the text in FCTe. An exception
  // thrown while reading skips it and leaves FCTe partly filled.
  GerarXML();
  return true;
}

}  // namespace cte
