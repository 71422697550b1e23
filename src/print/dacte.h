#pragma once
// The CT-e printer and the DACTE templates: one report form per CT-e, chained
// into one preview or print job, or one form per PDF file or stream.
#include <memory>
#include <string>
#include <vector>

#include "print/dfe_printers.h"
#include "print/report_engine.h"

namespace cte { class TCTe; }
namespace cte { class TinutCTe; }
namespace cte::evento { class TEventoCTe; }

namespace print {

// One row of the originating-documents table: two documents side by side.
struct TLinhaDocumentos {
  std::string TIPO_1, CNPJCPF_1, DOCUMENTO_1, TIPO_2, CNPJCPF_2, DOCUMENTO_2;
};

class TVAZaCTeDACTeRL;

// Base form of the DACTE templates.
class TfrmDACTeRL : public TDFeReportForm {
public:
  TfrmDACTeRL(const TVAZaCTeDACTeRL& dacte, const cte::TCTe& cteDoc);

  rpt::TReport& RLCTe() { return Report(); }
  rpt::TPDFFilter& RLPDFFilter1() { return PDFFilter(); }

  void AdicionaInformacaoPDF() override;
  // The documents table, rebuilt empty.
  void ConfigDataSet() { cdsDocumentos.clear(); }
  std::string GetTextoResumoCanhoto() const;

protected:
  const cte::TCTe* fpCTe;
  const TVAZaCTeDACTeRL* fpDACTe;
  std::vector<TLinhaDocumentos> cdsDocumentos;
};

// A4 portrait template.
class TfrmDACTeRLRetrato : public TfrmDACTeRL {
public:
  TfrmDACTeRLRetrato(const TVAZaCTeDACTeRL& dacte, const cte::TCTe& cteDoc);
  ~TfrmDACTeRLRetrato() override;

  // Fills the documents table from the model.
  void Itens();
  const std::vector<TLinhaDocumentos>& Documentos() const { return cdsDocumentos; }

  // A protocol text printed in place of the document's own, by every form of
  // this layout until it is set back to empty.
  static void ProtocoloCTe(const std::string& AProtocolo) { FProtocoloCTe = AProtocolo; }
  // Layout generation of the road band; each print sets it to 200 (103 was the
  // band of the first layouts, no longer printed).
  static int Versao;

private:
  static std::string FProtocoloCTe;
  struct Bands;
  std::unique_ptr<Bands> b_;
  struct Montagem;
  void Montar();
  // One builder per band group; Montar calls them in print order.
  void MontarCanhoto(const Montagem& m);
  void MontarCorte(const Montagem& m);
  void MontarCabecalho(const Montagem& m);
  void MontarPartes(const Montagem& m);
  void MontarCarga(const Montagem& m);
  void MontarValoresEImpostos(const Montagem& m);
  void MontarDocumentos(const Montagem& m, const char* nome, bool continuacao);
  void MontarAnuladoSubstituido(const Montagem& m);
  void MontarFluxoCarga(const Montagem& m);
  void MontarModal(const Montagem& m);
  void MontarObservacoes(const Montagem& m);
  void MontarObservacoesEmitente(const Montagem& m);
  void MontarRodape(const Montagem& m);
};

// A5 template: a compact DACTE on a landscape A5 sheet, four document rows per page.
class TfrmDACTeRLRetratoA5 : public TfrmDACTeRL {
public:
  TfrmDACTeRLRetratoA5(const TVAZaCTeDACTeRL& dacte, const cte::TCTe& cteDoc);
  void Itens();
  const std::vector<TLinhaDocumentos>& Documentos() const { return cdsDocumentos; }

  // As on A4, a protocol text of this layout's own.
  static void ProtocoloCTe(const std::string& AProtocolo) { FProtocoloCTe = AProtocolo; }

private:
  static std::string FProtocoloCTe;
  void Montar();
  int Linhas = 0;         // document rows on the current page
  int paginaLinhas_ = 0;  // the page Linhas counts
  int usadoPagina1_ = 0;  // height taken on page 1 so far
};

class TVAZaCTeDACTeRL : public TVAZaCTeDACTEClass {
public:
  TVAZaCTeDACTeRL();

  bool PrintDialog = true;

  // Without a document: every document loaded in the linked CT-e component,
  // in list order, as one job.
  void ImprimirDACTe(cte::TCTe* ACTe = nullptr) override;
  // One PDF file per document; each loaded document's item keeps its file
  // name (NomeArqPDF). Documents that would share a name (NomeDocumento set)
  // get "-2", "-3" ... so none overwrites another's.
  void ImprimirDACTePDF(cte::TCTe* ACTe = nullptr) override;
  using TVAZaCTeDACTEClass::ImprimirDACTePDF;
  // The stream is emptied and holds one PDF: of the given document, or of
  // every loaded one, each numbering its own pages.
  void ImprimirDACTePDF(TMemoryStream* AStream, cte::TCTe* ACTe = nullptr) override;

  // The linked component's queued events. With documents loaded each event
  // is printed with the loaded document of its key (or none).
  void ImprimirEVENTO(cte::TCTe* ACTe = nullptr) override;
  void ImprimirEVENTOPDF(cte::TCTe* ACTe = nullptr) override;
  // One PDF of the exported events; the stream is emptied first.
  void ImprimirEVENTOPDF(TMemoryStream* AStream, cte::TCTe* ACTe = nullptr) override;
  // The events of `AEventoCTe`, each with `ACTe` (or none): one job, or one
  // PDF file, per event; ArquivoPDF lists the files, CR LF between them.
  void ImprimirEVENTO(const cte::evento::TEventoCTe& AEventoCTe, cte::TCTe* ACTe = nullptr);
  void ImprimirEVENTOPDF(const cte::evento::TEventoCTe& AEventoCTe, cte::TCTe* ACTe = nullptr);

  // The linked component's voiding request with its answer.
  void ImprimirINUTILIZACAO(cte::TCTe* ACTe = nullptr) override;
  void ImprimirINUTILIZACAOPDF(cte::TCTe* ACTe = nullptr) override;
  void ImprimirINUTILIZACAO(const cte::TinutCTe& AInutCTe, cte::TCTe* ACTe = nullptr);
  void ImprimirINUTILIZACAOPDF(const cte::TinutCTe& AInutCTe, cte::TCTe* ACTe = nullptr);

  // Several documents as one job, each numbering its own pages.
  void Imprimir(const std::vector<cte::TCTe*>& ACTes);
  void SalvarPDF(cte::TCTe& ACTe, const std::string& AFile);
  void SalvarPDF(const std::vector<cte::TCTe*>& ACTes, TMemoryStream& AStream);

private:
  // The documents loaded in the linked component, in list order.
  std::vector<cte::TCTe*> DocumentosCarregados() const;
  const cte::evento::TEventoCTe* EventosDoComponente() const;
  // The loaded document whose key is `chave` (digits compared), or none.
  cte::TCTe* DocumentoDaChave(const std::string& chave) const;
};

}  // namespace print
