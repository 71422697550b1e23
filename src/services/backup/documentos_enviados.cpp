/*
 * Finds the documents issued by each company from the XML files on disk and compares them with the
 * numbering held in PARAMETROS_CTE. LeNumeracao supplies the companies, DocumentosNasPastas walks
 * their folders and takes model, series and number from the key in each file name, and the file's
 * text gives only authorisation and environment. DaEmpresa is the one test of whether a document
 * belongs to a company; both SeparaOutroAmbiente and ElevaNumeracao rest on it, so a change there
 * alters what is set apart and what raises a number.
 */
#include "services/backup/documentos_enviados.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>
#include <tuple>

#include <QFileInfo>

#include "data/pastas_documentos.h"
#include "platform/db/query.h"
#include "platform/util/files/files.h"
#include "platform/util/text/text.h"
#include "services/arquivos/arquivos_xml.h"

namespace services {

namespace fs = std::filesystem;
namespace pu = platform::util;
using platform::db::TQuery;

namespace {

bool SoDigitos(std::string_view s) {
  // all_of is true for an empty range, so the empty string has to be refused on its own.
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The key of "<44 digits>-cte.xml" or "-mdfe.xml"; empty for any other name
// (events, PDFs, logs).
std::string ChaveDoNome(const std::string& nome) {
  for (std::string_view sufixo : {std::string_view("-cte.xml"), std::string_view("-mdfe.xml")}) {
    // The exact length comes first: 52 characters for "-cte.xml", 53 for "-mdfe.xml". It also
    // keeps position 44 inside the name for the compare below.
    if (nome.size() != 44 + sufixo.size()) continue;
    if (nome.compare(44, sufixo.size(), sufixo) != 0) continue;
    const std::string chave = nome.substr(0, 44);
    if (SoDigitos(chave)) return chave;
  }
  return {};
}

// An authorised document carries the authority's protocol with status 100
// (authorised) or 150 (authorised out of time).
bool Autorizado(const std::string& xml) {
  // The status is looked for only from the protocol onwards, so a cStat that stands before it does
  // not make the document authorised.
  const size_t prot = xml.find("<prot");
  if (prot == std::string::npos) return false;
  for (const char* cstat : {"<cStat>100</cStat>", "<cStat>150</cStat>"})
    if (xml.find(cstat, prot) != std::string::npos) return true;
  return false;
}

// The document's own environment: the first tpAmb, its identification's
// (the protocol's comes after it).
int TpAmb(const std::string& xml) {
  const size_t i = xml.find("<tpAmb>");
  // The tag has 7 characters, so its value is at i + 7; the size test covers a file cut off right
  // after the tag.
  if (i == std::string::npos || i + 8 > xml.size()) return 0;
  const char c = xml[i + 7];
  return c == '1' || c == '2' ? c - '0' : 0;
}

// PARAMETROS_CTE's environment (0 production, 1 homologation) as tpAmb.
int TpAmbDoParametro(const platform::db::TValue& v) {
  if (v.IsNull()) return 0;
  const int a = v.AsInteger(-1);
  // The parameter counts from 0 and tpAmb from 1: 0 becomes 1 and 1 becomes 2. Any other value
  // gives 0, which DaEmpresa takes as matching either environment.
  return a == 0 ? 1 : a == 1 ? 2 : 0;
}

std::string Nome(int modelo) {
  switch (modelo) {
    case 57: return "CT-e";
    case 67: return "CT-e OS";
    case 58: return "MDF-e";
    default: return "Documento modelo " + std::to_string(modelo);
  }
}

}  // namespace

// Gives one entry per row that joins PARAMETROS_CTE to EMPRESA, in company order; a company
// without a parameter row does not appear.
std::vector<TNumeracaoEmpresa> LeNumeracao(platform::db::TDatabase& db, const fs::path& pastaPrograma) {
  std::vector<TNumeracaoEmpresa> r;
  platform::db::TTransaction& tr = db.Transaction("TRAux");
  tr.Run([&] {
    TQuery q(tr,
             "SELECT P.COD_EMP, E.CNPJ_EMP, P.PASTA_BASE, P.SERIE, P.NUMERO_INICIAL, P.CTEOS_SERIE, P.CTEOS_NUMERO, "
             "P.MDFE_SERIE, P.MDFE_NUMERO, P.AMBIENTE, P.MDFE_HAMBIENTE FROM PARAMETROS_CTE P JOIN EMPRESA E ON "
             "E.COD_EMP = P.COD_EMP "
             "ORDER BY P.COD_EMP");
    q.Open();
    for (; !q.Eof(); q.Next()) {
      TNumeracaoEmpresa e;
      e.codEmp = q.FieldByName("COD_EMP").AsInteger();
      e.cnpj = pu::Trim(q.FieldByName("CNPJ_EMP").AsString());
      // The company's folder where the parameter load puts its documents.
      e.pasta = fs::path(data::PastasDocumentos(q.FieldByName("PASTA_BASE").AsString(), pastaPrograma.string(), e.cnpj).cte)
                    .parent_path();
      e.serieCTe = q.FieldByName("SERIE").AsInteger();
      e.proximoCTe = q.FieldByName("NUMERO_INICIAL").AsInteger();
      e.serieCTeOS = q.FieldByName("CTEOS_SERIE").AsInteger();
      e.proximoCTeOS = q.FieldByName("CTEOS_NUMERO").AsInteger();
      e.serieMDFe = q.FieldByName("MDFE_SERIE").AsInteger();
      e.ultimoMDFe = q.FieldByName("MDFE_NUMERO").AsInteger();
      e.tpAmbCTe = TpAmbDoParametro(q.FieldByName("AMBIENTE"));
      e.tpAmbMDFe = TpAmbDoParametro(q.FieldByName("MDFE_HAMBIENTE"));
      r.push_back(std::move(e));
    }
  });
  return r;
}

std::vector<TDocumentoEnviado> DocumentosNasPastas(const std::vector<TNumeracaoEmpresa>& empresas) {
  std::vector<TDocumentoEnviado> r;
  std::vector<fs::path> vistas;
  for (const TNumeracaoEmpresa& e : empresas) {
    const std::string cnpj = pu::OnlyNumber(e.cnpj);
    std::error_code ec;
    // A company without digits in its CNPJ, or whose folder does not exist yet, is passed over
    // without an error.
    if (cnpj.empty() || !fs::is_directory(e.pasta, ec)) continue;
    // Two companies of one CNPJ share the folder: it is read once.
    if (std::find(vistas.begin(), vistas.end(), e.pasta) != vistas.end()) continue;
    vistas.push_back(e.pasta);
    // With `ec` the walk does not throw on a file system error: it ends for this folder, and what
    // was found so far stays in the list.
    for (auto it = fs::recursive_directory_iterator(e.pasta, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      if (!it->is_regular_file(ec)) continue;
      const std::string chave = ChaveDoNome(it->path().filename().string());
      // The key is cut by position: 6 to 19 CNPJ, 20 and 21 model, 22 to 24 series, 25 to 33
      // number. ChaveDoNome has made sure of 44 digits, so stoi cannot fail, and nine digits fit
      // an int: "000000007" gives 7.
      if (chave.empty() || chave.substr(6, 14) != cnpj) continue;
      TDocumentoEnviado d;
      d.chave = chave;
      d.cnpj = cnpj;
      d.modelo = std::stoi(chave.substr(20, 2));
      d.serie = std::stoi(chave.substr(22, 3));
      d.numero = std::stoi(chave.substr(25, 9));
      d.arquivo = it->path();
      std::ifstream f(d.arquivo, std::ios::binary);
      // A file that cannot be opened reads as empty text; it is still listed, as not authorised
      // and with environment 0.
      const std::string xml((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
      d.autorizado = Autorizado(xml);
      d.tpAmb = TpAmb(xml);
      d.gravado = QFileInfo(QString::fromStdString(d.arquivo.string())).lastModified();
      r.push_back(std::move(d));
    }
  }
  std::sort(r.begin(), r.end(), [](const TDocumentoEnviado& a, const TDocumentoEnviado& b) {
    return std::tie(a.cnpj, a.modelo, a.serie, a.numero) < std::tie(b.cnpj, b.modelo, b.serie, b.numero);
  });
  return r;
}

bool DaEmpresa(const TDocumentoEnviado& d, const TNumeracaoEmpresa& e) {
  if (d.cnpj != pu::OnlyNumber(e.cnpj)) return false;
  // Model 58 goes by the company's MDF-e environment; the other models go by its CT-e environment.
  const int ambiente = d.modelo == 58 ? e.tpAmbMDFe : e.tpAmbCTe;
  return ambiente == 0 || d.tpAmb == 0 || d.tpAmb == ambiente;
}

// A document stays when at least one company accepts it. One whose CNPJ is of no company in the
// list is set apart too. Both lists keep the order they came in.
std::vector<TDocumentoEnviado> SeparaOutroAmbiente(std::vector<TDocumentoEnviado>& enviados,
                                                   const std::vector<TNumeracaoEmpresa>& empresas) {
  std::vector<TDocumentoEnviado> fora;
  std::vector<TDocumentoEnviado> ficam;
  for (TDocumentoEnviado& d : enviados) {
    const bool daEmpresa =
        std::any_of(empresas.begin(), empresas.end(), [&](const TNumeracaoEmpresa& e) { return DaEmpresa(d, e); });
    (daEmpresa ? ficam : fora).push_back(std::move(d));
  }
  enviados = std::move(ficam);
  return fora;
}

std::string DescreveDocumento(const TDocumentoEnviado& d) {
  return Nome(d.modelo) + " série " + std::to_string(d.serie) + " nº " + std::to_string(d.numero) + " (chave " +
         d.chave + ")";
}

std::vector<std::string> ElevaNumeracao(platform::db::TDatabase& db, const std::vector<TDocumentoEnviado>& enviados) {
  // The highest number sent of the company's CNPJ, environment, model and series.
  auto maiorDe = [&](const TNumeracaoEmpresa& e, int modelo, int serie) {
    // Stays 0 when no document matches, which the caller reads as nothing sent.
    int maior = 0;
    for (const TDocumentoEnviado& d : enviados)
      if (d.modelo == modelo && d.serie == serie && DaEmpresa(d, e)) maior = std::max(maior, d.numero);
    return maior;
  };
  std::vector<std::string> linhas;
  // The folders play no part here, so the program folder is passed empty. This read finishes its
  // run on TRAux before the updates start theirs on the same transaction.
  const std::vector<TNumeracaoEmpresa> empresas = LeNumeracao(db, {});
  platform::db::TTransaction& tr = db.Transaction("TRAux");
  tr.Run([&] {
    // Ties each number column to its model and to the fields that hold its series and number, so
    // one loop serves the three. `guaiUltimo` marks the column that stores the last number used
    // instead of the next one.
    struct TColuna {
      const char* coluna;
      int modelo;
      bool guardaUltimo;
      int TNumeracaoEmpresa::*serie;
      int TNumeracaoEmpresa::*numero;
    };
    const TColuna colunas[] = {
        {"NUMERO_INICIAL", 57, false, &TNumeracaoEmpresa::serieCTe, &TNumeracaoEmpresa::proximoCTe},
        {"CTEOS_NUMERO", 67, false, &TNumeracaoEmpresa::serieCTeOS, &TNumeracaoEmpresa::proximoCTeOS},
        {"MDFE_NUMERO", 58, true, &TNumeracaoEmpresa::serieMDFe, &TNumeracaoEmpresa::ultimoMDFe},
    };
    for (const TNumeracaoEmpresa& e : empresas)
      for (const TColuna& c : colunas) {
        const int enviado = maiorDe(e, c.modelo, e.*c.serie);
        if (enviado == 0) continue;
        // With 7 as the highest sent, a CT-e column must hold at least 8 and the MDF-e column at
        // least 7. A column already there or beyond is left alone, so a number is never lowered.
        const int minimo = c.guardaUltimo ? enviado : enviado + 1;
        if (e.*c.numero >= minimo) continue;
        // The column name can be joined into the SQL because it comes from the fixed table above;
        // the values go as parameters.
        TQuery q(tr, std::string("UPDATE PARAMETROS_CTE SET ") + c.coluna + " = :N WHERE COD_EMP = :E");
        q.ParamByName("N") = minimo;
        q.ParamByName("E") = e.codEmp;
        q.ExecSQL();
        linhas.push_back(Nome(c.modelo) + " série " + std::to_string(e.*c.serie) + " da empresa " +
                         std::to_string(e.codEmp) + ": " + (c.guardaUltimo ? "último número " : "próximo número ") +
                         std::to_string(minimo) + " (era " + std::to_string(e.*c.numero) + ")");
      }
  });
  return linhas;
}

}  // namespace services
