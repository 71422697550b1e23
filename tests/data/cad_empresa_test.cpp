// The company wizard's logic over a database made from the reference.
#include "data/cad_empresa.h"
#include "data/dm.h"
#include "data/login_context.h"
#include "data_fixture.h"
#include "platform/db/query.h"
#include "data/senhas.h"
#include "platform/db/secrets.h"

using namespace data_test;
using data::TCadEmpresa;
using data::TCampoEmp;
using data::TDM;
using platform::db::TQuery;

namespace {

// Each test works on its own folder and database, so codes and row counts can be stated exactly.
// Messages go to ui_.shown as "title|text|details" instead of to a screen.
class CadEmpresaTest : public ::testing::Test {
protected:
  void SetUp() override {
    folder_ = test_support::FirebirdProcess::Instance().NewFolder("cademp");
    params_ = NewDatabaseFromReference(folder_);
    // The key is put in the folder before the module that works on that folder is created; saving
    // and reading certificate passwords depends on it.
    ASSERT_TRUE(platform::db::SaveInstallationKey(folder_, platform::db::NewInstallationKey()));
    dm_ = std::make_unique<TDM>(folder_, ui_);
    dm_->Conectar(params_);
    // Company 2 beside the sample company 1; an administrator, the user at
    // the keyboard and another user with their own links.
    Exec("INSERT INTO EMPRESA (COD_EMP, RAZAO_EMP, CNPJ_EMP) VALUES (2, 'SEGUNDA', '45997418000153')");
    // Group 1, given to ADMIN below, is not inserted here and so has to come from the reference
    // database. This second group is the ordinary one, for ANA and BETO.
    Exec("INSERT INTO GRUPO_USUARIO (COD_GRUPO, NOME_GRUPO, SUPER_GRUPO) VALUES (2, 'OPERADORES', 'N')");
    Exec("INSERT INTO USUARIO (COD_USU, NOME_USU, COD_GRUPO) VALUES (1, 'ADMIN', 1)");
    Exec("INSERT INTO USUARIO (COD_USU, NOME_USU, COD_GRUPO) VALUES (2, 'ANA', 2)");
    Exec("INSERT INTO USUARIO (COD_USU, NOME_USU, COD_GRUPO) VALUES (3, 'BETO', 2)");
    Exec("INSERT INTO EMPRESA_USUARIO (COD_USU, COD_EMP) VALUES (1, 1)");
    Exec("INSERT INTO EMPRESA_USUARIO (COD_USU, COD_EMP) VALUES (2, 1)");
    Exec("INSERT INTO EMPRESA_USUARIO (COD_USU, COD_EMP) VALUES (3, 2)");
  }
  // The module goes first, then the login context, which is global and would otherwise carry over
  // into the next test.
  void TearDown() override {
    dm_.reset();
    data::LimpaContextoLogin();
  }
  void Exec(const std::string& sql) { TQuery(dm_->TRPrinc(), sql).ExecSQL(); }
  // Flattens a result into one string for comparison: commas between fields and a semicolon after
  // each row, so two rows of two columns read "1,1;1,3;" and no rows give an empty string.
  std::string Le(const std::string& sql) {
    TQuery q(dm_->TRAux(), sql);
    std::string r;
    dm_->TRAux().Run([&] {
      q.Open();
      for (; !q.Eof(); q.Next()) {
        for (int i = 0; i < q.FieldCount(); ++i) r += (i ? "," : "") + q.FieldByName(q.FieldName(i)).AsString();
        r += ";";
      }
    });
    return r;
  }
  // Step 1 of a complete company.
  static void Preenche(TCadEmpresa& w) {
    w.SetCampo("CNPJ_EMP", "33.000.167/0001-01");
    w.SetCampo("RAZAO_EMP", "transportes gama ltda");
    w.SetCampo("END_EMP", "rua das flores");
    w.SetCampo("NUMERO_EMP", "10");
    w.SetCampo("BAI_EMP", "centro");
    w.SetCampo("CODIGO_MUNICIPIO", "3304557");
  }

  std::string folder_;
  platform::db::TConnectionParams params_;
  ScriptedUI ui_;
  std::unique_ptr<TDM> dm_;
};

}  // namespace

