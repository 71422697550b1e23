// The event model: the authority taken from the key, the kind's code and its
// fixed texts, and the conditions text of the correction letter.
#include <gtest/gtest.h>

#include "cte/evento_model.h"

using namespace cte::evento;
using dfe::TpcnTpEvento;

// getcOrgao prefers the stored value and falls back on the key only when that value is 0. With 90
// stored, a key starting with 35 still gives 90; with 0 stored, the same key gives 35. An empty
// key, or one starting with the letters XX, gives 0 and no exception.
TEST(EventoModelo, OrgaoFromTheStoredValueOrTheKey) {
  struct Caso {
    int cOrgao;
    const char* chave;
    int esperado;
  };
  for (const Caso& c : {Caso{0, "35261212345678000195570010000001231123456789", 35},
                        Caso{90, "35261212345678000195570010000001231123456789", 90}, Caso{0, "", 0},
                        Caso{0, "XX2612", 0}}) {
    TInfEvento i;
    i.cOrgao = c.cOrgao;
    i.chCTe = c.chave;
    EXPECT_EQ(i.getcOrgao(), c.esperado) << c.cOrgao << " " << c.chave;
  }
}

// The written description and the title are looked up apart from each other, and a kind may have a
// code without either: teConcFinanceira gives 110750, an empty description and the title "Não
// Definido".
TEST(EventoModelo, CodesAndFixedTexts) {
  struct Caso {
    TpcnTpEvento tipo;
    const char* codigo;
    const char* desc;
    const char* titulo;
  };
  for (const Caso& c : {
           Caso{TpcnTpEvento::teCCe, "110110", "Carta de Correcao", "CARTA DE CORREÇÃO ELETRÔNICA"},
           Caso{TpcnTpEvento::teNaoMapeado, "-99999", "", "Não Definido"},
           Caso{TpcnTpEvento::teConcFinanceira, "110750", "", "Não Definido"},
           Caso{TpcnTpEvento::teAutCteComplementar, "240130", "Autorizado CTe Complemetnar",
                "Autorizado CTe Complementar"},
           Caso{TpcnTpEvento::teMDFeCancelado2, "310611", "MDF-e Cancelado", "MDF-e Cancelado"},
       }) {
    TInfEvento i;
    i.tpEvento = c.tipo;
    EXPECT_EQ(i.TipoEvento(), c.codigo);
    EXPECT_EQ(i.DescEvento(), c.desc);
    EXPECT_EQ(TInfEvento::DescricaoTipoEvento(c.tipo), c.titulo);
  }
  TInfEvento cce;
  cce.tpEvento = TpcnTpEvento::teCCe;
  EXPECT_EQ(cce.DescEvento().size(), 17u);  // the exact size the correction letter's layout takes
}

// The text is empty until the setter is called. From then on it is the constant, since the setter
// drops its argument, even an empty one.
TEST(EventoModelo, ConditionsOfUseAreFixedWhateverIsGiven) {
  TDetEvento d;
  EXPECT_EQ(d.xCondUso(), "");
  for (const char* dado : {"", "outro texto"}) {
    d.SetxCondUso(dado);
    EXPECT_EQ(d.xCondUso(), kXCondUsoCCe);
    EXPECT_EQ(d.xCondUso().size(), 572u);
  }
}

TEST(EventoModelo, ListSetterTakesTheItemsOver) {
  TDetEvento d;
  // This item must be gone after the setter: the list ends with 2 items, not 3, so the setter
  // replaces and does not append.
  d.infCorrecao.New().campoAlterado = "antigo";
  TInfCorrecaoCollection nova;
  nova.New().campoAlterado = "xObs";
  nova.New().campoAlterado = "vTPrest";
  d.SetinfCorrecao(std::move(nova));
  ASSERT_EQ(d.infCorrecao.Count(), 2);
  EXPECT_EQ(d.infCorrecao.Items(1).campoAlterado, "vTPrest");
  EXPECT_EQ(nova.Count(), 0);  // NOLINT: the moved-from list is left empty on purpose
}
