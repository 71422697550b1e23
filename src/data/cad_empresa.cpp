/*
 * Loads one company, lets its data be edited in memory and writes it back in stages, refusing to
 * overwrite parameters that another workstation changed meanwhile. FormShow comes first: it opens
 * the EMPRESA dataset, whose pending edit holds step 1, and sees that parametros_ holds steps 2
 * and 3. guardados_ is the PARAMETROS_CTE row as last read; it serves both to detect foreign
 * changes and to tell whether the chosen certificate differs from the stored one. Concluir runs
 * the key, certificate and folder checks, compares guardados_ with the database, then calls the
 * saving stages, which all rely on the codigoEmpresa_ that the first one fixes.
 */
#include "data/cad_empresa.h"

#include <array>
#include <filesystem>

#include "data/dm.h"
#include "data/pastas_documentos.h"
#include "data/senhas.h"
#include "dfe/ssl/facade.h"
#include "platform/certstore/certstore.h"
#include "platform/db/db_error.h"
#include "platform/db/query.h"
#include "platform/util/files/files.h"
#include "platform/util/numbers/numbers.h"
#include "platform/util/text/text.h"
#include "platform/util/brazil/validators.h"

namespace data {

using platform::db::TDataSetState;
using platform::db::TQuery;
namespace u = platform::util;

namespace {

// Step 1 columns kept in capitals.
constexpr std::array kColunasTexto = {"RAZAO_EMP", "FANTASIA_EMP", "END_EMP",  "NUMERO_EMP", "BAI_EMP",
                                      "INSC_EMP",  "INSCRICAO_MUNICIPAL", "TEL_EMP", "FAX_EMP", "SPED_COD_RECEITAS"};

// At most `n` characters of a UTF-8 text.
std::string Corta(const std::string& s, size_t n) {
  size_t chars = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    // Bytes of the form 10xxxxxx continue a character, so the count rises on lead bytes and the
    // cut falls just before one, never inside a character. With n = 2, "São" (S, C3, A3, o) is cut
    // at index 3 and gives "Sã".
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
      if (chars == n) return s.substr(0, i);
      ++chars;
    }
  }
  return s;
}

// The CNPJ's check digits, of the digits padded to 14 as the formatted text is.
bool CNPJValido(const std::string& cnpj) {
  std::string d = u::OnlyNumber(cnpj);
  // Up to 11 digits is CPF length or shorter and is refused; 12 or 13 digits are taken as a CNPJ
  // that lost its leading zeros. A 13-digit number gets one zero in front before its check digits
  // are tested.
  if (d.size() <= 11 || d.size() > 14) return false;
  d.insert(0, 14 - d.size(), '0');
  return u::ValidarDocumentoCNPJ(d).empty();
}

// The columns of PARAMETROS_CTE that the wizard writes. Saving an existing
// company also resets its print layouts to portrait, its emission type to
// normal, log saving to on and the row's own SMTP columns to null, as a new
// row gets them; SMTP_TEXTO is not touched.
constexpr const char* kColunasParametros =
    "IMPRESSAO = 'R', TIPO_EMISSAO = 0, SALVAR_LOGS = 'S', CERTIFICADO_CAMINHO = NULL, MDFE_IMP = 'R', "
    "SMTP_SERVIDOR = NULL, SMTP_PORTA = NULL, SMTP_USUARIO = NULL, SMTP_SENHA = NULL, SMTP_EMAIL = NULL, "
    "SMTP_SEGURO = NULL, SMTP_ASSUNTO = NULL, "
    "SERIE = :SERIE, NUMERO_INICIAL = :NUMERO_INICIAL, AMBIENTE = :AMBIENTE, ARQUIVO_FAT = :ARQUIVO_FAT, "
    "PASTA_PDF = :PASTA_PDF, PASTA_CANCELAMENTOS = :PASTA_CANCELAMENTOS, PASTA_CTE = :PASTA_CTE, "
    "PASTA_EVENTOS = :PASTA_EVENTOS, PASTA_INUTILIZADAS = :PASTA_INUTILIZADAS, PASTA_LOGS = :PASTA_LOGS, "
    "CERTIFICADO_SERIE = :CERTIFICADO_SERIE, SENHA = :SENHA, RNTRC = :RNTRC, CIOT = :CIOT, "
    "MDFE_SERIE = :MDFE_SERIE, MDFE_NUMERO = :MDFE_NUMERO, MDFE_PASTA = :MDFE_PASTA, "
    "MDFE_HAMBIENTE = :MDFE_HAMBIENTE, PASTA_BASE = :PASTA_BASE, CTEOS_NUMERO = :CTEOS_NUMERO, "
    "CTEOS_SERIE = :CTEOS_SERIE, CTEOS_REG_EST = :CTEOS_REG_EST, CTEOS_TAF = :CTEOS_TAF, "
    "OBSERVACAO = :OBSERVACAO, UTILIZA_SEGURO = :UTILIZA_SEGURO";

