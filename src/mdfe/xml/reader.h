#pragma once
// TMDFeR: fills an MDF-e tree from the XML text of one manifest, bare or
// wrapped in mdfeProc. It cuts groups out of the text with the text reader
// rather than building a document tree, so both forms read alike.
#include <string>
#include <vector>

#include "dfe/xml/reader.h"
#include "mdfe/model/document.h"

namespace mdfe {

class TMDFeR {
public:
  explicit TMDFeR(TMDFe& AOwner) : MDFe(AOwner) {}
  TMDFeR(const TMDFeR&) = delete;
  TMDFeR& operator=(const TMDFeR&) = delete;

  dfe::TLeitor Leitor;  // Arquivo: the document text to read
  TMDFe& MDFe;

  // Reads Leitor.Arquivo into MDFe. Errors (a missing Id or versao, an
  // unreadable number or date) reach the caller; what was read stays read.
  // Content the model has no place for (a group repeated beyond the layout,
  // an element out of place) is named in Alertas.
  bool LerXml();

  std::vector<std::string> Alertas;

private:
  void LerDocumento();
  void ConferirConteudo();
  bool EscritaDeixaDeFora() const;
  void LerIde();
  void LerEmit();
  void LerInfModal();
  void LerRodo();
  void LerInfANTT();
  void LerVeiculo(int nivel, std::string& UF);
  void LerProp(Tprop& prop);
  void LerAereo();
  void LerAquav();
  void LerFerrov();
  void LerInfDoc();
  void LerUnidTransp(int nivel, TinfUnidTranspCTeCollection& lista);
  void LerPeri(int nivel, TPeriCTeCollection& lista);
  void LerSeg();
  void LerProdPred();
  void LerTotais();
  void LerAssinatura();
  void LerProtocolo();

  bool Versao300() const { return MDFe.infMDFe.versao >= 3; }
  std::string Str(std::string_view tag);
  // A date-time with zone keeps its instant: it comes as the clock time the
  // writer gives the state of code cUF.
  platform::util::TDateTime DataHora(std::string_view tag, int cUF);
  int Int(std::string_view tag);
  double Dec(std::string_view tag);
  bool Extrai(int nivel, std::string_view tag, int item = 1);

  // What the writer's rules need to know of the text just read.
  unsigned FModaisLidos = 0;  // a bit per TModalMDFe found in infModal
  bool FProdPredLido = false;
  bool FCategoriaLida = false;  // the toll's vehicle category
  bool FRespTecLido = false;
};

}  // namespace mdfe
