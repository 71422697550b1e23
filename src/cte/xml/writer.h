#pragma once
// TCTeW: the CT-e, CT-e OS and GTV-e model written as the layout XML. The
// writer never refuses a document: every breach is an alert of the field
// writer, and the XML is produced in any case.
#include <cstdint>
#include <string>
#include <string_view>

#include "cte/model/conversions.h"
#include "cte/model/document.h"
#include "dfe/code_tables.h"
#include "dfe/xml/writer.h"

namespace cte {

// Options of the CT-e writer (not those of the field writer).
struct TGeradorOpcoes {
  bool NormatizarMunicipios = false;
  dfe::TpcnTagAssinatura GerarTagAssinatura = dfe::TpcnTagAssinatura::taSomenteSeAssinada;
  std::string PathArquivoMunicipios;
  bool ValidarInscricoes = false;
  bool ValidarListaServicos = false;  // kept for the options' shape; the CT-e has no service list
};

class TCTeW {
public:
  explicit TCTeW(TCTe& AOwner);
  TCTeW(const TCTeW&) = delete;
  TCTeW& operator=(const TCTeW&) = delete;

  dfe::TGerador Gerador;
  TCTe& CTe;
  TGeradorOpcoes Opcoes;
  std::string ChaveCTe;
  TVersaoCTe VersaoDF = TVersaoCTe::ve400;
  TModeloCTe ModeloDF = TModeloCTe::moCTe;
  int32_t IdCSRT = 0;
  std::string CSRT;  // secret of the technical responsible: only its hash is written

  // Writes the whole document into Gerador.ArquivoFormatoXML; true when no
  // alert was raised.
  bool GerarXml();
  dfe::TpcnTipoCampo DefineArredondamentoQtdRat() const;

private:
  struct TMunicipio {
    int cMun;
    std::string xMun;
    std::string UF;
  };

  // Shared rules.
  std::string VersaoTexto() const;
  std::string DataHoraComFuso(TDateTime dt) const;
  TMunicipio AjustarMunicipioUF(int cMun, std::string_view xMun, std::string_view UF, int cPais) const;
  void GerarCNPJCPFParte(std::string_view idCNPJ, std::string_view idCPF, std::string_view CNPJCPF, int32_t& cPais);
  void GeraIE(std::string_view id, std::string_view IE, std::string_view UF);
  void AlertaMaximo(int quantidade, int limite, std::string_view limiteTexto, std::string_view id,
                    std::string_view tag, std::string_view descricao);
  void AlertaChave(std::string_view id, std::string_view tag, std::string_view descricao, std::string_view chave);
  void AlertasEndereco(std::string_view idMun, std::string_view idUF, int cMunModelo, std::string_view UFAjustada,
                       std::string_view descMun = "Código IBGE do município");
  void GerarEndereco(TEndereco& e, const char* const ids[10]);

  // Frame and identification.
  void GerarInfCTe();
  void GerarIde();
  void GerarToma03();
  void GerarToma4();
  void GerarEnderToma();
  void GerarCompl();
  void GerarFluxo();
  void GerarEntrega();
  void GerarObsCont();
  void GerarObsFisco();
  void GerarObs(const TObsContCollection& lista, std::string_view grupo, std::string_view id,
                std::string_view idTexto, int tamTexto, std::string_view idAlerta, std::string_view descricao);
  void GerarProtocolo();

  // Parties.
  void GerarEmit();
  void GerarEnderEmit();
  void GerarTomador();
  void GerarRem();
  void GerarExped();
  void GerarReceb();
  void GerarDest();
  std::string NomeParte(const std::string& xNome) const;

  // Values and taxes.
  void GerarVPrest();
  void GerarComp();
  void GerarImp();
  void GerarICMS();
  void GerarICMSUFFim();
  void GerarinfTribFed();
  bool InformarINSS() const;

  // Normal-document groups.
  void GerarInfCTeNorm();
  void GerarinfServico();
  void GerarinfDocRef();
  void GerarinfCarga();
  void GerarInfQ();
  void GerarinfDoc();
  void GerarInfNF();
  void GerarInfNFe();
  void GerarInfOutros();
  void GerarUnidades(const TinfUnidCargaCollection& carga, const TinfUnidTranspNFCollection& transp,
                     const char* const ids[18]);
  void GerarDocAnt();
  void GerarInfSeg();
  void GerarInfCTeSub();
  void GerarInfGlobalizado();
  void GerarInfServVinc();

  // Modals.
  void GerarRodo();
  void GerarOCC();
  void GerarValePed();
  void GerarVeic();
  void GerarLacre();
  void GerarMoto();
  void GerarRodoOS();
  void GerarAereo();
  void GerarAquav();
  void GerarFerrov();
  void GerarFerroEnv();
  void GerardetVag();
  void GerarDuto();
  void GerarMultimodal();

  // Remaining groups.
  void GerarPeri();
  void GerarVeicNovos();
  void GerarCobr();
  void GerarInfGTVe();
  void GerarInfCTeComp();
  void GerarInfCTeAnu();
  void GerarautXML();
  void GerarinfRespTec();
  void GerarinfPercurso();
  void GerarOrigemDestino(const TEnderEmit& e, std::string_view grupo, int idBase);
  void GerardetGTV();

  bool Ve400() const { return VersaoDF == TVersaoCTe::ve400; }
  bool Ve200() const { return VersaoDF == TVersaoCTe::ve200; }
  bool Homologacao() const { return CTe.ide.tpAmb == dfe::TpcnTipoAmbiente::taHomologacao; }
};

}  // namespace cte