// Takes the same named parameters as kColunasParametros, because GravaParametrosCTe binds one list
// for both statements. A new column has to go into both texts and into those bindings.
constexpr const char* kInsereParametros =
    "INSERT INTO PARAMETROS_CTE (COD_EMP, SERIE, NUMERO_INICIAL, IMPRESSAO, TIPO_EMISSAO, AMBIENTE, ARQUIVO_FAT, "
    "PASTA_PDF, PASTA_CANCELAMENTOS, PASTA_CTE, PASTA_EVENTOS, PASTA_INUTILIZADAS, PASTA_LOGS, SALVAR_LOGS, "
    "CERTIFICADO_CAMINHO, CERTIFICADO_SERIE, SENHA, RNTRC, SMTP_SERVIDOR, SMTP_PORTA, SMTP_USUARIO, SMTP_SENHA, "
    "SMTP_EMAIL, SMTP_SEGURO, SMTP_ASSUNTO, CIOT, MDFE_SERIE, MDFE_NUMERO, MDFE_PASTA, MDFE_HAMBIENTE, MDFE_IMP, "
    "PASTA_BASE, CTEOS_NUMERO, CTEOS_SERIE, CTEOS_REG_EST, CTEOS_TAF, OBSERVACAO, UTILIZA_SEGURO) VALUES "
    "(:COD_EMP, :SERIE, :NUMERO_INICIAL, 'R', 0, :AMBIENTE, :ARQUIVO_FAT, :PASTA_PDF, :PASTA_CANCELAMENTOS, "
    ":PASTA_CTE, :PASTA_EVENTOS, :PASTA_INUTILIZADAS, :PASTA_LOGS, 'S', NULL, :CERTIFICADO_SERIE, :SENHA, :RNTRC, "
    "NULL, NULL, NULL, NULL, NULL, NULL, NULL, :CIOT, :MDFE_SERIE, :MDFE_NUMERO, :MDFE_PASTA, :MDFE_HAMBIENTE, 'R', "
    ":PASTA_BASE, :CTEOS_NUMERO, :CTEOS_SERIE, :CTEOS_REG_EST, :CTEOS_TAF, :OBSERVACAO, :UTILIZA_SEGURO)";

// The users a company is granted to: the one who registers it and the
// administrators (super groups). Other users' access is left as it is.
constexpr const char* kSQLAtuUsu =
    "MERGE INTO EMPRESA_USUARIO EU USING (SELECT U.COD_USU FROM USUARIO U JOIN GRUPO_USUARIO G ON G.COD_GRUPO = "
    "U.COD_GRUPO WHERE U.COD_USU = :COD_USU OR G.SUPER_GRUPO = 'S') S ON EU.COD_USU = S.COD_USU AND EU.COD_EMP = "
    ":COD_EMP1 WHEN NOT MATCHED THEN INSERT (COD_USU, COD_EMP) VALUES (S.COD_USU, :COD_EMP2)";

// "12.345.678/0001-95" for 14 digits; anything else as it is.
std::string CNPJComPontos(const std::string& d) {
  if (d.size() != 14) return d;
  return d.substr(0, 2) + "." + d.substr(2, 3) + "." + d.substr(5, 3) + "/" + d.substr(8, 4) + "-" + d.substr(12);
}

}  // namespace

TCadEmpresa::TCadEmpresa(TDM& dm, TAskInform& ui, int codigoEmpresa, int codUsuario)
    : dm_(dm), ui_(ui), codigoEmpresa_(codigoEmpresa), codUsuario_(codUsuario) {
  qemp_ = std::make_unique<platform::db::TDataSet>(dm_.TRPrinc(), "SELECT * FROM EMPRESA ORDER BY COD_EMP");
  // COD_EMP is the key by which an edited row is written back, so it must be set before Post;
  // GravaEmpresa does that for a new row.
  qemp_->SetUpdateTable("EMPRESA", {"COD_EMP"});
  // The callback keeps `this`, which stays valid because the class cannot be copied or moved and
  // owns the dataset.
  qemp_->AfterInsert = [this](platform::db::TDataSet&) { QEmpAfterInsert(); };
}

// Also covers a wizard dropped with an edit still pending.
TCadEmpresa::~TCadEmpresa() { FormDestroy(); }

// The name is joined with no separator, so ProgramFolder() has to end in one.
std::string TCadEmpresa::BasePadrao() const { return dm_.ProgramFolder() + "XMLs"; }

std::string TCadEmpresa::PastaInicialBase() const {
  return parametros_.basePath.empty() ? dm_.ProgramFolder() : parametros_.basePath;
}

void TCadEmpresa::FormShow() {
  Municipios();
  qemp_->Open();
  pagina_ = 0;
  novo_ = codigoEmpresa_ == 0;
  // A code that is no longer in the table falls into the branch below and the wizard turns into a
  // new registration, with the code back at 0 so that GravaEmpresa asks for a fresh one.
  if (!novo_ && qemp_->Locate("COD_EMP", codigoEmpresa_)) {
    qemp_->Edit();
    BuscaParametrosCTE();
  } else {
    novo_ = true;
    codigoEmpresa_ = 0;
    // Inserting fires QEmpAfterInsert, which puts the defaults into the row and into parametros_;
    // no parameters are read from the database on this path.
    qemp_->Insert();
  }
  // Must come after the row and the parameters are filled: taken earlier, the loaded values or
  // defaults would count as typed by the user and PodeSair would ask about an untouched wizard.
  MarcaInicial();
}

