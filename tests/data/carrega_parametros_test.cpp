// The parameter load over a database made from the reference: the folder
// tree it lays, its edge cases, and a change of company leaving nothing of
// the previous one in the components.
#include <algorithm>
#include <filesystem>
#include <functional>

#include "data/dm.h"
#include "data/login_context.h"
#include "data/senhas.h"
#include "data_fixture.h"
#include "platform/db/query.h"
#include "platform/db/secrets.h"
#include "platform/util/dates/datetime.h"
#include "support/temp_dir.h"

using namespace data_test;
using data::TDM;
using platform::db::TQuery;
namespace fs = std::filesystem;

namespace {

// The defaults describe a valid company, so a test states just what it changes. An empty base
// stands for the test's own XML folder, and "-" for an empty column.
struct Linha {
  int cod = 2;
  std::string cnpj = "45997418000153", uf = "SP", base, serie = "0A1B2C", senha = "segredo", logo = "logo.png";
  std::string impressao = "R", mdfeImp = "R", salvarLogs = "S", rntrc = "12345678", ciot = "123";
  int tipoEmissao = 0, ambiente = 1, mdfeAmbiente = 1;
};

class CarregaParametrosTest : public ::testing::Test {
protected:
  void SetUp() override {
    folder_ = test_support::FirebirdProcess::Instance().NewFolder("param");
    params_ = NewDatabaseFromReference(folder_);
    // Kept in the fixture because Empresa encrypts passwords with it; the module has to find the
    // same key in the folder to read them.
    key_ = platform::db::NewInstallationKey();
    ASSERT_TRUE(platform::db::SaveInstallationKey(folder_, key_));
    dm_ = std::make_unique<TDM>(folder_, ui_);
    dm_->Conectar(params_);
    // The login context is global and no login takes place here, so the user is set by hand.
    data::UsuarioStr = "ANA";
  }
  void TearDown() override {
    dm_.reset();
    data::LimpaContextoLogin();
  }
  void Exec(const std::string& sql) { TQuery(dm_->TRPrinc(), sql).ExecSQL(); }

  // A company with its parameter rows; it becomes the current one.
  void Empresa(const Linha& l) {
    // UPDATE OR INSERT with MATCHING makes the call repeatable: a second Linha with the same code
    // replaces the columns written here instead of failing on a duplicate.
    TQuery e(dm_->TRPrinc(), "UPDATE OR INSERT INTO EMPRESA (COD_EMP, RAZAO_EMP, CNPJ_EMP, EST_EMP) "
                             "VALUES (:C, 'EMPRESA', :CNPJ, :UF) MATCHING (COD_EMP)");
    e.ParamByName("C") = l.cod;
    e.ParamByName("CNPJ") = l.cnpj;
    e.ParamByName("UF") = l.uf;
    e.ExecSQL();
    TQuery p(dm_->TRPrinc(), "UPDATE OR INSERT INTO PARAMETROS (COD_EMP, CAMINHO_LOGOMARCA_DANFE) VALUES (:C, :L) "
                             "MATCHING (COD_EMP)");
    p.ParamByName("C") = l.cod;
    p.ParamByName("L") = l.logo;
    p.ExecSQL();
    TQuery q(dm_->TRPrinc(),
             "UPDATE OR INSERT INTO PARAMETROS_CTE (COD_EMP, IMPRESSAO, TIPO_EMISSAO, AMBIENTE, SALVAR_LOGS, "
             "CERTIFICADO_SERIE, SENHA, RNTRC, CIOT, MDFE_HAMBIENTE, MDFE_IMP, PASTA_BASE) VALUES (:C, :IMP, :TE, :AMB, "
             ":SL, :SERIE, :SENHA, :RNTRC, :CIOT, :MAMB, :MIMP, :BASE) MATCHING (COD_EMP)");
    q.ParamByName("C") = l.cod;
    q.ParamByName("IMP") = l.impressao;
    q.ParamByName("TE") = l.tipoEmissao;
    q.ParamByName("AMB") = l.ambiente;
    q.ParamByName("SL") = l.salvarLogs;
    // Spaces are added on purpose; the load has to trim them, as the check for "0A1B2C" in the
    // edge cases shows.
    q.ParamByName("SERIE") = " " + l.serie + " ";
    q.ParamByName("SENHA") = data::GuardaSegredo(key_, l.senha);
    q.ParamByName("RNTRC") = l.rntrc;
    q.ParamByName("CIOT") = l.ciot;
    q.ParamByName("MAMB") = l.mdfeAmbiente;
    q.ParamByName("MIMP") = l.mdfeImp;
    // "-" is needed as a marker because an empty base already means the default, folder_/XML.
    q.ParamByName("BASE") = l.base.empty() ? folder_ + "/XML" : l.base == "-" ? std::string() : l.base;
    q.ExecSQL();
    // The load takes no company argument. It works on the current one held in these globals, so
    // filling the rows without setting them would load the company before.
    data::iEmp = l.cod;
    data::sCNPJEmpresa = l.cnpj;
  }

