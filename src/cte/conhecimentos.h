#pragma once
// TConhecimentos: the CT-e component's ordered list of documents. It applies
// the item operations to every entry in list order, splits a text holding
// several documents into entries and hands the whole list to the printer.
#include <string>

#include "cte/conhecimento.h"
#include "platform/util/types.h"

namespace cte {

class TVAZaCTe;

class TConhecimentos {
public:
  // The owner must be a TVAZaCTe; anything else raises
  // "AOwner deve ser do tipo TVAZaCTe".
  explicit TConhecimentos(dfe::ZEVIrAZa* AOwner);
  TConhecimentos(const TConhecimentos&) = delete;
  TConhecimentos& operator=(const TConhecimentos&) = delete;

  // Name the platform's streaming gives the list.
  static constexpr const char* NamePath = "Conhecimento";

  TVAZaCTe& VAZaCTe() const { return FVAZaCTe; }
  TConfiguracoesCTe& Configuracoes() const { return FConfiguracoes; }

  Conhecimento& Add();
  Conhecimento& Insert(int Index);
  Conhecimento& Items(int Index) { return FItens.Items(Index); }
  // Copies AValue into the entry at Index.
  void SetItems(int Index, Conhecimento& AValue);
  int Count() const { return FItens.Count(); }
  void Clear() { FItens.Clear(); }

  void GerarCTe();
  void Assinar();
  void Validar();
  bool VerificarAssinatura(std::string& Erros);
  bool ValidarRegrasdeNegocios(std::string& Erros);
  void Imprimir();
  void ImprimirPDF();
  void ImprimirPDF(std::string& AStream);
  bool LoadFromFile(const std::string& CaminhoArquivo, bool AGerarCTe = false);
  // The stream is the whole text, read from its start.
  bool LoadFromStream(const std::string& AStream, bool AGerarCTe = false);
  bool LoadFromString(const std::string& AXMLString, bool AGerarCTe = false);
  bool LoadFromIni(const std::string& AIniString);
  std::string GerarIni();
  bool GravarXML(const std::string& PathNomeArquivo = "");

private:
  TVAZaCTeDACTEClass& DACTEObrigatorio() const;

  TVAZaCTe& FVAZaCTe;
  TConfiguracoesCTe& FConfiguracoes;
  platform::util::TObjectList<Conhecimento> FItens;
};

}  // namespace cte
