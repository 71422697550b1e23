#include "issuing/cte/erros_validacao.h"

#include <sstream>

namespace app {

namespace {

std::vector<std::string> Linhas(const std::string& texto) {
  std::vector<std::string> out;
  std::string linha;
  std::istringstream in(texto);
  while (std::getline(in, linha)) {
    if (!linha.empty() && linha.back() == '\r') linha.pop_back();
    if (!linha.empty()) out.push_back(linha);
  }
  return out;
}

// Strict split at "|": blanks are kept; a sixth part and beyond are dropped.
std::vector<std::string> Campos(const std::string& linha) {
  std::vector<std::string> out(5);
  size_t i = 0, k = 0;
  while (k < 5) {
    const size_t f = linha.find('|', i);
    out[k++] = linha.substr(i, f == std::string::npos ? std::string::npos : f - i);
    if (f == std::string::npos) break;
    i = f + 1;
  }
  return out;
}

}  // namespace

TErrosValidacao::TErrosValidacao(const std::string& Alertas, const std::string& ErroCompleto) {
  memo_ = ErroCompleto;
  const auto linhas = Linhas(Alertas);
  if (linhas.empty()) {
    TraduzErro(ErroCompleto);
    if (lista_.empty()) {
      arvoreVisivel_ = false;
      return;
    }
  }
  memo_ += "\n" + ErroCompleto + "\n" + Alertas;
  for (const auto& l : linhas) {
    const auto c = Campos(l);
    Adicionar({c[3], c[0], c[1], c[2], c[4]});
  }
  MontarArvore();
}

void TErrosValidacao::TraduzErro(const std::string& Erro) {
  if (Erro.find("infCarga") != std::string::npos)
    Adicionar({"Inf.Carga/Quantidades da Carga", "", "", "infCarga", "Preencha as Quantidades da Carga Em (Inf. Carga)"});
  if (Erro.find("infDoc") != std::string::npos)
    Adicionar({"Inf. Documentos", "", "", "infDoc", "Informe ao menos um documento em (Inf. Documentos)"});
  MontarArvore();
}

void TErrosValidacao::Adicionar(TfrmErrosValidacaoErro e) {
  for (auto& x : lista_)
    if (x.NomeCampo == e.NomeCampo) {
      x = std::move(e);
      return;
    }
  lista_.push_back(std::move(e));
}

void TErrosValidacao::MontarArvore() {
  arvore_.clear();
  for (const auto& e : lista_) {
    TNoErro topo{e.NomeCampo, "", true, true, {}};
    topo.Filhos.push_back({"Mensagem", e.Mensagem, false, false, {}});
    TNoErro tecnicos{"Dados Técnicos", "", false, false, {}};
    tecnicos.Filhos.push_back({"TagID", e.TagID, false, false, {}});
    tecnicos.Filhos.push_back({"Tag", e.Tag, false, false, {}});
    topo.Filhos.push_back(std::move(tecnicos));
    arvore_.push_back(std::move(topo));
  }
}

}  // namespace app