  // Every folder under `root`, relative, sorted.
  static std::vector<std::string> Arvore(const std::string& root) {
    std::vector<std::string> r;
    for (const auto& e : fs::recursive_directory_iterator(root))
      if (e.is_directory()) r.push_back(fs::relative(e.path(), root).generic_string());
    std::sort(r.begin(), r.end());
    return r;
  }

  std::string folder_, key_;
  platform::db::TConnectionParams params_;
  ScriptedUI ui_;
  std::unique_ptr<TDM> dm_;
};

// Year and month together, such as 202403 for March 2024, as the month folders are named.
std::string Mes() { return platform::util::FormatDateTime("yyyymm", platform::util::Now()); }

}  // namespace

TEST_F(CarregaParametrosTest, LaysTheCompanysFolderTreeUnderItsBase) {
  Linha l;
  Empresa(l);
  // The argument chooses the model: false loads for the CT-e, model 57, and true for the CT-e OS,
  // model 67.
  ASSERT_TRUE(dm_->CarregaParametros(false));
  EXPECT_TRUE(ui_.shown.empty());
  const std::string c = l.cnpj;
  // Must be in sorted order, since the vectors are compared position by position. An extra folder
  // fails the test just as a missing one does.
  const std::vector<std::string> esperado = {
      c, c + "/CTe", c + "/CTe/Eventos", c + "/CTe/Inutilizados", c + "/CTe/Logs", c + "/CTe/PDFs",
      c + "/CTe/Transmitidas", c + "/CTe/Transmitidas/CTe", c + "/CTe/Transmitidas/CTe/" + Mes(),
      c + "/CTe/Transmitidas/CTe/" + Mes() + "/CTe", c + "/MDFe", c + "/MDFe/Eventos", c + "/MDFe/Logs",
      c + "/MDFe/PDFs", c + "/MDFe/Transmitidas"};
  EXPECT_EQ(Arvore(folder_ + "/XML"), esperado);
  const std::string b = folder_ + "/XML/" + c;
  // The PDF paths end in a slash, while PathMensal does not. Code that joins file names to them
  // depends on this difference.
  EXPECT_EQ(dm_->DACQR().PathPDF(), b + "/CTe/PDFs/");
  EXPECT_EQ(dm_->MDFeDAMDFE().PathPDF(), b + "/MDFe/PDFs/");
  EXPECT_EQ(data::PathMensal, b + "/CTe/Transmitidas/CTe/" + Mes() + "/CTe");
  // The schemas come from the program's folder and not from the company's base.
  EXPECT_EQ(dm_->CTe().Configuracoes().Arquivos().PathSchemas(), folder_ + "/SchemasCTe/");
  EXPECT_EQ(dm_->MDFe().Configuracoes().Arquivos().PathSalvar(), b + "/MDFe/Logs/");
}