void TCadEmpresa::MarcaInicial() {
  camposIniciais_ = CamposPasso1();
  parametrosIniciais_ = parametros_;
}

// The result is compared by position with an earlier one, so the order has to be the same on both
// sides; one list here ensures it. CID_EMP and EST_EMP are left out because SetCampo derives them
// from CODIGO_MUNICIPIO. A step 1 column missing from this list would be lost on leaving with no
// question asked.
std::vector<std::string> TCadEmpresa::CamposPasso1() const {
  std::vector<std::string> r;
  for (const char* c : {"CNPJ_EMP", "RAZAO_EMP", "FANTASIA_EMP", "END_EMP", "NUMERO_EMP", "BAI_EMP", "CODIGO_MUNICIPIO",
                        "CEP_EMP", "INSC_EMP", "INSCRICAO_MUNICIPAL", "TEL_EMP", "FAX_EMP", "TIPO_EMP",
                        "SPED_COD_RECEITAS"})
    r.push_back(Campo(c));
  return r;
}

bool TCadEmpresa::Alterado() const {
  // Campo gives empty text on a closed dataset, so without the Active test a wizard already closed
  // by FormDestroy would look changed.
  return qemp_->Active() && (CamposPasso1() != camposIniciais_ || !(parametros_ == parametrosIniciais_));
}

// The question is put only when something differs; an unchanged wizard leaves silently.
bool TCadEmpresa::PodeSair() { return !Alterado() || ui_.Ask(kSairSemGravarEmpresa, kTituloCadEmp); }

void TCadEmpresa::FormDestroy() {
  if (!qemp_) return;
  // The destructor calls this again after an explicit FormDestroy; by then the state is neither
  // edit nor insert, so Cancel is skipped.
  if (qemp_->State() == TDataSetState::dsEdit || qemp_->State() == TDataSetState::dsInsert) qemp_->Cancel();
  qemp_->Close();
}

void TCadEmpresa::QEmpAfterInsert() {
  qemp_->SetField("TIPO_EMP", 0);
  qemp_->SetField("PERFIL_EFD", std::string("C"));
  qemp_->SetField("TIPO_ATIVIDADE_EFD", 1);
  // Replaces the whole structure, so nothing from a company loaded earlier reaches the new one;
  // the base folder is the one default that the structure cannot supply itself.
  parametros_ = TParametrosEmpresa{};
  parametros_.basePath = BasePadrao();
}

namespace {

// The wizard's columns of a PARAMETROS_CTE row as stored, the certificate's
// password as its stored (encrypted) text.
TParametrosEmpresa ColunasGuardadas(TQuery& q) {
  // Both BuscaParametrosCTE and ParametrosMudaram read the row through here, so two readings of an
  // unchanged row compare equal, defaults included. A column left out of this function is also
  // left out of the change detection.
  auto s = [&](const char* c) { return q.FieldByName(c).AsString(); };
  auto n = [&](const char* c, int def) { return q.FieldByName(c).AsInteger(def); };
  TParametrosEmpresa p;
  p.certificado = s("CERTIFICADO_SERIE");
  p.senha = s("SENHA");
  p.rntrc = s("RNTRC");
  p.ciot = s("CIOT");
  p.serieCTe = n("SERIE", 1);
  p.numeroCTe = n("NUMERO_INICIAL", 0);
  p.serieMDFe = n("MDFE_SERIE", 1);
  p.numeroMDFe = n("MDFE_NUMERO", 0);
  p.serieCTeOS = n("CTEOS_SERIE", 0);
  p.numeroCTeOS = n("CTEOS_NUMERO", 0);
  // Only a stored 0 is production; every other number becomes 1, which the screen shows as
  // "Homologação".
  p.ambiente = n("AMBIENTE", 1) == 0 ? 0 : 1;
  // An empty base means the program folder, where the earlier documents lie:
  // it stays empty, so concluding the wizard for another reason moves nothing.
  p.basePath = s("PASTA_BASE");
  p.regEst = s("CTEOS_REG_EST");
  p.taf = s("CTEOS_TAF");
  p.obs = s("OBSERVACAO");
  // Trimmed so that a value padded with blanks still counts as "S"; anything else reads as false.
  p.utilizaSeguro = u::Trim(s("UTILIZA_SEGURO")) == "S";
  return p;
}

}  // namespace

void TCadEmpresa::BuscaParametrosCTE() {
  parametros_ = TParametrosEmpresa{};
  parametros_.basePath = BasePadrao();
  // Stays empty when the company has no PARAMETROS_CTE row, which is how ParametrosMudaram later
  // knows that no row is expected.
  guardados_.reset();
  TQuery q(dm_.TRAux(), "SELECT * FROM PARAMETROS_CTE WHERE COD_EMP = :COD_EMP");
  q.ParamByName("COD_EMP") = codigoEmpresa_;
  dm_.TRAux().Run([&] { q.Open(); });
  if (q.Eof()) return;
  guardados_ = ColunasGuardadas(q);
  // Overwrites the defaults set above as a whole, so a stored empty base folder replaces
  // BasePadrao() too.
  parametros_ = *guardados_;
  // The password is opened into parametros_ alone. guardados_ keeps the stored text, since
  // ParametrosMudaram compares it with the column as it stands in the database.
  const std::optional<std::string> senha = AbreSegredo(dm_.ChaveInstalacao(), guardados_->senha);
  if (!senha) ui_.Inform(TextoSegredoIlegivel("A senha do certificado"), kTituloCadEmp, TDialogKind::Info);
  // A password that cannot be opened leaves the box empty. Saving writes what the box holds, so it
  // has to be typed again before concluding.
  parametros_.senha = senha.value_or("");
}

