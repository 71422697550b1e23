// The MDF-e as INI text: one section per group, numbered sections for lists.
#include <charconv>
#include <string>

#include "dfe/util.h"
#include "mdfe/ini_formato.h"
#include "mdfe/manifestos.h"
#include "platform/util/ini/ini.h"
#include "platform/util/numbers/numbers.h"

namespace mdfe {

namespace pu = platform::util;

namespace ini_formato {

std::string Numero(double v) {
  // to_chars/from_chars never look at the locale; FloatToString then gives
  // the plain form of the rounded value.
  char buf[64];
  // Fifteen digits hide the binary noise of a double: the sum 0.1 + 0.2 is held as
  // 0.30000000000000004, is written here as 0.3 and parses back to the double nearest 0.3.
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
  // Starting from v matters because from_chars leaves its target untouched on failure. The largest
  // double rounds up to 1.79769313486232e+308, which no longer fits, so v itself goes on.
  double arredondado = v;
  // The buffer has no terminating zero; r.ptr marks where the digits end.
  std::from_chars(buf, r.ptr, arredondado);
  // The text in buf can't be returned as it is: the general format turns to an exponent from 1e+15
  // upwards and below 0.0001, as in "1e-05".
  return pu::FloatToString(arredondado);
}

std::string TextoDeUmaLinha(std::string_view s) {
  std::string r;
  // Each break shrinks or keeps its length, so the result never outgrows the input and one
  // reservation is enough.
  r.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r' || s[i] == '\n') {
      // A CR LF pair counts as one break, so "a\r\nb" gives "a b", while "a\n\nb" gives two
      // blanks. The bound test comes first so that a CR at the very end does not read past the
      // text.
      if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
      r += ' ';
    } else {
      r += s[i];
    }
  }
  return r;
}

}  // namespace ini_formato

