#pragma once
// TDM, the issuer's shared data module: the connection and its named
// transactions, the shared queries, the document components and their
// printers, and the small helpers every screen uses.
//
// Transactions: TRPrinc serves the screens, TRPrinc2 the parameter query and
// TRAux the next-code reads; each is a connection of its own. Every post and
// every helper that writes commits its own work; no lookup or rights check
// ever commits or rolls back a transaction that a screen has started.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <QDate>

#include "cte/component.h"
#include "data/user_prompts.h"
#include "mdfe/component.h"
#include "platform/db/connection.h"
#include "platform/db/local_config.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/mail/smtp.h"
#include "print/dacte.h"
#include "print/damdfe.h"

namespace data {

inline constexpr const char* kTituloErro = "Erro: Emissor CT-e Halvorin";
inline constexpr const char* kTituloSenhaServidor = "Servidor de banco de dados";

// The company's mail settings as ConfigurarEmail reads them.
struct TConfigEmail {
  std::string host, usuario, senha, assunto, remetente, nomeRemetente, mensagem;
  int porta = 0;
  bool html = true, ssl = false, tls = false, autenticacao = false;
};

// The HTML page that carries a company message over SMTP (ten CR LF lines).
std::string PaginaEmailHTML(const std::string& mensagem);

class TDM {
public:
  // `programFolder` holds zerivuzozav.ini and the other local files.
  TDM(std::string programFolder, TAskInform& ui);
  ~TDM();
  TDM(const TDM&) = delete;
  TDM& operator=(const TDM&) = delete;

  // Opens the database named in zerivuzozav.ini. On failure shows "Erro ao
  // conectar na base de dados!" with the failure and the address tried (never
  // the credentials) and returns false: the caller then ends the process.
  // On a server whose password neither the settings nor the environment
  // give, the password is asked and kept encrypted (SenhaBanco).
  bool DataModuleCreate();
  // Opens an explicit database (the set-up, tests); raises on failure.
  void Conectar(const platform::db::TConnectionParams& params);

  platform::db::TDatabase& Conec();
  platform::db::TTransaction& TRPrinc();
  platform::db::TTransaction& TRPrinc2();
  platform::db::TTransaction& TRAux();

  platform::db::TQuery& Consulta() { return *consulta_; }
  platform::db::TQuery& QConsulta() { return *qconsulta_; }
  platform::db::TDataSet& QParametros() { return *qparametros_; }
  platform::db::TDataSet& QParametrosEmail() { return *qparametrosEmail_; }
  platform::db::TDataSet& QEmpresa() { return *qempresa_; }
  platform::db::TDataSet& QMunicipio() { return *qmunicipio_; }
  platform::db::TDataSet& QCFOP() { return *qcfop_; }
  platform::db::TDataSet& QRotas() { return *qrotas_; }
  platform::db::TDataSet& QRotas_Paradas() { return *qrotasParadas_; }
  std::string sqlROtas;  // QRotas' text at creation, for the route lookup to restore

  cte::TVAZaCTe& CTe() { return *cte_; }
  mdfe::TVAZaMDFe& MDFe() { return *mdfe_; }
  print::TVAZaCTeDACTeRL& DACQR() { return *dacqr_; }
  print::TVAZaMDFeDAMDFeRL& MDFeDAMDFE() { return *damdfe_; }
  // The mail component of the CT-e component: sends on its own thread; its
  // stages and failures come back to EnviaEmailMailProcess/-Exception.
  platform::mail::TVAZaMailSMTP& EnviaEmail() { return *enviaEmail_; }

  TAskInform& UI() { return ui_; }
  const std::string& ProgramFolder() const { return programFolder_; }
  // The installation key of the stored secrets (empty when none is set).
  std::string ChaveInstalacao() const;

  // Highest `campo` of `tabela` + 1 (1 when none), within `filtro1` = `valor1`
  // (and `filtro2` = `valor2`) when given. Names come from the code only.
  int32_t BuscaUltimoCodigo(const std::string& tabela, const std::string& campo, const std::string& filtro1 = {},
                            const std::string& filtro2 = {}, const std::string& valor1 = {},
                            const std::string& valor2 = {});
  // Gives new rows of `ds` their code from BuscaUltimoCodigo when posted, and
  // takes it again when another workstation took the same code first.
  void ChaveNova(platform::db::TDataSet& ds, const std::string& tabela, const std::string& campo,
                 const std::string& filtro1 = {}, const std::string& valor1 = {}, const std::string& filtro2 = {},
                 const std::string& valor2 = {});

