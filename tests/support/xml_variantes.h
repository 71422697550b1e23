#pragma once
// Damaged copies of a well-formed document, each with one element more
// (an element written twice in a row, or a copy of it just after its parent
// closes: out of place) or with one value made 0, 1 or 2. For tests of what a
// reader does with content the layout has no place for.
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

struct TVariante {
  std::string descricao;
  std::string texto;
};

inline std::vector<TVariante> VariantesComElementoAMais(const std::string& xml, std::string_view raiz) {
  struct TAberto {
    std::string nome;
    size_t ini;
  };
  struct TElemento {
    std::string nome;
    size_t ini, fim;
    long pai;  // index of the parent, -1 for none
  };
  std::vector<TElemento> elementos;
  std::vector<std::pair<TAberto, long>> pilha;  // open element, its index once closed
  std::vector<long> abertos;                     // indexes reserved for open elements
  for (size_t p = xml.find('<'); p != std::string::npos; p = xml.find('<', p + 1)) {
    const size_t gt = xml.find('>', p);
    if (gt == std::string::npos) break;
    const char c = p + 1 < xml.size() ? xml[p + 1] : '\0';
    if (c == '?' || c == '!') continue;
    if (c == '/') {
      if (pilha.empty()) break;
      auto [aberto, indice] = pilha.back();
      pilha.pop_back();
      elementos[static_cast<size_t>(indice)].fim = gt + 1;
      continue;
    }
    const size_t e = xml.find_first_of(" \t\r\n/>", p + 1);
    const long pai = pilha.empty() ? -1 : pilha.back().second;
    elementos.push_back({xml.substr(p + 1, e - p - 1), p, gt + 1, pai});
    if (xml[gt - 1] != '/') pilha.push_back({{elementos.back().nome, p}, static_cast<long>(elementos.size() - 1)});
  }
  long indiceRaiz = -1;
  for (size_t i = 0; i < elementos.size() && indiceRaiz < 0; ++i)
    if (elementos[i].nome == raiz) indiceRaiz = static_cast<long>(i);
  std::vector<TVariante> r;
  if (indiceRaiz < 0) return r;
  auto dentroDaRaiz = [&](long i) {
    for (long a = elementos[static_cast<size_t>(i)].pai; a >= 0; a = elementos[static_cast<size_t>(a)].pai)
      if (a == indiceRaiz) return true;
    return false;
  };
  for (size_t i = 0; i < elementos.size(); ++i) {
    const auto& el = elementos[i];
    if (!dentroDaRaiz(static_cast<long>(i))) continue;
    const std::string copia = xml.substr(el.ini, el.fim - el.ini);
    std::string duas = xml;
    duas.insert(el.fim, copia);
    r.push_back({"<" + el.nome + "> twice at " + std::to_string(el.ini), std::move(duas)});
    // A value of its own (no child element): made 0, 1 or 2.
    const size_t conteudo = xml.find('>', el.ini) + 1;
    const size_t fecha = xml.rfind("</", el.fim);
    if (conteudo < fecha && fecha < el.fim && xml.find('<', conteudo) == fecha) {
      for (const char* valor : {"0", "1", "2"}) {
        std::string outro = xml;
        outro.replace(conteudo, fecha - conteudo, valor);
        r.push_back({"<" + el.nome + "> " + valor + " at " + std::to_string(el.ini), std::move(outro)});
      }
    }
    if (el.pai != indiceRaiz) {
      std::string fora = xml;
      fora.insert(elementos[static_cast<size_t>(el.pai)].fim, copia);
      r.push_back({"<" + el.nome + "> after its parent at " + std::to_string(el.ini), std::move(fora)});
    }
  }
  return r;
}

}  // namespace test_support
