#pragma once
// The status reports by period (TfrmRelStatusCTE, TfrmRelStatusCTEOS,
// TfrmRelStatusMDFE): the documents of the current company issued in a
// period, each classed by its sending status, with the totals per class,
// handed to the templates "StatusCTE_Periodo.fr3", "StatusCTEOS_Periodo.fr3"
// and "StatusMDFE_Periodo.fr3" of the program's Report folder. No widgets.
#include <functional>
#include <string>

#include <QDate>

#include "platform/report/template.h"
#include "shell/dialogos/ask_inform.h"

namespace data {
class TDM;
}

namespace app {

enum class TRelStatus { CTe, CTeOS, MDFe };

// The template's file name of a report.
const char* ModeloRelStatus(TRelStatus r);
// The window's caption.
const char* CaptionRelStatus(TRelStatus r);

struct TFiltroRelStatus {
  int empresa = 0;
  QDate inicio, fim;
  int remetente = 0, destinatario = 0;  // CT-e only; 0 is every party
};

// The detail and the totals datasets, named as the templates expect.
platform::report::TTemplateDataset RelStatus(data::TDM& dm, TRelStatus r, const TFiltroRelStatus& f);
platform::report::TTemplateDataset RelStatusTotal(data::TDM& dm, TRelStatus r, const TFiltroRelStatus& f);
const char* NomeDatasetRelStatus(TRelStatus r);

class TRelStatusLogic {
public:
  TRelStatusLogic(data::TDM& dm, IAskInform& ai, TRelStatus r);
  TRelStatus Relatorio() const { return rel_; }
  bool FiltraPartes() const { return rel_ == TRelStatus::CTe; }

  QDate edtDataIni, edtDataFim;
  std::string edtCodRemetente, edtRemetente, edtCodDestinatario, edtDestinatario;
  std::string Foco;  // the control that gets the focus next, by object name

  void FormShow();
  // Leaving a party's code box: empty or "0" turns the filter off; an
  // unknown code turns it off and is told through RecusaNaSaida: the box, by
  // object name, and why (the form marks the box, which keeps it).
  void edtCodRemetenteExit();
  void edtCodDestinatarioExit();
  std::function<void(const std::string& caixa, const std::string& motivo)> RecusaNaSaida;
  // The customer lookup's choice (tags 8 and 9).
  void InsereRemetente(const std::string& codigo, const std::string& nome);
  void InsereDestinatario(const std::string& codigo, const std::string& nome);

  TFiltroRelStatus Filtro() const;
  // "Visualizar" (preview) or "Imprimir"; false when the run stopped.
  bool Executa(bool visualizar);
  // Where the prepared report goes: preview or print by default; tests
  // export it instead.
  std::function<void(platform::report::TTemplateReport&, bool visualizar)> Saida;
  // Where a report goes as a PDF when no printer is installed (the form asks the clerk).
  std::function<std::string(const std::string& sugestao)> EscolhePDF;

private:
  void SaiCodigo(std::string& codigo, std::string& nome, bool remetente);
  data::TDM& dm_;
  IAskInform& ai_;
  TRelStatus rel_;
};

}  // namespace app