TEST_F(CadEmpresaTest, CompanyCheckInItsOrder) {
  // Each case starts from a complete company and overwrites one column, so the message can have no
  // other cause.
  struct Caso {
    const char* nome;
    const char* coluna;
    const char* valor;
    std::string mensagem;
    TCampoEmp campo;
  } casos[] = {
      {"empty CNPJ is told as empty", "CNPJ_EMP", "", "Faltam Dados|Preencha o CNPJ|", TCampoEmp::CNPJ},
      {"wrong check digit", "CNPJ_EMP", "33000167000102", "Faltam Dados|CNPJ Inválido|", TCampoEmp::CNPJ},
      {"too short", "CNPJ_EMP", "3300016700", "Faltam Dados|CNPJ Inválido|", TCampoEmp::CNPJ},
      {"no name", "RAZAO_EMP", "", "Faltam Dados|Preencha a Razão Social|", TCampoEmp::Razao},
      {"no address", "END_EMP", " ", "Faltam Dados|Preencha o Endereço|", TCampoEmp::Endereco},
      {"no number", "NUMERO_EMP", "", "Faltam Dados|Preencha o Número|", TCampoEmp::Numero},
      {"valid CNPJ, empty district", "BAI_EMP", "", "Faltam Dados|Preencha o Bairro|", TCampoEmp::Bairro},
      {"no municipality", "CODIGO_MUNICIPIO", "", "Faltam Dados|Preencha o Município|", TCampoEmp::Municipio},
      {"complete", "FANTASIA_EMP", "GAMA", "", TCampoEmp::Nenhum},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    // The third argument is the company to edit, 0 for a new one, and the fourth is the user at
    // the keyboard.
    TCadEmpresa w(*dm_, ui_, 0, 2);
    w.FormShow();
    Preenche(w);
    w.SetCampo(c.coluna, c.valor);
    // Cleared just before the step, so that the messages compared below come from Avancar alone.
    ui_.shown.clear();
    // Avancar returns the field at fault and stays on page 0, or returns Nenhum and moves to page
    // 1.
    EXPECT_EQ(w.Avancar(), c.campo);
    if (c.mensagem.empty()) {
      EXPECT_TRUE(ui_.shown.empty());
      EXPECT_EQ(w.Pagina(), 1);
    } else {
      EXPECT_EQ(ui_.shown, std::vector<std::string>{c.mensagem});
      EXPECT_EQ(w.Pagina(), 0);
    }
  }
}

TEST_F(CadEmpresaTest, FieldsNavigationAndDefaults) {
  TCadEmpresa w(*dm_, ui_, 0, 2);
  w.FormShow();
  EXPECT_EQ(w.Campo("TIPO_EMP"), "0");
  EXPECT_EQ(w.Campo("PERFIL_EFD"), "C");
  EXPECT_EQ(w.Campo("TIPO_ATIVIDADE_EFD"), "1");
  // Comparing the whole structure also covers fields that no line here names; the base folder is
  // the one value that depends on where the program lies.
  data::TParametrosEmpresa padrao;
  padrao.basePath = folder_ + "/XMLs";
  EXPECT_EQ(w.Parametros(), padrao);
  EXPECT_FALSE(w.Municipios().empty());
  EXPECT_EQ(w.PastaInicialBase(), folder_ + "/XMLs");

  Preenche(w);
  EXPECT_EQ(w.Campo("CNPJ_EMP"), "33000167000101");  // digits only
  EXPECT_EQ(w.Campo("RAZAO_EMP"), "TRANSPORTES GAMA LTDA");
  // Typed text is put in capitals, but the city keeps its mixed case because it comes with the
  // municipality code.
  EXPECT_EQ(w.Campo("CID_EMP"), "Rio de Janeiro");
  EXPECT_EQ(w.Campo("EST_EMP"), "RJ");

  struct Estado {
    int pagina;
    bool avancar, voltar, concluir;
  };
  auto estado = [&] { return Estado{w.Pagina(), w.AvancarHabilitado(), w.VoltarHabilitado(), w.ConcluirHabilitado()}; };
  auto confere = [&](Estado e) {
    Estado g = estado();
    EXPECT_EQ(g.pagina, e.pagina);
    EXPECT_EQ(g.avancar, e.avancar);
    EXPECT_EQ(g.voltar, e.voltar);
    EXPECT_EQ(g.concluir, e.concluir);
  };
  // The pages run from 0 to 2. Going back is possible from page 1 on, and finishing is offered on
  // page 2, where advancing is disabled.
  confere({0, true, false, false});
  EXPECT_FALSE(w.Concluir());  // only on the last page
  w.Avancar();
  confere({1, true, true, false});
  w.Avancar();
  confere({2, false, true, true});
  // Calling Avancar on the last page must leave everything as it was, even though its button is
  // disabled.
  w.Avancar();
  confere({2, false, true, true});
  w.Voltar();
  confere({1, true, true, false});
}

