// Version check, login and company selection over a real embedded database.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "shell/banco_teste.h"
#include "platform/util/ini/ini.h"
#include "shell/banco_shell.h"
#include "shell/inicio/login.h"
#include "shell/empresa/selecao_empresa.h"
#include "shell/inicio/versao.h"

namespace {

using namespace app;
using platform::util::TMemIniFile;

// Gives a test a fresh database with a BancoShell over it, and a scripted user who answers the
// prompts and records the messages shown. A test first puts its rows in through the base fixture's
// helpers, then builds the logic under test on banco_, ai_ and the program folder, without any
// window. Results are read back from return values, from ai_.registros, from the database and from
// the ini files in that folder. Answers queued in ai_.textos are used up in order, so they must be
// set before the call that asks.
class Shell : public shell_test::BancoTeste {
protected:
  // The base set-up has to run first, because BancoShell is built on the database that db_ points
  // to.
  void SetUp() override {
    BancoTeste::SetUp();
    banco_ = std::make_unique<BancoShell>(*db_);
  }
  // Reverse order of the set-up: banco_ was built over *db_, so it goes before the base class
  // tears the database down.
  void TearDown() override {
    banco_.reset();
    BancoTeste::TearDown();
  }
  std::unique_ptr<BancoShell> banco_;
  ScriptedAskInform ai_;
};

// Runs one check per row of the table. The cases share one database and one program folder, so the
// loop resets both before each of them.
TEST_F(Shell, VersionCheckTable) {
  struct Caso {
    const char* nome;
    std::vector<std::pair<std::string, std::string>> linhas;  // VERSAO rows, oldest first
    // No value means that the case runs without a version file.
    std::optional<std::pair<std::string, std::string>> arquivo;
    bool passa;
    std::string mensagem;
  };
  // The last VERSAO row counts, not the highest number: with 3.16 stored before 3.15, a file
  // holding 3.15 passes. That same case pads the file's values with blanks, which must not count
  // as a difference. With an empty table the server's version is shown as empty text and the check
  // fails.
  const std::vector<Caso> casos{
      {"igual", {{"3", "14"}, {"3", "15"}}, std::pair{"3", "15"}, true, ""},
      {"difere", {{"3", "16"}}, std::pair{"3", "15"}, false,
       "Versão do CTE difere da versão do SERVIDOR!\rVersão do CTE: 3.15\rVersão do Servidor: 3.16"},
      {"mais nova por IDVERSAO", {{"3", "16"}, {"3", "15"}}, std::pair{" 3 ", "15 "}, true, ""},
      {"tabela vazia", {}, std::pair{"3", "15"}, false,
       "Versão do CTE difere da versão do SERVIDOR!\rVersão do CTE: 3.15\rVersão do Servidor: "},
      {"sem arquivo", {{"3", "15"}}, std::nullopt, false,
       "Arquivo versaoCTE.txt não encontrado!\rFavor reinstalar o sistema."},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    Sql("DELETE FROM VERSAO");
    for (const auto& [v, r] : c.linhas) Versao(v, r);
    // Without this, the file of the previous case would remain and the case without a file would
    // find it.
    std::filesystem::remove(programa_ / "versaoCTE.txt");
    if (c.arquivo) ArquivoVersao(c.arquivo->first, c.arquivo->second);
    ScriptedAskInform ai;
    EXPECT_EQ(VerificaVersao(programa_, *banco_, ai), c.passa);
    if (c.passa) {
      EXPECT_TRUE(ai.registros.empty());
      // A check that passes also leaves the product name in the version file.
      EXPECT_EQ(TMemIniFile((programa_ / "versaoCTE.txt").string()).ReadString("Controle", "Produto"), "CTE");
    } else {
      ASSERT_EQ(ai.registros.size(), 1u);
      EXPECT_EQ(ai.registros[0].texto, c.mensagem);
      EXPECT_EQ(ai.registros[0].tipo, "ERRO");
      // The title tells the two failures apart: versions that differ, or no file to compare.
      EXPECT_EQ(ai.registros[0].titulo, c.arquivo ? "CTE - Versão" : "CTE - Versão não encontrada");
    }
  }
}

// An installation in a folder the program may not write: the stamp is
// skipped, the comparison still runs.
TEST_F(Shell, VersionCheckInReadOnlyFolder) {
  Versao("3", "15");
  // Root ignores folder modes; a program folder whose name leaves no room for
  // the file's temporary twin (PATH_MAX) refuses every write as well.
  std::filesystem::path pasta = programa_;
  // The file name takes 13 characters and its separator one. Pieces of at most 200 characters keep
  // each folder name within the usual 255 limit, and the last piece is cut so that the folder path
  // ends at 4076. The full file path is then 4076 + 1 + 13 = 4090, just under PATH_MAX (4096),
  // which leaves too little room for a longer name beside it. The loop condition keeps the
  // subtraction from going below zero.
  while (pasta.string().size() + 1 + std::string("versaoCTE.txt").size() < 4090)
    pasta /= std::string(std::min<size_t>(200, 4090 - pasta.string().size() - 15), 'p');
  std::filesystem::create_directories(pasta);
  std::ofstream(pasta / "versaoCTE.txt") << "[Controle]\r\nversao=3\r\nRelease=15\r\n";
  // The file is written before this, since mode 0555 lets no new entry be made in the folder.
  chmod(pasta.c_str(), 0555);
  const std::string antes = shell_test::LeArquivo((pasta / "versaoCTE.txt").string());
  EXPECT_TRUE(VerificaVersao(pasta, *banco_, ai_));
  for (const auto& r : ai_.registros) ADD_FAILURE() << r.texto << " | " << r.detalhes;
  EXPECT_EQ(shell_test::LeArquivo((pasta / "versaoCTE.txt").string()), antes);  // left as it was
  // The same file is now compared with 3.16 and must be refused, which shows that the earlier pass
  // came from a real comparison.
  Sql("DELETE FROM VERSAO");
  Versao("3", "16");
  EXPECT_FALSE(VerificaVersao(pasta, *banco_, ai_));
  // Gives back write permission so that the folder's contents can be removed. The checks above are
  // EXPECT and not ASSERT, so a failed one does not return before this line.
  chmod(pasta.c_str(), 0755);
}

// Goes through the refusals on one LoginLogic and then logs in on the same object, so earlier
// failures must not block a later good login.
TEST_F(Shell, LoginRefusesAndAccepts) {
  Pessoas();
  LoginLogic login(*banco_, ai_, programa_);
  struct Caso {
    std::string usuario, senha;
    LoginLogic::Resultado resultado;
    std::string mensagem;
  };
  // ADMINISTRADOR has 13 characters against the limit of 10. It shares its result code with an
  // unknown user, so only the message tells the two apart.
  for (const Caso& c : std::vector<Caso>{
           {"NINGUEM", "x", LoginLogic::Resultado::UsuarioNaoCadastrado, "Usuário não Cadastrado"},
           {"ANA", "errada", LoginLogic::Resultado::SenhaInvalida, "Senha Inválida"},
           {"ANA", "", LoginLogic::Resultado::SenhaInvalida, "Senha Inválida"},
           // Longer than the column: told so, never sent to the database.
           {"ADMINISTRADOR", "x", LoginLogic::Resultado::UsuarioNaoCadastrado,
            "O usuário aceita no máximo 10 caracteres."},
       }) {
    // ai_ is shared by all the cases; without clearing it, the count of one message below would
    // fail from the second case on.
    ai_.registros.clear();
    EXPECT_EQ(login.Entrar(c.usuario, c.senha), c.resultado) << c.usuario;
    ASSERT_EQ(ai_.registros.size(), 1u);
    EXPECT_EQ(ai_.registros[0].texto, c.mensagem);
    EXPECT_EQ(ai_.registros[0].tipo, "INFO");
    EXPECT_EQ(ai_.registros[0].titulo, "Emissor de CT-e Halvorin Informática");
    // A refused login must not let the window close as if the user had entered.
    EXPECT_FALSE(login.PodeFechar());
  }
  ai_.registros.clear();
  EXPECT_EQ(login.Entrar("ANA ", "ana123"), LoginLogic::Resultado::Entrou);  // remembered trimmed
  EXPECT_TRUE(ai_.registros.empty());
  EXPECT_TRUE(login.PodeFechar());
  EXPECT_EQ(login.Usuario().codigo, 2);
  EXPECT_EQ(login.Usuario().nome, "ANA");
  EXPECT_EQ(login.Usuario().grupo, "FATURAMENTO");
  EXPECT_TRUE(login.Usuario().senha.empty());  // the stored form does not travel on
  EXPECT_EQ(TMemIniFile((programa_ / kArquivoConfiguracao).string()).ReadString("ConfiguracaoLocal", "Usuario"),
            "ANA");
  // The name comes back from what the successful login stored, ready for the next start.
  EXPECT_EQ(login.UltimoUsuario(), "ANA");
}

// The password is right, yet the user's group 99 has no row to go with it. The answer is the same
// as for an unknown user.
TEST_F(Shell, LoginOfAUserWithoutGroupIsRefused) {
  Pessoas();
  Usuario(3, "ORFAO", data::HashSenha("x"), 99);
  LoginLogic login(*banco_, ai_, programa_);
  EXPECT_EQ(login.Entrar("ORFAO", "x"), LoginLogic::Resultado::UsuarioNaoCadastrado);
}

// Earlier data kept passwords as typed: such a value is accepted once and
// replaced by its hash; after that the plain text is no longer stored anywhere.
TEST_F(Shell, LegacyPlainPasswordIsReplacedByItsHash) {
  Pessoas();
  Usuario(3, "JOAO", "segredo  ", 2);
  LoginLogic login(*banco_, ai_, programa_);
  // A wrong password must leave the old row as it is; only a successful login converts it.
  EXPECT_EQ(login.Entrar("JOAO", "errado"), LoginLogic::Resultado::SenhaInvalida);
  EXPECT_EQ(Valor("SELECT SENHA_USU FROM USUARIO WHERE COD_USU = 3"), "segredo  ");
  // The stored value ends in two blanks and the typed one does not, so trailing blanks are ignored
  // when comparing with an old plain value.
  EXPECT_EQ(login.Entrar("JOAO", "segredo"), LoginLogic::Resultado::Entrou);
  const std::string guardada = Valor("SELECT SENHA_USU FROM USUARIO WHERE COD_USU = 3");
  EXPECT_TRUE(EhHash(guardada));
  EXPECT_TRUE(data::ConfereSenha("segredo", guardada));
  EXPECT_EQ(guardada.find("segredo"), std::string::npos);
  // The hash was made from "segredo" as typed, and from then on the comparison is exact: the two
  // extra blanks now make it a wrong password.
  EXPECT_EQ(login.Entrar("JOAO", "segredo  "), LoginLogic::Resultado::SenhaInvalida);
  // This second login goes through the hash, which shows that the replaced value still lets the
  // user in.
  EXPECT_EQ(login.Entrar("JOAO", "segredo"), LoginLogic::Resultado::Entrou);
  // A row kept without a password does not let an empty one in.
  Usuario(4, "VAZIO", "", 2);
  EXPECT_EQ(login.Entrar("VAZIO", ""), LoginLogic::Resultado::SenhaInvalida);
}

// Dropping the password column makes the user query fail. The failure must come back as Erro with
// one message that carries details, and not as a wrong password.
TEST_F(Shell, LoginFailureOfTheDatabaseIsReported) {
  Pessoas();
  Sql("ALTER TABLE USUARIO DROP SENHA_USU");
  LoginLogic login(*banco_, ai_, programa_);
  EXPECT_EQ(login.Entrar("ANA", "ana123"), LoginLogic::Resultado::Erro);
  ASSERT_EQ(ai_.registros.size(), 1u);
  EXPECT_EQ(ai_.registros[0].texto, "Erro ao Selecionar o Usuário");
  EXPECT_EQ(ai_.registros[0].titulo, "Erro: Emissor CT-e Halvorin");
  EXPECT_EQ(ai_.registros[0].tipo, "ERRO");
  EXPECT_FALSE(ai_.registros[0].detalhes.empty());
}

// The company wizard as the selection sees it: it records what it was asked.
struct Assistente : IAssistenteEmpresa {
  // One text per call, in call order; an edit also carries the company code it was given.
  std::vector<std::string> chamadas;
  void EditarEmpresa(int codigo) override { chamadas.push_back("editar " + std::to_string(codigo)); }
  void NovaEmpresa() override { chamadas.push_back("nova"); }
};

// The user is linked to companies 3 and 1 but not to 2, and in that order, so the test covers both
// the filter by user and the sorting by code.
TEST_F(Shell, SelectionListsTheUsersCompaniesAndWritesUpdateIni) {
  Pessoas();
  Empresa(1, "TRANSPORTES ALFA", "11222333000181");
  Empresa(2, "BETA LOGISTICA", "45997418000153");
  Empresa(3, "GAMA CARGAS", "33000167000101");
  Vincula(2, 3);
  Vincula(2, 1);
  // The 2 is the user's code. The 0 marks a selection opened from the login, where a 1 marks one
  // opened from the menu; a null wizard means that none is offered.
  SelecaoEmpresaLogic sel(*banco_, ai_, programa_, 0, 2, nullptr);
  sel.Mostrar();
  ASSERT_EQ(sel.Lista().size(), 2u);
  EXPECT_EQ(sel.Lista()[0].codigo, 1);  // by code
  EXPECT_EQ(sel.Lista()[1].razao, "GAMA CARGAS");
  EXPECT_TRUE(sel.EntrarHabilitado());
  EXPECT_FALSE(sel.TemAssistente());

  // Both CNPJs contain 0001, so both companies stay. The longer 670001 occurs only in
  // 33000167000101.
  sel.Localiza("0001");  // part of a CNPJ
  ASSERT_EQ(sel.Lista().size(), 2u);
  sel.Localiza("670001");
  ASSERT_EQ(sel.Lista().size(), 1u);
  EXPECT_EQ(sel.Lista()[0].codigo, 3);
  sel.Localiza("ALFA");
  ASSERT_EQ(sel.Lista().size(), 1u);
  sel.Localiza("%");  // taken literally
  EXPECT_TRUE(sel.Lista().empty());
  // An empty search brings the whole list back.
  sel.Localiza("");
  EXPECT_EQ(sel.Lista().size(), 2u);

  EXPECT_FALSE(sel.PodeFechar());
  for (int vez = 0; vez < 2; ++vez) {  // every time, also for the same company
    // Removing the file on each pass proves that the second entry writes it again.
    std::filesystem::remove(programa_ / kArquivoUpdate);
    // The argument is a position in the list, counted from zero, and not a company code: position
    // 1 holds company 3.
    const std::optional<EmpresaUsuario> e = sel.Entrar(1);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->codigo, 3);
    EXPECT_EQ(e->cnpj, "33000167000101");
    EXPECT_EQ(e->tipo, 1);
    TMemIniFile ini((programa_ / kArquivoUpdate).string());
    EXPECT_EQ(ini.ReadString("Update", "CNPJEmp"), "33000167000101");
    EXPECT_EQ(ini.ReadString("Update", "PLANOSIS"), "9");
    EXPECT_EQ(ini.ReadString("Update", "UpdateAuto"), "S");
  }
  EXPECT_TRUE(sel.PodeFechar());
  EXPECT_TRUE(ai_.registros.empty());
}