// Another workstation's change to the parameters since the wizard read them
// (a document sent there moves the numbers): nothing of this wizard may be
// written over it. Read under the row's lock when `trava`, in `tr`.
bool TCadEmpresa::ParametrosMudaram(platform::db::TTransaction& tr, bool trava) {
  TQuery q(tr, std::string("SELECT * FROM PARAMETROS_CTE WHERE COD_EMP = :COD_EMP") +
                   (trava ? " WITH LOCK" : ""));
  q.ParamByName("COD_EMP") = codigoEmpresa_;
  try {
    q.Open();
  } catch (const platform::db::EDatabaseError& e) {
    // An update conflict while taking the lock means another transaction got to the row first,
    // which counts as a change. Other database errors go on to the caller.
    if (e.IsUpdateConflict()) return true;
    throw;
  }
  // No row now is a change only if there was one when the wizard read it; for a company not yet
  // saved it is the expected state.
  if (q.Eof()) return guardados_.has_value();
  // A row where none was seen is a change, as is any difference in the wizard's columns. With
  // number 120 read on opening and 121 stored now by a document sent elsewhere, the result is
  // true.
  return !guardados_ || !(ColunasGuardadas(q) == *guardados_);
}

const std::vector<TMunicipioItem>& TCadEmpresa::Municipios() {
  // The list is read once and kept, so a municipality added later does not show until a new wizard
  // is opened. While the list is empty, each call queries again.
  if (!municipios_.empty()) return municipios_;
  TQuery q(dm_.TRAux(), "SELECT CODIGO_MUNICIPIO, DESCRICAO, UF FROM MUNICIPIOS ORDER BY DESCRICAO");
  dm_.TRAux().Run([&] {
    q.Open();
    for (; !q.Eof(); q.Next()) {
      const std::string cod = q.FieldByName("CODIGO_MUNICIPIO").AsString();
      municipios_.push_back(
          {cod, q.FieldByName("DESCRICAO").AsString() + " / " + q.FieldByName("UF").AsString() + " - " + cod});
    }
  });
  return municipios_;
}

std::string TCadEmpresa::Campo(std::string_view coluna) const {
  // Lets the checks and comparisons run on a closed dataset, where every column reads as empty.
  if (!qemp_->Active()) return {};
  return qemp_->FieldByName(coluna).AsString();
}

// Each column is normalised as it enters the row, so VerificaDadosEmpresa, Alterado and the saving
// all see the same form. Needs a row in edit or insert, which FormShow leaves ready.
void TCadEmpresa::SetCampo(std::string_view coluna, const std::string& valor) {
  if (coluna == "CNPJ_EMP") {
    qemp_->SetField(coluna, u::OnlyNumber(valor));
    return;
  }
  if (coluna == "TIPO_EMP") {
    // Text that is not a number is stored as 0, the same value a new row starts with.
    qemp_->SetField(coluna, u::StrToIntDef(valor, 0));
    return;
  }
  if (coluna == "CODIGO_MUNICIPIO") {
    qemp_->SetField(coluna, u::Trim(valor));
    // Name and state are taken from the table by code, not from the caller, so the three columns
    // are set together.
    const std::string cidade =
        dm_.RetornaStringTabela("DESCRICAO", "MUNICIPIOS", "CODIGO_MUNICIPIO", "", u::Trim(valor), "");
    const std::string uf = dm_.RetornaStringTabela("UF", "MUNICIPIOS", "CODIGO_MUNICIPIO", "", u::Trim(valor), "");
    qemp_->SetField("CID_EMP", Corta(cidade, 30));  // the column holds 30
    qemp_->SetField("EST_EMP", uf);
    return;
  }
  for (const char* c : kColunasTexto) {
    if (coluna == c) {
      qemp_->SetField(coluna, u::UpperCase(valor));
      return;
    }
  }
  // Columns outside the list, CEP_EMP among them, are kept exactly as typed.
  qemp_->SetField(coluna, valor);
}

TCampoEmp TCadEmpresa::VerificaDadosEmpresa() {
  struct Regra {
    bool falta;
    const char* texto;
    TCampoEmp campo;
  };
  // Blanks alone count as not filled in.
  auto vazio = [&](const char* c) { return u::Trim(Campo(c)).empty(); };
  // An empty CNPJ is told as empty before its check digits are looked at.
  const Regra regras[] = {
      {vazio("CNPJ_EMP"), "Preencha o CNPJ", TCampoEmp::CNPJ},
      {!CNPJValido(Campo("CNPJ_EMP")), "CNPJ Inválido", TCampoEmp::CNPJ},
      {vazio("RAZAO_EMP"), "Preencha a Razão Social", TCampoEmp::Razao},
      {vazio("END_EMP"), "Preencha o Endereço", TCampoEmp::Endereco},
      {vazio("NUMERO_EMP"), "Preencha o Número", TCampoEmp::Numero},
      {vazio("BAI_EMP"), "Preencha o Bairro", TCampoEmp::Bairro},
      {vazio("CODIGO_MUNICIPIO"), "Preencha o Município", TCampoEmp::Municipio},
  };
  // The first rule that fails is told and the rest are not, so the order of the table decides the
  // message. An empty CNPJ fails both of the first two rules, and it is "Preencha o CNPJ" that the
  // user sees.
  for (const Regra& r : regras) {
    if (r.falta) {
      ui_.Inform(r.texto, kTituloFaltamDados, TDialogKind::Info);
      return r.campo;
    }
  }
  return TCampoEmp::Nenhum;
}

