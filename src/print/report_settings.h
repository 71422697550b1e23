#pragma once
// The report settings base of every document printer: printer, copies,
// preview, PDF folder and name, logo, footer texts, margins and the number
// formats of quantities, unit values and rates.
#include <functional>
#include <string>

#include "dfe/code_tables.h"
#include "platform/util/component_links.h"

namespace print {

class TCasasDecimais : public platform::util::TComponent {
public:
  std::string Name;
  dfe::TDetFormato Formato = dfe::TDetFormato::tdetInteger;
  std::string MaskqCom = ",0.00";
  std::string MaskvUnCom = ",0.00";
  std::string MaskAliquota = ",0.00";

  int qCom() const { return qCom_; }
  void SetqCom(int v);        // clamped to 0..4
  int vUnCom() const { return vUnCom_; }
  void SetvUnCom(int v);      // clamped to 0..10
  int Aliquota() const { return aliquota_; }
  void SetAliquota(int v);    // clamped to 0..4

private:
  int qCom_ = 2;
  int vUnCom_ = 2;
  int aliquota_ = 2;
};

// Position and size of the expanded logo, in template pixels.
class TExpandeLogoMarcaConfig : public platform::util::TComponent {
public:
  std::string Name;
  int Altura = 0;
  int Esquerda = 0;
  int Topo = 0;
  int Largura = 0;
  bool Dimensionar = false;  // keep the picture's proportions when fitting
  bool Esticar = true;       // stretch the picture to the box
};

class ZEVIrAZaReport : public platform::util::TComponent {
public:
  ZEVIrAZaReport();

  // The design state: the margin setters ignore 0 and PathPDF reads as stored.
  bool Designing() const { return designing_; }
  void SetDesigning(bool on) { designing_ = on; }

  std::string Impressora;  // empty: the current printer
  bool MostraPreview = true;
  bool MostraSetup = false;
  bool MostraStatus = true;
  bool UsaSeparadorPathPDF = false;
  std::string Logo;        // a file name, or the picture's bytes
  std::string Sistema;     // credit text of the footers
  std::string Usuario;
  std::string Site;
  std::string Email;
  bool ExpandeLogoMarca = false;
  bool AlterarEscalaPadrao = false;
  int NovaEscala = 96;
  bool FormularioContinuo = false;

  const std::string& NomeDocumento() const { return nomeDocumento_; }
  void SetNomeDocumento(const std::string& value);
  int NumCopias() const { return numCopias_; }
  void SetNumCopias(int value);  // a negative count is ignored
  // The effective PDF folder, with a trailing "/".
  std::string PathPDF() const;
  void SetPathPDF(const std::string& value);
  // Last PDF written (several, one per line, separated by CR LF).
  const std::string& ArquivoPDF() const { return arquivoPDF_; }

  double MargemInferior() const { return margemInferior_; }
  double MargemSuperior() const { return margemSuperior_; }
  double MargemEsquerda() const { return margemEsquerda_; }
  double MargemDireita() const { return margemDireita_; }
  void SetMargemInferior(double v);
  void SetMargemSuperior(double v);
  void SetMargemEsquerda(double v);
  void SetMargemDireita(double v);

  TExpandeLogoMarcaConfig& ExpandeLogoMarcaConfig() { return expandeLogoMarcaConfig_; }
  const TExpandeLogoMarcaConfig& ExpandeLogoMarcaConfig() const { return expandeLogoMarcaConfig_; }
  TCasasDecimais& CasasDecimais() { return casasDecimais_; }
  const TCasasDecimais& CasasDecimais() const { return casasDecimais_; }

  // The PDF folder when UsaSeparadorPathPDF is on; the base keeps `pathInicial`.
  virtual std::string GetSeparadorPathPDF(const std::string& pathInicial) const;
  virtual std::string FormatarQuantidade(double dValor, bool dForcarDecimais = true) const;
  virtual std::string FormatarValorUnitario(double dValor) const;
  virtual std::string FormatarAliquota(double dValor) const;

  // Full name of the PDF of a document whose default name is `nomePadrao`
  // ("<digits of the Id>-cte.pdf" and the like): NomeDocumento when set. The
  // name is reduced to safe characters and kept inside the PDF folder.
  std::string NomeArquivoPDF(const std::string& nomePadrao) const;

protected:
  // Only the printers' PDF exports write ArquivoPDF.
  void SetArquivoPDF(const std::string& v) { arquivoPDF_ = v; }
  void AdicionarArquivoPDF(const std::string& v);
  // One PDF file per item of a run, `quantos` items: item i under the
  // default name `nome(i)` (a name already written in the run gets "-2",
  // "-3" ...), written by `salvar(i, arquivo)`. ArquivoPDF lists the files,
  // CR LF between them; those already written stay listed when one fails.
  void SalvarPDFsDaExecucao(int quantos, const std::function<std::string(int)>& nome,
                            const std::function<void(int, const std::string&)>& salvar);

private:
  bool designing_ = false;
  std::string nomeDocumento_;
  int numCopias_ = 1;
  std::string pathPDF_;
  std::string arquivoPDF_;
  double margemInferior_ = 8.0;
  double margemSuperior_ = 8.0;
  double margemEsquerda_ = 6.0;
  double margemDireita_ = 5.1;
  TExpandeLogoMarcaConfig expandeLogoMarcaConfig_;
  TCasasDecimais casasDecimais_;
};

// A number as text by a mask of the layouts ("0", ",0.00", "#,##0.00",
// "000,000,000", ",#0.0000"): "," anywhere asks for thousands grouping, zeros
// are digits always shown, "#" digits shown when needed. Always "," as the
// decimal and "." as the thousands separator.
std::string FormatarMascara(double valor, const std::string& mascara);

// The PDF names of one print run: a name already written in the run gets
// "-2", "-3" ... before its extension, so no document overwrites another's PDF.
class TArquivosPDFExecucao {
public:
  std::string Proximo(const ZEVIrAZaReport& printer, const std::string& nomePadrao);

private:
  std::vector<std::string> usados_;
};

}  // namespace print