// With nothing to choose, entering position 0 gives no company and leaving is the only way out.
// Leaving ends the program when the selection came from the login, but only closes the window when
// it came from the menu.
TEST_F(Shell, SelectionWithoutCompaniesAndItsExits) {
  Pessoas();
  SelecaoEmpresaLogic doLogin(*banco_, ai_, programa_, 0, 2, nullptr);
  doLogin.Mostrar();
  EXPECT_TRUE(doLogin.Lista().empty());
  EXPECT_FALSE(doLogin.EntrarHabilitado());
  EXPECT_FALSE(doLogin.Entrar(0));
  EXPECT_EQ(doLogin.Sair(), SelecaoEmpresaLogic::Saida::EncerraPrograma);
  EXPECT_TRUE(doLogin.PodeFechar());
  SelecaoEmpresaLogic doMenu(*banco_, ai_, programa_, 1, 2, nullptr);
  EXPECT_EQ(doMenu.Sair(), SelecaoEmpresaLogic::Saida::Fecha);
}

// A failed read must not escape from Mostrar: it ends in one message and entry stays disabled.
TEST_F(Shell, SelectionReportsAListThatCannotBeRead) {
  Pessoas();
  Sql("DROP TABLE EMPRESA_USUARIO");
  SelecaoEmpresaLogic sel(*banco_, ai_, programa_, 0, 2, nullptr);
  sel.Mostrar();
  EXPECT_FALSE(sel.EntrarHabilitado());
  ASSERT_EQ(ai_.registros.size(), 1u);
  EXPECT_EQ(ai_.registros[0].texto, "Erro ao buscar empresa!");
  EXPECT_EQ(ai_.registros[0].titulo, "Erro: ");
  EXPECT_FALSE(ai_.registros[0].detalhes.empty());
}