TCampoEmp TCadEmpresa::Avancar() {
  // Nenhum is also returned here, on the last page, so it means "no field to focus" and not "the
  // page moved".
  if (!AvancarHabilitado()) return TCampoEmp::Nenhum;
  // Going from page 1 to page 2 has no check; certificate and folder are looked at in Concluir,
  // which can send the user back to page 1.
  if (pagina_ == 0) {
    const TCampoEmp falta = VerificaDadosEmpresa();
    if (falta != TCampoEmp::Nenhum) return falta;
  }
  ++pagina_;
  return TCampoEmp::Nenhum;
}

void TCadEmpresa::Voltar() {
  if (VoltarHabilitado()) --pagina_;
}

dfe::TDFeSSL& TCadEmpresa::SSL() {
  // Built on first use and then kept. The library and store settings are copied at that moment; a
  // later change to the component's own settings is not followed.
  if (!ssl_) {
    const dfe::TDFeSSL& vivo = dm_.CTe().SSL();
    ssl_ = std::make_unique<dfe::TDFeSSL>();
    ssl_->SetSSLCryptLib(vivo.SSLCryptLib());
    ssl_->StoreLocation = vivo.StoreLocation;
    ssl_->StoreName = vivo.StoreName;
  }
  return *ssl_;
}

std::string TCadEmpresa::PastaStore() {
  const dfe::TDFeSSL& ssl = SSL();
  // The store opened directly in FalhaDaChave has to be the one that SSL() lists, so both take
  // location and name from the same object. Any location other than slLocalMachine is treated as
  // the current user's.
  const auto loc = ssl.StoreLocation == dfe::TSSLStoreLocation::slLocalMachine
                       ? platform::certstore::TStoreLocation::LocalMachine
                       : platform::certstore::TStoreLocation::CurrentUser;
  return platform::certstore::StorePath(loc, ssl.StoreName);
}

bool TCadEmpresa::CertificadoGuardado() const {
  // With no stored row the stored serial is empty, so an empty box on a new company counts as
  // unchanged and ConfereChave has nothing to try. Case and outer blanks are ignored: " 0a1b"
  // equals "0A1B".
  const std::string guardado = guardados_ ? guardados_->certificado : std::string();
  return u::UpperCase(u::Trim(parametros_.certificado)) == u::UpperCase(u::Trim(guardado));
}

std::string TCadEmpresa::FalhaDaChave(const std::string& serie, const std::string& senha) {
  namespace cs = platform::certstore;
  std::string motivo;
  try {
    const cs::TStore store = cs::TStore::Open(PastaStore());
    const std::optional<cs::TCertificate> c = store.FindBySerial(u::UpperCase(u::Trim(serie)));
    // A certificate this workstation's store does not hold is left to the signing.
    if (!c) return {};
    // Opening the key and setting the PIN are two separate trials: the first reports by exception,
    // the second by code, where 0 means accepted. Either way the reason ends up in `motivo`.
    cs::TPrivateKey chave = store.AcquirePrivateKey(*c, senha);
    const uint32_t pin = chave.SetPin(senha);
    if (pin == cs::err::kPinLocked) motivo = "O número máximo de tentativas de entrada de PIN foi atingido.";
    else if (pin != 0) motivo = "O PIN do certificado não confere.";
  } catch (const cs::ECertStoreError& e) {
    // A store that cannot be opened says nothing about the password, so it is treated like a
    // certificate that is not there; every other store error is reported as the reason.
    if (e.Code() == cs::err::kStoreOpen) return {};
    motivo = e.what();
  } catch (const std::exception& e) {
    motivo = e.what();
  }
  if (motivo.empty()) return {};
  // The holder's name is looked up only once a failure is certain, to make the message clearer.
  std::string titular;
  // An error while listing is dropped on purpose: the message is complete without the name, and
  // the real reason must not be replaced by this one.
  try {
    dfe::TDFeSSL& ssl = SSL();
    ssl.LerCertificadosStore();
    auto& lista = ssl.ListaCertificados();
    for (int i = 0; i < lista.Count(); ++i)
      if (u::UpperCase(u::Trim(lista.Items(i).NumeroSerie)) == u::UpperCase(u::Trim(serie)))
        titular = lista.Items(i).RazaoSocial;
  } catch (const std::exception&) {
  }
  return "O certificado série " + u::Trim(serie) + (titular.empty() ? "" : " (" + titular + ")") +
         " não abre: " + motivo;
}

