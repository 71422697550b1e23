/*
 * Runs the two steps of a company lookup, fetching a captcha and then querying with its answer,
 * without blocking the window. BuscaCaptcha and BuscaEmpresa each give a copy of the client to a
 * job started by Roda, and results return through Sincronizar. ocupado_ lets one job run at a
 * time. Fechar stops new work for good and waits for the running job.
 */
#include "services/receita/busca_cnpj.h"

#include <atomic>
#include <condition_variable>

#include "platform/util/text/text.h"
#include "services/receita/lista_threads.h"
#include "shell/func.h"

namespace services {

// Shared with the workers, so the mutex and the condition variable outlive the logic object if it
// goes first.
struct TBuscaCNPJLogic::TEstado {
  std::atomic<bool> parar{false};
  std::mutex m;
  std::condition_variable cv;
  int ativos = 0;
};

TBuscaCNPJLogic::TBuscaCNPJLogic(TVAZaConsultaCNPJ consulta)
    : consulta_(std::move(consulta)), estado_(std::make_shared<TEstado>()) {
  consulta_.PesquisarIBGE = true;
  consulta_.ProxyPort = "8080";
}

TBuscaCNPJLogic::~TBuscaCNPJLogic() { Fechar(); }

// parar is not reset, so the object starts no further job afterwards. Calling it again is
// harmless: with ativos at 0 the wait ends at once.
void TBuscaCNPJLogic::Fechar() {
  estado_->parar = true;
  std::unique_lock<std::mutex> lk(estado_->m);
  estado_->cv.wait(lk, [&] { return estado_->ativos == 0; });
}

void TBuscaCNPJLogic::Roda(std::function<void()> job) {
  auto st = estado_;
  {
    // Counted before the worker starts; counted inside it, Fechar could see 0 and return with the
    // job still to come.
    std::lock_guard<std::mutex> g(st->m);
    ++st->ativos;
  }
  ocupado_ = true;
  ListaThreads().Start([st, job = std::move(job)] {
    // A job that throws must still reach the decrement, or Fechar would wait forever.
    try {
      job();
    } catch (...) {
    }
    {
      std::lock_guard<std::mutex> g(st->m);
      --st->ativos;
    }
    // Once ativos is 0, Fechar may return and the owner be destroyed; st keeps cv alive for this
    // call.
    st->cv.notify_all();
  });
}

void TBuscaCNPJLogic::BuscaCaptcha() {
  DadosEmpresa.Localizado = false;
  // One captcha at a time: the picture would otherwise be whichever came last.
  if (ocupado_ || estado_->parar) return;
  const std::atomic<bool>* parar = &estado_->parar;
  Roda([this, parar, c = consulta_]() mutable {
    Sincronizar([this] {
      progressVisivel = true;
      lblVisivel = true;
      lblCarrega = "Carregando Captcha...";
      edtCaptcha.clear();
      Mudou();
    }, parar);
    bool falhou = false;
    try {
      c.TimeOut = 5000;
      std::string png = c.Captcha();
      // The picture and the client with its cookie change together. A refused picture leaves the
      // earlier pair in place, so the answer typed still belongs to the session of the picture
      // shown.
      Sincronizar([this, &png, &c, &falhou] {
        if (ValidaImagem && !ValidaImagem(png)) {
          falhou = true;
          return;
        }
        captchaPng = png;
        consulta_ = c;  // keeps the session of this captcha
      }, parar);
    } catch (...) {
      falhou = true;
    }
    Sincronizar([this, falhou] {
      ocupado_ = false;
      progressVisivel = false;
      if (falhou) {
        lblVisivel = true;
        lblCarrega = "Erro ao Carregar Captcha...";
      } else {
        lblVisivel = false;
      }
      btnBuscarEnabled = true;
      Mudou();
    }, parar);
  });
}

void TBuscaCNPJLogic::BuscaEmpresa() {
  if (platform::util::Trim(edtCaptcha).empty() || ocupado_ || estado_->parar) return;
  const std::atomic<bool>* parar = &estado_->parar;
  progressVisivel = true;
  lblVisivel = true;
  lblCarrega = "Buscando Dados na Receita...";
  Mudou();
  std::string cnpj = app::Func::FormataCNPJ_CPF(edtCnpj);
  // The job works on copies, so typing during the query does not affect it.
  std::string captcha = edtCaptcha;
  TVAZaConsultaCNPJ c = consulta_;
  Roda([this, parar, cnpj, captcha, c]() mutable {
    bool ok = false;
    try {
      ok = c.Consulta(cnpj, captcha, true);
    } catch (...) {
      ok = false;
    }
    Sincronizar([this, ok, &c] {
      ocupado_ = false;
      progressVisivel = false;
      if (!ok) {
        lblCarrega = "Erro ao Consultar...";
        Mudou();
        return;
      }
      DadosEmpresa.Localizado = true;
      DadosEmpresa.RAZAO_EMP = c.RazaoSocial;
      DadosEmpresa.END_EMP = c.Endereco;
      DadosEmpresa.NUMERO_EMP = c.Numero;
      DadosEmpresa.CEP_EMP = c.CEP;
      DadosEmpresa.FANTASIA_EMP = c.Fantasia;
      DadosEmpresa.CNPJ_CLI = c.CNPJ;
      DadosEmpresa.TEL_EMP = platform::util::OnlyNumber(c.Telefone);
      DadosEmpresa.CODIGO_MUNICIPIO = platform::util::OnlyNumber(c.CodigoIBGE);
      DadosEmpresa.BAI_EMP = c.Bairro;
      // Prevents another query while the window waits to close. The state is shown before
      // OnSucesso is told.
      btnBuscarEnabled = false;
      lblCarrega = "Consulta Concluida...";
      Mudou();
      if (OnSucesso) OnSucesso();
    }, parar);
  });
}

}  // namespace services
