// Users, their passwords, groups and company links, and the rights on them.
#include "platform/report/report.h"
#include "registry/acesso/cad_grupo.h"
#include "registry/acesso/cad_usuario.h"
#include "registry_fixture.h"
#include "services/servicos_teste.h"
#include "shell/banco_shell.h"
#include "shell/inicio/login.h"

namespace {

using namespace registry;
using platform::db::TDataSet;
using platform::db::TDataSetState;
using registry_test::Cadastro;

using Usuarios = Cadastro;

int NovoUsuario(TCadUsuarioLogic& t, const std::string& nome, const std::string& senha) {
  t.novoClick();
  auto& u = t.QUsuario();
  if (u.State() != TDataSetState::dsInsert) return -1;
  u.SetField("NOME_USU", nome);
  t.edtGrupoExit("2");
  t.SenhaDigitada(senha);
  t.gravarClick();
  return u.State() == TDataSetState::dsBrowse ? u.FieldByName("COD_USU").AsInteger() : -1;
}

TEST_F(Usuarios, SavedUserLogsInThroughTheLogin) {
  TCadUsuarioLogic t(*dm_, ai_);
  t.FormShow();
  ASSERT_EQ(NovoUsuario(t, "CARLOS", "s3gredo!"), 3) << Ultima();
  EXPECT_EQ(t.NomeGrupo(), "FATURAMENTO");
  const std::string guardada = Valor("SELECT SENHA_USU FROM USUARIO WHERE COD_USU = 3");
  EXPECT_EQ(guardada.find("s3gredo!"), std::string::npos);  // never in clear
  EXPECT_TRUE(app::EhHash(guardada));

  app::BancoShell banco(dm_->Conec());
  app::ScriptedAskInform ai;
  app::LoginLogic login(banco, ai, folder_);
  EXPECT_EQ(login.Entrar("CARLOS", "errada"), app::LoginLogic::Resultado::SenhaInvalida);
  EXPECT_EQ(login.Entrar("CARLOS", "s3gredo!"), app::LoginLogic::Resultado::Entrou);
  EXPECT_EQ(login.Usuario().grupo, "FATURAMENTO");

  // Changing something else keeps the password.
  t.alterarClick();
  t.QUsuario().SetField("REMETENTE", "Carlos");
  t.gravarClick();
  EXPECT_EQ(Valor("SELECT SENHA_USU FROM USUARIO WHERE COD_USU = 3"), guardada);
}

TEST_F(Usuarios, SendingPasswordIsEncryptedOnceWithTheInstallationKey) {
  TCadUsuarioLogic t(*dm_, ai_);
  t.FormShow();
  ASSERT_TRUE(t.QUsuario().Locate("COD_USU", 1));
  t.alterarClick();  // ADMIN
  ASSERT_EQ(t.QUsuario().State(), TDataSetState::dsEdit);
  t.SenhaSmtpDigitada("smtp#Senha1");
  EXPECT_EQ(t.SenhaSmtpTela(), "smtp#Senha1");
  t.gravarClick();
  const std::string guardada = Valor("SELECT SENHA FROM USUARIO WHERE COD_USU = 1");
  EXPECT_TRUE(platform::db::IsEncryptedSecret(guardada)) << guardada;
  EXPECT_EQ(data::LeSegredo(dm_->ChaveInstalacao(), guardada), "smtp#Senha1");
  EXPECT_EQ(t.SenhaSmtpTela(), "");  // never shown again
  EXPECT_EQ(t.SenhaSmtp(), "smtp#Senha1");  // what the test send uses
  // Saving again without touching the box stores the same value, not a second layer.
  t.alterarClick();
  t.QUsuario().SetField("SMTP", "smtp.exemplo.com.br");
  t.gravarClick();
  EXPECT_EQ(Valor("SELECT SENHA FROM USUARIO WHERE COD_USU = 1"), guardada);
  // A value stored in the earlier substitution form is still read.
  platform::db::TQuery antiga(dm_->TRPrinc(), "UPDATE USUARIO SET SENHA = :S WHERE COD_USU = 2");
  antiga.ParamByName("S") = data::Criptografar("antiga123", 1);
  antiga.ExecSQL();
  t.AtualizarClick();
  t.QUsuario().Locate("COD_USU", 2);
  EXPECT_EQ(t.SenhaSmtp(), "antiga123");
}

TEST_F(Usuarios, CompanyLinks) {
  Exec("INSERT INTO EMPRESA (COD_EMP, RAZAO_EMP) VALUES (2, 'SEGUNDA')");
  Exec("INSERT INTO EMPRESA_USUARIO (COD_USU, COD_EMP) VALUES (2, 1)");
  TCadUsuarioLogic t(*dm_, ai_);
  t.FormShow();
  ASSERT_TRUE(t.QUsuario().Locate("COD_USU", 2));
  EXPECT_EQ(t.edtEmpresa, "1");  // moving to the user shows the link
  t.edtEmpresaExit("0");
  EXPECT_TRUE(ai_.registros.empty());  // "0" clears without a message
  EXPECT_EQ(t.edtEmpresa, "");
  // A code refused on leaving the box is kept and told by the links' "Salvar".
  struct {
    std::string codigo;
    app::Mensagem recusa;
    std::string mensagem;
  } casos[] = {{"1", app::Mensagem::UsuarioJaVinculado, "INFO|Atenção|Usuário já está vinculado a esta empresa."},
               {"77", app::Mensagem::EmpresaNaoCadastrada, "INFO|Atenção|Empresa não cadastrada!"}};
  for (const auto& c : casos) {
    ai_.registros.clear();
    EXPECT_EQ(t.edtEmpresaExit(c.codigo), c.recusa) << c.codigo;
    EXPECT_TRUE(ai_.registros.empty()) << Ultima();
    EXPECT_EQ(t.edtEmpresa, c.codigo);
    EXPECT_FALSE(t.btnSalvarClick());
    EXPECT_EQ(Ultima(), c.mensagem) << c.codigo;
    EXPECT_EQ(ai_.registros.back().detalhes, "Empresa");
  }
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM EMPRESA_USUARIO WHERE COD_USU = 2"), "1");
  t.InsereEmpresa(1, "EMPRESA TESTE");  // also from the lookup, and whichever company is entered
  EXPECT_EQ(Ultima(), "INFO|Atenção|Usuário já está vinculado a esta empresa.");
  t.InsereEmpresa(0, "");
  EXPECT_EQ(Ultima(), "INFO|Atenção|Empresa não cadastrada!");
  t.edtEmpresaExit("2");
  EXPECT_EQ(t.QEmpUsuario().State(), TDataSetState::dsInsert);
  EXPECT_EQ(t.edtDescEmpresa, "SEGUNDA");
  t.btnSalvarClick();
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM EMPRESA_USUARIO WHERE COD_USU = 2"), "2");
  ai_.respostas = {true};
  t.btnExcluiItensClick();
  EXPECT_EQ(Ultima(), "PERGUNTA|Exclusão|Tem certeza que deseja excluir este registro?");
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM EMPRESA_USUARIO WHERE COD_USU = 2"), "1");
}

TEST_F(Usuarios, NoLinkWithoutTheRight) {
  Exec("INSERT INTO EMPRESA (COD_EMP, RAZAO_EMP) VALUES (2, 'SEGUNDA')");
  Entra(2);  // the clerk links himself to a company
  TCadUsuarioLogic t(*dm_, ai_);
  t.FormShow();
  ASSERT_TRUE(t.QUsuario().Locate("COD_USU", 2));
  t.edtEmpresaExit("2");
  EXPECT_EQ(Ultima(), "INFO|Murvalta - Permissões|Você não tem permissão para esta função");
  EXPECT_NE(t.QEmpUsuario().State(), TDataSetState::dsInsert);
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM EMPRESA_USUARIO WHERE COD_USU = 2"), "0");
  Direitos(data::funcoes::Usuarios, "S", "N", "N");
  t.edtEmpresaExit("2");
  t.btnSalvarClick();
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM EMPRESA_USUARIO WHERE COD_USU = 2"), "1");
  ai_.registros.clear();
  t.btnExcluiItensClick();  // no delete right
  EXPECT_EQ(Ultima(), "INFO|Murvalta - Permissões|Você não tem permissão para esta função");
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM EMPRESA_USUARIO WHERE COD_USU = 2"), "1");
}

TEST_F(Usuarios, GroupCodeBoxAndPresets) {
  TCadUsuarioLogic t(*dm_, ai_);
  t.FormShow();
  t.alterarClick();
  EXPECT_TRUE(t.edtGrupoExit("0"));
  EXPECT_TRUE(ai_.registros.empty());
  EXPECT_TRUE(t.QUsuario().FieldByName("COD_GRUPO").IsNull());
  EXPECT_FALSE(t.edtGrupoExit("42"));
  EXPECT_TRUE(ai_.registros.empty());  // the form marks the box: nothing opens
  EXPECT_TRUE(t.QUsuario().FieldByName("COD_GRUPO").IsNull());
  EXPECT_TRUE(t.edtGrupoExit("1"));
  ai_.respostas = {true};
  t.CarregaConfiguracaoPadrao("faturamento@gmail.com");
  EXPECT_EQ(Ultima(), "PERGUNTA|Configuração de Email|Carregar configuração padrão?");
  auto& u = t.QUsuario();
  EXPECT_EQ(u.FieldByName("SMTP").AsString(), "smtp.gmail.com");
  EXPECT_EQ(u.FieldByName("PORTA").AsString(), "465");
  EXPECT_EQ(u.FieldByName("PROTOCOLOSSL").AsInteger(), 1);
  t.gravarClick();
  ai_.registros.clear();
  t.CarregaConfiguracaoPadrao("  ");  // no address: nothing asked
  EXPECT_TRUE(ai_.registros.empty());
  ai_.respostas = {false};
  t.CarregaConfiguracaoPadrao("x@outlook.com");
  EXPECT_EQ(u.FieldByName("SMTP").AsString(), "smtp.gmail.com");  // "Não" changes nothing
  // A test without "@" in the return address sends nothing.
  bool enviou = false;
  t.EnviaTeste = [&](const TEnvioTeste&) { enviou = true; };
  EXPECT_FALSE(t.TestarConexao());
  EXPECT_FALSE(enviou);
  EXPECT_EQ(Ultima(), "CAIXA|Murvalta|Email de retorno inválido");
}

using Grupos = Cadastro;

TEST_F(Grupos, ChangesNeedTheGroupRights) {
  Entra(2);
  TCadGrupoLogic g(*dm_, ai_);
  g.Tag = 0;
  g.FormShow();  // "Novo" at once: refused
  EXPECT_EQ(Ultima(), "INFO|Halvorin - Permissões|Você não tem permissão para esta função");
  EXPECT_NE(g.QGrupo().State(), TDataSetState::dsInsert);
  g.EdtNome = "SUPER";
  g.comboGrupo = 0;
  EXPECT_FALSE(g.btnGravarClick());
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM GRUPO_USUARIO"), "2");
  g.Carrega(2);
  g.comboGrupo = 0;
  g.btnAlterarClick();  // making his own group a super group: refused
  EXPECT_NE(g.QGrupo().State(), TDataSetState::dsEdit);
  EXPECT_FALSE(g.btnGravarClick());
  EXPECT_EQ(Valor("SELECT SUPER_GRUPO FROM GRUPO_USUARIO WHERE COD_GRUPO = 2"), "N");
  g.btnExcluirClick();
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM GRUPO_USUARIO"), "2");
}

TEST_F(Grupos, SavesWithTheRight) {
  TCadGrupoLogic g(*dm_, ai_);
  g.Tag = 0;
  g.FormShow();
  EXPECT_EQ(g.Botoes(), (TBotoesGrupo{true, false, true, true, false, false, false}));
  EXPECT_FALSE(g.btnGravarClick());
  EXPECT_EQ(Ultima(), "CAIXA|Halvorin|Digite o Grupo");
  g.EdtNome = "EXPEDICAO";
  g.comboGrupo = 1;
  ASSERT_TRUE(g.btnGravarClick());
  EXPECT_EQ(g.codigo, "3");
  EXPECT_EQ(g.Botoes(), (TBotoesGrupo{false, true, false, false, true, true, true}));
  EXPECT_EQ(Valor("SELECT NOME_GRUPO || SUPER_GRUPO FROM GRUPO_USUARIO WHERE COD_GRUPO = 3"), "EXPEDICAON");
  ai_.respostas = {true};
  g.btnExcluirClick();
  EXPECT_EQ(Ultima(), "PERGUNTA|Halvorin|Tem certeza que deseja excluir este registro?");
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM GRUPO_USUARIO WHERE COD_GRUPO = 3"), "0");
  EXPECT_EQ(g.Botoes(), (TBotoesGrupo{false, true, false, false, false, false, true}));
}

}  // namespace

