// The CT-e as INI text: one section per group, numbered sections for lists.
#include <string>

#include "cte/conhecimento.h"
#include "cte/ini_formato.h"
#include "dfe/util.h"
#include "platform/util/ini/ini.h"
#include "platform/util/numbers/numbers.h"
#include "platform/util/text/text.h"

namespace cte {

namespace pu = platform::util;

namespace ini_formato {

std::string Dinheiro(Currency v) {
  // Always starts from four decimals and then trims: "12.5000" becomes "12.5", "150.0000" becomes
  // "150." and then "150", and zero ends as "0".
  std::string s = pu::FormatDecimal(v, 4);
  // Zeros may be dropped only after a decimal point; without this test a text such as "100" would
  // shrink to "1".
  if (s.find('.') != std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  return s;
}

}  // namespace ini_formato

namespace {

using namespace ini_formato;

// Writes the keys of one section at a time.
struct Escritor : dfe::ini_formato::EscritorSecoes<Escritor> {
  // Keys land in section s, the one opened by the latest w(name) call. Any helper or loop that
  // opens another section moves this target, so a section's own keys have to be written before its
  // numbered lists.
  void T(const char* k, const std::string& v) { ini.WriteString(s, k, v); }
  void M(const char* k, Currency v) { ini.WriteString(s, k, Dinheiro(v)); }
  // For double values, which go out as FloatToString gives them and don't pass through the four
  // decimals of Dinheiro.
  void N(const char* k, double v) { ini.WriteString(s, k, pu::FloatToString(v)); }
};

// Opens no section: the address joins the keys of the group the caller has open. Empty fields are
// handed on like filled ones.
void Endereco(Escritor& w, const TEndereco& e) {
  w.T("xLgr", e.xLgr);
  w.T("nro", e.nro);
  w.T("xCpl", e.xCpl);
  w.T("xBairro", e.xBairro);
  w.I("cMun", e.cMun);
  w.T("xMun", e.xMun);
  w.I("CEP", e.CEP);
  w.T("UF", e.UF);
  w.I("cPais", e.cPais);
  w.T("xPais", e.xPais);
}

// The shorter address form, with a phone but no country. The issuer uses it, and so do the origin
// and destination of the GTV-e.
void EnderEmit(Escritor& w, const TEnderEmit& e) {
  w.T("xLgr", e.xLgr);
  w.T("nro", e.nro);
  w.T("xCpl", e.xCpl);
  w.T("xBairro", e.xBairro);
  w.I("cMun", e.cMun);
  w.T("xMun", e.xMun);
  w.I("CEP", e.CEP);
  w.T("UF", e.UF);
  w.T("fone", e.fone);
}

template <class P>
void Parte(Escritor& w, const std::string& secao, const P& p, const TEndereco& e) {
  // The section is still open on return, and callers rely on that to add keys of their own, such
  // as ISUF and email for the recipient.
  w(secao);
  w.T("CNPJCPF", p.CNPJCPF);
  w.T("IE", p.IE);
  w.T("xNome", p.xNome);
  w.T("fone", p.fone);
  Endereco(w, e);
}

void UnidCarga(Escritor& w, const std::string& secao, const std::string& prefLacre,
               const TinfUnidCargaCollectionItem& u) {
  w(secao);
  w.T("tpUnidCarga", UnidCargaToStr(u.tpUnidCarga));
  w.T("idUnidCarga", u.idUnidCarga);
  w.N("qtdRat", u.qtdRat);
  for (int l = 0; l < u.lacUnidCarga.Count(); ++l) {
    // Each seal opens its own section, so the unit's keys above must already be written. With the
    // prefix "lacUnidCarga001002" the first seal goes to "lacUnidCarga001002001".
    w(prefLacre + Num(l + 1, 3));
    w.T("nLacre", u.lacUnidCarga.Items(l).nLacre);
  }
}

// The unit sections carry only the document's position, so a unit whose
// section another kind of document already wrote is skipped.
template <class Doc>
void Unidades(Escritor& w, const std::string& d, const Doc& doc) {
  for (int i = 0; i < doc.infUnidCarga.Count(); ++i) {
    // d is the document's position, already padded: the second cargo unit of document 1 is
    // "infUnidCarga001002".
    const std::string sec = "infUnidCarga" + d + Num(i + 1, 3);
    // infNF001 and infNFe001 would both claim "infUnidCarga001001". Normal writes infNF first,
    // then infNFe, then infOutros, so the earliest of these with such a unit keeps the section.
    if (w.ini.SectionExists(sec)) continue;
    UnidCarga(w, sec, "lacUnidCarga" + d + Num(i + 1, 3), doc.infUnidCarga.Items(i));
  }
  for (int i = 0; i < doc.infUnidTransp.Count(); ++i) {
    const auto& t = doc.infUnidTransp.Items(i);
    const std::string n = d + Num(i + 1, 3);
    const std::string sec = "infUnidTransp" + n;
    // Skipping the transport unit also skips its seals and the cargo units inside it, so sections
    // of two different documents are not mixed under one number.
    if (w.ini.SectionExists(sec)) continue;
    w(sec);
    w.T("tpUnidTransp", UnidTranspToStr(t.tpUnidTransp));
    w.T("idUnidTransp", t.idUnidTransp);
    w.N("qtdRat", t.qtdRat);
    for (int l = 0; l < t.lacUnidTransp.Count(); ++l) {
      w("lacUnidTransp" + n + Num(l + 1, 3));
      w.T("nLacre", t.lacUnidTransp.Items(l).nLacre);
    }
    // Cargo units inside a transport unit carry three positions, so "infUnidCarga001002001" can't
    // clash with the two-position names of units that belong directly to the document.
    for (int c = 0; c < t.infUnidCarga.Count(); ++c)
      UnidCarga(w, "infUnidCarga" + n + Num(c + 1, 3), "lacUnidCarga" + n + Num(c + 1, 3), t.infUnidCarga.Items(c));
  }
}

void Identificacao(Escritor& w, const TCTe& c, TModeloCTe modelo) {
  bool ok = false;
  // The stored version is a number; it is turned into the enum first so that the text has the form
  // VersaoCTeToStr gives.
  w("infCTe").T("versao", VersaoCTeToStr(DblToVersaoCTe(ok, c.infCTe.versao)));
  const TIde& i = c.ide;
  w("ide");
  w.I("cCT", i.cCT);
  w.I("CFOP", i.CFOP);
  w.T("natOp", i.natOp);
  w.T("forPag", tpforPagToStr(i.forPag));
  w.I("mod", i.modelo);
  w.I("serie", i.serie);
  w.I("nCT", i.nCT);
  // Written with its time: the document's issue time is part of its data.
  w.DH("dhEmi", i.dhEmi);
  w.T("tpImp", dfe::TpImpToStr(i.tpImp));
  w.T("tpemis", dfe::TpEmisToStr(i.tpEmis));
  w.T("tpAmb", dfe::TpAmbToStr(i.tpAmb));
  w.T("procEmi", dfe::procEmiToStr(i.procEmi));
  w.T("verProc", i.verProc);
  w.DH("dhCont", i.dhCont);
  w.T("xJust", i.xJust);
  w.T("tpCTe", tpCTePagToStr(i.tpCTe));
  w.T("refCTe", i.refCTe);
  w.I("cMunEnv", i.cMunEnv);
  w.T("xMunEnv", i.xMunEnv);
  w.T("UFEnv", i.UFEnv);
  w.T("modal", dfe::TpModalToStr(i.modal));
  w.T("tpServ", TpServPagToStr(i.tpServ));
  w.I("cMunIni", i.cMunIni);
  w.T("xMunIni", i.xMunIni);
  w.T("UFIni", i.UFIni);
  w.I("cMunFim", i.cMunFim);
  w.T("xMunFim", i.xMunFim);
  w.T("UFFim", i.UFFim);
  w.T("retira", TpRetiraPagToStr(i.retira));
  w.T("xDetRetira", i.xDetRetira);
  w.T("indGlobalizado", dfe::TIndicadorToStr(i.indGlobalizado));
  w.T("indIEToma", dfe::indIEDestToStr(i.indIEToma));
  w.I("cUF", i.cUF);
  if (modelo == TModeloCTe::moCTeOS)
    for (int n = 0; n < i.infPercurso.Count(); ++n) w("infPercurso" + Num(n + 1, 3)).T("UFPer", i.infPercurso.Items(n).UFPer);
  if (modelo == TModeloCTe::moGTVe) {
    // Naming a section again returns to it, so these two times join the "ide" keys written above.
    w("ide");
    w.DH("dhSaidaOrig", i.dhSaidaOrig);
    w.DH("dhChegadaDest", i.dhChegadaDest);
  }
  // Both payer groups are written whatever the document uses. No test here chooses between toma3
  // and toma4.
  w("toma3").T("toma", TpTomadorToStr(i.toma03.Toma));
  const TToma4& t4 = i.toma4;
  w("toma4");
  w.T("toma", TpTomadorToStr(t4.toma));
  w.T("CNPJCPF", t4.CNPJCPF);
  w.T("IE", t4.IE);
  w.T("xNome", t4.xNome);
  w.T("xFant", t4.xFant);
  w.T("fone", t4.fone);
  Endereco(w, t4.enderToma);
  w.T("email", t4.email);
  // The CT-e OS holds its payer in a group of its own, written in addition to toma3 and toma4.
  if (modelo == TModeloCTe::moCTeOS) {
    const TToma& t = c.toma;
    w("toma");
    w.T("CNPJCPF", t.CNPJCPF);
    w.T("IE", t.IE);
    w.T("xNome", t.xNome);
    w.T("xFant", t.xFant);
    w.T("fone", t.fone);
    Endereco(w, t.enderToma);
    w.T("email", t.email);
  }

  const TCompl& k = c.compl_;
  // Route, delivery date and delivery time have no sections of their own; they are flattened into
  // "compl" and told apart by their key names.
  w("compl");
  w.T("xCaracAd", k.xCaracAd);
  w.T("xCaracSer", k.xCaracSer);
  w.T("xEmi", k.xEmi);
  w.T("xOrig", k.fluxo.xOrig);
  w.T("xDest", k.fluxo.xDest);
  w.T("xRota", k.fluxo.xRota);
  const TEntrega& e = k.Entrega;
  w.T("TipoData", TpDataPeriodoToStr(e.TipoData));
  // The document has a separate group for each form of delivery date, but only the one named by
  // TipoData is written. All of them use the key tpPer, so writing two would overwrite the first.
  switch (e.TipoData) {
    case TpcteTipoDataPeriodo::tdSemData: w.T("tpPer", TpDataPeriodoToStr(e.semData.tpPer)); break;
    case TpcteTipoDataPeriodo::tdNaData:
    case TpcteTipoDataPeriodo::tdAteData:
    case TpcteTipoDataPeriodo::tdApartirData:
      w.T("tpPer", TpDataPeriodoToStr(e.comData.tpPer));
      w.D("dProg", e.comData.dProg);
      break;
    case TpcteTipoDataPeriodo::tdNoPeriodo:
      w.T("tpPer", TpDataPeriodoToStr(e.noPeriodo.tpPer));
      w.DH("dIni", e.noPeriodo.dIni);
      w.DH("dFim", e.noPeriodo.dFim);
      break;
    default: break;
  }
  w.T("TipoHora", TpHorarioIntervaloToStr(e.TipoHora));
  // Works as the date does: TipoHora picks the group, and tpHor is the key common to the three
  // forms.
  switch (e.TipoHora) {
    case TpcteTipoHorarioIntervalo::thSemHorario: w.T("tpHor", TpHorarioIntervaloToStr(e.semHora.tpHor)); break;
    case TpcteTipoHorarioIntervalo::thNoHorario:
    case TpcteTipoHorarioIntervalo::thAteHorario:
    case TpcteTipoHorarioIntervalo::thApartirHorario:
      w.T("tpHor", TpHorarioIntervaloToStr(e.comHora.tpHor));
      w.H("hProg", e.comHora.hProg);
      break;
    case TpcteTipoHorarioIntervalo::thNoIntervalo:
      w.T("tpHor", TpHorarioIntervaloToStr(e.noInter.tpHor));
      w.H("hIni", e.noInter.hIni);
      w.H("hFim", e.noInter.hFim);
      break;
    default: break;
  }
  // These three belong to "compl" and must come before the PASS loop, which opens other sections.
  w.T("origCalc", k.origCalc);
  w.T("destCalc", k.destCalc);
  w.T("xObs", k.xObs);
  for (int n = 0; n < k.fluxo.pass.Count(); ++n) w("PASS" + Num(n + 1, 3)).T("xPass", k.fluxo.pass.Items(n).xPass);
  for (int n = 0; n < k.ObsCont.Count(); ++n) {
    w("ObsCont" + Num(n + 1, 3));
    w.T("xCampo", k.ObsCont.Items(n).xCampo);
    w.T("xTexto", k.ObsCont.Items(n).xTexto);
  }
  for (int n = 0; n < k.ObsFisco.Count(); ++n) {
    w("ObsFisco" + Num(n + 1, 3));
    w.T("xCampo", k.ObsFisco.Items(n).xCampo);
    w.T("xTexto", k.ObsFisco.Items(n).xTexto);
  }

  const TEmit& em = c.emit;
  w("emit");
  w.T("CNPJ", em.CNPJ);
  w.T("IE", em.IE);
  w.T("xNome", em.xNome);
  w.T("xFant", em.xFant);
  w.T("CRT", CRTCTeToStr(em.CRT));
  EnderEmit(w, em.enderEmit);

  // Written key by key and not through Parte because the sender also has a trade name, which Parte
  // doesn't handle.
  w("rem");
  w.T("CNPJCPF", c.rem.CNPJCPF);
  w.T("IE", c.rem.IE);
  w.T("xNome", c.rem.xNome);
  w.T("xFant", c.rem.xFant);
  w.T("fone", c.rem.fone);
  // The country under the keys the import reads, so a foreign sender keeps it.
  Endereco(w, c.rem.enderReme);
  w.T("Email", c.rem.email);

  Parte(w, "Dest", c.dest, c.dest.enderDest);
  // Goes into "Dest", which Parte left open.
  w.T("ISUF", c.dest.ISUF);
  w.T("email", c.dest.email);
}

void Impostos(Escritor& w, const TCTe& c) {
  const TICMS& i = c.imp.ICMS;
  w("Imp");
  w.M("vTotTrib", c.imp.vTotTrib);
  w.T("infAdFisco", c.imp.infAdFisco);
  // Each ICMS group has a CST of its own, and a group is written only when that CST is the one the
  // group stands for. The tests are independent, so nothing here stops two matching groups from
  // both being written.
  if (i.ICMS00.CST == dfe::TpcnCSTIcms::cst00) {
    w("ICMS00");
    w.T("CST", dfe::CSTICMSToStr(i.ICMS00.CST));
    w.M("vBC", i.ICMS00.vBC);
    w.M("pICMS", i.ICMS00.pICMS);
    w.M("vICMS", i.ICMS00.vICMS);
  }
  if (i.ICMS20.CST == dfe::TpcnCSTIcms::cst20) {
    w("ICMS20");
    w.T("CST", dfe::CSTICMSToStr(i.ICMS20.CST));
    w.M("pRedBC", i.ICMS20.pRedBC);
    w.M("vBC", i.ICMS20.vBC);
    w.M("pICMS", i.ICMS20.pICMS);
    w.M("vICMS", i.ICMS20.vICMS);
    w.N("vICMSDeson", i.ICMS20.vICMSDeson);
    w.T("cBenef", i.ICMS20.cBenef);
  }
  // The group serves the exempt, untaxed and deferred situations alike.
  switch (i.ICMS45.CST) {
    case dfe::TpcnCSTIcms::cst40:
    case dfe::TpcnCSTIcms::cst41:
    case dfe::TpcnCSTIcms::cst45:
    case dfe::TpcnCSTIcms::cst51:
      w("ICMS45");
      // The section name is the same for the four situations, so this key is what tells them
      // apart.
      w.T("CST", dfe::CSTICMSToStr(i.ICMS45.CST));
      w.N("vICMSDeson", i.ICMS45.vICMSDeson);
      w.T("cBenef", i.ICMS45.cBenef);
      break;
    default: break;
  }
  if (i.ICMS60.CST == dfe::TpcnCSTIcms::cst60) {
    w("ICMS60");
    w.T("CST", dfe::CSTICMSToStr(i.ICMS60.CST));
    w.M("vBCSTRet", i.ICMS60.vBCSTRet);
    w.M("vICMSSTRet", i.ICMS60.vICMSSTRet);
    w.M("pICMSSTRet", i.ICMS60.pICMSSTRet);
    w.M("vCred", i.ICMS60.vCred);
    w.N("vICMSDeson", i.ICMS60.vICMSDeson);
    w.T("cBenef", i.ICMS60.cBenef);
  }
  if (i.ICMS90.CST == dfe::TpcnCSTIcms::cst90) {
    w("ICMS90");
    w.T("CST", dfe::CSTICMSToStr(i.ICMS90.CST));
    w.M("pRedBC", i.ICMS90.pRedBC);
    w.M("vBC", i.ICMS90.vBC);
    w.M("pICMS", i.ICMS90.pICMS);
    w.M("vICMS", i.ICMS90.vICMS);
    w.M("vCred", i.ICMS90.vCred);
    w.N("vICMSDeson", i.ICMS90.vICMSDeson);
    w.T("cBenef", i.ICMS90.cBenef);
  }
  if (i.ICMSOutraUF.CST == dfe::TpcnCSTIcms::cstICMSOutraUF) {
    // The keys repeat the OutraUF suffix of the fields, except for CST and the two relief keys at
    // the end.
    w("ICMSOutraUF");
    w.T("CST", dfe::CSTICMSToStr(i.ICMSOutraUF.CST));
    w.M("pRedBCOutraUF", i.ICMSOutraUF.pRedBCOutraUF);
    w.M("vBCOutraUF", i.ICMSOutraUF.vBCOutraUF);
    w.M("pICMSOutraUF", i.ICMSOutraUF.pICMSOutraUF);
    w.M("vICMSOutraUF", i.ICMSOutraUF.vICMSOutraUF);
    w.N("vICMSDeson", i.ICMSOutraUF.vICMSDeson);
    w.T("cBenef", i.ICMSOutraUF.cBenef);
  }
  // This group is not recognised by a CST of its own, so both its indicator and the situation
  // recorded for the whole ICMS must agree before it is written.
  if (i.ICMSSN.indSN == 1 && i.SituTrib == dfe::TpcnCSTIcms::cstICMSSN) w("ICMSSN").I("indSN", i.ICMSSN.indSN);
  const TICMSUFFim& f = c.imp.ICMSUFFim;
  // Written without any test, so a document with no tax shared between states shows this section
  // with zeros.
  w("ICMSUFFim");
  w.M("vBCUFFim", f.vBCUFFim);
  w.M("pFCPUFFim", f.pFCPUFFim);
  w.M("pICMSUFFim", f.pICMSUFFim);
  w.M("pICMSInter", f.pICMSInter);
  w.M("pICMSInterPart", f.pICMSInterPart);
  w.M("vFCPUFFim", f.vFCPUFFim);
  w.M("vICMSUFFim", f.vICMSUFFim);
  w.M("vICMSUFIni", f.vICMSUFIni);
}

// Serves every model except the GTV-e. The flag os separates the CT-e OS, which has its own
// service, insurance and road groups, from the rest.
void Normal(Escritor& w, const TCTe& c, TModeloCTe modelo, TVersaoCTe versao) {
  const TInfCTeNorm& n = c.infCTeNorm;
  const bool os = modelo == TModeloCTe::moCTeOS;
  // Dispatcher and receiver are written even when the document has none; their sections then hold
  // empty values.
  Parte(w, "Exped", c.exped, c.exped.enderExped);
  w.T("email", c.exped.email);
  Parte(w, "Receb", c.receb, c.receb.enderReceb);
  w.T("email", c.receb.email);
  w("vPrest");
  w.M("vTPrest", c.vPrest.vTPrest);
  w.M("vRec", c.vPrest.vRec);
  for (int i = 0; i < c.vPrest.Comp.Count(); ++i) {
    w("Comp" + Num(i + 1, 3));
    w.T("xNome", c.vPrest.Comp.Items(i).xNome);
    w.M("vComp", c.vPrest.Comp.Items(i).vComp);
  }
  Impostos(w, c);
  w("infCTeNorm").T("refCTeCanc", n.refCTeCanc);
  w("infCarga");
  w.M("vCarga", n.infCarga.vCarga);
  w.T("proPred", n.infCarga.proPred);
  w.T("xOutCat", n.infCarga.xOutCat);
  w.M("vCargaAverb", n.infCarga.vCargaAverb);
  // These totals come from the tax part of the document, not from infCTeNorm, and only the CT-e OS
  // writes them.
  if (os) {
    const TinfTribFed& t = c.imp.infTribFed;
    w("infTribFed");
    w.M("vPIS", t.vPIS);
    w.M("vCOFINS", t.vCOFINS);
    w.M("vIR", t.vIR);
    w.M("vINSS", t.vINSS);
    w.M("vCSLL", t.vCSLL);
  }
  for (int i = 0; i < n.infCarga.infQ.Count(); ++i) {
    const auto& q = n.infCarga.infQ.Items(i);
    w("infQ" + Num(i + 1, 3));
    w.T("cUnid", dfe::UnidMedToStr(q.cUnid));
    w.T("tpMed", q.tpMed);
    w.M("qCarga", q.qCarga);
  }
  for (int e = 0; e < n.docAnt.emiDocAnt.Count(); ++e) {
    const auto& em = n.docAnt.emiDocAnt.Items(e);
    w("emiDocAnt" + Num(e + 1, 3));
    w.T("CNPJCPF", em.CNPJCPF);
    w.T("IE", em.IE);
    w.T("UF", em.UF);
    w.T("xNome", em.xNome);
    for (int a = 0; a < em.idDocAnt.Count(); ++a) {
      const auto& id = em.idDocAnt.Items(a);
      for (int p = 0; p < id.idDocAntPap.Count(); ++p) {
        const auto& d = id.idDocAntPap.Items(p);
        w("idDocAntPap" + Num(e + 1, 3) + Num(p + 1, 3));
        w.T("tpDoc", TpDocumentoAnteriorToStr(d.tpDoc));
        w.T("serie", d.serie);
        w.T("subser", d.subser);
        w.T("nDoc", d.nDoc);
        w.D("dEmi", d.dEmi);
      }
      for (int p = 0; p < id.idDocAntEle.Count(); ++p)
        w("idDocAntEle" + Num(e + 1, 3) + Num(p + 1, 3)).T("chCTe", id.idDocAntEle.Items(p).chCTe);
    }
  }
  if (os) {
    w("infServico");
    w.T("xDescServ", n.infServico.xDescServ);
    w.M("qCarga", n.infServico.qCarga);
    for (int i = 0; i < n.infDocRef.Count(); ++i) {
      const auto& r = n.infDocRef.Items(i);
      w("infDocRef" + Num(i + 1, 3));
      w.T("chBPe", r.chBPe);
      w.T("nDoc", r.nDoc);
      w.T("serie", r.serie);
      w.T("subserie", r.subserie);
      w.D("dEmi", r.dEmi);
      w.M("vDoc", r.vDoc);
    }
    for (int i = 0; i < n.seg.Count(); ++i) {
      const auto& s = n.seg.Items(i);
      w("Seg" + Num(i + 1, 3));
      w.T("respSeg", TpRspSeguroToStr(s.respSeg));
      w.T("xSeg", s.xSeg);
      w.T("nApol", s.nApol);
    }
    const TRodoOS& r = n.rodoOS;
    // An empty TAF leaves out the whole road group of the CT-e OS: vehicle, owner and charter data
    // as well.
    if (!r.TAF.empty()) {
      w("RodoOS");
      w.T("TAF", r.TAF);
      w.T("NroRegEstadual", r.NroRegEstadual);
      if (!r.veic.placa.empty()) {
        // The number is fixed because this model holds a single vehicle, not a list. The owner's
        // section takes the same number.
        w("veic001");
        w.T("placa", r.veic.placa);
        w.T("RENAVAM", r.veic.RENAVAM);
        w.T("UF", r.veic.UF);
        const TPropOS& p = r.veic.prop;
        w("prop001");
        w.T("CNPJCPF", p.CNPJCPF);
        w.T("TAF", p.TAF);
        w.T("NroRegEstadual", p.NroRegEstadual);
        w.T("xNome", p.xNome);
        w.T("IE", p.IE);
        w.T("UF", p.UF);
        w.T("tpProp", dfe::TpPropToStr(p.tpProp));
      }
      // Inside the TAF test but outside the plate test, so charter data goes out even when no
      // vehicle is given.
      w("infFretamento");
      w.T("tpFretamento", TpFretamentoToStr(r.infFretamento.tpFretamento));
      w.DH("dhViagem", r.infFretamento.dhViagem);
    }
  }
  for (int i = 0; i < n.rodo.occ.Count(); ++i) {
    const auto& o = n.rodo.occ.Items(i);
    w("occ" + Num(i + 1, 3));
    w.T("serie", o.serie);
    w.I("nOcc", o.nOcc);
    w.D("dEmi", o.dEmi);
    w.T("CNPJ", o.emiOcc.CNPJ);
    w.T("cInt", o.emiOcc.cInt);
    w.T("IE", o.emiOcc.IE);
    w.T("UF", o.emiOcc.UF);
    w.T("fone", o.emiOcc.fone);
  }
  const TInfDoc& d = n.infDoc;
  for (int i = 0; i < d.infNF.Count(); ++i) {
    const auto& nf = d.infNF.Items(i);
    w("infNF" + Num(i + 1, 3));
    w.T("nRoma", nf.nRoma);
    w.T("nPed", nf.nPed);
    w.T("mod", ModeloNFToStr(nf.modelo));
    w.T("serie", nf.serie);
    w.T("nDoc", nf.nDoc);
    w.D("dEmi", nf.dEmi);
    w.M("vBC", nf.vBC);
    w.M("vICMS", nf.vICMS);
    w.M("vBCST", nf.vBCST);
    w.M("vST", nf.vST);
    w.M("vProd", nf.vProd);
    w.M("vNF", nf.vNF);
    w.I("nCFOP", nf.nCFOP);
    w.M("nPeso", nf.nPeso);
    w.T("PIN", nf.PIN);
    w.D("dPrev", nf.dPrev);
    // Last for each document, because it leaves one of its own sections open. The number passed is
    // the position within this list, the same one used in the name "infNF001".
    Unidades(w, Num(i + 1, 3), nf);
  }
  for (int i = 0; i < d.infNFe.Count(); ++i) {
    const auto& nfe = d.infNFe.Items(i);
    w("infNFe" + Num(i + 1, 3));
    w.T("chave", nfe.chave);
    w.T("PIN", nfe.PIN);
    w.D("dPrev", nfe.dPrev);
    // Units of this document go out only under numbers that no infNF of the same position has
    // taken.
    Unidades(w, Num(i + 1, 3), nfe);
  }
  for (int i = 0; i < d.infOutros.Count(); ++i) {
    const auto& o = d.infOutros.Items(i);
    w("infOutros" + Num(i + 1, 3));
    w.T("tpDoc", TpDocumentoToStr(o.tpDoc));
    w.T("descOutros", o.descOutros);
    w.T("nDoc", o.nDoc);
    w.D("dEmi", o.dEmi);
    w.M("vDocFisc", o.vDocFisc);
    w.D("dPrev", o.dPrev);
    // The last of the three kinds, so its units give way to those of infNF and infNFe at the same
    // position.
    Unidades(w, Num(i + 1, 3), o);
  }
  // The CT-e OS insurance went out as Seg above; the import reads both lists.
  if (!os)
    for (int i = 0; i < n.seg.Count(); ++i) {
      const auto& s = n.seg.Items(i);
      w("infSeg" + Num(i + 1, 3));
      w.T("respSeg", TpRspSeguroToStr(s.respSeg));
      w.T("xSeg", s.xSeg);
      w.T("nApol", s.nApol);
      // The policy endorsement and the cargo value are extra here; the Seg sections of the CT-e OS
      // stop at the policy number.
      w.T("nAver", s.nAver);
      w.M("vCarga", s.vCarga);
    }
  // The carrier's registration decides whether there is road data at all. Complementos makes the
  // same test before adding to this section.
  if (!n.rodo.RNTRC.empty()) {
    w("Rodo");
    w.T("RNTRC", n.rodo.RNTRC);
    w.D("dPrev", n.rodo.dPrev);
    w.T("lota", TpLotacaoToStr(n.rodo.lota));
  }
  for (int i = 0; i < n.veicNovos.Count(); ++i) {
    const auto& v = n.veicNovos.Items(i);
    w("veicNovos" + Num(i + 1, 3));
    w.T("chassi", v.chassi);
    w.T("cCor", v.cCor);
    w.T("xCor", v.xCor);
    w.T("cMod", v.cMod);
    w.M("vUnit", v.vUnit);
    w.M("vFrete", v.vFrete);
  }
  // Holds only the invoice; its instalments follow further down as "dup001" and on, since each
  // needs a section of its own.
  w("cobr");
  w.T("nFat", n.cobr.fat.nFat);
  w.M("vOrig", n.cobr.fat.vOrig);
  w.M("vDesc", n.cobr.fat.vDesc);
  w.M("vLiq", n.cobr.fat.vLiq);
  for (int i = 0; i < n.infServVinc.infCTeMultimodal.Count(); ++i)
    w("infCTeMultimodal" + Num(i + 1, 3)).T("chCTeMultimodal", n.infServVinc.infCTeMultimodal.Items(i).chCTeMultimodal);
  for (int i = 0; i < n.infGTVe.Count(); ++i) {
    const auto& g = n.infGTVe.Items(i);
    w("infGTVe" + Num(i + 1, 3)).T("chCTe", g.chCTe);
    for (int k = 0; k < g.Comp.Count(); ++k) {
      // Two positions again: "infGTVeComp001002" is the second component of the first GTV-e.
      w("infGTVeComp" + Num(i + 1, 3) + Num(k + 1, 3));
      w.T("tpComp", tpCompToStr(g.Comp.Items(k).tpComp));
      w.M("vComp", g.Comp.Items(k).vComp);
      w.T("xComp", g.Comp.Items(k).xComp);
    }
  }
  for (int i = 0; i < n.cobr.dup.Count(); ++i) {
    const auto& u = n.cobr.dup.Items(i);
    w("dup" + Num(i + 1, 3));
    w.T("nDup", u.nDup);
    w.D("dVenc", u.dVenc);
    w.M("vDup", u.vDup);
  }
  const TInfCteSub& s = n.infCteSub;
  // The key of the replaced document marks the group as present; without it the payer's documents
  // below are skipped too.
  if (!s.chCte.empty()) {
    w("infCTeSub");
    w.T("chCTe", s.chCte);
    w.T("indAlteraToma", dfe::TIndicadorToStr(s.indAlteraToma));
    // The version is the configured one passed in by GerarCTeIni, so the same document gives this
    // section only under ve300.
    if (versao == TVersaoCTe::ve300) {
      const TTomaICMS& t = s.tomaICMS;
      w("tomaICMS");
      w.T("refNFe", t.refNFe);
      // The key says CNPJ, but the field behind it holds either a CNPJ or a CPF.
      w.T("CNPJ", t.refNF.CNPJCPF);
      w.T("mod", t.refNF.modelo);
      w.I("serie", t.refNF.serie);
      w.I("subserie", t.refNF.subserie);
      w.I("nro", t.refNF.nro);
      w.M("valor", t.refNF.valor);
      w.DH("dEmi", t.refNF.dEmi);
      w.T("refCte", t.refCte);
    }
  }
}

template <class L>
void Local(Escritor& w, const std::string& secao, const L& l) {
  // A place without document number, name and street counts as absent, even if the city is filled;
  // returning here keeps an empty section out of the text.
  if (l.CNPJCPF.empty() && l.xNome.empty() && l.xLgr.empty()) return;
  w(secao);
  w.T("CNPJCPF", l.CNPJCPF);
  w.T("xNome", l.xNome);
  w.T("xLgr", l.xLgr);
  w.T("nro", l.nro);
  w.T("xCpl", l.xCpl);
  w.T("xBairro", l.xBairro);
  w.I("cMun", l.cMun);
  w.T("xMun", l.xMun);
  w.T("UF", l.UF);
}

// The groups the import reads beyond the sections above, so that a document
// holding them comes back whole.
void Complementos(Escritor& w, const TCTe& c) {
  const TInfCTeNorm& n = c.infCTeNorm;
  // The places belong to different parties: collection to the sender, delivery to the recipient.
  Local(w, "locColeta", c.rem.locColeta);
  Local(w, "locEnt", c.dest.locEnt);
  const TRodo& r = n.rodo;
  // The same test that Normal uses for "Rodo", so CIOT is added to a section that already exists
  // and never makes one by itself.
  if (!r.RNTRC.empty()) {
    w("Rodo").T("CIOT", r.CIOT);
    for (int i = 0; i < r.valePed.Count(); ++i) {
      const auto& v = r.valePed.Items(i);
      w("valePed" + Num(i + 1, 3));
      w.T("CNPJForn", v.CNPJForn);
      w.T("nCompra", v.nCompra);
      w.T("CNPJPg", v.CNPJPg);
    }
    for (int i = 0; i < r.veic.Count(); ++i) {
      const auto& v = r.veic.Items(i);
      w("veic" + Num(i + 1, 3));
      w.T("cInt", v.cInt);
      w.T("RENAVAM", v.RENAVAM);
      w.T("placa", v.placa);
      w.I("tara", v.tara);
      w.I("capKG", v.capKG);
      w.I("capM3", v.capM3);
      w.T("tpProp", TpPropriedadeToStr(v.tpProp));
      w.T("tpVeic", TpVeiculoToStr(v.tpVeic));
      w.T("tpRod", dfe::TpRodadoToStr(v.tpRod));
      w.T("tpCar", dfe::TpCarroceriaToStr(v.tpCar));
      w.T("UF", v.UF);
      // The owner takes the vehicle's number, which is their only link: "prop002" belongs to
      // "veic002".
      w("prop" + Num(i + 1, 3));
      w.T("CNPJ", v.Prop.CNPJCPF);
      w.T("RNTRC", v.Prop.RNTRC);
      w.T("xNome", v.Prop.xNome);
      w.T("IE", v.Prop.IE);
      w.T("PropUF", v.Prop.UF);
      w.T("ProptpProp", dfe::TpPropToStr(v.Prop.tpProp));
    }
    for (int i = 0; i < r.lacRodo.Count(); ++i) w("lacre" + Num(i + 1, 3)).T("nLacre", r.lacRodo.Items(i).nLacre);
    for (int i = 0; i < r.moto.Count(); ++i) {
      w("moto" + Num(i + 1, 3));
      w.T("xNome", r.moto.Items(i).xNome);
      w.T("CPF", r.moto.Items(i).CPF);
    }
  }
  const TAereo& a = n.aereo;
  // The tariff's CL stands for the whole air group: when it is empty none of these keys are
  // written, whatever the other fields hold.
  if (!a.tarifa.CL.empty()) {
    w("aereo");
    w.I("nMinu", a.nMinu);
    w.T("nOCA", a.nOCA);
    w.D("dPrevAereo", a.dPrevAereo);
    w.T("xLAgEmi", a.xLAgEmi);
    w.T("IdT", a.IdT);
    w.T("CL", a.tarifa.CL);
    w.T("cTar", a.tarifa.cTar);
    w.M("vTar", a.tarifa.vTar);
    w.T("xDime", a.natCarga.xDime);
    w.T("cIMP", a.natCarga.cIMP);
    // Numbered keys here, not numbered sections: "cInfManu001", "cInfManu002" and so on, all
    // within "aereo".
    for (int i = 0; i < a.natCarga.cinfManu.Count(); ++i)
      w.T(("cInfManu" + Num(i + 1, 3)).c_str(), TpInfManuToStr(a.natCarga.cinfManu.Items(i).nInfManu));
  }
  const TAquav& q = n.aquav;
  // The ship's name marks the waterway group as present, and the barges depend on it too.
  if (!q.xNavio.empty()) {
    w("aquav");
    w.M("vPrest", q.vPrest);
    w.M("vAFRMM", q.vAFRMM);
    w.T("nBooking", q.nBooking);
    w.T("nCtrl", q.nCtrl);
    w.T("xNavio", q.xNavio);
    w.T("nViag", q.nViag);
    w.T("direc", TpDirecaoToStr(q.direc));
    w.T("prtEmb", q.prtEmb);
    w.T("prtTrans", q.prtTrans);
    w.T("prtDest", q.prtDest);
    w.T("tpNav", dfe::TpNavegacaoToStr(q.tpNav));
    w.T("irin", q.irin);
    // Each barge opens a section, so this loop has to follow the last key of "aquav".
    for (int i = 0; i < q.balsa.Count(); ++i) w("balsa" + Num(i + 1, 3)).T("xBalsa", q.balsa.Items(i).xBalsa);
  }
  const TFerrov& f = n.ferrov;
  // Rail is recognised by the document's mode of transport and not by a filled field, so a rail
  // document gets this section even with empty values.
  if (c.ide.modal == dfe::TpcteModal::mdFerroviario) {
    w("ferrov");
    w.T("tpTraf", TpTrafegoToStr(f.tpTraf));
    w.T("fluxo", f.fluxo);
    w.T("respFat", TrafegoMutuoToStr(f.trafMut.respFat));
    w.T("ferrEmi", TrafegoMutuoToStr(f.trafMut.ferrEmi));
    w.M("vFrete", f.vFrete);
    w.T("chCTeFerroOrigem", f.trafMut.chCTeFerroOrigem);
    w.T("idTrem", f.idTrem);
    for (int i = 0; i < f.ferroEnv.Count(); ++i) {
      const auto& e = f.ferroEnv.Items(i);
      w("ferroEnv" + Num(i + 1, 3));
      w.T("CNPJ", e.CNPJ);
      w.T("IE", e.IE);
      w.T("xNome", e.xNome);
      // Only the address fields of a railway are written, without country or phone, so neither
      // address helper fits.
      w.T("xLgr", e.enderFerro.xLgr);
      w.T("nro", e.enderFerro.nro);
      w.T("xCpl", e.enderFerro.xCpl);
      w.T("xBairro", e.enderFerro.xBairro);
      w.I("cMun", e.enderFerro.cMun);
      w.T("xMun", e.enderFerro.xMun);
      w.I("CEP", e.enderFerro.CEP);
      w.T("UF", e.enderFerro.UF);
    }
    for (int i = 0; i < f.detVag.Count(); ++i) {
      const auto& d = f.detVag.Items(i);
      w("detVag" + Num(i + 1, 3));
      w.I("nVag", d.nVag);
      w.M("cap", d.cap);
      w.T("tpVag", d.tpVag);
      w.M("pesoR", d.pesoR);
      w.M("pesoBC", d.pesoBC);
    }
  }
  // A zero start date means that the pipeline group was not filled.
  if (!n.duto.dIni.IsZero()) {
    w("duto");
    w.M("vTar", n.duto.vTar);
    w.D("dIni", n.duto.dIni);
    w.D("dFim", n.duto.dFim);
  }
  for (int i = 0; i < n.peri.Count(); ++i) {
    const auto& p = n.peri.Items(i);
    w("peri" + Num(i + 1, 3));
    w.T("nONU", p.nONU);
    w.T("xNomeAE", p.xNomeAE);
    w.T("xClaRisco", p.xClaRisco);
    w.T("grEmb", p.grEmb);
    w.T("qTotProd", p.qTotProd);
    w.T("qVolTipo", p.qVolTipo);
    w.T("pontoFulgor", p.pontoFulgor);
  }
  // The key of the annulled document decides; its issue date alone doesn't bring the section out.
  if (!c.infCteAnu.chCTe.empty()) {
    w("infCteAnu");
    w.T("chCte", c.infCteAnu.chCTe);
    w.D("dEmi", c.infCteAnu.dEmi);
  }
}

void GTV(Escritor& w, const TCTe& c) {
  // The GTV-e takes this path in place of Normal and Complementos, so those groups, taxes and
  // cargo included, are absent from its text.
  w("origem");
  EnderEmit(w, c.origem);
  w("destino");
  EnderEmit(w, c.destino);
  w("detGTV").N("qCarga", c.detGTV.qCarga);
  for (int i = 0; i < c.detGTV.infEspecie.Count(); ++i) {
    const auto& e = c.detGTV.infEspecie.Items(i);
    // One position is enough, since the document has a single detGTV. The event INI uses the same
    // prefix with two positions.
    w("infEspecie" + Num(i + 1, 3));
    w.T("tpEspecie", TEspecieToStr(e.tpEspecie));
    w.N("vEspecie", e.vEspecie);
    w.T("tpNumerario", tpNumerarioToStr(e.tpNumerario));
    w.T("xMoedaEstr", e.xMoedaEstr);
  }
  for (int i = 0; i < c.detGTV.infVeiculo.Count(); ++i) {
    const auto& v = c.detGTV.infVeiculo.Items(i);
    w("infVeiculo" + Num(i + 1, 3));
    w.T("placa", v.placa);
    w.T("UF", v.UF);
    w.T("RNTRC", v.RNTRC);
  }
}

void Fechamento(Escritor& w, const TCTe& c) {
  // Two digits in these two lists, "InfCteComp01" and "autXML01", where the lists above use three.
  for (int i = 0; i < c.infCteComp10.Count(); ++i) w("InfCteComp" + Num(i + 1, 2)).T("chCTe", c.infCteComp10.Items(i).chCTe);
  for (int i = 0; i < c.autXML.Count(); ++i) w("autXML" + Num(i + 1, 2)).T("CNPJCPF", c.autXML.Items(i).CNPJCPF);
  dfe::ini_formato::GravarInfRespTec(w, c.infRespTec);
  const TProcCTe& p = c.procCTe;
  // A zero status means there is no answer from the authority to record, so no protocol section is
  // written.
  if (p.cStat != 0) {
    w("procCTe");
    w.T("tpAmb", dfe::TpAmbToStr(p.tpAmb));
    w.T("verAplic", p.verAplic);
    w.T("chCTe", p.chCTe);
    w.DH("dhRecbto", p.dhRecbto);
    w.T("nProt", p.nProt);
    w.T("digVal", p.digVal);
    w.I("cStat", p.cStat);
    w.T("xMotivo", p.xMotivo);
  }
}

}  // namespace

std::string Conhecimento::GerarCTeIni() {
  const TCTe& c = *FCTe;
  // Checked before anything is built, so a document with an invalid key ends in the exception and
  // gives no partial text.
  if (!dfe::ValidarChave(c.infCTe.Id)) throw EVAZaCTeException("CTe Inconsistente para gerar INI. Chave Inválida.");
  // Model and version come from the configuration, not from the document. The configured model
  // picks the groups to write, while "ide" still shows the document's own number under mod.
  const TModeloCTe modelo = Configuracoes().Geral().ModeloDF();
  const TVersaoCTe versao = Configuracoes().Geral().VersaoDF();
  pu::TMemIniFile ini;
  // The writer fills the ini object declared above and starts with an empty section name, so each
  // group must open its section before writing a key.
  Escritor w{{ini, {}}};
  Identificacao(w, c, modelo);
  if (modelo == TModeloCTe::moGTVe)
    GTV(w, c);
  else {
    // Comes before Complementos, which adds to the "Rodo" section begun here.
    Normal(w, c, modelo, versao);
    Complementos(w, c);
  }
  Fechamento(w, c);
  std::string texto = ini.ToText();
  // Takes out blank lines, including runs of them, because each search starts again from the
  // beginning: three line breaks in a row become two, then one. Every pass shortens the text by
  // two characters, so the loop ends.
  for (size_t p; (p = texto.find("\r\n\r\n")) != std::string::npos;) texto.replace(p, 4, "\r\n");
  return texto;
}

}  // namespace cte
