#pragma once
// The company registration wizard without its window: the company's row
// (step 1), its certificate, carrier and numbering data (step 2) and general
// parameters (step 3), the page navigation with the company check, and the
// four saving stages of "&Concluir" (EMPRESA, PARAMETROS, PARAMETROS_CTE and
// the users' links).
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/user_prompts.h"
#include "platform/db/dataset.h"

namespace dfe {
class TDFeSSL;
}

namespace data {

class TDM;

inline constexpr const char* kTituloCadEmp = "Cadastro de Empresas";
inline constexpr const char* kTituloGravaEmp = "Cadastro de Empresa";
inline constexpr const char* kTituloFaltamDados = "Faltam Dados";
// With the database on a server, a "Local Base" that only this workstation reaches.
inline constexpr const char* kLocalBaseVazia =
    "A \"Local Base\" está vazia: os XML e PDFs dos documentos ficariam na pasta do programa desta estação, e as "
    "outras estações do servidor não os encontrariam para imprimir, enviar por e-mail, cancelar ou arquivar.\r"
    "Informe uma pasta compartilhada por todas as estações.\rGravar assim mesmo?";
inline constexpr const char* kLocalBaseDaEstacao =
    "A \"Local Base\" fica dentro da pasta do programa desta estação: as outras estações do servidor não "
    "encontrariam os XML e PDFs dos documentos para imprimir, enviar por e-mail, cancelar ou arquivar.\r"
    "Informe uma pasta compartilhada por todas as estações.\rGravar assim mesmo?";
inline constexpr const char* kParametrosMudaram =
    "Os dados do certificado, da numeração ou da gravação de arquivos desta empresa foram alterados em outra "
    "estação depois de abertos aqui (um documento enviado lá avança a numeração): nada desta janela foi gravado e "
    "eles são mostrados como estão agora.\rConfira e conclua de novo.";
// Under the reason a chosen certificate's key did not open.
inline constexpr const char* kCertificadoNaoGravado =
    "Nada foi gravado: digite em \"Senha\" a senha deste certificado e conclua de novo.";
inline constexpr const char* kSairSemGravarEmpresa =
    "O que foi digitado no cadastro da empresa não foi gravado.\rDeseja sair sem gravar?";

// The field a failed company check puts the focus on.
enum class TCampoEmp { Nenhum, CNPJ, Razao, Endereco, Numero, Bairro, Municipio };

// Steps 2 and 3, unbound to the row.
struct TParametrosEmpresa {
  std::string certificado, senha, rntrc, ciot;
  int serieCTe = 1, numeroCTe = 0, serieMDFe = 1, numeroMDFe = 0, serieCTeOS = 0, numeroCTeOS = 0;
  int ambiente = 1;  // 0 "Produção", 1 "Homologação"
  std::string basePath, regEst, taf, obs;
  bool utilizaSeguro = false;  // "SIM" / "NÃO"
  bool operator==(const TParametrosEmpresa&) const = default;
};

struct TMunicipioItem {
  std::string codigo, texto;  // texto: "name / state - code"
};

class TCadEmpresa {
public:
  // `codigoEmpresa` 0 registers a new company. `codUsuario` is the user who
  // registers it and is linked to it.
  TCadEmpresa(TDM& dm, TAskInform& ui, int codigoEmpresa, int codUsuario);
  ~TCadEmpresa();
  TCadEmpresa(const TCadEmpresa&) = delete;
  TCadEmpresa& operator=(const TCadEmpresa&) = delete;

  // FormShow: opens the row (edit) or starts a new one (insert) and shows step 1.
  void FormShow();
  // FormDestroy: a pending edit or insert is cancelled.
  void FormDestroy();

  int CodigoEmpresa() const { return codigoEmpresa_; }
  platform::db::TDataSet& QEmp() { return *qemp_; }

  // Step 1 values by column. Text is kept in capitals; the CNPJ keeps its 14
  // digits only; a municipality also fills CID_EMP and EST_EMP.
  std::string Campo(std::string_view coluna) const;
  void SetCampo(std::string_view coluna, const std::string& valor);
  const std::vector<TMunicipioItem>& Municipios();