// Started from another folder than its own, the program keeps the documents
// of an empty or relative base under its program folder, never under the
// folder it was started from; an absolute base stays as typed.
TEST_F(CarregaParametrosTest, EmptyAndRelativeBasesLieUnderTheProgramFolder) {
  // Makes another directory the current one while the test runs, so a path resolved against the
  // current directory would land there and be seen at the end.
  test_support::CurrentTempDir outra;
  // Normalised because the program gives back normalised paths: "XMLs/../Docs" must come out as
  // Docs directly under the program folder.
  const std::string programa = fs::path(folder_).lexically_normal().string();
  const struct {
    std::string base, cte;
  } casos[] = {
      {"-", programa + "/45997418000153/CTe"},
      {"XMLs", programa + "/XMLs/45997418000153/CTe"},
      {"XMLs/../Docs", programa + "/Docs/45997418000153/CTe"},
      {folder_ + "/Rede", folder_ + "/Rede/45997418000153/CTe"},
  };
  for (const auto& c : casos) {
    // The cases share company code 2, so each one replaces the parameter row of the case before.
    Linha l;
    l.base = c.base;
    Empresa(l);
    ASSERT_TRUE(dm_->CarregaParametros(false)) << c.base;
    EXPECT_EQ(dm_->DACQR().PathPDF(), c.cte + "/PDFs/") << c.base;
    EXPECT_EQ(dm_->CTe().Configuracoes().Arquivos().PathCTe, c.cte + "/Transmitidas") << c.base;
    // The path being right is not enough; the load must also have made the folder.
    EXPECT_TRUE(fs::is_directory(c.cte + "/PDFs")) << c.base;
  }
  // Checked after the whole loop, so it covers all four bases at once.
  EXPECT_TRUE(fs::is_empty(outra.path));
}

