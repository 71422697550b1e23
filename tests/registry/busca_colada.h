#pragma once
// A page pasted into a list's "Filtro" and "Busca Fina", as a clerk pastes
// the wrong clipboard: each box refuses it in place, "Filtrar" then lists
// what it listed, and the list and its toolbar stay usable.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "platform/ui/data_grid.h"
#include "platform/ui/recusa.h"
#include "registry/frm_cad_novo.h"
#include "shell/dialogos/ask_inform.h"

namespace registry_test {

// After a click on the title of `coluna` (-1: the column first shown), 9,000
// characters pasted into each box; `limite` is what the column holds.
inline void ColaPaginaNaBusca(QWidget& janela, int coluna, int limite, const app::ScriptedAskInform& ai) {
  auto* grade = janela.findChild<platform::ui::DataGrid*>("VisualizaConsulta");
  ASSERT_NE(grade, nullptr);
  if (coluna >= 0) {
    QHeaderView* titulos = grade->horizontalHeader();
    QTest::mouseClick(titulos->viewport(), Qt::LeftButton, {},
                      QPoint(titulos->sectionViewportPosition(coluna) + 4, titulos->height() / 2));
  }
  const int linhas = grade->model()->rowCount();
  ASSERT_GT(linhas, 0);
  const QString limiteDito = QString(" aceita no máximo %1 caracteres.").arg(limite);
  for (const char* nome : {"edtFiltro", "Localizar"}) {
    SCOPED_TRACE(nome);
    auto* caixa = janela.findChild<QLineEdit*>(nome);
    ASSERT_NE(caixa, nullptr);
    QGuiApplication::clipboard()->setText(QString(9000, QLatin1Char('A')));
    QTest::mouseClick(caixa, Qt::LeftButton, {}, caixa->rect().center());
    QTest::keyClick(caixa, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(caixa->text(), "");
    EXPECT_TRUE(platform::ui::MotivoRecusa(caixa).endsWith(limiteDito)) << platform::ui::MotivoRecusa(caixa).toStdString();
    if (caixa->objectName() == "edtFiltro")
      QTest::mouseClick(janela.findChild<QPushButton*>("btnFiltro"), Qt::LeftButton);
    EXPECT_TRUE(ai.registros.empty()) << ai.registros.back().texto;
    EXPECT_EQ(grade->model()->rowCount(), linhas);
    EXPECT_TRUE(janela.findChild<QToolButton*>("novo")->isEnabled());
    EXPECT_TRUE(janela.findChild<QToolButton*>("alterar")->isEnabled());
  }
}

}  // namespace registry_test
