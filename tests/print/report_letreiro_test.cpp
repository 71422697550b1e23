// The shared lettering of the event and voiding prints: a label given no size
// takes the print's caption size, and a box puts its value below its caption.
#include "print/report_letreiro.h"

#include <string>

#include <gtest/gtest.h>

namespace rpt = platform::report;

namespace {

// Controls are numbered in the order they were added to the band; at() raises if the index is out
// of range, and a control of another type fails the check.
const rpt::TRLLabel& Rotulo(const rpt::TBand& b, size_t i) {
  const auto* l = dynamic_cast<const rpt::TRLLabel*>(b.Controls().at(i).get());
  EXPECT_NE(l, nullptr) << i;
  return *l;
}

}  // namespace

TEST(Letreiro, LabelsAndBoxesFollowThePrintsLettering) {
  rpt::TReport r;
  rpt::TBand& b = r.AddBand(rpt::TBandType::btTitle, 60);
  const print::TLetreiro letreiro{"Arial", 6, 12, 9};
  letreiro.Rotulo(b, 2, 3, 100, "SEM TAMANHO");
  letreiro.Rotulo(b, 2, 13, 100, "TITULO", 12, true, rpt::TAlignment::taCenter);
  letreiro.Caixa(b, 10, 30, 80, 30, "ANO", "2026");
  // Each Rotulo call adds one control and Caixa adds three, in the order frame, caption, value.
  // The indexes below depend on that order.
  ASSERT_EQ(b.Controls().size(), 5u);

  const auto& simples = Rotulo(b, 0);
  EXPECT_EQ(simples.Font.Name, "Arial");
  EXPECT_DOUBLE_EQ(simples.Font.Size, 6);
  EXPECT_FALSE(simples.Font.Bold);
  EXPECT_EQ(simples.Height, 11);
  const auto& titulo = Rotulo(b, 1);
  EXPECT_DOUBLE_EQ(titulo.Font.Size, 12);
  EXPECT_TRUE(titulo.Font.Bold);
  EXPECT_EQ(titulo.Alignment, rpt::TAlignment::taCenter);
  EXPECT_EQ(titulo.Height, 21);

  const auto* quadro = dynamic_cast<const rpt::TRLDraw*>(b.Controls()[2].get());
  ASSERT_NE(quadro, nullptr);
  EXPECT_EQ(quadro->Left, 10);
  EXPECT_EQ(quadro->Top, 30);
  const auto& caption = Rotulo(b, 3);
  const auto& valor = Rotulo(b, 4);
  EXPECT_EQ(caption.Caption, "ANO");
  // The caption sits 2 inside the frame on both sides, so a box at 10 and 80 wide gives left 12
  // and width 76. The value starts 12 below the top of the box, at 42.
  EXPECT_EQ(caption.Left, 12);
  EXPECT_EQ(caption.Top, 31);
  EXPECT_EQ(caption.Width, 76);
  EXPECT_DOUBLE_EQ(caption.Font.Size, 6);
  EXPECT_EQ(valor.Caption, "2026");
  EXPECT_EQ(valor.Top, 42);
  EXPECT_DOUBLE_EQ(valor.Font.Size, 9);

  // A font name passed in the call takes precedence over the lettering's own "Arial".
  EXPECT_EQ(letreiro.Fonte(5.5, false, "Courier New").Name, "Courier New");
}