TEST_F(CadEmpresaTest, NewCompanyGetsTheNextCodeItsRowsAndLinks) {
  TCadEmpresa w(*dm_, ui_, 0, 2);
  w.FormShow();
  Preenche(w);
  w.Avancar();
  // A reference, so these assignments change what Concluir saves. It is also used further down to
  // compare with what a second wizard reads back.
  auto& p = w.Parametros();
  p.certificado = "0A1B2C3D";
  p.senha = "1234";
  p.rntrc = "12345678";
  p.ciot = "999";
  p.serieCTe = 2;
  p.numeroCTe = 10;
  p.serieMDFe = 3;
  p.numeroMDFe = 20;
  p.serieCTeOS = 4;
  p.numeroCTeOS = 30;
  p.ambiente = 0;
  p.basePath = folder_ + "/base";
  p.regEst = "RE";
  p.taf = "TAF";
  w.Avancar();
  p.obs = "OBS";
  p.utilizaSeguro = true;
  ASSERT_TRUE(w.Concluir()) << (ui_.shown.empty() ? "" : ui_.shown.back());
  // Companies 1 and 2 exist already, so the next code is 3.
  EXPECT_EQ(w.CodigoEmpresa(), 3);
  const std::string b = folder_ + "/base";
  EXPECT_EQ(Le("SELECT RAZAO_EMP, CNPJ_EMP, CID_EMP, EST_EMP, TIPO_CARGA_BALANCA, CADASTRAR_CLIENTE_SEM_CPF, "
               "MOSTRAR_SITCLI_PREVENDA, VERSAO_EFD FROM EMPRESA WHERE COD_EMP = 3"),
            "TRANSPORTES GAMA LTDA,33000167000101,Rio de Janeiro,RJ,0,S,S,0;");
  // The single ambiente of 0 set above appears both in AMBIENTE and in MDFE_HAMBIENTE. The nothing
  // before the last semicolon is SMTP_SERVIDOR.
  EXPECT_EQ(Le("SELECT SERIE, NUMERO_INICIAL, IMPRESSAO, TIPO_EMISSAO, AMBIENTE, SALVAR_LOGS, CERTIFICADO_SERIE, "
               "RNTRC, CIOT, MDFE_SERIE, MDFE_NUMERO, MDFE_HAMBIENTE, MDFE_IMP, CTEOS_SERIE, CTEOS_NUMERO, "
               "CTEOS_REG_EST, CTEOS_TAF, OBSERVACAO, UTILIZA_SEGURO, SMTP_SERVIDOR FROM PARAMETROS_CTE WHERE COD_EMP = 3"),
            "2,10,R,0,0,S,0A1B2C3D,12345678,999,3,20,0,R,4,30,RE,TAF,OBS,S,;");
  // Just the base was given; the other folders are derived from it and stored in full, for example
  // base/CTe/PDFs for PASTA_PDF.
  EXPECT_EQ(Le("SELECT PASTA_BASE, PASTA_PDF, PASTA_CANCELAMENTOS, PASTA_CTE, PASTA_EVENTOS, PASTA_INUTILIZADAS, "
               "PASTA_LOGS, MDFE_PASTA FROM PARAMETROS_CTE WHERE COD_EMP = 3"),
            b + "," + b + "/CTe/PDFs," + b + "/CTe/Canceladas," + b + "/CTe/Transmitidas," + b + "/CTe/Eventos," + b +
                "/CTe/Inutilizadas," + b + "/CTe/Logs," + b + "/MDFe;");
  const std::string senha = Le("SELECT SENHA FROM PARAMETROS_CTE WHERE COD_EMP = 3");
  // Le ends the row with a semicolon, which has to be cut off before the stored text is examined.
  EXPECT_TRUE(platform::db::IsEncryptedSecret(senha.substr(0, senha.size() - 1))) << senha;
  // Saving also makes the company's row in PARAMETROS, with both of these columns empty. A missing
  // row would read as an empty string instead of ",;".
  EXPECT_EQ(Le("SELECT CAMINHO_LOGOMARCA_DANFE, SMTP_HOST FROM PARAMETROS WHERE COD_EMP = 3"), ",;");
  // The user at the keyboard and the administrator; BETO keeps only what he had.
  const std::string links = "1,1;1,3;2,1;2,3;3,2;";
  EXPECT_EQ(Le("SELECT COD_USU, COD_EMP FROM EMPRESA_USUARIO ORDER BY COD_USU, COD_EMP"), links);

  // Saving it again duplicates nothing.
  TCadEmpresa de_novo(*dm_, ui_, 3, 2);
  de_novo.FormShow();
  EXPECT_EQ(de_novo.Parametros(), p);  // steps 2 and 3 read back, the password decrypted
  de_novo.Avancar();
  de_novo.Avancar();
  ASSERT_TRUE(de_novo.Concluir());
  EXPECT_EQ(Le("SELECT COD_USU, COD_EMP FROM EMPRESA_USUARIO ORDER BY COD_USU, COD_EMP"), links);
  EXPECT_EQ(Le("SELECT COUNT(*) FROM EMPRESA"), "3;");
}

