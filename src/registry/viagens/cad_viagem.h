#pragma once
// The trip registration (TfrmCadViagem's logic): the company's trips in the
// base registration screen, and per saved trip its money entries, each on a
// cost-centre account and optionally a trip product. No widgets.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "registry/cad_novo.h"
#include "registry/internal/dono.h"
#include "shell/dialogos/mensagens.h"

namespace registry {

class TCadViagemLogic : private internal::TDonoDataSet, public TCadNovoLogic {
public:
  static const char* const kSql;
  TCadViagemLogic(data::TDM& dm, app::IAskInform& ai);
  ~TCadViagemLogic() override;
  platform::db::TDataSet& QViagem() { return *dono_; }
  platform::db::TDataSet& QItens() { return *itens_; }

  void FormShow() override;
  void novoClick() override;
  void gravarClick() override;
  // Deletes the trip with its entries, in one transaction.
  void excluirClick() override;
  void btnFiltroClick(const std::string& filtro) override;

  // The list page (0) drops pending edits and refreshes the list; the edit
  // page (1) starts editing the current trip.
  void PaginaSelecionada(int pagina);

  // The box the window focuses after the last check or action (empty: none).
  std::string Foco;
  bool Editando() const;
  // The entry panel: off while a trip is being inserted.
  bool pnItens() const { return pnItens_; }

  // A code typed into a box and refused as the clerk leaves it (the vehicle,
  // the driver, the entry's account and product): the box (its object name)
  // and why. The form marks the box, which keeps the code, and the save
  // refuses it with the same words; nothing opens while the clerk types.
  std::function<void(const std::string& caixa, const std::string& motivo)> RecusaNaSaida;
  // Checks on leaving the trip's boxes (only while inserting or editing).
  void OrigemExit();
  void DestinoExit();
  void DataSaidaExit();
  void edtFuncionarioExit(const std::string& texto);
  void edtVeiculoExit(const std::string& texto);
  // The lookups' choices (`Tag` 1).
  void InsereMotorista(int codigo);
  void InsereVeiculo(int codigo);
  // Whether another trip of the company holds the vehicle on this trip's departure.
  bool VeiculoemViagem();
  std::string NomeMotorista() const { return nomeMotorista_; }
  std::string PlacaVeiculo() const { return placa_; }

  // --- entries ------------------------------------------------------------
  struct TItem {
    std::string conta, descConta;  // account number without dots, and its name
    std::string produto, nomeProduto;
    std::string dc = "D";  // an account chosen brings its own kind
    std::string especie = "DINHEIRO";
    std::optional<double> quantidade;
    double valor = 0;
    int ordem = 0;
  };
  static const std::vector<std::string>& Especies();
  TItem Item;
  bool ItemEditando() const { return itemModo_ != 0; }
  bool ItemInserindo() const { return itemModo_ == 'I'; }
  // The entry grid takes clicks only while no entry is being edited.
  bool GradeItensHabilitada() const { return !ItemEditando(); }

  void btnIncluiItemClick();
  // The entry of the grid's current row (an empty entry when there is none).
  TItem ItemDaLinha() const;
  // Puts the current entry in editing.
  void AlteraItem();
  void edtContaExit(const std::string& texto);
  void edtProdutoExit(const std::string& texto);
  void EspecieExit();
  // False when the entry stayed in editing.
  bool btnSalvarClick();
  void btnCancItemClick();
  void btnExcluiItensClick();
  void GradeItensClick() { if (ItemEditando()) btnCancItemClick(); }
  void InsereCentroCusto(const std::string& conta);
  // An account made from the entry's "Incluir", by its chart code.
  void InsereContaCriada(int codigo);
  void InsereProduto(int codigo);

protected:
  void DepoisInserir() override;
  void DepoisRolar() override;
  std::string ExpressaoFiltro(const std::string& campo) const override;
  TOrigem OrigemColuna(const std::string& campo) const override;

private:
  void LeItens();
  void LeNomes();
  int ProximaOrdem(platform::db::TTransaction& tr);
  // The account's name (empty: none); `dc` takes its kind, "D" or "C".
  std::string LeConta(const std::string& conta, std::string* dc = nullptr);
  // Origin, destination, departure and one of the company's vehicles: false, told and focused, when one is missing.
  bool TemOQueOsRelatoriosPedem();
  std::string LeProduto(int codigo);
  int KmFinalUltimaViagem(int veiculo);
  std::string NomeFuncionario(int codigo);
  std::string CampoVeiculo(const char* campo, int codigo);
  // A driver or vehicle refused: the field and its name emptied; leaving
  // its box (`saindo`) told through RecusaNaSaida, else told and the focus
  // back on it.
  void RecusaMotorista(app::Mensagem m, bool saindo = false);
  void RecusaVeiculo(app::Mensagem m, bool saindo = false);
  // The same for the entry's account and product.
  void RecusaConta(app::Mensagem m, bool saindo = false);
  void RecusaProduto(app::Mensagem m, bool saindo = false);
  void Recusa(app::Mensagem m, const char* caixa, bool saindo);
  // The account typed (`saindo`) or made from the entry's "Incluir".
  void LeContaDigitada(const std::string& texto, bool saindo);

  std::unique_ptr<platform::db::TDataSet> itens_;
  bool pnItens_ = true;
  char itemModo_ = 0;
  int itemCodigo_ = 0;
  std::string nomeMotorista_, placa_;
};

}  // namespace registry