// Editing a company and registering a new one both need the administrator
// password; a wrong one keeps the input open after "Senha inválida!".
TEST_F(Shell, CompanyWizardNeedsTheAdministratorPassword) {
  Pessoas();
  Empresa(1, "TRANSPORTES ALFA", "11222333000181");
  Empresa(2, "BETA LOGISTICA", "45997418000153");
  Vincula(2, 1);
  Vincula(2, 2);
  Assistente assistente;
  SelecaoEmpresaLogic sel(*banco_, ai_, programa_, 0, 2, &assistente);
  sel.Mostrar();
  EXPECT_TRUE(assistente.chamadas.empty());  // two companies: no wizard on showing

  // The first answer is a wrong password and the empty one is Cancel, so the recorded texts are
  // prompt, refusal, prompt.
  ai_.textos = {std::string("ana123"), std::nullopt};  // the clerk's own password is not enough
  sel.EditarEmpresa(1);
  EXPECT_TRUE(assistente.chamadas.empty());
  ASSERT_EQ(ai_.Textos(), (std::vector<std::string>{"Digite a senha para adicionar uma nova empresa", "Senha inválida!",
                                                    "Digite a senha para adicionar uma nova empresa"}));
  EXPECT_EQ(ai_.registros[0].titulo, "Senha de administrador");
  EXPECT_EQ(ai_.registros[0].tipo, "SENHA");
  EXPECT_EQ(ai_.registros[1].tipo, "CAIXA");
  sel.NovaEmpresa();  // Cancel at once
  EXPECT_TRUE(assistente.chamadas.empty());

  // Two answers are queued because each action asks for itself; a password accepted for the edit
  // does not cover the new company.
  ai_.textos = {std::string("chefe"), std::string("chefe")};
  // Position 1 of the list is company 2, hence "editar 2" below.
  sel.EditarEmpresa(1);
  sel.NovaEmpresa();
  EXPECT_EQ(assistente.chamadas, (std::vector<std::string>{"editar 2", "nova"}));
}

