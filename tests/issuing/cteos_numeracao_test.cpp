// The CT-e OS numbering over a real database: the next number and series of
// the company's parameters, the gap question, a number already used, and
// the eight-digit numeric code kept with the row.
#include "issuing/cteos/dm_cteos.h"
#include "issuing_fixture.h"

namespace {

using app::TDMCTeOS;

// Linha and Proximo read the database again after a call, so the cases judge what Numerar stored
// and not what the object remembers.
class NumeracaoCTeOS : public issuing_test::Banco {
protected:
  // Rows 1..ultimo of series 2 already numbered, the parameter at `proximo`
  // and the row 100 to number.
  void Prepara(int ultimo, int proximo) {
    Exec("update PARAMETROS_CTE set CTEOS_SERIE = 2, CTEOS_NUMERO = " + std::to_string(proximo) + " where COD_EMP = 1");
    // Each row's code equals its number, so ultimo has to stay below 100, the code of the row
    // inserted next. With ultimo at 0 the series starts empty.
    for (int i = 1; i <= ultimo; ++i)
      Exec("insert into CTE_OS (COD, COD_EMP, SERIE, NUMERO, CT) values (" + std::to_string(i) + ", 1, 2, " +
           std::to_string(i) + ", 12345678)");
    // This row gets no series, number or code: that is the state Numerar has to fill.
    Exec("insert into CTE_OS (COD, COD_EMP, TOMADOR) values (100, 1, 1)");
  }
  // Nulls are read as 0, so a row that got nothing gives "0/0" and a numbered one gives, for
  // example, "2/15".
  std::string Linha(int cod = 100) {
    return Valor("select coalesce(SERIE, 0) || '/' || coalesce(NUMERO, 0) from CTE_OS where COD_EMP = 1 and COD = " +
                 std::to_string(cod))
        .AsString();
  }
  int Proximo() { return Valor("select CTEOS_NUMERO from PARAMETROS_CTE where COD_EMP = 1").AsInteger(); }
};

TEST_F(NumeracaoCTeOS, TableOfCases) {
  struct Caso {
    const char* nome;
    int ultimo, proximo;
    std::deque<bool> respostas;
    TDMCTeOS::TNumeracao resultado;
    std::string linha;
    // The parameter moves on only when the row took the number: from 15 to 16 when numbered, still
    // 15 when the run stopped.
    int proximoDepois;
    std::vector<std::string> mensagens;
  } casos[] = {
      {"in sequence", 14, 15, {}, TDMCTeOS::TNumeracao::Numerada, "2/15", 16, {}},
      {"gap accepted",
       12,
       15,
       {true},
       TDMCTeOS::TNumeracao::Numerada,
       "2/15",
       16,
       {"Cte-OS|Atenção! Existe um pulo de sequência no CTe-OS!\rÚltimo número: 12       Número Atual: 15\rDeseja "
        "continuar com essa emissão de Cte-OS?"}},
      {"gap refused",
       12,
       15,
       {false},
       TDMCTeOS::TNumeracao::Parada,
       "0/0",
       15,
       {"Cte-OS|Atenção! Existe um pulo de sequência no CTe-OS!\rÚltimo número: 12       Número Atual: 15\rDeseja "
        "continuar com essa emissão de Cte-OS?"}},
      {"number in use",
       15,
       15,
       {},
       TDMCTeOS::TNumeracao::Parada,
       "0/0",
       15,
       {"CTe-OS|Já existe CTe-OS com o número 15.\rFavor revisar o número da CTe-OS no cadastro da empresa.|"}},
      {"first of the series", 0, 1, {}, TDMCTeOS::TNumeracao::Numerada, "2/1", 2, {}},
  };
  for (auto& c : casos) {
    SCOPED_TRACE(c.nome);
    // Prepara inserts the same codes for each case, and a number left from the case before would
    // change whether there is a gap.
    Exec("delete from CTE_OS");
    ui.shown.clear();
    ui.sim = c.respostas;
    Prepara(c.ultimo, c.proximo);
    TDMCTeOS os(*dm);
    EXPECT_EQ(os.Numerar(100), c.resultado);
    EXPECT_EQ(Linha(), c.linha);
    EXPECT_EQ(Proximo(), c.proximoDepois);
    // The question comes for 12 followed by 15 but not for 14 followed by 15. With 15 already
    // stored there is a refusal and no question.
    EXPECT_EQ(ui.shown, c.mensagens);
    const auto ct = Valor("select CT from CTE_OS where COD_EMP = 1 and COD = 100");
    if (c.resultado == TDMCTeOS::TNumeracao::Numerada) {
      EXPECT_GT(ct.AsInteger(), 0);
      EXPECT_LT(ct.AsInteger(), 100000000);
    } else {
      // A stopped run must leave no numeric code behind on a row without a number.
      EXPECT_TRUE(ct.IsNull());
    }
  }
}

TEST_F(NumeracaoCTeOS, ANumberedRowKeepsItsNumberAndCode) {
  Prepara(14, 15);
  TDMCTeOS os(*dm);
  ASSERT_EQ(os.Numerar(100), TDMCTeOS::TNumeracao::Numerada);
  const std::string ct = Valor("select CT from CTE_OS where COD_EMP = 1 and COD = 100").AsString();
  // A second call changes nothing: the parameter stays at 16, so no number is lost and the code
  // already stored survives.
  EXPECT_EQ(os.Numerar(100), TDMCTeOS::TNumeracao::JaNumerada);
  EXPECT_EQ(Linha(), "2/15");
  EXPECT_EQ(Valor("select CT from CTE_OS where COD_EMP = 1 and COD = 100").AsString(), ct);
  EXPECT_EQ(Proximo(), 16);
  EXPECT_EQ(os.Numerar(999), TDMCTeOS::TNumeracao::Erro);  // no such row
  EXPECT_EQ(Proximo(), 16);
}

TEST(CodigoNumericoCTeOS, EightDigitsAndNotRepeating) {
  std::set<int32_t> vistos;
  for (int i = 0; i < 200; ++i) {
    const int32_t n = app::CodigoNumericoCTeOS();
    // Zero is excluded and 99999999 is the highest value allowed, so the code fits eight digits.
    ASSERT_GT(n, 0);
    ASSERT_LT(n, 100000000);
    vistos.insert(n);
  }
  // The set drops duplicates, so 200 draws pass with at most four repeats.
  EXPECT_GT(vistos.size(), 195u);
}

}  // namespace