  TParametrosEmpresa& Parametros() { return parametros_; }
  // The default base folder: XMLs in the program folder.
  std::string BasePadrao() const;
  // Where the folder browser starts.
  std::string PastaInicialBase() const;

  // Pages 0 to 2.
  int Pagina() const { return pagina_; }
  bool AvancarHabilitado() const { return pagina_ < 2; }
  bool VoltarHabilitado() const { return pagina_ > 0; }
  bool ConcluirHabilitado() const { return pagina_ == 2; }
  // Forward; leaving step 1 needs the company check. The field to focus when it failed.
  TCampoEmp Avancar();
  void Voltar();
  TCampoEmp VerificaDadosEmpresa();

  // The certificate picker, on a security object of the wizard's own: the
  // document components keep signing with the stored certificate until the
  // company is saved and its parameters loaded again. The chosen serial
  // number goes into the certificate box; when it is not the stored
  // certificate, its password is asked until its key opens with it (or the
  // question is cancelled) and goes into the password box.
  void SelecionarCertificado();

  // actConcluirExecute: true when every stage was stored (the window closes).
  // A certificate other than the stored one whose key does not open with the
  // password is refused first, naming it and why; a certificate of another
  // company is asked about next; "Não" saves nothing.
  bool Concluir();
  // False, with the message, when the certificate is not the stored one and
  // its key does not open with the password; the wizard is then back on the
  // certificate's page.
  bool ConfereChave();
  // Whether the last "&Concluir" stopped there.
  bool ChaveRecusada() const { return chaveRecusada_; }
  // False when the chosen certificate is another company's and the user
  // declined to save it.
  bool ConfereCertificado();
  // With the database on a server: false when "Local Base" is empty or lies
  // in this workstation's program folder and the user chose not to save; the
  // wizard is then back on the page of "Local Base".
  bool ConfereLocalBase();

  // Whether anything shown differs from what the wizard opened with (or
  // from what it showed when MarcaInicial was last called).
  bool Alterado() const;
  void MarcaInicial();
  // Leaving without "&Concluir": true when nothing was typed or the user
  // agrees to drop it.
  bool PodeSair();

  // Loads steps 2 and 3 of an existing company (new-row defaults first).
  void BuscaParametrosCTE();
  // Whether the last "&Concluir" was refused over another workstation's
  // change to steps 2 and 3 and loaded them again, as they now are.
  bool ParametrosRelidos() const { return parametrosRelidos_; }

private:
  void QEmpAfterInsert();
  void GravaEmpresa();
  void GravaParametros();
  void GravaParametrosCTe();
  void GravaUsuarios();
  bool ParametrosMudaram(platform::db::TTransaction& tr, bool trava);
  void MostraParametrosAtuais();
  // The wizard's own security object, set up as the CT-e component's.
  dfe::TDFeSSL& SSL();
  // The certificate store the picker lists and imports into.
  std::string PastaStore();
  // Whether the certificate box holds the stored certificate.
  bool CertificadoGuardado() const;
  // Empty when the key of the certificate `serie` opens with `senha` (or
  // this workstation's store does not hold it); else the certificate named
  // and why it does not.
  std::string FalhaDaChave(const std::string& serie, const std::string& senha);

  TDM& dm_;
  TAskInform& ui_;
  int codigoEmpresa_;
  int codUsuario_;
  int pagina_ = 0;
  bool novo_ = false;
  std::unique_ptr<platform::db::TDataSet> qemp_;
  TParametrosEmpresa parametros_;
  std::vector<TMunicipioItem> municipios_;
  std::unique_ptr<dfe::TDFeSSL> ssl_;
  // What the pages showed when opened.
  std::vector<std::string> camposIniciais_;
  TParametrosEmpresa parametrosIniciais_;
  // Steps 2 and 3 as stored when read (the password as its stored text).
  std::optional<TParametrosEmpresa> guardados_;
  bool parametrosRelidos_ = false;
  bool chaveRecusada_ = false;
  std::vector<std::string> CamposPasso1() const;
};

}  // namespace data