// Saving an existing company resets the wizard's own columns of its
// parameter row (print layouts, emission type, log saving, SMTP columns) and
// keeps what other screens set elsewhere.
TEST_F(CadEmpresaTest, EditingResetsTheWizardsColumnsAndKeepsTheRest) {
  // A certificate password stored in clear by older data.
  Exec("UPDATE PARAMETROS_CTE SET IMPRESSAO = 'P', TIPO_EMISSAO = 5, SALVAR_LOGS = 'N', MDFE_IMP = 'P', "
       "SMTP_SERVIDOR = 'smtp.exemplo', SMTP_PORTA = 587, SMTP_ASSUNTO = 'CT-e', SMTP_TEXTO = 'texto', "
       "SMTP_SENHA = 'x', CERTIFICADO_CAMINHO = '/cert.pfx', SENHA = 'Senha123' WHERE COD_EMP = 1");
  // These columns have no place among the values the wizard resets. A new company gets 0 in the
  // first two, so 7 and 2 would be lost if the defaults were written again on an edit.
  Exec("UPDATE EMPRESA SET TIPO_CARGA_BALANCA = 7, VERSAO_EFD = 2, NOME_CONTADOR = 'CONTADOR' WHERE COD_EMP = 1");
  Exec("UPDATE PARAMETROS SET SMTP_HOST = 'smtp.exemplo', CAMINHO_LOGOMARCA_DANFE = 'logo.png' WHERE COD_EMP = 1");
  TCadEmpresa w(*dm_, ui_, 1, 1);
  w.FormShow();
  EXPECT_EQ(w.Campo("RAZAO_EMP"), "EMPRESA TESTE");
  EXPECT_EQ(w.Parametros().senha, "Senha123");  // read unchanged, not garbled
  w.SetCampo("FANTASIA_EMP", "teste editada");
  w.Avancar();
  w.Parametros().rntrc = "87654321";
  w.Avancar();
  ASSERT_TRUE(w.Concluir()) << (ui_.shown.empty() ? "" : ui_.shown.back());
  EXPECT_EQ(w.CodigoEmpresa(), 1);
  EXPECT_EQ(Le("SELECT FANTASIA_EMP, TIPO_CARGA_BALANCA, VERSAO_EFD, NOME_CONTADOR FROM EMPRESA WHERE COD_EMP = 1"),
            "TESTE EDITADA,7,2,CONTADOR;");
  // COALESCE turns a null into "-", which tells a cleared column from one holding empty text.
  // SMTP_TEXTO is the exception among the SMTP columns and keeps its value.
  EXPECT_EQ(Le("SELECT RNTRC, IMPRESSAO, TIPO_EMISSAO, SALVAR_LOGS, MDFE_IMP, COALESCE(SMTP_SERVIDOR, '-'), "
               "COALESCE(SMTP_PORTA, '-'), COALESCE(SMTP_ASSUNTO, '-'), COALESCE(SMTP_SENHA, '-'), SMTP_TEXTO, "
               "COALESCE(CERTIFICADO_CAMINHO, '-') FROM PARAMETROS_CTE WHERE COD_EMP = 1"),
            "87654321,R,0,S,R,-,-,-,-,texto,-;");
  // The clear password is stored protected at this save, and reads back the same.
  const std::string senha = Le("SELECT SENHA FROM PARAMETROS_CTE WHERE COD_EMP = 1");
  EXPECT_TRUE(platform::db::IsEncryptedSecret(senha.substr(0, senha.size() - 1))) << senha;
  EXPECT_EQ(data::LeSegredo(dm_->ChaveInstalacao(), senha.substr(0, senha.size() - 1)), "Senha123");
  EXPECT_EQ(Le("SELECT SMTP_HOST, CAMINHO_LOGOMARCA_DANFE FROM PARAMETROS WHERE COD_EMP = 1"), "smtp.exemplo,logo.png;");
  // BETO had one link, to company 2, and an edit of company 1 must not give him another.
  EXPECT_EQ(Le("SELECT COUNT(*) FROM EMPRESA_USUARIO WHERE COD_USU = 3"), "1;");
}

