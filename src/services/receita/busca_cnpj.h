#pragma once
// The logic of the registry lookup window TfrmBuscaCNPJ: the captcha job and
// the query job run on workers of ListaThreads() and reach this object only
// through Sincronizar(); the form shows the fields below after OnChange.
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "services/receita/consulta_cnpj.h"

namespace services {

class TBuscaCNPJLogic {
public:
  explicit TBuscaCNPJLogic(TVAZaConsultaCNPJ consulta);
  ~TBuscaCNPJLogic();  // awaits a running job

  // What the window shows.
  bool progressVisivel = false;
  bool lblVisivel = true;
  std::string lblCarrega = "Carregando...";
  bool btnBuscarEnabled = false;
  std::string captchaPng;  // the picture's bytes; empty until one arrives
  std::string edtCaptcha;  // the form mirrors its box here
  std::string edtCnpj;
  TDadosEmpresa DadosEmpresa;

  std::function<void()> OnChange;
  // The query succeeded: the form starts its 200 ms timer and then closes with OK.
  std::function<void()> OnSucesso;
  // Tells whether the picture arrived as a PNG the screen can show (the form decodes it).
  std::function<bool(const std::string& png)> ValidaImagem;

  void BuscaCaptcha();  // on show and on every click on the picture
  void BuscaEmpresa();  // "Confirmar" and Enter in the captcha box
  // Closing: waits for the running job, whose pending screen calls are skipped.
  void Fechar();
  bool Ocupado() const { return ocupado_; }

private:
  void Mudou() {
    if (OnChange) OnChange();
  }
  void Roda(std::function<void()> job);

  TVAZaConsultaCNPJ consulta_;
  bool ocupado_ = false;  // a job is running: a second click starts nothing
  struct TEstado;
  std::shared_ptr<TEstado> estado_;
};

}  // namespace services