void TCadEmpresa::SelecionarCertificado() {
  try {
    // The picker also imports into the store: it must exist first.
    platform::certstore::TStore::OpenOrCreate(PastaStore());
    const std::string serie = SSL().SelecionarCertificado();
    // An empty serial means nothing was chosen; the previous certificate and password stay.
    if (serie.empty()) return;
    // Set before the password is asked, since CertificadoGuardado compares this field and the
    // question names it.
    parametros_.certificado = serie;
  } catch (const std::exception& e) {
    ui_.Inform("Erro ao selecionar o certificado", kTituloGravaEmp, TDialogKind::Erro, e.what());
    return;
  }
  // Another certificate than the stored one has a password of its own: it
  // is asked for and tried here, not found wrong by the next send.
  if (CertificadoGuardado()) return;
  for (;;) {
    const std::optional<std::string> senha =
        ui_.AskText("Senha do certificado série " + parametros_.certificado + ":", kTituloGravaEmp, true);
    // Cancelling keeps the new serial while the password box still holds the previous text.
    // ConfereChave tries that pair again in Concluir, so a wrong one is not saved unnoticed.
    if (!senha) return;
    const std::string falha = FalhaDaChave(parametros_.certificado, *senha);
    if (falha.empty()) {
      parametros_.senha = *senha;
      return;
    }
    ui_.Inform(falha, kTituloGravaEmp, TDialogKind::Info);
  }
}

void TCadEmpresa::GravaEmpresa() {
  // After a stage failed, the dataset may be back in browse state; setting fields needs an edit
  // first.
  if (qemp_->State() != TDataSetState::dsEdit && qemp_->State() != TDataSetState::dsInsert) qemp_->Edit();
  // A code already fixed by an earlier Post is kept, so a second try after a later stage failed
  // updates the same company and does not register another.
  if (codigoEmpresa_ == 0) {
    codigoEmpresa_ = dm_.BuscaUltimoCodigo("EMPRESA", "COD_EMP");
    qemp_->SetField("COD_EMP", codigoEmpresa_);
  }
  // Columns of the other software sharing EMPRESA: set on a new row only.
  if (novo_) {
    qemp_->SetField("TIPO_CARGA_BALANCA", 0);
    qemp_->SetField("CADASTRAR_CLIENTE_SEM_CPF", std::string("S"));
    qemp_->SetField("MOSTRAR_SITCLI_PREVENDA", std::string("S"));
    qemp_->SetField("VERSAO_EFD", 0);
  }
  try {
    qemp_->Post();
  } catch (...) {
    // Without this, the next try would skip the code request above and reuse a number that may
    // have been taken by another workstation in the meantime.
    if (novo_) codigoEmpresa_ = 0;  // the code is fixed only by a stored row
    throw;
  }
  // Cleared only after Post succeeded: from here on the row exists, and the new-row columns above
  // are not set again.
  novo_ = false;
}

void TCadEmpresa::GravaParametros() {
  auto& tr = dm_.TRAux();
  tr.Run([&] {
    TQuery existe(tr, "SELECT COUNT(*) AS N FROM PARAMETROS WHERE COD_EMP = :COD_EMP");
    existe.ParamByName("COD_EMP") = codigoEmpresa_;
    existe.Open();
    // Leaves the lambda, not the method. It also makes the stage repeatable when Concluir is tried
    // again.
    if (existe.FieldByName("N").AsInteger(0) > 0) return;  // an existing row is not changed
    TQuery q(tr, "INSERT INTO PARAMETROS (COD_EMP, CAMINHO_LOGOMARCA_DANFE) VALUES (:COD_EMP, '')");
    q.ParamByName("COD_EMP") = codigoEmpresa_;
    q.ExecSQL();
  });
}