TEST_F(CarregaParametrosTest, EdgeCases) {
  using dfe::TpcnTipoImpressao;
  // The function linha alters a valid Linha, cargas gives the loads to run, and confere looks at
  // the module afterwards, also when the load failed.
  struct Caso {
    const char* nome;
    std::function<void(Linha&)> linha;
    std::vector<bool> cargas;  // CTEOS flag of each load in turn
    bool carrega;              // outcome of the last load
    std::string mensagem;      // "title|text|details-prefix" shown by the last load, or empty
    std::function<void(TDM&)> confere;
  } casos[] = {
      {"model 57 after a CT-e OS load", [](Linha&) {}, {true, false}, true, "",
       [](TDM& dm) {
         // The OS load came first, so this shows that the model is set at each load and does not
         // stay at 67.
         EXPECT_EQ(dm.CTe().Configuracoes().Geral().ModeloDF(), cte::TModeloCTe::moCTe);
         // The closing slash matters: "/Transmitidas/CTeOS/" does not contain this text.
         EXPECT_NE(data::PathMensal.find("/Transmitidas/CTe/"), std::string::npos) << data::PathMensal;
         EXPECT_EQ(data::PathMensal.find("CTeOS"), std::string::npos) << data::PathMensal;
       }},
      {"a CT-e OS load works on model 67 and its own month folder", [](Linha&) {}, {false, true}, true, "",
       [](TDM& dm) {
         EXPECT_EQ(dm.CTe().Configuracoes().Geral().ModeloDF(), cte::TModeloCTe::moCTeOS);
         EXPECT_NE(data::PathMensal.find("/Transmitidas/CTeOS/" + Mes() + "/CTeOS"), std::string::npos)
             << data::PathMensal;
         EXPECT_EQ(dm.CTe().Configuracoes().Geral().VersaoDF(), cte::TVersaoCTe::ve400);
       }},
      {"emission type 9 stops the load", [](Linha& l) { l.tipoEmissao = 9; }, {false}, false,
       "Erro: Emissor CT-e Halvorin|Erro ao carregar Parâmetros|Tipo de emissão inválido nos parâmetros da empresa "
       "(TIPO_EMISSAO = 9)",
       [](TDM&) {}},
      {"environment 2 stops the load", [](Linha& l) { l.ambiente = 2; }, {false}, false,
       "Erro: Emissor CT-e Halvorin|Erro ao carregar Parâmetros|Ambiente do CT-e inválido", [](TDM&) {}},
      {"MDF-e environment 2 stops the load", [](Linha& l) { l.mdfeAmbiente = 2; }, {false}, false,
       "Erro: Emissor CT-e Halvorin|Erro ao carregar Parâmetros|Ambiente do MDF-e inválido", [](TDM&) {}},
      {"emission type 5 is SVC-AN, environment 0 production", [](Linha& l) { l.tipoEmissao = 5; l.ambiente = 0; },
       {false}, true, "",
       [](TDM& dm) {
         // The number in the column is not the enumerator's name or position to be assumed here: 5
         // has to arrive as teSVCAN.
         EXPECT_EQ(dm.CTe().Configuracoes().Geral().FormaEmissao(), dfe::TpcnTipoEmissao::teSVCAN);
         EXPECT_EQ(dm.CTe().Configuracoes().WebServices().Ambiente(), dfe::TpcnTipoAmbiente::taProducao);
         // The MDF-e has its own environment column, left at 1 in this case, so production for the
         // CT-e must not spread to it.
         EXPECT_EQ(dm.MDFe().Configuracoes().WebServices().Ambiente(), dfe::TpcnTipoAmbiente::taHomologacao);
       }},
      {"small r prints landscape", [](Linha& l) { l.impressao = "r"; l.mdfeImp = "r"; }, {false}, true, "",
       [](TDM& dm) {
         // The comparison is case-sensitive: a small r gives landscape and, in the next case, a
         // capital R gives portrait.
         EXPECT_EQ(dm.DACQR().TipoDACTE, TpcnTipoImpressao::tiPaisagem);
         EXPECT_EQ(dm.MDFeDAMDFE().TipoDAMDFe, TpcnTipoImpressao::tiPaisagem);
       }},
      {"R prints portrait", [](Linha&) {}, {false}, true, "",
       [](TDM& dm) {
         EXPECT_EQ(dm.DACQR().TipoDACTE, TpcnTipoImpressao::tiRetrato);
         EXPECT_EQ(dm.MDFeDAMDFE().TipoDAMDFe, TpcnTipoImpressao::tiRetrato);
       }},
      {"logs off", [](Linha& l) { l.salvarLogs = "N"; }, {false}, true, "",
       [](TDM& dm) { EXPECT_FALSE(dm.CTe().Configuracoes().Geral().Salvar); }},
      {"an empty password clears the earlier one on both components", [](Linha& l) { l.senha.clear(); }, {false},
       true, "",
       [](TDM& dm) {
         // The load before this one set a password, so an empty column has to be written to the
         // components rather than skipped.
         EXPECT_EQ(dm.CTe().Configuracoes().Certificados().Senha(), "");
         EXPECT_EQ(dm.MDFe().Configuracoes().Certificados().Senha(), "");
         // The serial number is still loaded, without the spaces stored around it, so just the
         // password is empty.
         EXPECT_EQ(dm.MDFe().Configuracoes().Certificados().NumeroSerie(), "0A1B2C");
       }},
      {"no base folder: the folders lie beside the program", [](Linha& l) { l.base = "-"; }, {false}, true, "",
       [this](TDM& dm) {
         EXPECT_EQ(dm.DACQR().PathPDF(), folder_ + "/45997418000153/CTe/PDFs/");
         EXPECT_TRUE(fs::is_directory(folder_ + "/45997418000153/MDFe/Eventos"));
       }},
      {"a base folder that cannot be made is reported",
       [](Linha& l) { l.base = "/proc/nao-pode/XML"; }, {false}, false,
       "Erro: Emissor CT-e Halvorin|Erro ao carregar Parâmetros|Não foi possível criar a pasta /proc/nao-pode/XML/",
       [](TDM&) {}},
  };
  for (auto& c : casos) {
    SCOPED_TRACE(c.nome);
    // Every case starts from an earlier load with a password set.
    Linha antes;
    // A different code from the default 2, so the load under test is also a change of company.
    antes.cod = 3;
    antes.senha = "anterior";
    Empresa(antes);
    ASSERT_TRUE(dm_->CarregaParametros(false));
    Linha l;
    c.linha(l);
    Empresa(l);
    // Cleared after the preparatory load and not between the loads of a case, so a message from
    // any of the case's loads is counted.
    ui_.shown.clear();
    bool ok = false;
    // Just the last outcome is kept; the earlier loads serve to leave a state behind.
    for (bool cteos : c.cargas) ok = dm_->CarregaParametros(cteos);
    EXPECT_EQ(ok, c.carrega);
    if (c.mensagem.empty()) {
      // The streamed part runs only when the expectation fails, so front() is not reached on an
      // empty list.
      EXPECT_TRUE(ui_.shown.empty()) << ui_.shown.front();
    } else {
      // An assertion and not an expectation, because the next line reads the first element.
      ASSERT_EQ(ui_.shown.size(), 1u);
      // A prefix is enough, as further detail may follow the expected text.
      EXPECT_EQ(ui_.shown[0].rfind(c.mensagem, 0), 0u) << ui_.shown[0];
    }
    if (!c.carrega) {
      // Nothing signs for the earlier company after a failed load.
      EXPECT_EQ(dm_->CTe().Configuracoes().Certificados().NumeroSerie(), "");
      EXPECT_EQ(dm_->MDFe().Configuracoes().Certificados().Senha(), "");
    }
    // Holds after failed loads too, so the version must not depend on the load reaching its end.
    EXPECT_EQ(dm_->CTe().Configuracoes().Geral().VersaoDF(), cte::TVersaoCTe::ve400);
    c.confere(*dm_);
  }
}

