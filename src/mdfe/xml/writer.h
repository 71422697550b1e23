#pragma once
// TMDFeW: writes one MDF-e tree as the XML of layout 3.00 (or 1.00) through
// the field writer, which collects alerts instead of refusing values. On the
// way it computes the access key and stores Id, check digit and numeric code
// back into the tree.
#include <cstdint>
#include <string>
#include <string_view>

#include "dfe/code_tables.h"
#include "dfe/xml/writer.h"
#include "mdfe/model/conversions.h"
#include "mdfe/model/document.h"

namespace mdfe {

// This writer's own options (not the field writer's options of the same name).
struct TGeradorOpcoes {
  bool NormatizarMunicipios = false;
  dfe::TpcnTagAssinatura GerarTagAssinatura = dfe::TpcnTagAssinatura::taSomenteSeAssinada;
  std::string PathArquivoMunicipios;
  bool ValidarInscricoes() const { return false; }
  bool ValidarListaServicos() const { return false; }
};

class TMDFeW {
public:
  explicit TMDFeW(TMDFe& AOwner);
  TMDFeW(const TMDFeW&) = delete;
  TMDFeW& operator=(const TMDFeW&) = delete;

  dfe::TGerador Gerador;
  TGeradorOpcoes Opcoes;
  TMDFe& MDFe;
  TVersaoMDFe VersaoDF = TVersaoMDFe::ve300;
  std::string ModeloDF;
  dfe::TpcnTipoAmbiente tpAmb{};
  dfe::TpcnTipoEmissao tpEmis{};
  int IdCSRT = 0;
  std::string CSRT;  // secret of the software maker; only its digest reaches the XML

  // Writes the whole document into Gerador.ArquivoFormatoXML; true when no
  // alert was raised. Raises only for a non-numeric Ide.modelo.
  bool GerarXml();

private:
  bool Versao300() const { return VersaoDF == TVersaoMDFe::ve300; }
  std::string DataHoraComFuso(platform::util::TDateTime d) const;
  void AlertaOcorrencias(std::string_view ID, std::string_view TAG, int maximo, std::string_view Descricao = {});

  void GerarIde();
  void GerarEmit();
  void GerarEnderEmit();
  void GerarTot();
  void GerarLacres();
  void GerarAutXML();
  void GerarInfAdic();
  void GerarInfRespTec();
  void GerarProtMDFe();

  void GerarInfModal();
  void GerarRodo();
  void GerarInfCIOT();
  void GerarValePedagio();
  void GerarValePedagio100();
  void GerarInfContratante();
  void GerarInfPag();
  void GerarVeiculoTracao();
  void GerarVeiculoReboq();
  void GerarProp(const Tprop& prop, std::string_view idGrupo, int idBase);
  void GerarLacRodo();
  void GerarAereo();
  void GerarAquav();
  void GerarFerrov();

  void GerarInfDoc();
  void GerarInfCTe(const TinfCTeCollection& lista);
  void GerarInfCT(const TinfCTCollection& lista);
  void GerarInfNFe(const TinfNFeCollection& lista);
  void GerarInfNF(const TinfNFCollection& lista);
  void GerarInfMDFeTransp(const TinfMDFeTranspCollection& lista);
  void GerarInfUnidTransp(const TinfUnidTranspCTeCollection& lista);
  void GerarPeri(const TPeriCTeCollection& lista, std::string_view idAlerta);
  void GerarChave(std::string_view ID, std::string_view TAG, const std::string& chave, std::string_view Descricao);
  void GerarInfSeg();
  void GerarProdPred();
  void GerarInfLocal(std::string_view grupo, const TinfLocal& local);

  std::string FChaveMDFe;
};

}  // namespace mdfe
