/*
 * Checks the state of a newly built manifest tree and that its lists create, own and replace their
 * items.
 */
#include "mdfe/model/document.h"

#include <gtest/gtest.h>

#include <memory>

namespace mdfe {
namespace {

TEST(MDFeModel, NewTreeDefaults) {
  TMDFe m;
  EXPECT_EQ(m.Ide.indCanalVerde, dfe::TIndicador::tiNao);
  EXPECT_EQ(m.Ide.indCarregaPosterior, dfe::TIndicador::tiNao);
  EXPECT_EQ(m.Ide.tpTransp, TTransportadorMDFe::ttNenhum);
  EXPECT_EQ(m.Ide.modal, TModalMDFe::moRodoviario);
  EXPECT_EQ(m.rodo.infANTT.infPag.New().indAntecipaAdiant, dfe::TIndicador::tiNao);
}

TEST(MDFeModel, ListsOwnTheirItems) {
  TMDFe m;
  auto& r = m.rodo.veicReboque.New();
  r.prop.xNome = "DONO";  // the owned group exists with the item
  m.seg.New().aver.New().nAver = "1";
  // Indexes start at 0, so with one item index 1 is already out of range.
  EXPECT_THROW(m.seg.Items(1), platform::util::EListError);
  EXPECT_EQ(m.seg.Count(), 1);
  auto novo = std::make_unique<TSegCollectionItem>();
  novo->nApol = "X";
  // The list takes ownership through the move and drops the earlier item, whose aver entry goes
  // with it.
  m.seg.SetItems(0, std::move(novo));
  EXPECT_EQ(m.seg.Items(0).nApol, "X");
  EXPECT_EQ(m.seg.Items(0).aver.Count(), 0);
}

}  // namespace
}  // namespace mdfe