TEST_F(CarregaParametrosTest, ACompanyWithoutParametersIsToldSo) {
  Linha a;
  Empresa(a);
  // Leaves a certificate in the components, so the empty serial number checked below proves that
  // it was cleared.
  ASSERT_TRUE(dm_->CarregaParametros(false));
  Exec("INSERT INTO EMPRESA (COD_EMP, RAZAO_EMP, CNPJ_EMP) VALUES (5, 'SEM PARAMETROS', '33000167000101')");
  // Set directly instead of through Empresa, which would also create the missing parameter rows.
  data::iEmp = 5;
  ui_.shown.clear();
  EXPECT_FALSE(dm_->CarregaParametros(false));
  EXPECT_EQ(ui_.shown, (std::vector<std::string>{"Erro: Emissor CT-e Halvorin|Parametros não cadastrados|Vá até o menu "
                                                 "configuração para o cadastro dos parametros"}));
  EXPECT_EQ(dm_->CTe().Configuracoes().Certificados().NumeroSerie(), "");
  // The parameter query must be closed as well, or its fields could still be read for a company
  // that has none.
  EXPECT_FALSE(dm_->QParametros().Active());
}

TEST_F(CarregaParametrosTest, NothingOfTheEarlierCompanyRemains) {
  // The two companies are chosen to differ in every setting of the table below. A setting with
  // equal values could not show whether A's had remained.
  Linha a;
  a.cod = 2;
  a.cnpj = "45997418000153";
  a.uf = "SP";
  a.base = folder_ + "/A";
  a.serie = "AAAA01";
  a.senha = "senhaA";
  a.logo = "a.png";
  a.impressao = "P";
  a.mdfeImp = "P";
  a.salvarLogs = "N";
  a.rntrc = "11111111";
  a.ciot = "111";
  a.tipoEmissao = 1;
  a.ambiente = 0;
  a.mdfeAmbiente = 0;
  Linha b;
  b.cod = 3;
  b.cnpj = "33000167000101";
  b.uf = "RJ";
  b.base = folder_ + "/B";
  b.serie = "BBBB02";
  // B leaves the password, logo, RNTRC and CIOT empty. An empty value is where an earlier one most
  // easily survives, if a load sets a field only when it has something to put there.
  b.senha = "";
  b.logo = "";
  b.impressao = "R";
  b.mdfeImp = "R";
  b.salvarLogs = "S";
  b.rntrc = "";
  b.ciot = "";
  b.tipoEmissao = 0;
  b.ambiente = 1;
  b.mdfeAmbiente = 1;

  // Taken once and used across both loads, since a change of company reconfigures the same
  // components instead of replacing them.
  auto& cte = dm_->CTe().Configuracoes();
  auto& mdfe = dm_->MDFe().Configuracoes();
  auto& dacte = dm_->DACQR();
  auto& damdfe = dm_->MDFeDAMDFE();
  // Turns enumerators and flags into text, so that one table of strings can hold every setting.
  auto n = [](auto v) { return std::to_string(static_cast<int>(v)); };
  // Each entry reads its setting when called, so the same table gives A's values after the first
  // load and B's after the second.
  const std::vector<std::pair<const char*, std::function<std::string()>>> ajustes = {
      {"CT-e series", [&] { return cte.Certificados().NumeroSerie(); }},
      {"CT-e password", [&] { return cte.Certificados().Senha(); }},
      {"CT-e emission", [&] { return n(cte.Geral().FormaEmissao()); }},
      {"CT-e logs", [&] { return n(cte.Geral().Salvar); }},
      {"CT-e environment", [&] { return n(cte.WebServices().Ambiente()); }},
      {"CT-e state", [&] { return cte.WebServices().UF(); }},
      {"CT-e events", [&] { return cte.Arquivos().PathEvento; }},
      {"CT-e voided", [&] { return cte.Arquivos().PathInu; }},
      {"CT-e documents", [&] { return cte.Arquivos().PathCTe; }},
      {"CT-e log folder", [&] { return cte.Arquivos().PathSalvar(); }},
      {"DACTE PDF folder", [&] { return dacte.PathPDF(); }},
      {"DACTE logo", [&] { return dacte.Logo; }},
      {"DACTE layout", [&] { return n(dacte.TipoDACTE); }},
      {"MDF-e series", [&] { return mdfe.Certificados().NumeroSerie(); }},
      {"MDF-e password", [&] { return mdfe.Certificados().Senha(); }},
      {"MDF-e environment", [&] { return n(mdfe.WebServices().Ambiente()); }},
      {"MDF-e state", [&] { return mdfe.WebServices().UF(); }},
      {"MDF-e documents", [&] { return mdfe.Arquivos().PathMDFe; }},
      {"MDF-e events", [&] { return mdfe.Arquivos().PathEvento; }},
      {"MDF-e log folder", [&] { return mdfe.Arquivos().PathSalvar(); }},
      {"DAMDFE PDF folder", [&] { return damdfe.PathPDF(); }},
      {"DAMDFE layout", [&] { return n(damdfe.TipoDAMDFe); }},
      {"RNTRC", [] { return data::RNTRC; }},
      {"CIOT", [] { return data::CIOT; }},
      {"this month's folder", [] { return data::PathMensal; }},
  };
  Empresa(a);
  ASSERT_TRUE(dm_->CarregaParametros(false));
  std::vector<std::string> deA;
  // The values are copied out now because the next load overwrites them in place.
  for (auto& [nome, valor] : ajustes) deA.push_back(valor());
  Empresa(b);
  ASSERT_TRUE(dm_->CarregaParametros(false));
  std::vector<std::string> deB;
  for (auto& [nome, valor] : ajustes) deB.push_back(valor());

  // B loaded alone on a fresh module gives the same settings.
  ScriptedUI ui2;
  // A second module over the same folder and database. B is still the current company in the
  // globals, so this loads B without A having passed through these components.
  TDM so(folder_, ui2);
  so.Conectar(params_);
  ASSERT_TRUE(so.CarregaParametros(false));
  auto& cte2 = so.CTe().Configuracoes();
  auto& mdfe2 = so.MDFe().Configuracoes();
  // Compared with the table by position, so the order must follow ajustes exactly. A setting added
  // there has to be added here at the same place.
  const std::vector<std::string> sozinho = {
      cte2.Certificados().NumeroSerie(), cte2.Certificados().Senha(), n(cte2.Geral().FormaEmissao()),
      n(cte2.Geral().Salvar), n(cte2.WebServices().Ambiente()), cte2.WebServices().UF(), cte2.Arquivos().PathEvento,
      cte2.Arquivos().PathInu, cte2.Arquivos().PathCTe, cte2.Arquivos().PathSalvar(), so.DACQR().PathPDF(),
      so.DACQR().Logo, n(so.DACQR().TipoDACTE), mdfe2.Certificados().NumeroSerie(), mdfe2.Certificados().Senha(),
      n(mdfe2.WebServices().Ambiente()), mdfe2.WebServices().UF(), mdfe2.Arquivos().PathMDFe,
      mdfe2.Arquivos().PathEvento, mdfe2.Arquivos().PathSalvar(), so.MDFeDAMDFE().PathPDF(),
      n(so.MDFeDAMDFE().TipoDAMDFe), data::RNTRC, data::CIOT, data::PathMensal};
  // Catches a setting added to one list alone; it cannot notice two entries that have changed
  // places.
  ASSERT_EQ(sozinho.size(), ajustes.size());
  for (size_t i = 0; i < ajustes.size(); ++i) {
    SCOPED_TRACE(ajustes[i].first);
    // Guards the test itself: if A and B gave the same value, the comparison below would prove
    // nothing.
    EXPECT_NE(deA[i], deB[i]);         // the two companies differ in every setting of the table
    EXPECT_EQ(deB[i], sozinho[i]);     // and after the change only B's value is there
    // A's base ends in /A, so any path still built from it would contain this text.
    EXPECT_EQ(deB[i].find("/A/"), std::string::npos);
  }
  // Positions 1 and 14 are the CT-e and MDF-e passwords in the table. They shift if an entry is
  // inserted before them.
  EXPECT_EQ(deB[1], "");
  EXPECT_EQ(deB[14], "");
}