  std::string RetornaStringTabela(const std::string& CampoRetorno, const std::string& tabela,
                                  const std::string& Campochave1, const std::string& campoChave2,
                                  const std::string& ValorChave1, const std::string& ValorChave2);
  double RetornaDoubleTabela(const std::string& CampoRetorno, const std::string& tabela,
                             const std::string& Campochave1, const std::string& campoChave2,
                             const std::string& ValorChave1, const std::string& ValorChave2);
  int32_t UltimoNumero(const std::string& tabela, const std::string& campo, int32_t serie);
  bool ExisteNumero(const std::string& tabela, const std::string& campo, int32_t serie, int32_t valor);
  void AtualizaStatusCte(int32_t Cod, const std::string& campo, const std::string& Status);

  std::string GetPathPDF(const QDate& Data, int Modelo);
  // `Pasta` without its last `Nivel` parts ("/" or "\" separate them; a
  // trailing separator makes an empty last part). More levels than parts
  // give an empty text; a level of 0 or less gives `Pasta` unchanged.
  static std::string GetPathAnterior(const std::string& Pasta, int Nivel);

  // INI files in the program folder: plain key=value lines with CR LF; line
  // breaks inside a value are dropped when written.
  std::string LeIni(const std::string& sArqIni, const std::string& sSecao, const std::string& sVariavel);
  void GravaIni(const std::string& sArqIni, const std::string& sSecao, const std::string& sVariavel,
                const std::string& sValor);

  // Permission of the current user for a screen's code: TipoAcesso "I", "A",
  // "E" or "C". Reads only; never ends a transaction.
  bool Acesso(std::string_view Funcao, std::string_view TipoAcesso);

  // Copies the current company's parameter row into the CT-e and MDF-e
  // components and their printers, lays the company's document folders under
  // its base folder and refreshes RNTRC, CIOT and PathMensal. `CTEOS` sets the
  // CT-e component to model 67, otherwise 57. False when the load stopped (no
  // row, a stored code out of range, a folder that cannot be created): the
  // message was shown, the company's certificate is no longer set on either
  // component, and the operation that asked must not go on.
  bool CarregaParametros(bool CTEOS);

  // Loads the company's mail settings into EnviaEmail and returns them.
  TConfigEmail ConfigurarEmail();
  void EnviaEmailMailProcess(platform::mail::TMailStatus status);
  void EnviaEmailMailException(const std::string& erro);
  void ConfiguraMargens();
  void MDFeStatusChange();

  static std::string GeraNomeCampo(const std::string& Str, const std::vector<std::string>& Prefix);
  template <typename T>
  static T iif(bool Expressao, const T& CondTrue, const T& CondFalse) { return Expressao ? CondTrue : CondFalse; }

private:
  bool ConectaPedindoSenha(const platform::db::TLocalConfig& cfg);
  void CriaConsultas();
  void AplicaParametros(bool CTEOS);
  void DescarregaCertificados();
  platform::db::TValue ValorTabela(const std::string& CampoRetorno, const std::string& tabela,
                                   const std::string& Campochave1, const std::string& campoChave2,
                                   const std::string& ValorChave1, const std::string& ValorChave2);
  std::string IniPath(const std::string& sArqIni) const;

  std::string programFolder_;
  TAskInform& ui_;
  std::unique_ptr<platform::db::TDatabase> conec_;
  std::unique_ptr<platform::db::TQuery> consulta_, qconsulta_;
  std::unique_ptr<platform::db::TDataSet> qparametros_, qparametrosEmail_, qempresa_, qmunicipio_, qcfop_, qrotas_,
      qrotasParadas_;
  std::unique_ptr<cte::TVAZaCTe> cte_;
  std::unique_ptr<mdfe::TVAZaMDFe> mdfe_;
  std::unique_ptr<print::TVAZaCTeDACTeRL> dacqr_;
  std::unique_ptr<print::TVAZaMDFeDAMDFeRL> damdfe_;
  std::unique_ptr<platform::mail::TVAZaMailSMTP> enviaEmail_;  // last: goes first, its sends awaited
};

}  // namespace data
