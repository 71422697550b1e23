/*
 * Holds the CLIENTE row behind the customer form and sets up the customer search. The logic owns
 * its dataset and hands it to the generic TCadNovoLogic, whose hooks it fills in: DepoisInserir
 * gives a new row its defaults, CampoMudou turns municipality and country codes into names, and
 * AntesGravar assigns the code on save. Values also come from the registry lookup and from rows
 * picked in the search windows, and both write only to a row that is being inserted or edited.
 */
#include "registry/pessoas/cad_cliente.h"

#include <QDate>

#include "data/dm.h"
#include "data/funcoes.h"
#include "data/login_context.h"
#include "platform/util/text/text.h"
#include "shell/func.h"

namespace registry {

using platform::db::TDataSetState;

const std::vector<platform::db::TGridColumn>& TCadClienteLogic::ColunasLista() {
  static const std::vector<platform::db::TGridColumn> c{
      {"COD_CLI", " Código "}, {"NOME_CLI", " Nome"}, {"CNPJ_CLI", " CPF/CNPJ"}, {"NOME_FANTASIA", " Fantasia "}};
  return c;
}

// TDonoDataSet has to stay the first base: bases are built in declaration order, and TCadNovoLogic
// already receives *dono_ here.
TCadClienteLogic::TCadClienteLogic(data::TDM& dm, app::IAskInform& ai)
    : TDonoDataSet(internal::NovoDataSet(dm.TRPrinc(), kSql, "CLIENTE", {"COD_CLI"})),
      TCadNovoLogic(dm, ai, *dono_, ColunasLista(), std::string(data::funcoes::Clientes), kSql) {
  // A code taken meanwhile by another workstation is taken again on save.
  dm.ChaveNova(QCLiente(), "CLIENTE", "COD_CLI");
  // The municipality and country datasets stay open as long as this object lives, because the form
  // builds its search boxes from them.
  views_ = std::make_unique<app::TFrameViews>(dm.TRAux(), data::iEmp);
  views_->QMunicipios().Open();
  views_->QPaises().Open();
  QCLiente().Open();
}

TCadClienteLogic::~TCadClienteLogic() {
  views_->QMunicipios().Close();
  views_->QPaises().Close();
}

// Active() is tested before the field is read. A closed dataset, a blank value or anything other
// than "J" gives "Identidade".
std::string TCadClienteLogic::cxlblDoc() const {
  auto& q = *dono_;
  const bool juridica = q.Active() && platform::util::Trim(q.FieldByName("FJ_CLI").AsString()) == "J";
  return juridica ? "Insc. Estadual" : "Identidade";
}

// These defaults tie in with other code here: ATIVO_CLI = 'S' is what ConfigConsCli filters on, so
// without it a new customer would not be found, and FJ_CLI = 'F' makes cxlblDoc answer
// "Identidade".
void TCadClienteLogic::DepoisInserir() {
  auto& q = QCLiente();
  q.SetField("FJ_CLI", "F");
  q.SetField("COD_PAIS", 1058);
  q.SetField("BLOQUEADO_CLI", "N");
  q.SetField("CONTROLAR_LIMITE", "N");
  q.SetField("COD_CLA", 1);
  q.SetField("COD_CON", 1);
  q.SetField("ATIVO_CLI", "S");
  q.SetField("DATACADASTRO_CLI", QDate::currentDate());
  q.SetField("IMP_SALDO_PENDENTE_CLI", "N");
  q.SetField("TIPO_CREDITO_CLI", "PC");
}

// The code is taken on save rather than on insert, so an abandoned new row never asks for one. An
// edited row keeps its code, and a result of zero or less makes the method return false.
bool TCadClienteLogic::AntesGravar() {
  auto& q = QCLiente();
  if (q.State() != TDataSetState::dsInsert) return true;
  const int cod = ProximoCodigo("CLIENTE", "COD_CLI");
  if (cod <= 0) return false;
  q.SetField("COD_CLI", cod);
  return true;
}

// The code columns lead and the text columns follow: clearing a code also clears its city and
// state, or its country name. The columns written here have no branch of their own, so a write
// cannot set off another lookup.
void TCadClienteLogic::CampoMudou(const std::string& campo) {
  auto& q = QCLiente();
  if (campo == "CODIGO_IBGE") {
    const std::string cod = q.FieldByName("CODIGO_IBGE").AsString();
    std::string cidade, uf;
    if (!cod.empty()) {
      cidade = DM().RetornaStringTabela("DESCRICAO", "MUNICIPIOS", "CODIGO_MUNICIPIO", "", cod, "");
      uf = DM().RetornaStringTabela("UF", "MUNICIPIOS", "CODIGO_MUNICIPIO", "", cod, "");
    }
    q.SetField("CIDRES_CLI", cidade);
    q.SetField("ESTRES_CLI", uf);
  } else if (campo == "COD_PAIS") {
    const std::string cod = q.FieldByName("COD_PAIS").AsString();
    q.SetField("PAIS", cod.empty() ? std::string() : DM().RetornaStringTabela("DESCRICAO", "PAISES", "COD", "", cod, ""));
  }
}

void TCadClienteLogic::edtCPFExit() {
  auto& q = QCLiente();
  if (q.State() != TDataSetState::dsInsert && q.State() != TDataSetState::dsEdit) return;
  const std::string digitado = q.FieldByName("CNPJ_CLI").AsString();
  if (platform::util::Trim(digitado).empty()) return;
  q.SetField("CNPJ_CLI", app::Func::FormataCNPJ_CPF(digitado));
}

void TCadClienteLogic::btnReceitaClick() {
  if (!LocalizarReceita) return;
  CopiaReceita(LocalizarReceita());
}

// A result that was not found leaves the row alone. Edita() is called only when the row is in
// neither insert nor edit state, and if it refuses, nothing is copied. The fixed list below writes
// no city or state; those are the columns CampoMudou derives from CODIGO_IBGE.
void TCadClienteLogic::CopiaReceita(const TDadosReceita& d) {
  if (!d.Localizado) return;
  auto& q = QCLiente();
  if (q.State() != TDataSetState::dsInsert && q.State() != TDataSetState::dsEdit && !Edita()) return;
  if (!d.Colunas.empty()) {
    for (const auto& [coluna, valor] : d.Colunas) q.SetField(coluna, valor);
    return;
  }
  q.SetField("NOME_CLI", d.RAZAO_EMP);
  q.SetField("NOME_FANTASIA", d.FANTASIA_EMP);
  q.SetField("ENDRES_CLI", d.END_EMP);
  q.SetField("NUMRES_CLI", d.NUMERO_EMP);
  q.SetField("BAIRES_CLI", d.BAI_EMP);
  q.SetField("CEPRES_CLI", d.CEP_EMP);
  q.SetField("TELRES_CLI", d.TEL_EMP);
  q.SetField("CODIGO_IBGE", d.CODIGO_MUNICIPIO);
  q.SetField("CNPJ_CLI", d.CNPJ_CLI);
}

bool TCadClienteLogic::PodeConsultar() const {
  const auto s = dono_->State();
  return s == TDataSetState::dsInsert || s == TDataSetState::dsEdit;
}

// The handlers capture this, so the logic must outlive both targets. Each one checks the row's
// state again at the moment of the pick, not just when the window opens.
void TCadClienteLogic::LigaConsultas(TDestinos& municipio, TDestinos& pais) {
  municipio.Liga(TTagConsulta::MunicipioCliente, [this](const platform::db::TDataSet& m) {
    auto& q = QCLiente();
    if (!PodeConsultar()) return;
    q.SetFieldValue("CODIGO_IBGE", m.FieldByName("CODIGO_MUNICIPIO").AsVariant());
    q.SetField("CIDRES_CLI", m.FieldByName("DESCRICAO").AsString());
    // The residential state, beside the residential city.
    q.SetField("ESTRES_CLI", m.FieldByName("UF").AsString());
  });
  pais.Liga(TTagConsulta::PaisCliente, [this](const platform::db::TDataSet& p) {
    auto& q = QCLiente();
    if (!PodeConsultar()) return;
    q.SetFieldValue("COD_PAIS", p.FieldByName("COD").AsVariant());
    q.SetField("PAIS", p.FieldByName("DESCRICAO").AsString());
  });
}

TConfigConsNovo ConfigConsCli() {
  TConfigConsNovo c;
  c.caption = "Consulta de Cliente";
  c.nomeJanela = "FrmConsCli";
  c.sqlBase = "SELECT * FROM CLIENTE WHERE ATIVO_CLI = 'S'";
  // sqlBase already has a WHERE, so a mode's condition is joined with AND.
  c.juncao = " AND ";
  c.modos = {"CÓDIGO", "NOME", "CNPJ/CPF"};
  c.rotulos = {"Código", "Nome", "CNPJ/CPF"};
  c.modoCodigo = 0;
  c.codigoComPonto = false;
  c.campoLetra = "NOME_CLI";
  c.campoCodigo = "COD_CLI";
  TModoConsulta codigo;
  codigo.condicao = "COD_CLI = :TEXTO";
  codigo.semTextoTodos = true;
  codigo.ordemVazia = "COD_CLI";
  // A code is a number the column can hold; anything else matches nothing.
  codigo.valor = [](const std::string& t) {
    const std::string d = platform::util::OnlyNumber(t);
    // Nine digits, up to 999999999, fit a 32-bit integer, while ten may not: 9999999999 is above
    // 2147483647. Such a text, or one without digits, becomes -1.
    return d.empty() || d.size() > 9 ? std::string("-1") : d;
  };
  TModoConsulta nome;
  nome.condicao = "NOME_CLI LIKE :TEXTO";
  nome.ordem = "NOME_CLI";
  nome.valor = [](const std::string& t) { return "%" + t + "%"; };
  TModoConsulta cnpj;
  // Equality works because edtCPFExit stores the formatted form and the searched text goes through
  // the same formatting.
  cnpj.condicao = "CNPJ_CLI = :TEXTO";
  cnpj.ordem = "NOME_CLI";
  // A CPF is formatted as a CPF, so natural persons are found too.
  cnpj.valor = [](const std::string& t) { return app::Func::FormataCNPJ_CPF(platform::util::Trim(t)); };
  c.consultas = {codigo, nome, cnpj};
  c.tabela = "CLIENTE";
  c.camposModo = {"COD_CLI", "NOME_CLI", "CNPJ_CLI"};
  c.colunas = {{"COD_CLI", "CÓDIGO"},      {"NOME_CLI", "NOME"},          {"CNPJ_CLI", "CPF/CNPJ"},
               {"CIDRES_CLI", "CIDADE"},   {"TELRES_CLI", "TELEFONE"},    {"NASCIMENTO_CLI", "NASCIMENTO"}};
  return c;
}

}  // namespace registry
