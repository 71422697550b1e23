#pragma once
// The CT-e OS window's logic (TfrmCTeOS): the company's CT-e OS rows on the
// base registration screen, the list's filter and status texts, the new-row
// defaults, the taker code and its income-tax withholding, the route states,
// the complement, and the document buttons, which call a table the program
// fills. Authorised, cancelled and voided rows are closed to change.
// No widgets: the form binds to this.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "issuing/cteos/dm_cteos.h"
#include "registry/cad_novo.h"
#include "registry/consulta_tags.h"
#include "registry/internal/dono.h"
#include "shell/frame_views.h"

namespace app {

// The document actions behind the list's buttons, filled by the program
// (MontaAcoesCTeOS) and by tests. An empty entry leaves its button off.
struct TAcoesDocumentoCTeOS {
  std::function<void(int32_t cod)> Enviar, Consultar, Cancelar, Imprimir, Email, Inutilizar, CartaCorrecao;
  std::function<void()> StatusServico;
};

// The status column: its text and colour by the row's STATUS.
enum class TCorStatusCTeOS { Sistema, Verde, Vermelho };
std::string TextoStatusCTeOS(int32_t status);
TCorStatusCTeOS CorStatusCTeOS(int32_t status);

// The charter types of "Tipo de Fretamento".
const std::vector<registry::TOpcao>& TiposFretamento();

class TCTeOSLogic : private registry::internal::TDonoDataSet, public registry::TCadNovoLogic {
public:
  static const char* const kSql;
  TCTeOSLogic(data::TDM& dm, app::IAskInform& ai);
  ~TCTeOSLogic() override;

  platform::db::TDataSet& QCTEOS() { return *dono_; }
  platform::db::TDataSet& QPercurso() { return *percurso_; }
  TFrameViews& Listas() { return *views_; }
  TDMCTeOS& DMCTeOS() { return dmos_; }
  TAcoesDocumentoCTeOS Acoes;

  // The rights check of this screen and of the complement.
  void SetAcesso(registry::TAcesso acesso);

  // How many characters the observation box takes: the layout's 2000, less
  // the company's observation that the first save appends.
  int LimiteObs();

  // The current row's code, 0 while it has none.
  int32_t CodCTeOS() const;
  int32_t Status() const;
  // Authorised (100), cancelled (101) or voided (102): nothing of it changes.
  bool Fechada() const;

  // "Filtrar" and "Atualizar": the list again, filtered on the search column
  // (a column of the list's own) and in the list's order.
  void btnFiltroClick(const std::string& filtro) override;
  void AbrirCTeOS();
  const std::string& Filtro() const { return filtro_; }

  // The ways into changing a row: closed rows are refused with their message.
  void alterarClick();
  void excluirClick() override;
  bool EditaLinha();
  void gravarClick() override;

  // The page "Percurso": only for a stored row.
  bool PercursoVisivel() const;
  void AbrirPercurso();
  void FecharPercurso();
  // A state chosen in the route grid: stored at the end of the route, unless
  // it is the state of the start or end municipality. False when refused.
  bool EstadoEscolhido(const std::string& uf);
  bool ExcluirEstado();

  // The taker code box left: empty or "0" clears it; a code that is no
  // active customer clears the taker and is refused (false) with
  // kTomadorNaoCadastrado, which the form marks on the box that keeps it.
  bool TomadorDigitado(const std::string& texto);
  static constexpr const char* kTomadorNaoCadastrado = "Tomador não cadastrado";
  // Before the customer lookup (tag 7) opens: a browsed row goes into edit.
  bool AntesConsultaTomador();
  registry::TDestinos& Destinos() { return destinos_; }
  std::string NomeTomador() const;

  // A value typed into a numeric column (decimal comma or point); false
  // when the text is no number.
  bool ValorDigitado(const std::string& campo, const std::string& texto);
  // A code chosen in a list (MUN_INI, MUN_FIM, VEICULO, TOMADOR, CFOP); 0 clears it.
  void CodigoEscolhido(const std::string& campo, int32_t codigo);
  // A text chosen or typed (IMP_CST, DESC_SERVICO, FRETAMENTO_TIPO...).
  void TextoEscolhido(const std::string& campo, const std::string& texto);
  // The stored service descriptions offered in their box.
  std::vector<std::string> DescricoesServico();
  // Reads a lookup list again (its box is dropping down).
  void ReabreLista(platform::db::TDataSet& lista);

  // "Emitir CTe-OS Complementar": the complement is stored and opened for
  // its value (FocoValor asks the form to put the focus there).
  bool ComplementarClick();
  std::function<void()> FocoValor;

  // The document buttons.
  void EnviarClick();
  bool Enviando() const { return enviando_; }
  void ConsultarClick();
  void CancelarClick();
  void ImprimirClick();
  void EmailClick();
  void InutilizarClick();
  void CartaCorrecaoClick();
  void StatusClick();

protected:
  void DepoisInserir() override;
  bool AntesGravar() override;
  std::string ExpressaoFiltro(const std::string& campo) const override;
  TOrigem OrigemColuna(const std::string& campo) const override;

private:
  std::optional<int> limiteInsercao_;  // LimiteObs while a row is inserted
  bool RecusaFechada(const char* acao);
  bool PermiteDireto(const std::string& tipo);
  // Runs a document action on the current row and reads the row again.
  void Acao(const std::function<void(int32_t)>& acao, const char* direito);
  void Rele();
  int32_t Inteiro(const std::string& texto) const;

  registry::TAcesso acesso_;
  TDMCTeOS dmos_;
  std::unique_ptr<TFrameViews> views_;
  std::unique_ptr<platform::db::TDataSet> percurso_;
  registry::TDestinos destinos_;
  std::string filtro_;
  bool enviando_ = false;
};

}  // namespace app
