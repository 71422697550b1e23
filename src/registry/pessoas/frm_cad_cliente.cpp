/*
 * Builds the customer form and passes its events on to TCadClienteLogic, which holds the row and
 * its rules. The constructor creates the logic first, lays out the fields by column name and
 * connects the buttons and the CNPJ/CPF box. The municipality and country buttons each run a
 * search window, and the logic writes the picked row into the record.
 */
#include "registry/pessoas/frm_cad_cliente.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "data/dm.h"
#include "platform/ui/lista.h"
#include "registry/fiscal/cad_cfop.h"

namespace registry {

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

// One function shared by all the forms, empty until the program assigns it through the returned
// reference.
std::function<TDadosReceita(QWidget*)>& TfrmCadCliente::BuscaReceita() {
  static std::function<TDadosReceita(QWidget*)> f;
  return f;
}

// Delegates so that the logic is complete before the form's bases are built: TfrmCadNovo needs
// *logica_ in its own constructor.
TfrmCadCliente::TfrmCadCliente(data::TDM& dm, app::IAskInform& ai, QWidget* parent)
    : TfrmCadCliente(std::make_unique<TCadClienteLogic>(dm, ai), parent) {}

TfrmCadCliente::TfrmCadCliente(std::unique_ptr<TCadClienteLogic> logic, QWidget* parent)
    : TDonoLogica(std::move(logic)), TfrmCadNovo(*logica_, "Cadastro de Clientes", parent) {
  setObjectName("frmCadCliente");
  // BuscaReceita must be bound before the form is created, since this test runs once and also
  // decides whether the button is enabled. The lambda reads the function again at each click and
  // passes this form as the parent.
  if (BuscaReceita()) logica_->LocalizarReceita = [this] { return BuscaReceita()(this); };

  Grupo("Dados do Cliente");
  auto* cod = CampoTexto("COD_CLI", "Código");
  cod->setObjectName("edtCOD");
  // Read-only because AntesGravar assigns the code on save.
  cod->setReadOnly(true);
  CampoRadio("FJ_CLI", " Física / Juridica : ", {{"Física", "F"}, {"Juridica", "J"}})->setObjectName("dbrgrpFJ_CLI");
  btnReceita_ = new QPushButton("(F2) Buscar Na Receita", PaginaEdicao());
  btnReceita_->setObjectName("btnReceita");
  btnReceita_->setAutoDefault(false);
  // The registry lookup comes with the outside services; without it the button waits.
  btnReceita_->setEnabled(static_cast<bool>(logica_->LocalizarReceita));
  connect(btnReceita_, &QPushButton::clicked, this, [this] { logica_->btnReceitaClick(); });
  Linha({}, btnReceita_);
  CampoTexto("NOME_CLI", "Razão Social", 60)->setObjectName("edtRAZAO");
  CampoTexto("NOME_FANTASIA", "Fantasia", 60)->setObjectName("edtFANTASIA");
  auto* cpf = CampoTexto("CNPJ_CLI", "CNPJ/CPF", 18);
  cpf->setObjectName("edtCPF");
  connect(cpf, &QLineEdit::editingFinished, this, [this] { logica_->edtCPFExit(); });
  auto* doc = CampoTexto("DOC_CLI", "Identidade", 20);
  doc->setObjectName("edtDOC");
  // This needs CampoTexto to place the box in a widget laid out by a QFormLayout. The label is
  // kept so that Atualizado can change its text; it may be null, hence the tests.
  cxlblDoc_ = qobject_cast<QLabel*>(static_cast<QFormLayout*>(doc->parentWidget()->layout())->labelForField(doc));
  if (cxlblDoc_) cxlblDoc_->setObjectName("cxlblDoc");

  Grupo("Endereço/Contato");
  CampoTexto("ENDRES_CLI", "Endereço", 50)->setObjectName("edtEND");
  CampoTexto("NUMRES_CLI", "Número", 10)->setObjectName("edtNUM");
  CampoTexto("BAIRES_CLI", "Bairro", 30)->setObjectName("edtBAIRRO");
  auto* cidade = CampoBusca("CODIGO_IBGE", "Cidade",
                            platform::ui::ItensDe(logica_->Views().QMunicipios(), "DESC_MOST", "CODIGO_MUNICIPIO",
                                                  {{"DESCRICAO"}, {"DESCRICAO", "UF"}, {"CODIGO_MUNICIPIO"}}));
  cidade->setObjectName("edtIBGE");
  auto* btnMun = new QPushButton("...", PaginaEdicao());
  btnMun->setObjectName("sSpeedButton8");
  btnMun->setAutoDefault(false);
  connect(btnMun, &QPushButton::clicked, this, &TfrmCadCliente::ConsultaMunicipio);
  Linha({}, btnMun);
  CampoTexto("CEPRES_CLI", "CEP", 9, "00000\\-000")->setObjectName("edtCEP");
  auto* pais =
      CampoBusca("COD_PAIS", "Pais", platform::ui::ItensDe(logica_->Views().QPaises(), "DESCRICAO", "COD", {{"COD"}}));
  pais->setObjectName("cbPais");
  auto* btnPais = new QPushButton("...", PaginaEdicao());
  btnPais->setObjectName("sSpeedButton1");
  btnPais->setAutoDefault(false);
  connect(btnPais, &QPushButton::clicked, this, &TfrmCadCliente::ConsultaPais);
  Linha({}, btnPais);
  CampoTexto("EMAIL_CLI", "Email", 100)->setObjectName("edtEMAIL");
  CampoTexto("INSC_SUFRAMA", "SUFRAMA", 9)->setObjectName("edtINSC_SUFRAMA");
  CampoTexto("PERC_IMPOSTO_RENDA_CTOS", "% Imp.Renda CTe-Os", 8);
}

TfrmCadCliente::~TfrmCadCliente() = default;


void TfrmCadCliente::Atualizado() {
  if (cxlblDoc_) cxlblDoc_->setText(Q(logica_->cxlblDoc()));
}

void TfrmCadCliente::keyPressEvent(QKeyEvent* e) {
  // On the edit page F2 is consumed even while the button is disabled; on any other page it goes
  // to the base form.
  if (e->key() == Qt::Key_F2 && PaginaEdicao()->isVisible()) {
    if (btnReceita_->isEnabled()) btnReceita_->click();
    return;
  }
  TfrmCadNovo::keyPressEvent(e);
}

void TfrmCadCliente::ConsultaPais() {
  if (!logica_->PodeConsultar()) return;
  TConsNovoLogic consulta(logica_->DM(), ConfigConsultaPais());
  // LigaConsultas binds both targets at once. The one this search does not use goes into nada and
  // is dropped with it.
  TDestinos nada;
  logica_->LigaConsultas(nada, consulta.Destinos);
  // The tag has to be the one under which LigaConsultas bound the country handler.
  consulta.Tag = static_cast<int>(TTagConsulta::PaisCliente);
  TFrmConsNovo::Executa(consulta, this);
}

void TfrmCadCliente::ConsultaMunicipio() {
  if (!logica_->PodeConsultar()) return;
  // The search object is local, so its handlers live only until this method returns.
  TConsNovoLogic consulta(logica_->DM(), ConfigConsMunicipios(), &logica_->DM().QMunicipio());
  TDestinos nada;
  logica_->LigaConsultas(consulta.Destinos, nada);
  consulta.Tag = static_cast<int>(TTagConsulta::MunicipioCliente);
  TFrmConsNovo::Executa(consulta, this);
}

}  // namespace registry