namespace {

// "Testar Conexão" through the data module's mail component, against a real
// SMTP server on 127.0.0.1: the right password delivers the test message to
// the return address, a wrong one shows the mail component's failure.
TEST_F(Usuarios, ConnectionTestMailsTheReturnAddress) {
  // The mail component reports on the main thread. The application made for
  // it is the process's: the graphical one, which the trip reports of this
  // binary need too, whichever test runs first.
  platform::report::EnsureApplication();
  struct Caso {
    const char* senha;
    bool chega;
  };
  for (const Caso& c : {Caso{"s3nh@ certa", true}, Caso{"errada", false}}) {
    SCOPED_TRACE(c.senha);
    test_support::TempDir dir;
    services_test::TServidor srv(dir.path, {"smtp", "--mode", "plain", "--user", "emissor@transportes.test",
                                            "--password", "s3nh@ certa", "--out", dir.path});
    TCadUsuarioLogic t(*dm_, ai_);
    t.FormShow();
    t.alterarClick();
    auto& u = t.QUsuario();
    ASSERT_EQ(u.State(), TDataSetState::dsEdit);
    u.SetField("EMAIL", "emissor@transportes.test");
    u.SetField("REMETENTE", "Transportes Ávila");
    u.SetField("SMTP", "127.0.0.1");
    u.SetField("PORTA", std::to_string(srv.Port()));
    u.SetField("PROTOCOLOSSL", 0);
    u.SetField("AUTENTICACAO", 1);
    u.SetField("EMAIL_RETORNO", "retorno@transportes.test");
    t.SenhaSmtpDigitada(c.senha);
    t.gravarClick();  // the password is kept encrypted and read back plain for the test
    ASSERT_EQ(u.State(), TDataSetState::dsBrowse) << Ultima();
    ai_.registros.clear();
    dm_->EnviaEmail().Attempts = 1;
    ASSERT_TRUE(t.TestarConexao());
    const std::string eml = dir.path + "/msg-1.eml";
    if (c.chega) {
      ASSERT_TRUE(services_test::Espera([&] { return std::filesystem::exists(eml); })) << srv.Log();
      // The mail component tells its own outcome.
      ASSERT_TRUE(services_test::Espera([&] { return Ultima() == "INFO|Envio de e-mail|Mensagem enviada com sucesso!"; }))
          << Ultima();
      const std::string m = services_test::Le(eml);
      EXPECT_NE(m.find("retorno@transportes.test"), std::string::npos);
      EXPECT_NE(m.find("Teste de Conexao"), std::string::npos);
      EXPECT_NE(m.find("Mensagem de teste de conexao recebida com sucesso!"), std::string::npos);
    } else {
      ASSERT_TRUE(services_test::Espera([&] { return Ultima() == "ERRO|Erro no envio de e-mail|Erro ao enviar e-mail"; }))
          << Ultima() << srv.Log();
      EXPECT_FALSE(ai_.registros.back().detalhes.empty());  // the server's refusal
      EXPECT_FALSE(std::filesystem::exists(eml));
    }
  }
}

}  // namespace