void TCadEmpresa::GravaParametrosCTe() {
  const TParametrosEmpresa& p = parametros_;
  const std::string b = u::Trim(p.basePath);
  // The folder columns name real folders: with no base, those of the program folder.
  std::string raiz = b;
  // The program folder ends in a separator and the joins below add their own. "/opt/app/" becomes
  // "/opt/app", which avoids a doubled slash; a lone "/" is kept by the size test.
  if (raiz.empty()) {
    raiz = dm_.ProgramFolder();
    while (raiz.size() > 1 && raiz.back() == '/') raiz.pop_back();
  }
  // Folder columns no reader uses, kept below the base itself (not the
  // company's folder) as they always were.
  const std::string cte = raiz + "/" + kPastaCTe + "/";
  // From here on the password exists only as encrypted text for the statement; `p.senha` itself is
  // never bound.
  const std::string senha = GuardaSegredo(dm_.ChaveInstalacao(), p.senha);
  auto& tr = dm_.TRAux();
  tr.Run([&] {
    TQuery existe(tr, "SELECT COUNT(*) AS N FROM PARAMETROS_CTE WHERE COD_EMP = :COD_EMP");
    existe.ParamByName("COD_EMP") = codigoEmpresa_;
    existe.Open();
    const bool temLinha = existe.FieldByName("N").AsInteger(0) > 0;
    // Has to come before the write and in the same transaction: the lock taken here keeps other
    // workstations from moving the numbers between the comparison and the UPDATE. The exception
    // leaves before anything of this stage is written, and Concluir catches it by type.
    if (ParametrosMudaram(tr, true)) throw platform::db::ERowChangedError(kParametrosMudaram);
    // An UPDATE is reached only when guardados_ matched the locked row. A row that appeared after
    // the wizard found none has already been refused above.
    TQuery q(tr, temLinha ? std::string("UPDATE PARAMETROS_CTE SET ") + kColunasParametros +
                                " WHERE COD_EMP = :COD_EMP"
                          : std::string(kInsereParametros));
    q.ParamByName("COD_EMP") = codigoEmpresa_;
    q.ParamByName("SERIE") = p.serieCTe;
    q.ParamByName("NUMERO_INICIAL") = p.numeroCTe;
    q.ParamByName("AMBIENTE") = p.ambiente;
    q.ParamByName("ARQUIVO_FAT") = dm_.ProgramFolder() + "Report/DACTE.fr3";
    q.ParamByName("PASTA_PDF") = cte + kPastaPDFs;
    q.ParamByName("PASTA_CANCELAMENTOS") = cte + "Canceladas";
    q.ParamByName("PASTA_CTE") = cte + kPastaTransmitidas;
    q.ParamByName("PASTA_EVENTOS") = cte + kPastaEventos;
    q.ParamByName("PASTA_INUTILIZADAS") = cte + "Inutilizadas";
    q.ParamByName("PASTA_LOGS") = cte + kPastaLogs;
    q.ParamByName("CERTIFICADO_SERIE") = p.certificado;
    q.ParamByName("SENHA") = senha;
    q.ParamByName("RNTRC") = p.rntrc;
    q.ParamByName("CIOT") = p.ciot;
    q.ParamByName("MDFE_SERIE") = p.serieMDFe;
    q.ParamByName("MDFE_NUMERO") = p.numeroMDFe;
    q.ParamByName("MDFE_PASTA") = raiz + "/" + kPastaMDFe;
    // The wizard has one environment choice, and it is written for both CT-e and MDF-e, so the two
    // columns agree after each save.
    q.ParamByName("MDFE_HAMBIENTE") = p.ambiente;
    q.ParamByName("PASTA_BASE") = b;
    q.ParamByName("CTEOS_NUMERO") = p.numeroCTeOS;
    q.ParamByName("CTEOS_SERIE") = p.serieCTeOS;
    q.ParamByName("CTEOS_REG_EST") = p.regEst;
    q.ParamByName("CTEOS_TAF") = p.taf;
    q.ParamByName("OBSERVACAO") = p.obs;
    q.ParamByName("UTILIZA_SEGURO") = std::string(p.utilizaSeguro ? "S" : "N");
    q.ExecSQL();
    // What the next "&Concluir" of this window compares with: the row as written now.
    TQuery gravada(tr, "SELECT * FROM PARAMETROS_CTE WHERE COD_EMP = :COD_EMP");
    gravada.ParamByName("COD_EMP") = codigoEmpresa_;
    gravada.Open();
    // Read back and not copied from `p`, whose password is plain text while guardados_ holds the
    // stored text; a copy would make the next comparison find a change that nobody made.
    if (!gravada.Eof()) guardados_ = ColunasGuardadas(gravada);
  });
}

// What was typed in steps 2 and 3 is replaced by the stored values, and these become the new
// starting point for Alterado. Step 1 keeps its typed values and its old starting point, so
// leaving still asks about them.
void TCadEmpresa::MostraParametrosAtuais() {
  BuscaParametrosCTE();
  parametrosIniciais_ = parametros_;
  parametrosRelidos_ = true;
  ui_.Inform(kParametrosMudaram, kTituloGravaEmp, TDialogKind::Erro);
}

void TCadEmpresa::GravaUsuarios() {
  auto& tr = dm_.TRAux();
  tr.Run([&] {
    TQuery q(tr, kSQLAtuUsu);
    q.ParamByName("COD_USU") = codUsuario_;
    // The company code appears twice in the statement under two names, and both must get the same
    // value: one finds existing links, the other goes into the new ones. Links already there are
    // skipped, so repeating the stage adds nothing.
    q.ParamByName("COD_EMP1") = codigoEmpresa_;
    q.ParamByName("COD_EMP2") = codigoEmpresa_;
    q.ExecSQL();
  });
}

// The authority refuses every document signed by a certificate of another
// company (branches share the head office's root): said before saving. A
// certificate the store cannot tell about is left to the signing.
bool TCadEmpresa::ConfereCertificado() {
  const std::string serie = u::UpperCase(u::Trim(parametros_.certificado));
  const std::string empresa = u::OnlyNumber(Campo("CNPJ_EMP"));
  // The comparison needs a serial and a full 14-digit CNPJ; without them there is nothing to ask.
  if (serie.empty() || empresa.size() != 14) return true;
  std::string doCertificado;
  try {
    dfe::TDFeSSL& ssl = SSL();
    ssl.LerCertificadosStore();
    auto& lista = ssl.ListaCertificados();
    for (int i = 0; i < lista.Count(); ++i)
      if (u::UpperCase(u::Trim(lista.Items(i).NumeroSerie)) == serie) doCertificado = u::OnlyNumber(lista.Items(i).CNPJ);
  } catch (const std::exception&) {
    // A store that cannot be read must not block the saving.
    return true;
  }
  // A serial not found in the list leaves `doCertificado` empty and passes here. Otherwise the
  // first 8 digits decide: 12345678000195 has the root 12345678, so any certificate starting with
  // those digits is accepted for it without a question.
  if (doCertificado.size() != 14 || doCertificado.substr(0, 8) == empresa.substr(0, 8)) return true;
  return ui_.Ask("O certificado escolhido é do CNPJ " + CNPJComPontos(doCertificado) + ", e a empresa é do CNPJ " +
                     CNPJComPontos(empresa) + ".\rA SEFAZ recusa todo documento assinado com o certificado de outra "
                     "empresa.\rDeseja gravar assim mesmo?",
                 kTituloGravaEmp);
}

