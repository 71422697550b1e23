// The complement of a CT-e OS over a real database: what it takes over from
// the original and what it starts without, and its refusals.
#include "issuing/cteos/dm_cteos.h"
#include "issuing_fixture.h"

namespace {

using app::TDMCTeOS;

// Seeds one authorised original, COD 7, with a 44-digit key, protocol and status 100. Each test
// adds the other rows it needs, so expected codes and row counts start from this single row.
class ComplementoCTeOS : public issuing_test::Banco {
protected:
  void SetUp() override {
    Banco::SetUp();
    Exec("insert into VEICULOS (COD, COD_EMP, PLACA) values (3, 1, 'ABC1D23')");
    // The values the complement must not inherit differ from what it should hold: VALOR_PREST 500
    // against 0, FRETAMENTO_TIPO 2 against 1, STATUS_TRANSMITIDA S against N. A plain copy of the
    // row would therefore fail the test.
    Exec("insert into CTE_OS (COD, COD_EMP, SERIE, NUMERO, DH_EMISS, MUN_INI, MUN_FIM, TOMADOR, CFOP, VEICULO, "
         "VALOR_PREST, CHAVE, PROTOCOLO, STATUS, STATUS_TRANSMITIDA, STATUS_RECEBIDA, STATUS_DH_REC, CT, OBS, IMP_CST, "
         "IMP_BC, IMP_PICMS, IMP_VICMS, DESC_SERVICO, IMP_PINSS, FRETAMENTO_TIPO, FRETAMENTO_DH, MODELO, RODOOS_TAF, "
         "RODOOS_REG) values (7, 1, 2, 15, '2026-03-01 10:00', 3550308, 3304557, 1, 5357, 3, 500, '" +
         std::string(44, '3') +
         "', '135260000000777', 100, 'S', 'S', '2026-03-01 10:01', 12345678, 'OBS DA EMPRESA', '00', 500, 12, 60, "
         "'FRETAMENTO ESCOLAR', 11, 2, '2026-03-02 06:00', 67, 'TAF1', '123')");
  }
};

TEST_F(ComplementoCTeOS, StartsCleanWithTheOriginalsData) {
  TDMCTeOS os(*dm);
  os.Acesso = [](const std::string&, const std::string&) { return true; };
  const int32_t novo = os.NovoComplemento(7);
  // Row 7 is the only one in the table, so the new row takes COD 8. On a refusal the result would
  // be 0, and the last message shown explains why.
  ASSERT_EQ(novo, 8) << (ui.shown.empty() ? "" : ui.shown.back());
  struct Coluna {
    const char* nome;
    const char* esperado;  // "<null>" for none
  } casos[] = {
      // Taken over.
      {"TOMADOR", "1"}, {"MUN_INI", "3550308"}, {"MUN_FIM", "3304557"}, {"VEICULO", "3"}, {"CFOP", "5357"},
      {"IMP_CST", "00"}, {"IMP_BC", "500"}, {"IMP_PICMS", "12"}, {"IMP_VICMS", "60"},
      {"DESC_SERVICO", "FRETAMENTO ESCOLAR"}, {"IMP_PINSS", "11"}, {"RODOOS_TAF", "TAF1"}, {"RODOOS_REG", "123"},
      // Taken over once: saving does not add the company's observation again.
      {"OBS", "OBS DA EMPRESA"},
      // Its own.
      {"VALOR_PREST", "0"}, {"STATUS_TRANSMITIDA", "N"}, {"CTE_COMPLEMENTO", "1"}, {"FRETAMENTO_TIPO", "1"},
      {"CHAVE_REF", "3333333333333333333333333333333333333333333"
                    "3"},
      {"STATUS", "0"},
      // Nothing of what the authority gave the original.
      {"CHAVE", "<null>"}, {"PROTOCOLO", "<null>"}, {"STATUS_RECEBIDA", "<null>"}, {"STATUS_DH_REC", "<null>"},
      {"CT", "<null>"}, {"SERIE", "<null>"}, {"NUMERO", "<null>"}, {"MODELO", "<null>"},
  };
  for (const auto& c : casos) {
    // Each column is read back from the database on its own, so a NULL stays distinct from an
    // empty or zero value.
    const auto v = Valor(std::string("select ") + c.nome + " from CTE_OS where COD_EMP = 1 and COD = 8");
    EXPECT_EQ(v.IsNull() ? std::string("<null>") : v.AsString(), c.esperado) << c.nome;
  }
  // Only the presence of a date is required here, not which one.
  EXPECT_FALSE(Valor("select FRETAMENTO_DH from CTE_OS where COD_EMP = 1 and COD = 8").IsNull());
  // The original is untouched.
  EXPECT_EQ(Valor("select STATUS || '/' || PROTOCOLO || '/' || NUMERO from CTE_OS where COD_EMP = 1 and COD = 7")
                .AsString(),
            "100/135260000000777/15");
}

TEST_F(ComplementoCTeOS, Refusals) {
  // Row 9 exists but has no CHAVE, while 99 has no row at all; both must end in the same message.
  Exec("insert into CTE_OS (COD, COD_EMP, TOMADOR) values (9, 1, 1)");
  struct Caso {
    const char* nome;
    int cod;
    bool direito;
    std::string mensagem;
  } casos[] = {
      {"no right to insert", 7, false, "Murvalta - Permissões|Você não tem permissão para esta função|"},
      {"no key", 9, true, "Erro|Não é possível emitir complemento para um CTe sem uma chave válida!|"},
      {"no row", 99, true, "Erro|Não é possível emitir complemento para um CTe sem uma chave válida!|"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    ui.shown.clear();
    TDMCTeOS os(*dm);
    std::vector<std::string> pedidos;
    // Records form and right joined, "CT2" and "I" giving "CT2I". The exact comparison below
    // proves the right is asked once, even when the key is what refuses.
    os.Acesso = [&](const std::string& f, const std::string& t) {
      pedidos.push_back(f + t);
      return c.direito;
    };
    EXPECT_EQ(os.NovoComplemento(c.cod), 0);
    EXPECT_EQ(pedidos, std::vector<std::string>{"CT2I"});
    EXPECT_EQ(ui.shown, std::vector<std::string>{c.mensagem});
    // Rows 7 and 9 only: a refusal leaves no half-made complement behind.
    EXPECT_EQ(Valor("select count(*) from CTE_OS").AsInteger(), 2);
  }
}

}  // namespace

namespace {

// What a consultation's answer does to the row, by the row's status.
TEST(StatusCTeOS, ConsultationNeverDowngradesAClosedRow) {
  // A cStat of 0 leaves the status as it was, and 150 is stored as 100. From 100 the row still
  // moves to 101, but 101 does not go back to 100.
  struct Caso {
    int atual, cStat, depois;
  } casos[] = {
      {0, 100, 100},   {0, 150, 100},   {0, 217, 217},   {0, 0, 0},      {217, 100, 100}, {217, 0, 217},
      {100, 0, 100},   {100, 217, 100}, {100, 101, 101}, {100, 150, 100}, {101, 0, 101},  {101, 100, 101},
      {101, 217, 101}, {102, 100, 102}, {539, 110, 110},
  };
  for (const auto& c : casos)
    EXPECT_EQ(app::StatusAposConsulta(c.atual, c.cStat), c.depois) << c.atual << " <- " << c.cStat;
  for (int s : {100, 101, 102}) EXPECT_TRUE(app::CTeOSFechada(s)) << s;
  for (int s : {0, 204, 217, 539}) EXPECT_FALSE(app::CTeOSFechada(s)) << s;
}

TEST_F(ComplementoCTeOS, ConsultationStoresOnlyWhatMovesTheRowOn) {
  Exec("insert into CTE_OS (COD, COD_EMP, STATUS) values (20, 1, 217)");
  TDMCTeOS os(*dm);
  // The coalesce is needed because one NULL would turn the whole concatenation NULL. Row 20 would
  // read "217/-/-" before its consultation.
  auto linha = [&](int cod) {
    return Valor("select STATUS || '/' || coalesce(STATUS_TRANSMITIDA, '-') || '/' || coalesce(STATUS_RECEBIDA, '-') "
                 "from CTE_OS where COD_EMP = 1 and COD = " + std::to_string(cod))
        .AsString();
  };
  // The result tells whether the row was changed, so an answer that moves nothing gives false.
  EXPECT_FALSE(os.GravaConsulta(7, 0));  // authorised, no answer
  EXPECT_FALSE(os.GravaConsulta(7, 217));
  EXPECT_EQ(linha(7), "100/S/S");
  EXPECT_TRUE(os.GravaConsulta(20, 150));  // the rejected row, authorised out of time
  EXPECT_EQ(linha(20), "100/S/S");
  // The order matters: once 101 is stored, the later 100 must be ignored, leaving the cancellation
  // in place.
  EXPECT_TRUE(os.GravaConsulta(7, 101));
  EXPECT_FALSE(os.GravaConsulta(7, 100));
  EXPECT_EQ(linha(7), "101/S/S");
  EXPECT_FALSE(os.GravaConsulta(99, 100));  // no such row
}

}  // namespace
