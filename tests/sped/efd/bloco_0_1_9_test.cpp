// Blocks 0, 1 and 9 and the code tables.
#include <gtest/gtest.h>

#include "efd_blocos.h"
#include "platform/util/dates/datetime.h"

namespace {

using namespace sped;
using namespace efd_teste;
using platform::util::EncodeDate;

// Builds a block 0 for January 2024 whose entity data raise no finding, so a test changes only the
// fields it cares about. Calling Registro0000New or Registro0001New again reaches the same single
// record, which lets a test overwrite what the constructor set. Participante adds a complete 0150.
// Escreve then writes 0000, 0001 with its children, and 0990, in that order because the closing
// line carries the count of the lines before it. Findings reach erros through the callback while
// writing goes on.
struct Bloco0 : ::testing::Test {
  Bloco0() {
    Opcoes(b);
    b.DT_INI = EncodeDate(2024, 1, 1);
    b.DT_FIN = EncodeDate(2024, 1, 31);
    // The callback captures this and appends to erros, so a finding neither throws nor stops the
    // writer. Tests can therefore look at the lines and the messages of the same run.
    b.SetOnError([this](const std::string& m) { erros.push_back(m); });
    TRegistro0000& r = b.Registro0000New();
    r.COD_VER = TVAZaVersaoLeiauteSPEDFiscal::vlVersao117;
    r.DT_INI = b.DT_INI;
    r.DT_FIN = b.DT_FIN;
    r.NOME = "TRANSPORTES TESTE LTDA";
    r.CNPJ = "11222333000181";
    r.UF = "SP";
    r.IE = "110042490114";
    r.COD_MUN = 3550308;
    r.IND_ATIV = TVAZaIndAtiv::atOutros;
  }
  // Returns a reference to the block's own buffer. A test that clears the block or writes again
  // afterwards needs a copy, as auto linhas makes.
  std::vector<std::string>& Escreve() {
    b.WriteRegistro0000();
    b.WriteRegistro0001();
    b.WriteRegistro0990();
    return b.Conteudo();
  }
  // The returned reference is the record inside the block, so a test can spoil one field after the
  // call and before the write. The defaults are valid, so a finding about a participant comes from
  // what the test changed.
  TRegistro0150& Participante(const std::string& cod, const std::string& pais, int mun) {
    TRegistro0150& p = b.Registro0150New();
    p.COD_PART = cod;
    p.NOME = "CLIENTE " + cod;
    p.COD_PAIS = pais;
    p.CNPJ = "11444777000161";
    p.COD_MUN = mun;
    p.ENDERECO = "RUA A";
    return p;
  }
  TBloco_0 b;
  std::vector<std::string> erros;
};

TEST_F(Bloco0, BlocoUsualDoSistema) {
  b.Registro0001New().IND_MOV = TVAZaIndMov::imComDados;
  TRegistro0005& c = b.Registro0005New();
  c.FANTASIA = "TESTE";
  c.CEP = "1310100";  // seven digits: one leading zero
  c.ENDERECO = "AV PAULISTA";
  TRegistro0100& k = b.Registro0100New();
  k.NOME = "CONTADOR";
  k.CPF = "52998224725";
  k.CEP = "01310-100";  // nine characters: the last one goes
  k.COD_MUN = 3550308;
  // The country code decides what is written as municipality. 1058 and 01058 keep the given
  // number, padded to seven digits, so 0 becomes 0000000. With 00132 the given 3550308 is replaced
  // by 9999999.
  Participante("1", "1058", 3550308);
  Participante("2", "00132", 3550308);
  Participante("3", "01058", 0);
  EXPECT_EQ(Escreve(),
            (std::vector<std::string>{
                "|0000|018|0|01012024|31012024|TRANSPORTES TESTE LTDA|11222333000181||SP|110042490114|3550308|||A|1|",
                "|0001|0|", "|0005|TESTE|01310100|AV PAULISTA|||||||",
                "|0100|CONTADOR|52998224725|||01310-10||||||||3550308|",
                "|0150|1|CLIENTE 1|1058|11444777000161|||3550308||RUA A||||",
                "|0150|2|CLIENTE 2|00132|11444777000161|||9999999||RUA A||||",
                "|0150|3|CLIENTE 3|01058|11444777000161|||0000000||RUA A||||", "|0990|8|"}));
  // Eight is 0000, 0001, 0005, 0100, three times 0150, and 0990 itself.
  EXPECT_EQ(b.Registro0990().QTD_LIN_0, 8);
  EXPECT_EQ(b.Registro0005Count, 1);
  EXPECT_EQ(b.Registro0150Count, 3);
  // The streamed part runs only when the assertion fails, so front() is not called on an empty
  // vector.
  EXPECT_TRUE(erros.empty()) << erros.front();
}

// IND_MOV is not set here, and its default means no data. The participant stays in the list but is
// neither written nor counted, which leaves 0000, 0001 and 0990.
TEST_F(Bloco0, SemDadosSoAbreEFecha) {
  Participante("1", "1058", 3550308);
  EXPECT_EQ(Escreve().size(), 3u);
  EXPECT_EQ(b.Conteudo().back(), "|0990|3|");
  EXPECT_EQ(b.Registro0150Count, 0);
}

TEST_F(Bloco0, Registro0002DeIndustrialDesde2020) {
  // The block's DT_INI controls whether 0002 is written. The date inside the 0000 record still
  // says 2024 and plays no part.
  b.DT_INI = EncodeDate(2020, 1, 1);
  b.Registro0000New().IND_ATIV = TVAZaIndAtiv::atIndustrial;
  auto linhas = Escreve();
  EXPECT_EQ(linhas[1], "|0001|1|");
  // 0002 comes out even though 0001 says there is no data. Its class is empty, which is reported
  // but does not hold the line back, so 0990 counts four.
  EXPECT_EQ(linhas[2], "|0002||");
  EXPECT_EQ(linhas.back(), "|0990|4|");
  // ASSERT rather than EXPECT, because erros[0] is read next and must exist.
  ASSERT_EQ(erros.size(), 1u);
  EXPECT_EQ(erros[0],
            "(0-0002) Contribuinte Industrial ou equiparado a industrial deve ser informada a classificação do "
            "estabelecimento conforme tabela 4.5.5!");
  // Clears the buffer and the records together, so the industrial activity has to be set again.
  // With a start date one month earlier the 0002 line disappears and three lines remain.
  b.LimpaRegistros();
  b.DT_INI = EncodeDate(2019, 12, 1);
  b.Registro0000New().IND_ATIV = TVAZaIndAtiv::atIndustrial;
  EXPECT_EQ(Escreve().size(), 3u);
}

TEST_F(Bloco0, ChecagensSoInformamComOsDadosComoTexto) {
  b.Registro0001New().IND_MOV = TVAZaIndMov::imComDados;
  TRegistro0000& r = b.Registro0000New();
  r.CNPJ = "11222333000199";
  r.UF = "XX";
  r.COD_MUN = 1;
  b.Registro0005New().CEP = "99999999";
  // A format directive used as data. The expected message shows it unchanged, so text from a
  // record must reach the formatter as an argument and not become part of the format.
  b.Registro0005New().FANTASIA = "%s";
  TRegistro0150& p = Participante("7", "1058", 3550308);
  p.CNPJ = "1";
  p.ENDERECO = "";
  TRegistro0175& alt = b.Registro0175New();
  // One day before the period starts, so it falls outside the interval named in the last expected
  // message.
  alt.DT_ALT = EncodeDate(2023, 12, 31);
  alt.NR_CAMPO = "3";
  auto linhas = Escreve();
  // Seven lines despite the findings: 0000, 0001, 0005, 0100, 0150, 0175 and 0990. The 0100 is
  // written and reported as lacking a name although the test never creates it.
  EXPECT_EQ(linhas.back(), "|0990|7|");
  EXPECT_EQ(linhas[5], "|0175|31122023|03||");
  // Searches for each message anywhere in erros, so neither their order nor additional findings
  // make the test fail.
  for (const char* m : {"(0-0000) ENTIDADE: O CNPJ \"11222333000199\" digitado é inválido!",
                        "(0-0000) ENTIDADE: A UF \"XX\" digitada é inválido!",
                        "(0-0000) ENTIDADE: O código do município \"1\" digitado é inválido!",
                        "(0-0005) COMPLEMENTO DA ENTIDADE \"%s\": O CEP \"99999999\" digitada é inválido para a "
                        "unidade de federação \"XX\"!",
                        "(0-0100) CONTADOR: O nome do contabilista/escritório é obrigatório!",
                        "(0-0150) 7-CLIENTE 7, o CNPJ \"1\" digitado é inválido!",
                        "(0-150) O Endereço do participante \"7 - CLIENTE 7 - CPF/CNPJ 1\" é obrigatório!",
                        "(0-0175) ALTERAÇÃO NO CADASTRO DE CLIENTES/FORNECEDORES: A data da alteração deve estar no "
                        "intervalo de: 01/01/2024 a 31/01/2024!"})
    EXPECT_NE(std::find(erros.begin(), erros.end(), m), erros.end()) << m;
}

// The length of the key selects the field compared: 14 characters look in CNPJ, 11 in CPF, and a
// short key such as "2" in COD_PART. A participant whose code happens to have 14 characters is
// thus not found by that code once its CNPJ is empty.
TEST_F(Bloco0, ParticipantesLocalizadosPelaChaveDoTamanho) {
  TRegistro0150& p = Participante("11444777000161", "1058", 3550308);
  p.CNPJ = "";
  TRegistro0150& q = Participante("2", "1058", 3550308);
  q.CNPJ = "";
  q.CPF = "52998224725";
  TRegistro0150List& l = b.Registro0001().Registro0150;
  EXPECT_FALSE(l.LocalizaRegistro("11444777000161"));  // only its COD_PART holds it
  EXPECT_TRUE(l.LocalizaRegistro("52998224725"));
  EXPECT_TRUE(l.LocalizaRegistro("2"));
  TBloco_0 vazio;
  EXPECT_EQ(Falha([&] { vazio.Registro0175New(); }),
            "O registro 0175 deve ser filho do registro 0150, e não existe nenhum 0150 pai!");
}

TEST(Bloco1, IndicadoresPorVersao) {
  // campos includes the register name, so 10, 13 and 14 stand for 9, 12 and 13 indicators.
  struct Caso { TVAZaVersaoLeiauteSPEDFiscal ver; size_t campos; };
  for (Caso c : {Caso{TVAZaVersaoLeiauteSPEDFiscal::vlVersao111, 10}, Caso{TVAZaVersaoLeiauteSPEDFiscal::vlVersao112, 13},
                 Caso{TVAZaVersaoLeiauteSPEDFiscal::vlVersao117, 14}}) {
    TBloco_0 b0;
    b0.Registro0000New().COD_VER = c.ver;
    TBloco_1 b;
    Opcoes(b);
    // Block 1 takes the layout version from block 0 through this pointer. b0 is declared first and
    // so is destroyed after b.
    b.Bloco_0 = &b0;
    b.Registro1001New().IND_MOV = TVAZaIndMov::imComDados;
    TRegistro1010& r = b.Registro1010New();
    for (std::string* s : {&r.IND_EXP, &r.IND_CCRF, &r.IND_COMB, &r.IND_USINA, &r.IND_VA, &r.IND_EE, &r.IND_CART,
                           &r.IND_FORM, &r.IND_AER, &r.IND_GIAF1, &r.IND_GIAF3, &r.IND_GIAF4,
                           &r.IND_REST_RESSARC_COMPL_ICMS})
      *s = "N";
    b.WriteRegistro1001();
    b.WriteRegistro1990();
    ASSERT_EQ(b.Conteudo().size(), 3u);
    EXPECT_EQ(b.Conteudo()[0], "|1001|0|");
    EXPECT_EQ(Campos(b.Conteudo()[1]), c.campos);
    EXPECT_EQ(b.Conteudo()[2], "|1990|3|");
    if (c.campos == 14) {
      EXPECT_EQ(b.Conteudo()[1], "|1010|N|N|N|N|N|N|N|N|N|N|N|N|N|");
    }
    // Clearing also puts IND_MOV back to no data. The new 1010 is therefore skipped, and its
    // counter stays at zero.
    b.LimpaRegistros();
    b.Registro1010New();
    b.WriteRegistro1001();
    b.WriteRegistro1990();
    EXPECT_EQ(b.Conteudo(), (std::vector<std::string>{"|1001|1|", "|1990|2|"}));
    EXPECT_EQ(b.Registro1010Count, 0);
  }
}

TEST(Bloco9, ListaVaziaAindaContaOsEncerramentos) {
  TBloco_9 b;
  Opcoes(b);
  b.WriteRegistro9001();
  b.WriteRegistro9900();
  b.WriteRegistro9990();
  // 9990 says 3 with only two lines in the buffer, because the count of block 9 also takes in the
  // line that closes the file.
  EXPECT_EQ(b.Conteudo(), (std::vector<std::string>{"|9001|0|", "|9990|3|"}));
  TRegistro9900& e = b.Registro9900().New();
  e.REG_BLC = "0150";
  e.QTD_REG_BLC = 2;
  b.WriteRegistro9900();
  EXPECT_EQ(b.Conteudo().back(), "|9900|0150|2|");
  // The counter accumulates over calls and is not recomputed. The second WriteRegistro9900 raises
  // it from 3 to 6 for a single written entry, since the closing lines are added again.
  EXPECT_EQ(b.Registro9990().QTD_LIN_9, 6);
}

// The codes do not follow from the enumerator names or positions: vlVersao117 gives "018", and the
// value for others gives "9" in two of the tables. The values for none convert to an empty string,
// which leaves the field blank in the line.
TEST(TabelasDeCodigos, Conversores) {
  EXPECT_EQ(CodVerToStr(TVAZaVersaoLeiauteSPEDFiscal::vlVersao100), "001");
  EXPECT_EQ(CodVerToStr(TVAZaVersaoLeiauteSPEDFiscal::vlVersao117), "018");
  EXPECT_EQ(CodSitToStr(TVAZaCodSit::sdRegimeEspecNEsp), "08");
  EXPECT_EQ(GrupoTensaoToStr(TVAZaGrupoTensao::gtNenhum), "");
  EXPECT_EQ(GrupoTensaoToStr(TVAZaGrupoTensao::gtB4b), "14");
  EXPECT_EQ(IndicadorDestinatarioAcessanteToInt(TVAZaIndicadorDestinatarioAcessante::iedaNaoContribuinte), 9);
  EXPECT_EQ(IndPerfilToStr(TVAZaIndPerfil::pfNenhum), "");
  EXPECT_EQ(MovimentoBensToStr(TVAZaMovimentoBens::mbcOT), "OT");
  EXPECT_EQ(MotivoRessarcimentoToStr(TVAZaMotivoRessarcimento::tmrOutros), "9");
  EXPECT_EQ(MotivoRessarcimentoToStr(TVAZaMotivoRessarcimento::tmrNenhum), "");
  EXPECT_EQ(IndicadorDeducaoToStr(TVAZaIndicadorDeducao::tidOutros), "9");
  EXPECT_EQ(FinEmissaoFatEletToStr(TVAZaFinEmissaoFaturaEletronica::ffcAjuste), "4");
  EXPECT_EQ(FinalidadeEmissaoDocEletToStr(TVAZaFinalidadeEmissaoDocumentoEletronico::fedcNormalComAjuste), "3");
  // A cast produces a value outside the enumerators, which must throw rather than yield some code.
  // The texts are compared exactly, and the last of the three has no final full stop.
  EXPECT_EQ(Falha([] { FinalidadeEmissaoDocEletToStr(static_cast<TVAZaFinalidadeEmissaoDocumentoEletronico>(9)); }),
            "TVAZaFinalidadeEmissaoDocumentoEletronico com valor inválido.");
  EXPECT_EQ(Falha([] { IndicadorDestinatarioAcessanteToInt(static_cast<TVAZaIndicadorDestinatarioAcessante>(9)); }),
            "TVAZaIndicadorDestinatarioAcessante com valor inválido.");
  EXPECT_EQ(Falha([] { FinEmissaoFatEletToStr(static_cast<TVAZaFinEmissaoFaturaEletronica>(9)); }),
            "TVAZaFinEmissaoFaturaEletronica com valor inválido");
}

}  // namespace
