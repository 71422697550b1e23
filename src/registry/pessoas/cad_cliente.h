#pragma once
// The customer registration (TfrmCadCliente's logic) and the customer lookup
// (TFrmConsCli's logic). Customers are shared by all companies.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "registry/cad_novo.h"
#include "registry/consulta.h"
#include "registry/internal/dono.h"
#include "shell/frame_views.h"

namespace registry {

// What the federal registry lookup gives back for a customer.
struct TDadosReceita {
  bool Localizado = false;
  std::string RAZAO_EMP, FANTASIA_EMP, END_EMP, NUMERO_EMP, BAI_EMP, CEP_EMP, TEL_EMP, CNPJ_CLI;
  int CODIGO_MUNICIPIO = 0;
  // The lookup's own CLIENTE columns and values, in its order; when given they
  // are copied instead of the fields above.
  std::vector<std::pair<std::string, std::string>> Colunas;
};

class TCadClienteLogic : private internal::TDonoDataSet, public TCadNovoLogic {
public:
  static constexpr const char* kSql = "SELECT * FROM CLIENTE";

  TCadClienteLogic(data::TDM& dm, app::IAskInform& ai);
  ~TCadClienteLogic() override;

  platform::db::TDataSet& QCLiente() { return *dono_; }
  app::TFrameViews& Views() { return *views_; }
  static const std::vector<platform::db::TGridColumn>& ColunasLista();

  // "Insc. Estadual" for a legal person, "Identidade" otherwise.
  std::string cxlblDoc() const;
  // edtCPFExit: the typed CNPJ or CPF in its formatted form.
  void edtCPFExit();

  // The registry lookup of the outside-services screens: shows its window
  // and fills the record. Bound by the program; unbound, the button does nothing.
  std::function<TDadosReceita()> LocalizarReceita;
  void btnReceitaClick();
  // Copies a found company into the row (edit check first when browsing).
  void CopiaReceita(const TDadosReceita& d);

  // The municipality (tag 3) and country (tag 0) lookups write here.
  void LigaConsultas(TDestinos& municipio, TDestinos& pais);
  // The lookups open only while a row is being inserted or edited.
  bool PodeConsultar() const;

protected:
  void DepoisInserir() override;
  bool AntesGravar() override;
  void CampoMudou(const std::string& campo) override;

private:
  std::unique_ptr<app::TFrameViews> views_;
};

// The customer lookup: active customers by code, name or CNPJ/CPF.
TConfigConsNovo ConfigConsCli();

}  // namespace registry
