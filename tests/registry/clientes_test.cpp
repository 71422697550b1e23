// Customers: the new row's defaults and code, the derived columns, the
// registry copy under the edit right, and the customer lookup by mode and tag.
#include <QDate>

#include "registry/fiscal/cad_cfop.h"
#include "registry/pessoas/cad_cliente.h"
#include "registry_fixture.h"

namespace {

using namespace registry;
using platform::db::TDataSet;
using platform::db::TDataSetState;
using registry_test::Cadastro;

using Clientes = Cadastro;

TEST_F(Clientes, NewCustomerDefaultsAndCode) {
  TCadClienteLogic t(*dm_, ai_);
  t.FormShow();
  // Both customers go through the same logic, so the second pass also shows that a save leaves it
  // ready for another insert. The first code comes from an empty table.
  for (int esperado : {1, 2}) {
    t.novoClick();
    auto& q = t.QCLiente();
    ASSERT_EQ(q.State(), TDataSetState::dsInsert);
    EXPECT_EQ(t.Pagina(), 1);
    q.SetField("NOME_CLI", "CLIENTE " + std::to_string(esperado));
    q.SetField("CNPJ_CLI", "12345678909");
    // Leaving the box is what formats the document, so this follows the SetField. The eleven
    // digits 12345678909 become 123.456.789-09 in the row itself.
    t.edtCPFExit();
    EXPECT_EQ(q.FieldByName("CNPJ_CLI").AsString(), "123.456.789-09");
    t.gravarClick();
    ASSERT_EQ(q.State(), TDataSetState::dsBrowse) << Ultima();
    EXPECT_EQ(q.FieldByName("COD_CLI").AsInteger(), esperado);
  }
  // Read in column order, the text splits into F, 1058, N, N, 1, 1, S, N and PC. A default left
  // null would make the whole concatenation null.
  EXPECT_EQ(Valor("SELECT FJ_CLI || COD_PAIS || BLOQUEADO_CLI || CONTROLAR_LIMITE || COD_CLA || COD_CON || ATIVO_CLI || "
                  "IMP_SALDO_PENDENTE_CLI || TIPO_CREDITO_CLI FROM CLIENTE WHERE COD_CLI = 1"),
            "F1058NN11SNPC");
  EXPECT_EQ(Valor("SELECT CAST(DATACADASTRO_CLI AS VARCHAR(10)) FROM CLIENTE WHERE COD_CLI = 2"),
            QDate::currentDate().toString("yyyy-MM-dd").toStdString());
  EXPECT_EQ(t.cxlblDoc(), "Identidade");
}

TEST_F(Clientes, MunicipalityAndCountryFillTheirNames) {
  TCadClienteLogic t(*dm_, ai_);
  t.FormShow();
  t.novoClick();
  auto& q = t.QCLiente();
  // Setting the code fills city and state at once, before any save.
  q.SetField("CODIGO_IBGE", 3550308);
  EXPECT_EQ(q.FieldByName("CIDRES_CLI").AsString(), Valor("SELECT DESCRICAO FROM MUNICIPIOS WHERE CODIGO_MUNICIPIO = 3550308"));
  EXPECT_EQ(q.FieldByName("ESTRES_CLI").AsString(), "SP");
  // An unknown code must empty both names; otherwise the SP of the previous municipality would
  // stay beside a code it does not belong to.
  q.SetField("CODIGO_IBGE", 1);  // no such municipality
  EXPECT_EQ(q.FieldByName("CIDRES_CLI").AsString(), "");
  EXPECT_EQ(q.FieldByName("ESTRES_CLI").AsString(), "");
  q.SetField("COD_PAIS", 1600);
  EXPECT_EQ(q.FieldByName("PAIS").AsString(), Valor("SELECT DESCRICAO FROM PAISES WHERE COD = 1600"));
  // The document label follows FJ_CLI: "J" gives the state registration, while the default "F"
  // gives "Identidade".
  q.SetField("FJ_CLI", "J");
  EXPECT_EQ(t.cxlblDoc(), "Insc. Estadual");
}

TEST_F(Clientes, MunicipalityLookupWritesTheResidentialState) {
  TCadClienteLogic t(*dm_, ai_);
  TConsNovoLogic municipios(*dm_, ConfigConsMunicipios(), &dm_->QMunicipio());
  TConsNovoLogic paises(*dm_, ConfigConsultaPais());
  // Each lookup has its own set of destinations, and both are bound before a search runs. Escolhe
  // returns false for a tag with no callback.
  t.LigaConsultas(municipios.Destinos, paises.Destinos);
  t.FormShow();
  t.novoClick();
  municipios.Tag = static_cast<int>(TTagConsulta::MunicipioCliente);
  municipios.FormShow();
  municipios.ComboConsChange(2);
  municipios.SetEdtCons("4106902");
  municipios.BtnOKClick();
  ASSERT_TRUE(municipios.Escolhe());
  auto& q = t.QCLiente();
  EXPECT_EQ(q.FieldByName("CODIGO_IBGE").AsInteger(), 4106902);
  EXPECT_EQ(q.FieldByName("ESTRES_CLI").AsString(), "PR");
  // Only the residential state is written; the other state column must stay untouched.
  EXPECT_TRUE(q.FieldByName("ESTCOM_CLI").IsNull());
  municipios.FormClose();
  paises.FormShow();
  // No Tag is set on this lookup, so the tag it starts with must already be bound to the country.
  paises.ComboConsChange(2);
  paises.SetEdtCons("1058");
  paises.BtnOKClick();
  ASSERT_TRUE(paises.Escolhe());
  EXPECT_EQ(q.FieldByName("COD_PAIS").AsInteger(), 1058);
  EXPECT_FALSE(q.FieldByName("PAIS").AsString().empty());
  paises.FormClose();
}

TEST_F(Clientes, RegistryCopyNeedsTheEditRight) {
  Exec("INSERT INTO CLIENTE (COD_CLI, FJ_CLI, NOME_CLI) VALUES (1, 'J', 'ANTIGO')");
  // The record carries a municipality code but no state, so the "SP" checked further down has to
  // be derived from 3550308.
  TDadosReceita d;
  d.Localizado = true;
  d.RAZAO_EMP = "NOVA RAZAO LTDA";
  d.CNPJ_CLI = "11.222.333/0001-81";
  d.CODIGO_MUNICIPIO = 3550308;
  {
    Entra(2);
    TCadClienteLogic t(*dm_, ai_);
    t.FormShow();
    // The hook returns a record that was found, so only the missing right can keep the row in
    // browse.
    t.LocalizarReceita = [&] { return d; };
    t.btnReceitaClick();
    EXPECT_EQ(t.QCLiente().State(), TDataSetState::dsBrowse);
    EXPECT_EQ(Ultima(), "INFO|Murvalta - Permissões|Você não tem permissão para esta função");
  }
  Entra(1);
  TCadClienteLogic t(*dm_, ai_);
  t.FormShow();
  t.CopiaReceita(TDadosReceita{});  // not found: nothing changes
  EXPECT_EQ(t.QCLiente().State(), TDataSetState::dsBrowse);
  // CopiaReceita opens the edit itself and leaves it pending, which is why the table still holds
  // the old name afterwards.
  t.CopiaReceita(d);
  ASSERT_EQ(t.QCLiente().State(), TDataSetState::dsEdit);
  EXPECT_EQ(t.QCLiente().FieldByName("NOME_CLI").AsString(), "NOVA RAZAO LTDA");
  EXPECT_EQ(t.QCLiente().FieldByName("ESTRES_CLI").AsString(), "SP");
  EXPECT_EQ(Valor("SELECT NOME_CLI FROM CLIENTE"), "ANTIGO");  // not saved: the user saves
}

// Rows go in as 5, 2, 9 and 7, so an ascending list proves sorting and not insertion order. The
// first three leave ATIVO_CLI out and must still count as active; the two MARIAs differ in that
// column.
class ConsCli : public Cadastro {
protected:
  void SetUp() override {
    Cadastro::SetUp();
    Exec("INSERT INTO CLIENTE (COD_CLI, FJ_CLI, NOME_CLI, CNPJ_CLI) VALUES (5, 'J', 'ZETA CARGAS', '11.222.333/0001-81')");
    Exec("INSERT INTO CLIENTE (COD_CLI, FJ_CLI, NOME_CLI, CNPJ_CLI) VALUES (2, 'F', 'MARIA SOUZA', '123.456.789-09')");
    Exec("INSERT INTO CLIENTE (COD_CLI, FJ_CLI, NOME_CLI, CNPJ_CLI) VALUES (9, 'F', 'ANA LIMA', '987.654.321-00')");
    Exec("INSERT INTO CLIENTE (COD_CLI, FJ_CLI, NOME_CLI, ATIVO_CLI) VALUES (7, 'F', 'MARIA INATIVA', 'N')");
  }
  // Returns the codes in the order listed, so callers can check sorting as well as content. All
  // rows are fetched before the count is used.
  std::vector<int> Codigos(TConsNovoLogic& c) {
    std::vector<int> r;
    auto& d = c.Dados();
    d.FetchAll();
    for (int i = 0; i < d.RecordCount(); ++i) r.push_back(d.ValueAt(i, d.FieldIndex("COD_CLI")).AsInteger());
    return r;
  }
};

TEST_F(ConsCli, ModesListActiveCustomersOnly) {
  TConsNovoLogic c(*dm_, ConfigConsCli());
  c.FormShow();
  EXPECT_EQ(c.Modo(), 0);
  EXPECT_EQ(c.LTipo(), "Código");
  EXPECT_FALSE(c.AceitaTecla('a'));
  EXPECT_FALSE(c.AceitaTecla('.'));
  EXPECT_TRUE(c.AceitaTecla('7'));
  c.BtnOKClick();
  EXPECT_EQ(Codigos(c), (std::vector<int>{2, 5, 9}));  // blank code: all active, by code
  c.SetEdtCons("7");
  c.BtnOKClick();
  EXPECT_TRUE(Codigos(c).empty());  // inactive
  // Changing the mode clears the text, so a search text has to be set after the mode, never
  // before.
  c.ComboConsChange(1);
  EXPECT_EQ(c.EdtCons(), "");
  c.SetEdtCons("MARIA");
  c.BtnOKClick();
  EXPECT_EQ(Codigos(c), (std::vector<int>{2}));
  c.ComboConsChange(2);
  EXPECT_EQ(c.LTipo(), "CNPJ/CPF");
  // Documents are stored with punctuation but typed as bare digits: 11222333000181 must find
  // 11.222.333/0001-81. The second case also has spaces around it, which must not matter.
  struct {
    const char* texto;
    int codigo;
  } casos[] = {{"11222333000181", 5}, {" 12345678909 ", 2}, {"98765432100", 9}};
  for (const auto& k : casos) {
    c.SetEdtCons(k.texto);
    c.BtnOKClick();
    EXPECT_EQ(Codigos(c), (std::vector<int>{k.codigo})) << k.texto;  // natural persons too
  }
  c.ComboConsChange(1);
  // The mode change left the text empty, so this lists all active customers and gives the letter
  // jump below several names to move through. A lowercase letter finds a name in capitals.
  c.BtnOKClick();
  ASSERT_TRUE(c.PulaParaLetra('m'));
  EXPECT_EQ(c.Dados().FieldByName("NOME_CLI").AsString(), "MARIA SOUZA");
  c.FormClose();
  EXPECT_EQ(dm_->LeIni("zerivuzozav.ini", "PosicaoCombobox", "FrmConsCli.ComboCons"), "1");
  TConsNovoLogic outra(*dm_, ConfigConsCli());
  outra.FormShow();
  EXPECT_EQ(outra.Modo(), 1);  // remembered on this workstation
}

TEST_F(ConsCli, TagsOneToNineReachTheirCallbacks) {
  // Ten slots let a tag index its own entry directly; slot 0 stays unused.
  std::vector<std::string> chegou(10);
  TConsNovoLogic c(*dm_, ConfigConsCli());
  for (int t = 1; t <= 9; ++t)
    c.Destinos.Liga(static_cast<TTagConsulta>(t), [&chegou, t](const TDataSet& d) {
      chegou[static_cast<size_t>(t)] = d.FieldByName("COD_CLI").AsString();
    });
  c.FormShow();
  c.ComboConsChange(0);
  c.SetEdtCons("9");
  c.BtnOKClick();
  for (int t = 1; t <= 9; ++t) {
    c.Tag = t;
    ASSERT_TRUE(c.Escolhe()) << t;
    EXPECT_EQ(chegou[static_cast<size_t>(t)], "9") << t;
    // With its own slot emptied, any text left in the vector came from a callback that should not
    // have run.
    chegou[static_cast<size_t>(t)].clear();
    for (const auto& v : chegou) EXPECT_TRUE(v.empty()) << "tag " << t << " reached another callback";
  }
  c.Tag = 10;
  EXPECT_FALSE(c.Escolhe());  // nothing written; the lookup stays open
  c.Tag = 0;
  EXPECT_FALSE(c.Escolhe());
}

TEST_F(ConsCli, DocumentBindingsWriteTheirColumns) {
  // The CT-e screen binds tags 1 to 6 to its row; the report tags 8 and 9 to its boxes.
  TDataSet cte(dm_->TRPrinc(), "SELECT * FROM CTE WHERE COD_EMP = 1");
  // The bindings write into the current row, so a pending one must exist before the first Escolhe.
  cte.Open();
  cte.Append();
  TConsNovoLogic c(*dm_, ConfigConsCli());
  LigaClientesCTe(c.Destinos, cte);
  std::string cod, nome;
  LigaClienteRelatorio(c.Destinos, TTagConsulta::ClienteRelDestinatario, [&](const std::string& a, const std::string& b) {
    cod = a;
    nome = b;
  });
  c.FormShow();
  c.SetEdtCons("5");
  c.BtnOKClick();
  // One search serves all six tags, since choosing a customer leaves the lookup's current row in
  // place. The column name comes from the tag's own mapping.
  for (int t = 1; t <= 6; ++t) {
    c.Tag = t;
    ASSERT_TRUE(c.Escolhe());
    EXPECT_EQ(cte.FieldByName(CampoDoTagCliente(static_cast<TTagConsulta>(t))).AsInteger(), 5) << t;
  }
  c.Tag = 9;
  ASSERT_TRUE(c.Escolhe());
  EXPECT_EQ(cod, "5");
  EXPECT_EQ(nome, "ZETA CARGAS");
  // The row was only a target for the bindings and is dropped without being posted.
  cte.Cancel();
}

}  // namespace