namespace {

using namespace ini_formato;

// Writes the keys of one section at a time.
struct Escritor : dfe::ini_formato::EscritorSecoes<Escritor> {
  // Free text such as infCpl may hold several lines; passing each text value through
  // TextoDeUmaLinha keeps it on the line of its key.
  void T(const char* k, const std::string& v) { ini.WriteString(s, k, TextoDeUmaLinha(v)); }
  void N(const char* k, double v) { ini.WriteString(s, k, Numero(v)); }
};

// Fills "ide", then one section per loading municipality and per route state, then "emit".
// Enumerated values go out as their table codes, which the import decodes with the matching StrTo
// functions.
void Identificacao(Escritor& w, const TMDFe& m) {
  const TIde& i = m.Ide;
  w("ide");
  w.I("cUF", i.cUF);
  w.T("tpEmit", TpEmitenteToStr(i.tpEmit));
  w.T("mod", i.modelo);
  w.I("serie", i.serie);
  w.I("nMDF", i.nMDF);
  w.I("cMDF", i.cMDF);
  w.T("modal", ModalToStr(i.modal));
  // The time goes with the date: the key and the document carry it.
  w.DH("dhEmi", i.dhEmi);
  w.T("tpEmis", dfe::TpEmisToStr(i.tpEmis));
  w.T("procEmi", dfe::procEmiToStr(i.procEmi));
  w.T("verProc", i.verProc);
  w.T("UFIni", i.UFIni);
  w.T("UFFim", i.UFFim);
  w.DH("dhIniViagem", i.dhIniViagem);
  w.T("tpTransp", TTransportadorToStr(i.tpTransp));
  w.T("indCanalVerde", dfe::TIndicadorToStr(i.indCanalVerde));
  w.T("indCarregaPosterior", dfe::TIndicadorToStr(i.indCarregaPosterior));
  // Sections count from 1 while the list counts from 0, so the first item goes to "CARR001". The
  // import stops at the first number it can't find, so the numbering must have no gaps.
  for (int k = 0; k < i.infMunCarrega.Count(); ++k) {
    const auto& c = i.infMunCarrega.Items(k);
    w("CARR" + Num(k + 1, 3));
    w.I("cMunCarrega", c.cMunCarrega);
    w.T("xMunCarrega", c.xMunCarrega);
  }
  for (int k = 0; k < i.infPercurso.Count(); ++k) w("PERC" + Num(k + 1, 3)).T("UFPer", i.infPercurso.Items(k).UFPer);

  const Temit& e = m.emit;
  w("emit");
  // CNPJCPF goes out under the shorter key "CNPJ". The import looks for "CNPJCPF" first and falls
  // back to this one.
  w.T("CNPJ", e.CNPJCPF);
  w.T("IE", e.IE);
  w.T("xNome", e.xNome);
  w.T("xFant", e.xFant);
  w.T("xLgr", e.enderEmit.xLgr);
  w.T("nro", e.enderEmit.nro);
  w.T("xCpl", e.enderEmit.xCpl);
  w.T("xBairro", e.enderEmit.xBairro);
  w.I("cMun", e.enderEmit.cMun);
  w.T("xMun", e.enderEmit.xMun);
  w.I("CEP", e.enderEmit.CEP);
  w.T("UF", e.enderEmit.UF);
  w.T("fone", e.enderEmit.fone);
  w.T("email", e.enderEmit.email);
}

// Selects no section of its own: the keys join the vehicle section the caller has just opened.
// That is why the owner's state is "UFProp", as "UF" there already holds the vehicle's.
void Proprietario(Escritor& w, const Tprop& p) {
  w.T("CNPJCPF", p.CNPJCPF);
  w.T("RNTRC", p.RNTRC);
  w.T("xNome", p.xNome);
  w.T("IE", p.IE);
  w.T("UFProp", p.UF);
  w.T("tpProp", dfe::TpPropToStr(p.tpProp));
}

void Pagamentos(Escritor& w, const TinfANTT& antt) {
  for (int k = 0; k < antt.infPag.Count(); ++k) {
    const auto& p = antt.infPag.Items(k);
    // The payment's number is the prefix of the numbers of its children, which is how the import
    // finds them again in a flat list of sections.
    const std::string n = Num(k + 1, 3);
    w("infPag" + n);
    w.T("xNome", p.xNome);
    w.T("idEstrangeiro", p.idEstrangeiro);
    w.T("CNPJCPF", p.CNPJCPF);
    w.N("vContrato", p.vContrato);
    w.T("indAltoDesemp", indAltoDesempToStr(p.indAltoDesemp));
    w.T("indPag", TIndPagToStr(p.indPag));
    w.N("vAdiant", p.vAdiant);
    w.T("indAntecipaAdiant", dfe::TIndicadorToStr(p.indAntecipaAdiant));
    w.T("tpAntecip", tpAntecipToStr(p.tpAntecip));
    for (int c = 0; c < p.Comp.Count(); ++c) {
      const auto& comp = p.Comp.Items(c);
      // Two numbers of three digits each: the second component of payment 1 is "Comp001002". The
      // import builds the same name, so both widths must change together.
      w("Comp" + n + Num(c + 1, 3));
      w.T("tpComp", TCompToStr(comp.tpComp));
      w.N("vComp", comp.vComp);
      w.T("xComp", comp.xComp);
    }
    for (int c = 0; c < p.infPrazo.Count(); ++c) {
      const auto& pz = p.infPrazo.Items(c);
      w("infPrazo" + n + Num(c + 1, 3));
      w.I("nParcela", pz.nParcela);
      w.D("dVenc", pz.dVenc);
      w.N("vParcela", pz.vParcela);
    }
    // One section per payment, so it carries the payment's number alone. All the ways of paying
    // are written here, and the import keeps the first filled one: PIX, then CNPJIPEF, then bank
    // and branch.
    w("infBanc" + n);
    w.T("PIX", p.infBanc.PIX);
    w.T("CNPJIPEF", p.infBanc.CNPJIPEF);
    w.T("codBanco", p.infBanc.codBanco);
    w.T("codAgencia", p.infBanc.codAgencia);
  }
}

// prefixo already holds the numbers of the owner, so one routine serves the seals at each level:
// "lacRodo" gives "lacRodo001", and "lacUnidTransp001002001" gives "lacUnidTransp001002001001". An
// empty list writes nothing.
void Lacres(Escritor& w, const std::string& prefixo, const TlacresCollection& lista) {
  for (int k = 0; k < lista.Count(); ++k) w(prefixo + Num(k + 1, 3)).T("nLacre", lista.Items(k).nLacre);
}

// Writes the road group in the order of the document: the infANTT parts, the tractor with its
// drivers, the trailers and the seals. Lists inside infANTT get top-level sections, since the INI
// has no nesting.
void Rodoviario(Escritor& w, const Trodo& r) {
  w("Rodo").T("codAgPorto", r.codAgPorto);
  const TinfANTT& antt = r.infANTT;
  w("infANTT").T("RNTRC", antt.RNTRC);
  for (int k = 0; k < antt.infCIOT.Count(); ++k) {
    w("infCIOT" + Num(k + 1, 3));
    w.T("CIOT", antt.infCIOT.Items(k).CIOT);
    w.T("CNPJCPF", antt.infCIOT.Items(k).CNPJCPF);
  }
  // The unnumbered section holds the one value shared by all toll devices; the devices themselves
  // follow as "disp001", "disp002" and so on.
  w("valePed").T("categCombVeic", categCombVeicToStr(antt.valePed.categCombVeic));
  for (int k = 0; k < antt.valePed.disp.Count(); ++k) {
    const auto& d = antt.valePed.disp.Items(k);
    w("disp" + Num(k + 1, 3));
    w.T("CNPJForn", d.CNPJForn);
    w.T("CNPJPg", d.CNPJPg);
    w.T("nCompra", d.nCompra);
    w.N("vValePed", d.vValePed);
    w.T("tpValePed", tpValePedToStr(d.tpValePed));
  }
  for (int k = 0; k < antt.infContratante.Count(); ++k) {
    const auto& c = antt.infContratante.Items(k);
    w("infContratante" + Num(k + 1, 3));
    w.T("CNPJCPF", c.CNPJCPF);
    w.T("idEstrangeiro", c.idEstrangeiro);
    w.T("xNome", c.xNome);
    // As in the document: the contract goes only with its number and value.
    if (!c.infContrato.NroContrato.empty() && c.infContrato.vContratoGlobal != 0) {
      w.T("NroContrato", c.infContrato.NroContrato);
      w.N("vContratoGlobal", c.infContrato.vContratoGlobal);
    }
  }
  Pagamentos(w, antt);

  const TveicTracao& v = r.veicTracao;
  // A tractor without a plate is left out together with its owner, and the import tests the same
  // key. The drivers below have sections of their own and are written either way.
  if (!v.placa.empty()) {
    w("veicTracao");
    w.T("cInt", v.cInt);
    w.T("placa", v.placa);
    w.T("RENAVAM", v.RENAVAM);
    w.I("tara", v.tara);
    w.I("capKG", v.capKG);
    w.I("capM3", v.capM3);
    w.T("tpRod", dfe::TpRodadoToStr(v.tpRod));
    w.T("tpCar", dfe::TpCarroceriaToStr(v.tpCar));
    w.T("UF", v.UF);
    Proprietario(w, v.prop);
  }
  for (int k = 0; k < v.condutor.Count(); ++k) {
    w("moto" + Num(k + 1, 3));
    w.T("CPF", v.condutor.Items(k).CPF);
    w.T("xNome", v.condutor.Items(k).xNome);
  }
  for (int k = 0; k < r.veicReboque.Count(); ++k) {
    const auto& b = r.veicReboque.Items(k);
    // Trailers use two digits, "reboque01", unlike the three of most lists here. The import asks
    // for exactly this width.
    w("reboque" + Num(k + 1, 2));
    w.T("cInt", b.cInt);
    w.T("placa", b.placa);
    w.T("RENAVAM", b.RENAVAM);
    w.I("tara", b.tara);
    w.I("capKG", b.capKG);
    w.I("capM3", b.capM3);
    w.T("tpCar", dfe::TpCarroceriaToStr(b.tpCar));
    w.T("UF", b.UF);
    Proprietario(w, b.prop);
  }
  Lacres(w, "lacRodo", r.lacRodo);
}

void Aereo(Escritor& w, const Taereo& a) {
  w("aereo");
  // Without "nac" the import skips the whole group.
  w.T("nac", a.nac);
  w.T("matr", a.matr);
  w.T("nVoo", a.nVoo);
  w.T("cAerEmb", a.cAerEmb);
  w.T("cAerDes", a.cAerDes);
  w.D("dVoo", a.dVoo);
}

void Aquaviario(Escritor& w, const Taquav& a) {
  // The import enters this group only when CNPJAgeNav or irin is filled, so the lists below come
  // back only together with one of them.
  w("aquav");
  w.T("CNPJAgeNav", a.CNPJAgeNav);
  w.T("irin", a.irin);
  w.T("tpEmb", a.tpEmb);
  w.T("cEmbar", a.cEmbar);
  w.T("xEmbar", a.xEmbar);
  // The key is "nViag" although the field is nViagem; the import reads it under the same short
  // name.
  w.T("nViag", a.nViagem);
  w.T("cPrtEmb", a.cPrtEmb);
  w.T("cPrtDest", a.cPrtDest);
  w.T("prtTrans", a.prtTrans);
  // tpNav is optional. Leaving the key out keeps "not set" apart from a real code, and the import
  // then leaves the field unset too.
  if (a.tpNav) w.T("tpNav", dfe::TpNavegacaoToStr(*a.tpNav));
  for (int k = 0; k < a.infTermCarreg.Count(); ++k) {
    // Terminals are numbered without padding, "infTermCarreg1" and later "infTermCarreg10"; the
    // import builds the names in the same way.
    w("infTermCarreg" + std::to_string(k + 1));
    w.T("cTermCarreg", a.infTermCarreg.Items(k).cTermCarreg);
    w.T("xTermCarreg", a.infTermCarreg.Items(k).xTermCarreg);
  }
  for (int k = 0; k < a.infTermDescarreg.Count(); ++k) {
    w("infTermDescarreg" + std::to_string(k + 1));
    w.T("cTermDescarreg", a.infTermDescarreg.Items(k).cTermDescarreg);
    w.T("xTermDescarreg", a.infTermDescarreg.Items(k).xTermDescarreg);
  }
  for (int k = 0; k < a.infEmbComb.Count(); ++k) {
    w("infEmbComb" + Num(k + 1, 2));
    w.T("cEmbComb", a.infEmbComb.Items(k).cEmbComb);
    w.T("xBalsa", a.infEmbComb.Items(k).xBalsa);
  }
  for (int k = 0; k < a.infUnidCargaVazia.Count(); ++k) {
    w("infUnidCargaVazia" + Num(k + 1, 3));
    w.T("idUnidCargaVazia", a.infUnidCargaVazia.Items(k).idUnidCargaVazia);
    w.T("tpUnidCargaVazia", dfe::UnidCargaToStr(a.infUnidCargaVazia.Items(k).tpUnidCargaVazia));
  }
  for (int k = 0; k < a.infUnidTranspVazia.Count(); ++k) {
    w("infUnidTranspVazia" + Num(k + 1, 3));
    w.T("idUnidTranspVazia", a.infUnidTranspVazia.Items(k).idUnidTranspVazia);
    w.T("tpUnidTranspVazia", dfe::UnidTranspToStr(a.infUnidTranspVazia.Items(k).tpUnidTranspVazia));
  }
}

void Ferroviario(Escritor& w, const Tferrov& f) {
  // xPref decides whether the import reads this group, the wagons included.
  w("ferrov");
  w.T("xPref", f.xPref);
  w.DH("dhTrem", f.dhTrem);
  w.T("xOri", f.xOri);
  w.T("xDest", f.xDest);
  w.I("qVag", f.qVag);
  for (int k = 0; k < f.vag.Count(); ++k) {
    const auto& v = f.vag.Items(k);
    // Each wagon has its own section, "vag001" onwards, and the import follows them for as long as
    // "serie" is there.
    w("vag" + Num(k + 1, 3));
    w.T("serie", v.serie);
    w.I("nVag", v.nVag);
    w.I("nSeq", v.nSeq);
    w.N("TU", v.TU);
    w.N("pesoBC", v.pesoBC);
    w.N("pesoR", v.pesoR);
    w.T("tpVag", v.tpVag);
  }
}

// The children of a document carry only the document's position, whatever
// its kind; d is the municipality's and the document's numbers.
template <class Doc>
void Filhos(Escritor& w, const std::string& d, const Doc& doc, const TinfEntregaParcial* parcial) {
  for (int k = 0; k < doc.peri.Count(); ++k) {
    const auto& p = doc.peri.Items(k);
    // For municipality 1 and document 2, d is "001002" and the first section here is
    // "peri001002001". Nothing in the name tells which kind of document it belongs to, hence the
    // check in ConferirPosicoes.
    w("peri" + d + Num(k + 1, 3));
    w.T("nONU", p.nONU);
    w.T("xNomeAE", p.xNomeAE);
    w.T("xClaRisco", p.xClaRisco);
    w.T("grEmb", p.grEmb);
    w.T("qTotProd", p.qTotProd);
    w.T("qVolTipo", p.qVolTipo);
  }
  // Only the CT-e passes a partial delivery; NF-e and MDF-e pass null. There is one per document,
  // so the section ends with d and has no number of its own.
  if (parcial) {
    w("infEntregaParcial" + d);
    w.N("qtdTotal", parcial->qtdTotal);
    w.N("qtdParcial", parcial->qtdParcial);
  }
  for (int k = 0; k < doc.infUnidTransp.Count(); ++k) {
    const auto& t = doc.infUnidTransp.Items(k);
    // Each level adds three digits to its parent's number: document "001002", transport unit
    // "001002001", cargo unit "001002001001". Seals add three more.
    const std::string n = d + Num(k + 1, 3);
    w("infUnidTransp" + n);
    w.T("idUnidTransp", t.idUnidTransp);
    w.N("qtdRat", t.qtdRat);
    w.T("tpUnidTransp", dfe::UnidTranspToStr(t.tpUnidTransp));
    Lacres(w, "lacUnidTransp" + n, t.lacUnidTransp);
    for (int c = 0; c < t.infUnidCarga.Count(); ++c) {
      const auto& u = t.infUnidCarga.Items(c);
      const std::string nc = n + Num(c + 1, 3);
      w("infUnidCarga" + nc);
      w.T("idUnidCarga", u.idUnidCarga);
      w.N("qtdRat", u.qtdRat);
      w.T("tpUnidCarga", dfe::UnidCargaToStr(u.tpUnidCarga));
      Lacres(w, "lacUnidCarga" + nc, u.lacUnidCarga);
    }
  }
}

// The partial delivery is not counted here: this test is made on NF-e and MDF-e items, which never
// write one.
template <class Doc>
bool TemFilhos(const Doc& doc) {
  return doc.peri.Count() > 0 || doc.infUnidTransp.Count() > 0;
}

// A CT-e, an NF-e and an MDF-e at the same position of a municipality would
// share their children's sections, and the import would give every one of
// them the children of all. Those children belong to the first kind at the
// position (CT-e, then NF-e, then MDF-e); the others there must have none.
void ConferirPosicoes(const TinfMunDescargaCollectionItem& m, int municipio) {
  // Both loops run over the whole municipality before anything is thrown, so one message covers
  // it.
  bool ok = true;
  // With two CT-es in the municipality, the NF-es at indexes 0 and 1 must have no children, while
  // the one at index 2 has its position to itself and may have them.
  for (int j = 0; j < m.infNFe.Count(); ++j) ok = ok && !(j < m.infCTe.Count() && TemFilhos(m.infNFe.Items(j)));
  // An MDF-e comes last in the order, so it gives way to both other lists: with one CT-e and three
  // NF-es, children are allowed from the fourth MDF-e on.
  for (int j = 0; j < m.infMDFeTransp.Count(); ++j)
    ok = ok && !((j < m.infCTe.Count() || j < m.infNFe.Count()) && TemFilhos(m.infMDFeTransp.Items(j)));
  // The exception leaves GerarMDFeIni before any text is returned, so no partial INI reaches the
  // caller.
  if (!ok)
    throw EVAZaMDFeException(
        "MDFe Inconsistente para gerar INI. Documentos de tipos diferentes na mesma posição do município de "
        "descarregamento " +
        std::to_string(municipio) + " com unidades de transporte ou produtos perigosos.");
}

void Documentos(Escritor& w, const TinfDoc& doc) {
  for (int i = 0; i < doc.infMunDescarga.Count(); ++i) {
    const auto& m = doc.infMunDescarga.Items(i);
    // The check runs before this municipality's sections are written and gets the number counted
    // from 1, as it appears in the section names and in the message.
    ConferirPosicoes(m, i + 1);
    const std::string n = Num(i + 1, 3);
    w("DESC" + n);
    w.I("cMunDescarga", m.cMunDescarga);
    w.T("xMunDescarga", m.xMunDescarga);
    for (int j = 0; j < m.infCTe.Count(); ++j) {
      const auto& c = m.infCTe.Items(j);
      // Numbering starts again at 001 for each kind, so the first CT-e and the first NF-e of
      // municipality 2 both have d equal to "002001". Their own sections differ by prefix, but the
      // children's do not.
      const std::string d = n + Num(j + 1, 3);
      w("infCTe" + d);
      w.T("chCTe", c.chCTe);
      w.T("SegCodBarra", c.SegCodBarra);
      w.T("indReentrega", c.indReentrega);
      Filhos(w, d, c, &c.infEntregaParcial);
    }
    for (int j = 0; j < m.infNFe.Count(); ++j) {
      const auto& c = m.infNFe.Items(j);
      const std::string d = n + Num(j + 1, 3);
      w("infNFe" + d);
      w.T("chNFe", c.chNFe);
      w.T("SegCodBarra", c.SegCodBarra);
      w.T("indReentrega", c.indReentrega);
      Filhos(w, d, c, nullptr);
    }
    for (int j = 0; j < m.infMDFeTransp.Count(); ++j) {
      const auto& c = m.infMDFeTransp.Items(j);
      const std::string d = n + Num(j + 1, 3);
      w("infMDFeTransp" + d);
      w.T("chMDFe", c.chMDFe);
      w.T("indReentrega", c.indReentrega);
      Filhos(w, d, c, nullptr);
    }
  }
}

// Writes what belongs to the manifest as a whole, whatever its transport mode: insurance, main
// product, totals, seals, authorised readers, additional information and protocol.
void Fechamento(Escritor& w, const TMDFe& m) {
  for (int k = 0; k < m.seg.Count(); ++k) {
    const auto& s = m.seg.Items(k);
    const std::string n = Num(k + 1, 3);
    w("seg" + n);
    w.T("respSeg", RspSeguroMDFeToStr(s.respSeg));
    w.T("CNPJCPF", s.CNPJCPF);
    w.T("xSeg", s.xSeg);
    w.T("CNPJ", s.CNPJ);
    w.T("nApol", s.nApol);
    // The endorsements carry the insurance number first, so the third one of insurance 2 is
    // "aver002003".
    for (int a = 0; a < s.aver.Count(); ++a) w("aver" + n + Num(a + 1, 3)).T("nAver", s.aver.Items(a).nAver);
  }
  const TprodPred& p = m.prodPred;
  w("prodPred");
  w.T("tpCarga", TCargaToStr(p.tpCarga));
  w.T("xProd", p.xProd);
  w.T("cEAN", p.cEAN);
  w.T("NCM", p.NCM);
  // Both places hold the same keys, so one body writes them; the pointers avoid copying the two
  // structures.
  for (auto [secao, local] : {std::pair{"infLocalCarrega", &p.infLocalCarrega},
                              std::pair{"infLocalDescarrega", &p.infLocalDescarrega}}) {
    w(secao);
    w.I("CEP", local->CEP);
    w.N("latitude", local->latitude);
    w.N("longitude", local->longitude);
  }
  const Ttot& t = m.tot;
  w("tot");
  w.I("qCTe", t.qCTe);
  w.I("qNFe", t.qNFe);
  w.I("qMDFe", t.qMDFe);
  w.N("vCarga", t.vCarga);
  w.N("qCarga", t.qCarga);
  w.T("cUnid", dfe::UnidMedToStr(t.cUnid));
  // Read by the import and written by the document when set.
  w.I("qCT", t.qCT);
  w.I("qNF", t.qNF);
  // These are the seals of the manifest itself; those of the road group go under "lacRodo" and
  // those of the units under their own prefixes.
  Lacres(w, "lacres", m.lacres);
  // Written with two digits, "autXML01". The import tries this form first and also takes three
  // digits.
  for (int k = 0; k < m.autXML.Count(); ++k) w("autXML" + Num(k + 1, 2)).T("CNPJCPF", m.autXML.Items(k).CNPJCPF);
  w("infAdic");
  w.T("infAdFisco", m.infAdic.infAdFisco);
  w.T("infCpl", m.infAdic.infCpl);
  dfe::ini_formato::GravarInfRespTec(w, m.infRespTec);
  const TProcMDFe& pr = m.procMDFe;
  // Written even when there is no protocol yet. The import tells the two cases apart by nProt and
  // ignores the section when that is empty.
  w("procMDFe");
  w.T("tpAmb", dfe::TpAmbToStr(pr.tpAmb));
  w.T("verAplic", pr.verAplic);
  w.T("chMDFe", pr.chMDFe);
  w.T("dhRecbto", DataHora(pr.dhRecbto));
  w.T("nProt", pr.nProt);
  w.T("digVal", pr.digVal);
  w.I("cStat", pr.cStat);
  w.T("xMotivo", pr.xMotivo);
  // The layout version decides what the document holds; last, so that the
  // text still opens with "ide".
  w("infMDFe").N("versao", m.infMDFe.versao);
}

}  // namespace

