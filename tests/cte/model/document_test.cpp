/*
 * Checks the in-memory document tree rooted at TCTe: its starting values, its lists and its
 * release. Groups are reached as plain members, while list items come into being through New,
 * which returns a reference for filling them in place. PreencherTudo fills the tree, calling
 * PreencherUnidades for the cargo and transport units that the three document kinds have in
 * common. The last test reads sample paths of that full tree and then destroys the root.
 */
#include "cte/model/document.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace cte {
namespace {

using platform::util::EListError;

TEST(CTeModel, NewDocumentHasEveryGroupEmptyAndDefaults) {
  TCTe cte;
  // The two defaults of the tree; everything else starts at its first member.
  EXPECT_EQ(cte.ide.indGlobalizado, dfe::TIndicador::tiNao);
  EXPECT_EQ(cte.infCTeNorm.infCteSub.indAlteraToma, dfe::TIndicador::tiNao);
  EXPECT_EQ(cte.ide.tpCTe, TpcteTipoCTe::tcNormal);
  EXPECT_EQ(cte.ide.tpServ, TpcteTipoServico::tsNormal);
  EXPECT_EQ(cte.ide.modal, dfe::TpcteModal::mdRodoviario);
  // A new document starts in the production environment, so code that wants another one has to set
  // it.
  EXPECT_EQ(cte.ide.tpAmb, dfe::TpcnTipoAmbiente::taProducao);
  EXPECT_EQ(cte.ide.toma03.Toma, TpcteTomador::tmRemetente);
  EXPECT_EQ(cte.emit.CRT, TCRT::crtNenhum);
  EXPECT_EQ(cte.imp.ICMS.SituTrib, dfe::TpcnCSTIcms::cst00);
  // The group's name doesn't preset its CST: ICMS20 also starts at cst00 until it is filled.
  EXPECT_EQ(cte.imp.ICMS.ICMS20.CST, dfe::TpcnCSTIcms::cst00);
  EXPECT_EQ(cte.infCTeNorm.rodoOS.infFretamento.tpFretamento, TtpFretamento::tfNenhum);

  // Zero means no version yet. It isn't a valid one either: DblToVersaoCTe answers 0.0 with ok
  // false.
  EXPECT_EQ(cte.infCTe.versao, 0.0);
  EXPECT_TRUE(cte.infCTe.Id.empty());
  EXPECT_TRUE(cte.ide.dhEmi.IsZero());
  EXPECT_EQ(cte.ide.nCT, 0);
  EXPECT_TRUE(cte.vPrest.vTPrest.IsZero());
  EXPECT_TRUE(cte.ide.toma4.enderToma.xLgr.empty());
  // The member is called compl_ because compl is a reserved C++ token, the alternative spelling of
  // the ~ operator.
  EXPECT_TRUE(cte.compl_.Entrega.noInter.hFim.IsZero());
  EXPECT_TRUE(cte.imp.ICMS.ICMSOutraUF.vICMSOutraUF.IsZero());
  EXPECT_EQ(cte.infCTeNorm.infCteSub.tomaICMS.refNF.nro, 0);
  EXPECT_TRUE(cte.infCTeNorm.refCTeCanc.empty());
  EXPECT_TRUE(cte.procCTe.nProt.empty());
  EXPECT_EQ(cte.procCTe.cStat, 0);
  EXPECT_TRUE(cte.signature.DigestValue.empty());

  // Lists can be used straight away: Count works on a new document without any setup and gives 0.
  EXPECT_EQ(cte.vPrest.Comp.Count(), 0);
  EXPECT_EQ(cte.ide.infPercurso.Count(), 0);
  EXPECT_EQ(cte.infCteComp10.Count(), 0);
  EXPECT_EQ(cte.infCTeNorm.docAnt.emiDocAnt.Count(), 0);
  EXPECT_EQ(cte.infCTeNorm.aquav.detCont.Count(), 0);
  EXPECT_EQ(cte.detGTV.infEspecie.Count(), 0);
}

TEST(CTeModel, ListIndexOutsideRangeRaises) {
  TCTe cte;
  auto& obs = cte.compl_.ObsCont;
  // On an empty list even index 0 is out of range.
  EXPECT_THROW(obs.Items(0), EListError);
  obs.New().xCampo = "a";
  obs.New().xCampo = "b";
  EXPECT_EQ(obs.Items(1).xCampo, "b");
  // Valid indexes run from 0 to Count() - 1. With two items, 2 and -1 both raise instead of
  // reading outside the list.
  EXPECT_THROW(obs.Items(obs.Count()), EListError);
  EXPECT_THROW(obs.Items(-1), EListError);
  // SetItems only replaces. An index equal to Count() raises and doesn't append, so growing the
  // list is left to New.
  EXPECT_THROW(obs.SetItems(2, std::make_unique<TObsContCollectionItem>()), EListError);
  auto novo = std::make_unique<TObsContCollectionItem>();
  novo->xCampo = "c";
  // Ownership of the new item is handed over, so novo must not be used afterwards. The item takes
  // the place of "a" and the count stays at 2.
  obs.SetItems(0, std::move(novo));
  EXPECT_EQ(obs.Items(0).xCampo, "c");
  EXPECT_EQ(obs.Count(), 2);
}

TEST(CTeModel, ListsOfTheSameItemClassStaySeparate) {
  TCTe cte;
  // If the two lists shared storage, this item would also be counted in ObsFisco.
  cte.compl_.ObsCont.New().xTexto = "contribuinte";
  EXPECT_EQ(cte.compl_.ObsCont.Count(), 1);
  EXPECT_EQ(cte.compl_.ObsFisco.Count(), 0);

  cte.origem.xMun = "ORIGEM";
  cte.destino.xMun = "DESTINO";
  EXPECT_TRUE(cte.emit.enderEmit.xMun.empty());
  EXPECT_EQ(cte.origem.xMun, "ORIGEM");

  // infCteComp and infCteComp10 are different members despite their names: a single group and a
  // list. Filling the group adds nothing to the list.
  cte.infCteComp.chave = "1";
  EXPECT_EQ(cte.infCteComp10.Count(), 0);
  cte.infCTeNorm.aereo.nOCA = "2";
  EXPECT_TRUE(cte.infCTeNorm.rodo.RNTRC.empty());
}

TEST(CTeModel, NewItemsComeWithTheirOwnGroupsAndLists) {
  TCTe cte;
  auto& nf = cte.infCTeNorm.infDoc.infNF.New();
  EXPECT_EQ(nf.infUnidTransp.Count(), 0);
  EXPECT_EQ(nf.infUnidCarga.Count(), 0);
  auto& unid = nf.infUnidTransp.New();
  EXPECT_EQ(unid.lacUnidTransp.Count(), 0);
  EXPECT_EQ(unid.infUnidCarga.Count(), 0);
  unid.lacUnidTransp.New().nLacre = "L1";
  // Reading back by the path from nf shows that New returned the stored item and not a copy.
  EXPECT_EQ(nf.infUnidTransp.Items(0).lacUnidTransp.Items(0).nLacre, "L1");

  auto& cont = cte.infCTeNorm.aquav.detCont.New();
  EXPECT_EQ(cont.Lacre.Count(), 0);
  EXPECT_EQ(cont.infDoc.infNF.Count(), 0);
  EXPECT_EQ(cont.infDoc.infNFe.Count(), 0);

  auto& emi = cte.infCTeNorm.docAnt.emiDocAnt.New();
  auto& id = emi.idDocAnt.New();
  EXPECT_EQ(id.idDocAntPap.Count(), 0);
  EXPECT_EQ(id.idDocAntEle.Count(), 0);

  // Groups inside a new item are usable at once; only lists need New.
  EXPECT_TRUE(cte.infCTeNorm.rodo.veic.New().Prop.CNPJCPF.empty());
  EXPECT_TRUE(cte.infCTeNorm.rodo.occ.New().emiOcc.CNPJ.empty());
  EXPECT_EQ(cte.infCTeNorm.ferrov.ferroEnv.New().enderFerro.cMun, 0);
}

// Cargo units with seals, and transport units holding seals and cargo units.
template <class Transp>
void PreencherUnidades(Transp& transp, TinfUnidCargaCollection& carga) {
  // The seal texts tell the levels apart: "LT" on the transport unit, "LTC" on the cargo unit
  // inside it, "LC" on a cargo unit directly below the document. The ids end in the index, giving
  // T0, T1, C0 and C1.
  for (int i = 0; i < 2; ++i) {
    auto& u = transp.New();
    u.idUnidTransp = "T" + std::to_string(i);
    u.lacUnidTransp.New().nLacre = "LT";
    auto& uc = u.infUnidCarga.New();
    uc.lacUnidCarga.New().nLacre = "LTC";
    auto& c = carga.New();
    c.idUnidCarga = "C" + std::to_string(i);
    c.lacUnidCarga.New().nLacre = "LC";
  }
}

// Two items in every list of the tree, down to the deepest ones.
void PreencherTudo(TCTe& cte) {
  using platform::util::Currency;
  // Lists directly below the document gain one item per pass and end with two. Lists inside a new
  // item hold only what is added to that item, for example one Lacre per detCont.
  for (int i = 0; i < 2; ++i) {
    cte.ide.infPercurso.New().UFPer = "PR";
    cte.compl_.fluxo.pass.New().xPass = "P";
    cte.compl_.ObsCont.New().xCampo = "C";
    cte.compl_.ObsFisco.New().xCampo = "F";
    cte.vPrest.Comp.New().vComp = Currency::FromInt(10);
    cte.infCteComp10.New().chCTe = "K";
    cte.autXML.New().CNPJCPF = "12345678000195";

    auto& n = cte.infCTeNorm;
    n.infCarga.infQ.New().qCarga = Currency::FromDouble(1.5);
    auto& nf = n.infDoc.infNF.New();
    PreencherUnidades(nf.infUnidTransp, nf.infUnidCarga);
    auto& nfe = n.infDoc.infNFe.New();
    PreencherUnidades(nfe.infUnidTransp, nfe.infUnidCarga);
    auto& outro = n.infDoc.infOutros.New();
    PreencherUnidades(outro.infUnidTransp, outro.infUnidCarga);
    auto& emi = n.docAnt.emiDocAnt.New();
    // Each emitter gets two idDocAnt, each with two paper entries and one electronic one. Over
    // both passes that makes eight paper and four electronic entries.
    for (int j = 0; j < 2; ++j) {
      auto& id = emi.idDocAnt.New();
      id.idDocAntPap.New().nDoc = "PAP";
      id.idDocAntPap.New().nDoc = "PAP2";
      id.idDocAntEle.New().chCTe = "ELE";
    }
    n.seg.New().xSeg = "SEGURADORA";
    n.peri.New().nONU = "1203";
    n.veicNovos.New().chassi = "9BW";
    n.cobr.dup.New().nDup = "001";
    n.infServVinc.infCTeMultimodal.New().chCTeMultimodal = "M";
    n.infDocRef.New().nDoc = "R";
    n.infGTVe.New().Comp.New().tpComp = TtpComp::tcMalote;

    n.rodo.occ.New().emiOcc.CNPJ = "1";
    n.rodo.valePed.New().nCompra = "V";
    n.rodo.veic.New().Prop.RNTRC = "R";
    n.rodo.lacRodo.New().nLacre = "L";
    n.rodo.moto.New().CPF = "1";
    n.aereo.natCarga.cinfManu.New().nInfManu = TpInfManu::imOUTRO;
    n.aquav.balsa.New().xBalsa = "B";
    // The reference is kept because three lists of the same container are filled; calling
    // detCont.New() again would start another container.
    auto& cont = n.aquav.detCont.New();
    cont.Lacre.New().nLacre = "L";
    cont.infDoc.infNF.New().nDoc = "N";
    cont.infDoc.infNFe.New().chave = "E";
    n.ferrov.ferroEnv.New().enderFerro.xMun = "M";
    n.ferrov.detVag.New().nVag = 7;

    cte.detGTV.infEspecie.New().tpEspecie = TEspecie::teCheque;
    cte.detGTV.infVeiculo.New().placa = "ABC1D23";
  }
}

TEST(CTeModel, FullDocumentIsBuiltAndFreedWithItsTree) {
  // Held on the heap so that the test itself chooses when the tree is destroyed.
  auto cte = std::make_unique<TCTe>();
  PreencherTudo(*cte);

  const auto& n = cte->infCTeNorm;
  EXPECT_EQ(n.docAnt.emiDocAnt.Count(), 2);
  // Index 1 at each level leads to the entry added last on this path, the second paper document of
  // the second idDocAnt of the second emitter.
  EXPECT_EQ(n.docAnt.emiDocAnt.Items(1).idDocAnt.Items(1).idDocAntPap.Items(1).nDoc, "PAP2");
  EXPECT_EQ(n.infDoc.infOutros.Items(1).infUnidTransp.Items(1).infUnidCarga.Items(0).lacUnidCarga.Items(0).nLacre,
            "LTC");
  EXPECT_EQ(n.infDoc.infNFe.Items(0).infUnidCarga.Count(), 2);
  EXPECT_EQ(n.aquav.detCont.Items(1).infDoc.infNFe.Items(0).chave, "E");
  EXPECT_EQ(n.infGTVe.Items(1).Comp.Items(0).tpComp, TtpComp::tcMalote);
  // Currency stores four decimal places as an integer: 1.5 times 10000 gives 15000.
  EXPECT_EQ(n.infCarga.infQ.Items(0).qCarga.Raw(), 15000);
  EXPECT_EQ(cte->compl_.ObsFisco.Count(), 2);
  EXPECT_EQ(cte->detGTV.infVeiculo.Items(1).placa, "ABC1D23");

  // Freeing the root frees every group, list and item below it (checked by
  // the sanitizer build for leaks and double frees).
  cte.reset();
  // This only shows that the pointer was cleared. The reference n is dangling from the reset on
  // and must not be used here.
  EXPECT_EQ(cte, nullptr);
}

}  // namespace
}  // namespace cte
