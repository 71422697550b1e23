// The new-MDF-e wizard's logic over a real database: steps, the CT-e sum,
// the route rule, and saving: one row per window, children replaced, an
// answered manifest never rewritten.
#include <gtest/gtest.h>

#include "issuing/mdfe/novo_mdfe.h"
#include "mdfe_fixture.h"

namespace {

using issuing_test::MDFeBanco;

class Novo : public MDFeBanco {
protected:
  void SetUp() override {
    MDFeBanco::SetUp();
    novo = std::make_unique<app::TNovoMDFe>(*dm);
    novo->EnviaMDFe = [this](int32_t c) {
      enviados.push_back(c);
      return resultado;
    };
    novo->Acesso = acoes->Acesso;
    Exec("insert into CTE (COD, COD_EMP, SERIE, NUMERO, INI_IBGE, FIM_IBGE, ENVIO_CHAVE, ENVIO_STATUS_TRANSMITIDA, "
         "PROTOCOLO, CARGA_VALOR) values (3, 1, 1, 12, 3550308, 4106902, '" + ChaveCTe(12) +
         "', 'S', '135260000000012', 0.005)");
    // Cancelled and without protocol: not offered.
    Exec("insert into CTE (COD, COD_EMP, SERIE, NUMERO, ENVIO_CHAVE, ENVIO_STATUS_TRANSMITIDA, ENVIO_STATUS_CANCELADO, "
         "PROTOCOLO) values (4, 1, 1, 13, '" + ChaveCTe(13) + "', 'S', 'S', '1')");
    Exec("insert into CTE (COD, COD_EMP, SERIE, NUMERO, ENVIO_CHAVE, ENVIO_STATUS_TRANSMITIDA) values (5, 1, 1, 14, '" +
         ChaveCTe(14) + "', 'S')");
    novo->AbrirCTes();
  }
  std::unique_ptr<app::TNovoMDFe> novo;
  std::vector<int32_t> enviados;
  bool resultado = false;
  int Conta(const std::string& sql) { return Valor(sql).AsInteger(); }
};

TEST_F(Novo, PassosSomaEPercurso) {
  ASSERT_EQ(novo->CTes().size(), 3u);
  EXPECT_EQ(novo->CTes()[0].Numero, 12);  // series and number descending
  EXPECT_EQ(novo->Pagina(), 0);
  EXPECT_FALSE(novo->PodeVoltar());
  EXPECT_FALSE(novo->PodeConcluir());
  // Nothing selected: stays on step 1.
  EXPECT_FALSE(novo->Avancar({}));
  EXPECT_EQ(novo->Pagina(), 0);
  EXPECT_EQ(Mostradas(), "CTe Não Selecionado|Selecione ao menos um CTe!|\n");
  // 100.10 + 200.20 + 0.005 in currency precision.
  EXPECT_TRUE(novo->Avancar({0, 1, 2}));
  EXPECT_DOUBLE_EQ(novo->Entrada().CARGA_VALOR, 300.305);
  EXPECT_EQ(novo->ListaCTe().size(), 3u);
  EXPECT_EQ(novo->Pagina(), 1);
  EXPECT_TRUE(novo->Avancar());
  EXPECT_EQ(novo->Pagina(), 2);
  EXPECT_TRUE(novo->PodeConcluir());
  EXPECT_FALSE(novo->PodeAvancar());
  novo->Voltar();
  EXPECT_EQ(novo->Pagina(), 1);

  novo->Entrada().UF_INI = "SP";
  novo->Entrada().UF_FIM = "PR";
  ui.shown.clear();
  EXPECT_FALSE(novo->AdicionaPercurso("PR"));
  EXPECT_FALSE(novo->AdicionaPercurso("SP"));
  EXPECT_EQ(Mostradas(), "Não Informar|Os Estados de Origem e Destino não podem conter no percurso!|\n"
                         "Não Informar|Os Estados de Origem e Destino não podem conter no percurso!|\n");
  EXPECT_TRUE(novo->AdicionaPercurso("MG"));
  EXPECT_EQ(novo->Percurso(), std::vector<std::string>{"MG"});
}

TEST_F(Novo, ConcluirGravaUmaLinhaESubstituiOsFilhos) {
  novo->Avancar({0, 1});
  auto& e = novo->Entrada();
  e.UF_INI = "SP";
  e.UF_FIM = "PR";
  e.COD_VEICULO = 1;
  e.COD_CONDUTOR = 1;
  e.PRODPRED_TPCARGA = 5;
  e.PRODPRED_XPROD = "DIVERSOS";
  novo->AdicionaPercurso("MG");
  novo->AdicionaPercurso("RJ");
  EXPECT_FALSE(novo->GravarMDFe());  // the send was refused: the window stays
  const int32_t c = novo->Codigo();
  EXPECT_EQ(c, 2);  // highest code of the whole table + 1
  EXPECT_EQ(enviados, std::vector<int32_t>{c});
  EXPECT_EQ(MDFe("COD_EMP", c), "1");
  EXPECT_EQ(MDFe("MODULO", c), "1");
  EXPECT_EQ(MDFe("STATUS_GERAL", c), "0");
  EXPECT_EQ(MDFe("coalesce(SERIE, 0)", c), "0");
  EXPECT_EQ(Conta("select count(*) from MDFE_NEW_CTE where COD_CTE = " + std::to_string(c)), 2);
  EXPECT_EQ(Conta("select count(*) from MDFE_NEW_PERCURSO where COD_MDFE = " + std::to_string(c)), 2);

  // A second "Concluir": the same row, exactly the second save's children.
  novo->RemovePercurso(0);
  novo->Voltar();
  novo->Voltar();
  novo->Avancar({2});
  resultado = true;
  EXPECT_TRUE(novo->GravarMDFe());
  EXPECT_EQ(novo->Codigo(), c);
  EXPECT_EQ(Conta("select count(*) from MDFE_NEW"), 2);
  EXPECT_EQ(Valor("select CHAVE from MDFE_NEW_CTE where COD_CTE = " + std::to_string(c)).AsString(), novo->CTes()[2].Chave);
  EXPECT_EQ(Valor("select UF from MDFE_NEW_PERCURSO where COD_MDFE = " + std::to_string(c)).AsString(), "RJ");
  EXPECT_EQ(Conta("select count(*) from MDFE_NEW_PERCURSO where COD_MDFE = " + std::to_string(c)), 1);

  // Once answered, a later "Concluir" rewrites nothing.
  Exec("update MDFE_NEW set STATUS_GERAL = 1, RET_STATUS = 100, UF_FIM = 'PR' where CODIGO = " + std::to_string(c));
  novo->Entrada().UF_FIM = "SC";
  ui.shown.clear();
  enviados.clear();
  EXPECT_FALSE(novo->GravarMDFe());
  EXPECT_EQ(Mostradas(), "MDFe|MDFe já foi enviada!|\n");
  EXPECT_EQ(MDFe("UF_FIM", c), "PR");
  EXPECT_TRUE(enviados.empty());
  EXPECT_EQ(Conta("select count(*) from MDFE_NEW_PERCURSO where COD_MDFE = " + std::to_string(c)), 1);
}

TEST_F(Novo, CodigoTomadoPorOutraEstacaoNaoESobrescrito) {
  // Another workstation's row takes the code this window would compute
  // while it is being saved: a plain insert fails on it and takes the next.
  novo->Avancar({0});
  novo->Entrada().UF_INI = "SP";
  novo->Entrada().UF_FIM = "RJ";
  Exec("insert into MDFE_NEW (CODIGO, COD_EMP, MODULO, UF_FIM) values (2, 2, 1, 'AM')");
  EXPECT_FALSE(novo->GravarMDFe());
  EXPECT_EQ(novo->Codigo(), 3);
  EXPECT_EQ(MDFe("UF_FIM", 2), "AM");
  EXPECT_EQ(MDFe("COD_EMP", 2), "2");
}

}  // namespace