std::string TManifesto::GerarMDFeIni() {
  const TMDFe& m = FMDFe;
  // Tested before any section is built: a manifest whose Id holds no valid key raises an exception
  // and gives no text.
  if (!dfe::ValidarChave(m.infMDFe.Id)) throw EVAZaMDFeException("MDFe Inconsistente para gerar INI. Chave Inválida.");
  pu::TMemIniFile ini;
  Escritor w{{ini, {}}};
  Identificacao(w, m);
  // Only the group of the chosen mode is exported. Data left in another mode's structure does not
  // reach the text.
  switch (m.Ide.modal) {
    case TModalMDFe::moRodoviario: Rodoviario(w, m.rodo); break;
    case TModalMDFe::moAereo: Aereo(w, m.aereo); break;
    case TModalMDFe::moAquaviario: Aquaviario(w, m.aquav); break;
    case TModalMDFe::moFerroviario: Ferroviario(w, m.ferrov); break;
  }
  Documentos(w, m.infDoc);
  Fechamento(w, m);
  std::string texto = ini.ToText();
  // Removes blank lines. Searching again from the start after each replacement also closes longer
  // runs: three line ends in a row become two, then one.
  for (size_t p; (p = texto.find("\r\n\r\n")) != std::string::npos;) texto.replace(p, 4, "\r\n");
  return texto;
}

// Exports the first manifest alone, even when the list holds more; an empty list gives an empty
// text instead of an exception.
std::string TManifestos::GerarIni() { return Count() == 0 ? std::string() : Items(0).GerarMDFeIni(); }

}  // namespace mdfe