// Older versions stored the hash of an empty password: an empty typed
// password still never enters, neither at the login nor at the
// administrators' prompt, while the typed password of the same rows does.
TEST_F(Shell, AnEmptyPasswordNeverMatchesAStoredHashOfTheEmptyText) {
  Grupo(1, "ADMINISTRADORES", true);
  Grupo(2, "FATURAMENTO", false);
  Usuario(1, "ADMIN", data::HashSenha(""), 1);
  Usuario(2, "ANA", data::HashSenha(""), 2);
  Usuario(3, "CHEFE", data::HashSenha("chefe"), 1);
  LoginLogic login(*banco_, ai_, programa_);
  for (const char* usuario : {"ADMIN", "ANA"}) {
    ai_.registros.clear();
    EXPECT_EQ(login.Entrar(usuario, ""), LoginLogic::Resultado::SenhaInvalida) << usuario;
    ASSERT_EQ(ai_.Textos(), std::vector<std::string>{"Senha Inválida"}) << usuario;
  }
  // The one check behind every administrators' prompt (new company, restore).
  EXPECT_FALSE(banco_->ConfereSenhaAdministrador(""));
  // The check takes no user name, so it must get past ADMIN, whose hash differs, and still find
  // CHEFE's.
  EXPECT_TRUE(banco_->ConfereSenhaAdministrador("chefe"));
}