TEST_F(CadEmpresaTest, CompanyWithoutParametersOpensWithTheDefaults) {
  // SetUp inserts company 2 without parameter rows, so there is nothing to read for the later
  // steps.
  TCadEmpresa w(*dm_, ui_, 2, 1);
  w.FormShow();
  EXPECT_EQ(w.Campo("RAZAO_EMP"), "SEGUNDA");
  data::TParametrosEmpresa padrao;
  padrao.basePath = folder_ + "/XMLs";
  EXPECT_EQ(w.Parametros(), padrao);
  EXPECT_EQ(padrao.ambiente, 1);  // "Homologação"
}

TEST_F(CadEmpresaTest, AFailedStageReportsAndTheRetryKeepsTheCode) {
  TCadEmpresa w(*dm_, ui_, 0, 2);
  w.FormShow();
  Preenche(w);
  w.Avancar();
  // Nine characters against the eight that fit. The wizard lets it through both steps, so the
  // failure comes from the database while saving.
  w.Parametros().rntrc = "123456789";  // one more than the column holds
  w.Avancar();
  EXPECT_FALSE(w.Concluir());
  ASSERT_EQ(ui_.shown.size(), 1u);
  // Searching from position 0 tests for a prefix, because the text after the last bar is the
  // error's own detail.
  EXPECT_EQ(ui_.shown[0].rfind("Cadastro de Empresa|Erro ao Gravar Parametros CTe|", 0), 0u) << ui_.shown[0];
  // The company row was written before the failing stage, so the wizard already has its code and
  // must hold on to it.
  EXPECT_EQ(w.CodigoEmpresa(), 3);
  EXPECT_EQ(Le("SELECT COUNT(*) FROM PARAMETROS WHERE COD_EMP = 3"), "1;");   // earlier stages stay
  EXPECT_EQ(Le("SELECT COUNT(*) FROM PARAMETROS_CTE WHERE COD_EMP = 3"), "0;");
  w.Parametros().rntrc = "12345678";
  // The retry goes through the same wizard. Had it forgotten code 3, it would insert a fourth
  // company instead of completing this one.
  ASSERT_TRUE(w.Concluir());
  EXPECT_EQ(w.CodigoEmpresa(), 3);
  EXPECT_EQ(Le("SELECT COUNT(*) FROM EMPRESA"), "3;");
  EXPECT_EQ(Le("SELECT RNTRC FROM PARAMETROS_CTE WHERE COD_EMP = 3"), "12345678;");
}