bool TCadEmpresa::ConfereLocalBase() {
  // With no server name the database is on this machine and no other station needs to reach the
  // folder.
  if (dm_.Conec().Params().server.empty()) return true;
  const std::string b = u::Trim(parametros_.basePath);
  const char* pergunta = nullptr;
  if (b.empty()) {
    pergunta = kLocalBaseVazia;
  } else {
    namespace fs = std::filesystem;
    std::error_code ec;
    // A relative base counts from the program folder, so "XMLs" is resolved inside it; an absolute
    // one replaces the left side of the join. The weak form is used because the folder need not
    // exist yet.
    const fs::path base = fs::weakly_canonical(fs::path(dm_.ProgramFolder()) / b, ec);
    const fs::path programa = fs::weakly_canonical(dm_.ProgramFolder(), ec);
    const fs::path rel = base.lexically_relative(programa);
    // The relative path shows where the base lies. From /opt/app, the base /opt/app/XMLs gives
    // "XMLs" and is asked about, as is the folder itself, which gives "."; /srv/docs gives
    // "../../srv/docs" and passes. The default of BasePadrao() lies inside, so with a server it
    // brings up the question.
    if (!ec && !rel.empty() && *rel.begin() != "..") pergunta = kLocalBaseDaEstacao;
  }
  if (!pergunta || ui_.Ask(pergunta, kTituloGravaEmp)) return true;
  pagina_ = 1;  // back on the page of "Local Base"
  return false;
}

bool TCadEmpresa::ConfereChave() {
  // Reset on each attempt, so ChaveRecusada() speaks of the latest one.
  chaveRecusada_ = false;
  if (u::Trim(parametros_.certificado).empty() || CertificadoGuardado()) return true;
  const std::string falha = FalhaDaChave(parametros_.certificado, parametros_.senha);
  if (falha.empty()) return true;
  chaveRecusada_ = true;
  ui_.Inform(falha + "\r" + kCertificadoNaoGravado, kTituloGravaEmp, TDialogKind::Erro);
  pagina_ = 1;  // back on the page of the certificate
  return false;
}

bool TCadEmpresa::Concluir() {
  if (!ConcluirHabilitado()) return false;
  // The checks run before any stage, so a refusal here leaves the database untouched. The key goes
  // first because its failure cannot be overridden, while the two after it are questions the user
  // may answer with yes.
  if (!ConfereChave()) return false;
  if (!ConfereCertificado()) return false;
  if (!ConfereLocalBase()) return false;
  parametrosRelidos_ = false;
  bool mudaram = false;
  // An early look without a lock, so that a change already made elsewhere is found before EMPRESA
  // is written. It does not replace the locked comparison in GravaParametrosCTe, which covers
  // changes made after this point. With no row loaded there is nothing to compare yet.
  if (guardados_) dm_.TRAux().Run([&] { mudaram = ParametrosMudaram(dm_.TRAux(), false); });
  if (mudaram) {
    MostraParametrosAtuais();
    return false;
  }
  struct Etapa {
    const char* texto;
    void (TCadEmpresa::*grava)();
  };
  // GravaEmpresa must stay first: it fixes codigoEmpresa_, which the other stages write as their
  // key. The stages can be run again from the start after a failure: the company row is edited, an
  // existing PARAMETROS row is skipped and the user links add only what is missing.
  static constexpr Etapa etapas[] = {
      {"Erro ao Gravar Empresa", &TCadEmpresa::GravaEmpresa},
      {"Erro ao Gravar Parametros", &TCadEmpresa::GravaParametros},
      {"Erro ao Gravar Parametros CTe", &TCadEmpresa::GravaParametrosCTe},
      {"Erro ao Gravar Usuários", &TCadEmpresa::GravaUsuarios},
  };
  for (const Etapa& e : etapas) {
    try {
      (this->*e.grava)();
    } catch (const platform::db::ERowChangedError&) {
      // The same exception from another stage is not about the parameters, so reloading them would
      // be wrong; it goes to the caller and is not taken by the handler below.
      if (e.grava != &TCadEmpresa::GravaParametrosCTe) throw;
      MostraParametrosAtuais();
      // GravaEmpresa has already posted by now, leaving the dataset in browse state; SetCampo
      // needs an edit for the user to go on typing.
      if (qemp_->State() == TDataSetState::dsBrowse) qemp_->Edit();
      return false;
    } catch (const std::exception& ex) {
      ui_.Inform(e.texto, kTituloGravaEmp, TDialogKind::Erro, ex.what());
      // The window stays open: what the user changes next is saved by the next try.
      if (qemp_->State() == TDataSetState::dsBrowse) qemp_->Edit();
      return false;
    }
  }
  return true;
}

}  // namespace data