// Showing the selection is enough to start the wizard when the user's only company carries the
// sample name, provided the administrator password is given.
TEST_F(Shell, LoneSampleCompanyOpensTheWizardBehindThePassword) {
  Pessoas();
  Empresa(1, "EMPRESA TESTE", "11222333000181");
  Vincula(1, 1);
  Assistente assistente;
  ai_.textos = {std::string("chefe")};
  SelecaoEmpresaLogic sel(*banco_, ai_, programa_, 0, 1, &assistente);
  sel.Mostrar();
  EXPECT_EQ(assistente.chamadas, std::vector<std::string>{"editar 1"});

  // Any other lone company does not.
  Sql("UPDATE EMPRESA SET RAZAO_EMP = 'TRANSPORTES ALFA'");
  assistente.chamadas.clear();
  // The right password is queued again, so a wizard that stays closed is due to the company's name
  // and not to a missing answer.
  ai_.textos = {std::string("chefe")};
  sel.Mostrar();
  EXPECT_TRUE(assistente.chamadas.empty());
}

}  // namespace

#include "shell/frame_views.h"

namespace {

// Checks the lists shared by the forms: the display texts put together from several columns, and
// the vehicles limited to one company.
TEST_F(Shell, SharedLookupLists) {
  Sql("INSERT INTO MUNICIPIOS (CODIGO_MUNICIPIO, DESCRICAO, UF) VALUES (3550308, 'São Paulo', 'SP')");
  Sql("INSERT INTO CFOP (COD_CFO, NOME_CFO) VALUES (5353, 'Prestação de serviço de transporte')");
  Empresa(1, "TRANSPORTES ALFA", "11222333000181");
  Empresa(2, "BETA LOGISTICA", "45997418000153");
  Sql("INSERT INTO VEICULOS (COD, COD_EMP, PLACA) VALUES (1, 1, 'ABC1234')");
  Sql("INSERT INTO VEICULOS (COD, COD_EMP, PLACA) VALUES (1, 2, 'XYZ9876')");
  // The 2 is the company whose vehicles are listed. Both vehicles have COD 1, so only the company
  // code can tell them apart.
  TFrameViews views(db_->Transaction("TRPrinc"), 2);
  views.Abre();
  ASSERT_EQ(views.QMunicipios().RecordCount(), 1);
  // The display text joins name, state and code, while the CFOP one below puts the code first with
  // a bare hyphen.
  EXPECT_EQ(views.QMunicipios().FieldByName("DESC_MOST").AsString(), "São Paulo / SP - 3550308");
  EXPECT_EQ(views.QCFOP().FieldByName("DESC_MOST").AsString(), "5353-Prestação de serviço de transporte");
  ASSERT_EQ(views.QVeiculos().RecordCount(), 1);  // the company's own
  EXPECT_EQ(views.QVeiculos().FieldByName("PLACA").AsString(), "XYZ9876");
  EXPECT_EQ(views.dsQUnidadesMDFe().size(), 2u);
  EXPECT_EQ(views.dsQUnidadesMDFe()[1].descricao, "TONELADA");
  ASSERT_EQ(views.QCST().size(), 6u);
  EXPECT_EQ(views.QCST()[3].descricao, "Não tributada");
  EXPECT_EQ(TFrameViews::ColunasMunicipios()[2].caption, "Munucípio");
  EXPECT_EQ(TFrameViews::ColunasCST()[1].caption, "Descriçao");
}

}  // namespace
