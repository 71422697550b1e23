// The main window's enabling table and status bar texts.
#include <gtest/gtest.h>

#include "shell/menu/menu.h"

namespace {

using namespace app;

// Each row pairs the two next numbers with the three expected flags. The first number drives the
// first two flags and the second drives the third, so {1, 0} gives true, true, false. The negative
// row pins the rule as above zero, not merely different from zero.
TEST(Menu, EnablingTableFollowsTheNextNumbers) {
  struct Caso {
    std::optional<NumerosEmpresa> numeros;
    Habilitacao esperada;
  };
  for (const Caso& c : std::initializer_list<Caso>{
           {std::nullopt, {false, false, false}},  // no parameter row
           {NumerosEmpresa{0, 0}, {false, false, false}},
           {NumerosEmpresa{0, 5}, {false, false, true}},
           {NumerosEmpresa{1, 0}, {true, true, false}},  // the MDF-e follows the CT-e number
           {NumerosEmpresa{-3, -1}, {false, false, false}},
           {NumerosEmpresa{120, 7}, {true, true, true}},
       })
    EXPECT_EQ(HabilitacaoPara(c.numeros), c.esperada);
}

TEST(Menu, StatusBarTexts) {
  EXPECT_EQ(TextoPainelEmpresa(1, "EMPRESA TESTE"), "1 - EMPRESA TESTE");
  EXPECT_EQ(TextoPainelEmpresa(0, ""), " Aguardando Conexão...");
  EXPECT_EQ(TextoPainelUsuario(2, "ANA", "ADMINISTRADORES"), "2 - ANA ( ADMINISTRADORES )");
  // Code 0 alone selects the waiting text, even with a group given.
  EXPECT_EQ(TextoPainelUsuario(0, "", "X"), " Aguardando Conexão...");
}

}  // namespace
