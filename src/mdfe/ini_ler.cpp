// The MDF-e filled from INI text: the sections of the export and the
// alternative names other programs send.
#include <string>

#include "dfe/code_tables.h"
#include "mdfe/ini_formato.h"
#include "mdfe/manifestos.h"
#include "platform/util/dates/datetime.h"
#include "platform/util/ini/ini.h"
#include "platform/util/numbers/numbers.h"

namespace mdfe {

namespace pu = platform::util;

namespace {

using ini_formato::Num;

// Calling r with a name selects the section that the later reads use. Any loop or helper that
// selects another one moves this position, so the keys of a section have to be read before its
// children are looked for.
struct Leitor : dfe::ini_formato::LeitorSecoes<Leitor> {
  using LeitorSecoes::Existe;
  // Looks up a section by name without moving the current position. The using line above is needed
  // because this overload would otherwise hide the inherited one without arguments.
  bool Existe(const std::string& secao) const { return ini.SectionExists(secao); }
  // A party is named by its foreign id or else by its CNPJ/CPF.
  bool SegueParte() const { return T("CNPJCPF", T("idEstrangeiro", "FIM")) != "FIM"; }
};

void Identificacao(Leitor& r, TMDFe& m, TConfiguracoesMDFe& conf) {
  bool& ok = r.ok;
  // A text without a version takes the configured one, turned into text first so that both cases
  // go through the same conversion. Text that is not a number gives 0.
  m.infMDFe.versao = pu::StringToFloatDef(r("infMDFe").T("versao", VersaoMDFeToStr(conf.Geral().VersaoDF())), 0);
  TIde& i = m.Ide;
  r("ide");
  // The defaults are table codes, not enumerators, so a missing key is decoded by the same
  // function as one that is present.
  i.tpEmit = StrToTpEmitente(ok, r.T("tpEmit", "1"));
  i.modelo = r.T("mod", "58");
  i.serie = r.I("serie", 1);
  i.nMDF = r.I("nMDF");
  i.cMDF = r.I("cMDF");
  i.modal = StrToModal(ok, r.T("modal", "1"));
  i.dhEmi = r.D("dhEmi");
  // The emission form falls back to the configured one, not to a fixed code.
  i.tpEmis = dfe::StrToTpEmis(ok, r.T("tpEmis", dfe::TpEmisToStr(conf.Geral().FormaEmissao())));
  i.procEmi = dfe::StrToprocEmi(ok, r.T("procEmi", "0"));
  i.verProc = r.T("verProc", "VAZaMDFe");
  i.UFIni = r.T("UFIni");
  i.UFFim = r.T("UFFim");
  i.tpTransp = StrToTTransportador(ok, r.T("tpTransp", "1"));

  // Selecting and testing happen in the loop condition, so the body already reads from the right
  // section. The list ends at the first missing number: with CARR001 and CARR003 alone, just the
  // first is taken.
  for (int k = 1; r("CARR" + Num(k, 3)).Segue("xMunCarrega", true); ++k) {
    auto& c = i.infMunCarrega.New();
    c.cMunCarrega = r.I("cMunCarrega");
    c.xMunCarrega = r.T("xMunCarrega");
  }
  for (int k = 1; r("PERC" + Num(k, 3)).Segue("UFPer", true); ++k) i.infPercurso.New().UFPer = r.T("UFPer");

  // The two loops above left the reader on the section where they stopped, so "ide" must be
  // selected again before its remaining keys.
  r("ide");
  i.dhIniViagem = r.D("dhIniViagem");
  i.indCanalVerde = dfe::StrToTIndicador(ok, r.T("indCanalVerde", "0"));
  i.indCarregaPosterior = dfe::StrToTIndicador(ok, r.T("indCarregaPosterior", "0"));

  Temit& e = m.emit;
  r("emit");
  // The inner read supplies the default of the outer one, so "CNPJCPF" wins and the exported key
  // "CNPJ" is used when it is missing.
  e.CNPJCPF = r.T("CNPJCPF", r.T("CNPJ"));
  e.IE = r.T("IE");
  e.xNome = r.T("xNome");
  e.xFant = r.T("xFant");
  e.enderEmit.xLgr = r.T("xLgr");
  e.enderEmit.nro = r.T("nro");
  e.enderEmit.xCpl = r.T("xCpl");
  e.enderEmit.xBairro = r.T("xBairro");
  e.enderEmit.cMun = r.I("cMun");
  e.enderEmit.xMun = r.T("xMun");
  e.enderEmit.CEP = r.I("CEP");
  e.enderEmit.UF = r.T("UF");
  e.enderEmit.fone = r.T("fone");
  e.enderEmit.email = r.T("email");

  // Read last because its default is derived from the issuer's state, which is known only after
  // the "emit" section. It needs "ide" selected once more.
  i.cUF = r("ide").I("cUF", dfe::UFtoCUF(e.enderEmit.UF));
}

// Mirrors the export's Pagamentos. The payment's own keys are read first, since the search for its
// components moves the reader to other sections.
void Pagamentos(Leitor& r, TinfANTT& antt) {
  bool& ok = r.ok;
  for (int k = 1; r("infPag" + Num(k, 3)).SegueParte(); ++k) {
    const std::string n = Num(k, 3);
    auto& p = antt.infPag.New();
    p.xNome = r.T("xNome");
    p.idEstrangeiro = r.T("idEstrangeiro");
    // A foreign id excludes the CNPJ/CPF: when the text has both, the second is dropped.
    if (p.idEstrangeiro.empty()) p.CNPJCPF = r.T("CNPJCPF");
    p.vContrato = r.N("vContrato");
    p.indAltoDesemp = StrToindAltoDesemp(ok, r.T("indAltoDesemp"));
    p.indPag = StrToTIndPag(ok, r.T("indPag", "0"));
    p.vAdiant = r.N("vAdiant");
    p.indAntecipaAdiant = dfe::StrToTIndicador(ok, r.T("indAntecipaAdiant", "0"));
    p.tpAntecip = StrTotpAntecip(ok, r.T("tpAntecip"));
    // n ties the components to their payment: those of payment 2 are looked for as "Comp002001",
    // "Comp002002" and so on, until "vComp" is missing.
    for (int c = 1; r("Comp" + n + Num(c, 3)).Segue("vComp"); ++c) {
      auto& comp = p.Comp.New();
      comp.tpComp = StrToTComp(ok, r.T("tpComp", "01"));
      comp.vComp = r.N("vComp");
      comp.xComp = r.T("xComp");
    }
    // Instalments count only when indPag, decoded above, is ipPrazo; for other values their
    // sections are ignored even if present.
    if (p.indPag == TIndPag::ipPrazo)
      for (int c = 1; r("infPrazo" + n + Num(c, 3)).Segue("vParcela"); ++c) {
        auto& pz = p.infPrazo.New();
        pz.nParcela = r.I("nParcela", 1);
        pz.dVenc = r.D("dVenc");
        pz.vParcela = r.N("vParcela");
      }
    if (r("infBanc" + n).Existe()) {
      p.infBanc.PIX = r.T("PIX");
      // Only one way of paying is kept. With a PIX key, the CNPJIPEF and the bank data in the same
      // section are passed over; with CNPJIPEF alone, the bank data are.
      if (p.infBanc.PIX.empty()) p.infBanc.CNPJIPEF = r.T("CNPJIPEF");
      if (p.infBanc.PIX.empty() && p.infBanc.CNPJIPEF.empty()) {
        p.infBanc.codBanco = r.T("codBanco");
        p.infBanc.codAgencia = r.T("codAgencia");
      }
    }
  }
}

// Reads from the vehicle section the caller has selected, as the export writes it. iePadrao stands
// in for a missing IE: "ISENTO" for the tractor, empty for a trailer.
void Proprietario(Leitor& r, Tprop& p, const std::string& iePadrao) {
  p.CNPJCPF = r.T("CNPJCPF");
  p.RNTRC = r.T("RNTRC");
  p.xNome = r.T("xNome");
  p.IE = r.T("IE", iePadrao);
  p.UF = r.T("UFProp");
  p.tpProp = dfe::StrToTpProp(r.ok, r.T("tpProp", "0"));
}

// Items are appended to the list until a number has no "nLacre". The reader is then left on that
// last section, so callers must select their own again before reading further keys.
void Lacres(Leitor& r, const std::string& prefixo, TlacresCollection& lista) {
  for (int k = 1; r(prefixo + Num(k, 3)).Segue("nLacre"); ++k) lista.New().nLacre = r.T("nLacre");
}

// Called for any transport mode; what gets filled depends on the sections present, not on the mode
// in "ide".
void Rodoviario(Leitor& r, Trodo& rodo) {
  bool& ok = r.ok;
  rodo.codAgPorto = r("Rodo").T("codAgPorto");
  TinfANTT& antt = rodo.infANTT;
  // The document writes infANTT for any of its parts, so any of them brings
  // the group in, the toll devices and the payments included.
  if (!r("infANTT").T("RNTRC").empty() || r.Existe("infCIOT001") || r.Existe("valePed001") ||
      r.Existe("infContratante001") || r.Existe("disp001") || r.Existe("infPag001")) {
    antt.RNTRC = r("infANTT").T("RNTRC");
    for (int k = 1; r("infCIOT" + Num(k, 3)).Segue("CNPJCPF"); ++k) {
      auto& c = antt.infCIOT.New();
      c.CIOT = r.T("CIOT");
      c.CNPJCPF = r.T("CNPJCPF");
    }
    antt.valePed.categCombVeic = StrTocategCombVeic(ok, r("valePed").T("categCombVeic"));
    for (int k = 1;; ++k) {
      // Each number is tried as "disp001" first and as "valePed001" after it, so a text may use
      // either name. The unnumbered "valePed" read above is a different section.
      if (!r("disp" + Num(k, 3)).Existe()) r("valePed" + Num(k, 3));
      // The test applies to whichever section was selected, so an existing "disp002" without
      // CNPJForn ends the list and "valePed002" is not tried.
      if (!r.Segue("CNPJForn")) break;
      auto& d = antt.valePed.disp.New();
      d.CNPJForn = r.T("CNPJForn");
      d.CNPJPg = r.T("CNPJPg");
      d.nCompra = r.T("nCompra");
      d.vValePed = r.N("vValePed");
      d.tpValePed = StrTotpValePed(ok, r.T("tpValePed"));
    }
    for (int k = 1; r("infContratante" + Num(k, 3)).SegueParte(); ++k) {
      auto& c = antt.infContratante.New();
      c.CNPJCPF = r.T("CNPJCPF");
      c.idEstrangeiro = r.T("idEstrangeiro");
      c.xNome = r.T("xNome");
      c.infContrato.NroContrato = r.T("NroContrato");
      c.infContrato.vContratoGlobal = r.N("vContratoGlobal");
    }
    if (r.Existe("infPag001")) Pagamentos(r, antt);
  }

  TveicTracao& v = rodo.veicTracao;
  r("veicTracao");
  // Without a plate the vehicle fields keep their defaults; the export leaves the section out in
  // the same case.
  if (!r.T("placa").empty()) {
    v.cInt = r.T("cInt");
    v.placa = r.T("placa");
    v.RENAVAM = r.T("RENAVAM");
    v.tara = r.I("tara");
    v.capKG = r.I("capKG");
    v.capM3 = r.I("capM3");
    v.tpRod = dfe::StrToTpRodado(ok, r.T("tpRod", "01"));
    v.tpCar = dfe::StrToTpCarroceria(ok, r.T("tpCar", "00"));
    v.UF = r.T("UF");
  }
  // The reader is still on "veicTracao" here, since nothing above selected another section. The
  // owner is looked for even when the plate is missing.
  if (!r.T("CNPJCPF").empty()) Proprietario(r, v.prop, "ISENTO");
  // Drivers are stored inside the tractor but come from sections of their own, so they are read
  // with or without a plate.
  for (int k = 1; r("moto" + Num(k, 3)).Segue("xNome"); ++k) {
    auto& c = v.condutor.New();
    c.xNome = r.T("xNome");
    c.CPF = r.T("CPF");
  }
  for (int k = 1; r("reboque" + Num(k, 2)).Segue("placa"); ++k) {
    auto& b = rodo.veicReboque.New();
    b.cInt = r.T("cInt");
    b.placa = r.T("placa");
    b.RENAVAM = r.T("RENAVAM");
    b.tara = r.I("tara");
    b.capKG = r.I("capKG");
    b.capM3 = r.I("capM3");
    b.tpCar = dfe::StrToTpCarroceria(ok, r.T("tpCar", "00"));
    b.UF = r.T("UF");
    // A trailer without an owner's CNPJ/CPF has prop left as New created it, so the defaults of
    // Proprietario are not applied to it.
    if (!r.T("CNPJCPF").empty()) Proprietario(r, b.prop, "");
  }
  Lacres(r, "lacRodo", rodo.lacRodo);
}

// Tries air, water and rail one after the other. Each has a key that decides whether the rest of
// its group is read, so a road manifest normally passes through with these three left empty.
void OutrosModais(Leitor& r, TMDFe& m) {
  bool& ok = r.ok;
  Taereo& a = m.aereo;
  a.nac = r("aereo").T("nac");
  if (!a.nac.empty()) {
    a.matr = r.T("matr");
    a.nVoo = r.T("nVoo");
    a.cAerEmb = r.T("cAerEmb");
    a.cAerDes = r.T("cAerDes");
    a.dVoo = r.D("dVoo");
  }

  Taquav& q = m.aquav;
  r("aquav");
  q.CNPJAgeNav = r.T("CNPJAgeNav");
  q.irin = r.T("irin");
  // Either of the two identifiers is enough to bring the group in; with both empty, the terminals,
  // vessels and empty units are not looked for.
  if (!q.CNPJAgeNav.empty() || !q.irin.empty()) {
    q.tpEmb = r.T("tpEmb");
    q.cEmbar = r.T("cEmbar");
    q.xEmbar = r.T("xEmbar");
    q.nViagem = r.T("nViag");
    q.cPrtEmb = r.T("cPrtEmb");
    q.cPrtDest = r.T("cPrtDest");
    q.prtTrans = r.T("prtTrans");
    // A missing or empty key leaves the optional unset, as the export does in the opposite
    // direction.
    if (const std::string nav = r.T("tpNav"); !nav.empty()) q.tpNav = dfe::StrToTpNavegacao(ok, nav);
    // The number is not padded, so "infTermCarreg1" is found and "infTermCarreg001" is not.
    for (int k = 1; r("infTermCarreg" + std::to_string(k)).Segue("cTermCarreg"); ++k) {
      auto& t = q.infTermCarreg.New();
      t.cTermCarreg = r.T("cTermCarreg");
      t.xTermCarreg = r.T("xTermCarreg");
    }
    for (int k = 1; r("infTermDescarreg" + std::to_string(k)).Segue("cTermDescarreg"); ++k) {
      auto& t = q.infTermDescarreg.New();
      t.cTermDescarreg = r.T("cTermDescarreg");
      t.xTermDescarreg = r.T("xTermDescarreg");
    }
    for (int k = 1; r("infEmbComb" + Num(k, 2)).Segue("cEmbComb"); ++k) {
      auto& e = q.infEmbComb.New();
      e.cEmbComb = r.T("cEmbComb");
      e.xBalsa = r.T("xBalsa");
    }
    for (int k = 1; r("infUnidCargaVazia" + Num(k, 3)).Segue("idUnidCargaVazia"); ++k) {
      auto& u = q.infUnidCargaVazia.New();
      u.idUnidCargaVazia = r.T("idUnidCargaVazia");
      u.tpUnidCargaVazia = dfe::StrToUnidCarga(ok, r.T("tpUnidCargaVazia", "1"));
    }
    for (int k = 1; r("infUnidTranspVazia" + Num(k, 3)).Segue("idUnidTranspVazia"); ++k) {
      auto& u = q.infUnidTranspVazia.New();
      u.idUnidTranspVazia = r.T("idUnidTranspVazia");
      u.tpUnidTranspVazia = dfe::StrToUnidTransp(ok, r.T("tpUnidTranspVazia", "1"));
    }
  }

  Tferrov& f = m.ferrov;
  f.xPref = r("ferrov").T("xPref");
  // The wagons hang on this test too: without xPref, no "vag" section is read.
  if (!f.xPref.empty()) {
    f.dhTrem = r.D("dhTrem");
    f.xOri = r.T("xOri");
    f.xDest = r.T("xDest");
    f.qVag = r.I("qVag");
    for (int k = 1; r("vag" + Num(k, 3)).Segue("serie"); ++k) {
      auto& v = f.vag.New();
      v.serie = r.T("serie");
      v.nVag = r.I("nVag");
      v.nSeq = r.I("nSeq");
      v.TU = r.N("TU");
      v.pesoBC = r.N("pesoBC");
      v.pesoR = r.N("pesoR");
      v.tpVag = r.T("tpVag");
    }
  }
}

// d: the municipality's and the document's numbers.
template <class Doc>
void Filhos(Leitor& r, const std::string& d, Doc& doc) {
  bool& ok = r.ok;
  // With d equal to "001002" the search starts at "peri001002001". The kind of document is not
  // part of the name, so the caller decides which document may claim these sections.
  for (int k = 1; r("peri" + d + Num(k, 3)).Segue("nONU"); ++k) {
    auto& p = doc.peri.New();
    p.nONU = r.T("nONU");
    p.xNomeAE = r.T("xNomeAE");
    p.xClaRisco = r.T("xClaRisco");
    p.grEmb = r.T("grEmb");
    p.qTotProd = r.T("qTotProd");
    p.qVolTipo = r.T("qVolTipo");
  }
  for (int k = 1; r("infUnidTransp" + d + Num(k, 3)).Segue("idUnidTransp"); ++k) {
    const std::string n = d + Num(k, 3);
    auto& t = doc.infUnidTransp.New();
    t.idUnidTransp = r.T("idUnidTransp");
    t.qtdRat = r.N("qtdRat");
    t.tpUnidTransp = dfe::StrToUnidTransp(ok, r.T("tpUnidTransp", "1"));
    // The unit's own keys are read above this call because Lacres moves the reader. The cargo
    // units below do not suffer from that, as their loop selects its section by full name.
    Lacres(r, "lacUnidTransp" + n, t.lacUnidTransp);
    for (int c = 1; r("infUnidCarga" + n + Num(c, 3)).Segue("idUnidCarga"); ++c) {
      // The cargo unit's number repeats the whole path: unit 2 of transport unit "001001001" is
      // "001001001002", and its seals add three digits to that.
      const std::string nc = n + Num(c, 3);
      auto& u = t.infUnidCarga.New();
      u.idUnidCarga = r.T("idUnidCarga");
      u.qtdRat = r.N("qtdRat");
      u.tpUnidCarga = dfe::StrToUnidCarga(ok, r.T("tpUnidCarga", "1"));
      Lacres(r, "lacUnidCarga" + nc, u.lacUnidCarga);
    }
  }
}

void Documentos(Leitor& r, TinfDoc& doc) {
  // The municipality is kept even when it has no documents; the three inner loops then end at
  // once.
  for (int i = 1; r("DESC" + Num(i, 3)).Segue("xMunDescarga", true); ++i) {
    const std::string n = Num(i, 3);
    auto& m = doc.infMunDescarga.New();
    m.cMunDescarga = r.I("cMunDescarga");
    m.xMunDescarga = r.T("xMunDescarga");
    // The CT-es are read in full before the other kinds, because the tests below rely on the final
    // count of this list.
    for (int j = 1; r("infCTe" + n + Num(j, 3)).Segue("chCTe"); ++j) {
      const std::string d = n + Num(j, 3);
      auto& c = m.infCTe.New();
      c.chCTe = r.T("chCTe");
      c.SegCodBarra = r.T("SegCodBarra");
      c.indReentrega = r.T("indReentrega");
      // Handled outside Filhos because only the CT-e has this field. Without the section, both
      // quantities keep their defaults.
      if (r("infEntregaParcial" + d).Existe()) {
        c.infEntregaParcial.qtdTotal = r.N("qtdTotal");
        c.infEntregaParcial.qtdParcial = r.N("qtdParcial");
      }
      Filhos(r, d, c);
    }
    // The children of a position belong to its first document (CT-e, then
    // NF-e, then MDF-e): the sections cannot tell the kinds apart.
    for (int j = 1; r("infNFe" + n + Num(j, 3)).Segue("chNFe"); ++j) {
      auto& c = m.infNFe.New();
      c.chNFe = r.T("chNFe");
      c.SegCodBarra = r.T("SegCodBarra");
      c.indReentrega = r.T("indReentrega");
      // j counts from 1, so being greater than the count means that no CT-e holds this position.
      // With two CT-es, NF-es 1 and 2 get no children and NF-e 3 reads its own.
      if (j > m.infCTe.Count()) Filhos(r, n + Num(j, 3), c);
    }
    for (int j = 1; r("infMDFeTransp" + n + Num(j, 3)).Segue("chMDFe"); ++j) {
      auto& c = m.infMDFeTransp.New();
      c.chMDFe = r.T("chMDFe");
      c.indReentrega = r.T("indReentrega");
      // An MDF-e must be beyond both lists: with one CT-e and two NF-es, the third MDF-e is the
      // first that reads children. The export refuses a manifest that would lose data by this
      // rule.
      if (j > m.infCTe.Count() && j > m.infNFe.Count()) Filhos(r, n + Num(j, 3), c);
    }
  }
}

void Fechamento(Leitor& r, TMDFe& m) {
  bool& ok = r.ok;
  // An insurance may hold no more than its responsible party, so its section
  // alone brings it in.
  for (int k = 1;; ++k) {
    const std::string n = Num(k, 3);
    r("seg" + n);
    // A lone "aver001001" also brings insurance 1 in; its other fields then take their defaults.
    // The list ends when neither section exists for the number.
    if (!r.Existe() && !r.Existe("aver" + n + "001")) break;
    auto& s = m.seg.New();
    s.respSeg = StrToRspSeguroMDFe(ok, r.T("respSeg", "1"));
    s.CNPJCPF = r.T("CNPJCPF");
    s.xSeg = r.T("xSeg");
    s.CNPJ = r.T("CNPJ");
    s.nApol = r.T("nApol");
    for (int a = 1; r("aver" + n + Num(a, 3)).Segue("nAver"); ++a) s.aver.New().nAver = r.T("nAver");
  }
  TprodPred& p = m.prodPred;
  // The two places are read inside this test, so they are ignored when "prodPred" itself is
  // missing.
  if (r("prodPred").Existe()) {
    p.tpCarga = StrToTCarga(ok, r.T("tpCarga", "01"));
    p.xProd = r.T("xProd");
    p.cEAN = r.T("cEAN");
    p.NCM = r.T("NCM");
    for (auto [secao, local] : {std::pair{"infLocalCarrega", &p.infLocalCarrega},
                                std::pair{"infLocalDescarrega", &p.infLocalDescarrega}}) {
      // A missing place is skipped and leaves its own fields alone, while the other one is still
      // read.
      if (!r(secao).Existe()) continue;
      local->CEP = r.I("CEP");
      local->latitude = r.N("latitude");
      local->longitude = r.N("longitude");
    }
  }
  Ttot& t = m.tot;
  r("tot");
  t.qCTe = r.I("qCTe");
  t.qCT = r.I("qCT");
  t.qNFe = r.I("qNFe");
  t.qNF = r.I("qNF");
  t.qMDFe = r.I("qMDFe");
  t.vCarga = r.N("vCarga");
  t.cUnid = dfe::StrToUnidMed(ok, r.T("cUnid", "01"));
  t.qCarga = r.N("qCarga");
  Lacres(r, "lacres", m.lacres);
  for (int k = 1;; ++k) {
    // Two digits are tried first, then three, "autXML01" before "autXML001". When the first try
    // succeeds the second is not evaluated, so the read below uses the section that matched.
    if (!r("autXML" + Num(k, 2)).Segue("CNPJCPF", true) && !r("autXML" + Num(k, 3)).Segue("CNPJCPF", true)) break;
    m.autXML.New().CNPJCPF = r.T("CNPJCPF");
  }
  r("infAdic");
  m.infAdic.infCpl = r.T("infCpl");
  m.infAdic.infAdFisco = r.T("infAdFisco");
  dfe::ini_formato::LerInfRespTec(r, m.infRespTec);
  // The export writes the protocol; an authorised manifest comes back as such.
  if (r("procMDFe").Existe() && !r.T("nProt").empty()) {
    // Reached only with a protocol number, since the export writes this section even for a
    // manifest that has none.
    TProcMDFe& pr = m.procMDFe;
    pr.tpAmb = dfe::StrToTpAmb(ok, r.T("tpAmb"));
    pr.verAplic = r.T("verAplic");
    pr.chMDFe = r.T("chMDFe");
    pr.dhRecbto = r.D("dhRecbto");
    pr.nProt = r.T("nProt");
    pr.digVal = r.T("digVal");
    pr.cStat = r.I("cStat");
    pr.xMotivo = r.T("xMotivo");
  }
}

}  // namespace

bool TManifesto::LerArqIni(const std::string& AIniString) {
  pu::TMemIniFile ini;
  // The argument may be the path of a file or the INI text itself.
  pu::LerIniArquivoOuString(AIniString, ini);
  Leitor r{{ini, {}}};
  // Fills the manifest in place: lists are appended to and not cleared, so a second call on the
  // same object would add its items after those of the first.
  Identificacao(r, FMDFe, Configuracoes());
  Rodoviario(r, FMDFe.rodo);
  OutrosModais(r, FMDFe);
  Documentos(r, FMDFe.infDoc);
  Fechamento(r, FMDFe);
  // Must come last, as the XML is built from the fields the calls above have filled.
  GerarXML();
  return true;
}

bool TManifestos::LoadFromIni(const std::string& AIniString) {
  // The text goes into a new manifest at the end of the list. Those already loaded stay, so
  // repeated calls accumulate.
  Add().LerArqIni(AIniString);
  return Count() > 0;
}

}  // namespace mdfe
