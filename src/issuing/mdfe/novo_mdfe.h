#pragma once
// The logic of the new-MDF-e wizard (TfrmNovoMDFe): three steps (the CT-e to
// carry, vehicle, driver and cargo, the route states), then one transaction
// that stores the manifest with its CT-e keys and route, and the send. The
// window keeps the code it created, so a failed send can be corrected and
// sent again from it.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace data {
class TDM;
}

namespace app {

class TNovoMDFe {
public:
  // One offered CT-e (authorised, not cancelled, with protocol). Total is
  // the CT-e's own total (its service's), CargaValor the value of its cargo.
  struct TCTe {
    int32_t Cod = 0, Serie = 0, Numero = 0;
    std::string Emissao, MunIni, UFIni, MunFim, UFFim, Chave;
    double Total = 0, CargaValor = 0;
  };
  // dsCTeTemp: the one-row record of the entries.
  struct TEntrada {
    std::string UF_INI, UF_FIM;
    int32_t TIPO = 0, COD_VEICULO = 0, COD_CONDUTOR = 0;
    std::string CARGA_UNIDADE = "1";
    double CARGA_QUANT = 0, CARGA_VALOR = 0;
    std::string INFO_ADD, PRODPRED_XPROD;
    int32_t PRODPRED_TPCARGA = 0;
    std::string PRODPRED_EAN, PRODPRED_NCM, PRODPRED_CEPCARGA, PRODPRED_CEPDESCARGA;
  };

  explicit TNovoMDFe(data::TDM& DM);

  // EnviaMDFe of the data module; true closes the window.
  std::function<bool(int32_t Codigo)> EnviaMDFe;
  // The rights check on the MDF-e screen's function: TDM::Acesso unless
  // replaced. The wizard inserts a manifest: the right to insert ("I").
  std::function<bool(const std::string& funcao, const std::string& tipo)> Acesso;

  static constexpr int kPaginas = 3;
  static const char* const kTitulos[kPaginas];
  int Pagina() const { return pagina_; }
  bool PodeAvancar() const { return pagina_ < kPaginas - 1; }
  bool PodeVoltar() const { return pagina_ > 0; }
  bool PodeConcluir() const { return pagina_ == kPaginas - 1; }
  // "Avançar": leaving step 1 takes the selected rows (indexes into CTes()).
  bool Avancar(const std::vector<int>& Selecionados = {});
  void Voltar();

  // QCTe: the company's CT-e offered for the manifest.
  void AbrirCTes();
  const std::vector<TCTe>& CTes() const { return ctes_; }
  // AdicionaCTes: the key map, the summed cargo value and the cargo's
  // quantity (in the entry's unit; in the CT-e's one unit when the entry's
  // has none), one measure per CT-e; the CT-e without one are named. False
  // with the message when nothing is selected or a chosen CT-e is carried by
  // a manifest still in transit.
  bool AdicionaCTes(const std::vector<int>& Selecionados);
  const std::vector<std::pair<std::string, int32_t>>& ListaCTe() const { return lista_; }

  TEntrada& Entrada() { return entrada_; }
  // A route state; the start and end states are refused with the message.
  bool AdicionaPercurso(const std::string& UF);
  void RemovePercurso(int i);
  const std::vector<std::string>& Percurso() const { return percurso_; }

  int32_t Codigo() const { return codigo_; }
  // "Concluir": stores and sends. True when the window may close.
  bool GravarMDFe();

private:
  data::TDM& DM_;
  int pagina_ = 0;
  std::vector<TCTe> ctes_;
  std::vector<std::pair<std::string, int32_t>> lista_;
  TEntrada entrada_;
  std::vector<std::string> percurso_;
  int32_t codigo_ = 0;
};

}  // namespace app
