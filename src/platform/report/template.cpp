/*
 * Turns an XML band template, named rows and variables into a report the engine can print. The XML
 * becomes a tree of TNo, which is checked and converted to a TModelo; Build then creates the
 * engine's bands through Monta and plans a list of steps, each naming one band and one row. While
 * printing, OnNeedData points `atual` at the next step, and a detail band's BeforePrint lets the
 * band through only when the step carries its index. These callbacks refer to the model and the
 * Impl state, so a built report must not outlive either.
 */
#include "platform/report/template.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>

namespace platform::report {

namespace {

// The size test comes first because std::equal reads as many characters from b as a has. Case is
// folded byte by byte, so multi-byte UTF-8 letters are not matched across case. The casts are
// needed because std::tolower is undefined for negative char values.
bool IguaisSemCaixa(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// One element of the file, as read.
struct TNo {
  std::string nome;
  std::map<std::string, std::string> attr;
  std::string texto;
  std::vector<TNo> filhos;
  // Where the parser stood at the start tag, kept so that later checks can still name the line in
  // an error.
  qint64 linha = 0;
  // With the default `def` a missing attribute and an empty one look the same; callers that must
  // tell them apart test attr.count first.
  std::string Attr(const std::string& k, const std::string& def = {}) const {
    auto it = attr.find(k);
    return it == attr.end() ? def : it->second;
  }
};

// Applies when the text of field `campo` equals `valor`. An unset colour leaves that property as
// it was, so one rule can change the text colour and another the background.
struct TRegra {
  std::string campo, valor;
  std::optional<uint32_t> cor, fundo;
  bool esconde = false;  // rows of a band: not printed
};

enum class TTipoControle { texto, campo, variavel, hoje, pagina, linha, caixa };

struct TControle {
  TTipoControle tipo = TTipoControle::texto;
  // In template pixels; a width of 0 stretches the control to the band's right edge when Monta
  // lays it out.
  int x = 0, y = 0, w = 0, h = 0;
  std::string texto;     // literal, field or variable name, page prefix
  std::string formato;   // fields
  int decimais = 2;
  TFont fonte;
  TAlignment alinhamento = TAlignment::taLeftJustify;
  std::optional<uint32_t> fundo;
  std::vector<TRegra> regras;
};

struct TBandaModelo {
  int altura = 0;
  std::vector<TControle> controles;
  std::vector<TRegra> regras;  // background of the whole band
};

// Either band may be absent; the group still takes part in detecting key changes, so it also
// breaks the groups inside it.
struct TGrupoModelo {
  std::string campo;
  std::optional<TBandaModelo> cabecalho, rodape;
};

struct TDadosModelo {
  std::string dataset;
  std::optional<TBandaModelo> cabecalho, linha, rodape;
  std::vector<TGrupoModelo> grupos;
};

// BeforePrint callbacks keep references to these bands and pointers to their controls, so the
// model must stay unchanged while a report built from it is in use.
struct TModelo {
  std::string titulo;
  bool paisagem = false;
  double margem = 10;
  std::optional<TBandaModelo> title, pageheader, columnheader, summary, pagefooter;
  std::vector<TDadosModelo> dados;
};

// Being noreturn, it lets callers carry on after a failed check without a fallback, as LeControle
// does when it dereferences its map iterator.
[[noreturn]] void Falha(const std::string& origem, qint64 linha, const std::string& o_que) {
  throw EReportError(origem + ", linha " + std::to_string(linha) + ": " + o_que);
}

// Takes exactly "#" and six digits: "#FF8000" gives 0xFF8000, with red in the highest of the three
// bytes.
uint32_t Cor(const std::string& s, const std::string& origem, qint64 linha) {
  if (s.size() != 7 || s[0] != '#') Falha(origem, linha, "cor inválida \"" + s + "\"");
  bool ok = false;
  const uint32_t v = QString::fromStdString(s.substr(1)).toUInt(&ok, 16);
  if (!ok) Falha(origem, linha, "cor inválida \"" + s + "\"");
  return v;
}

// A missing or empty attribute yields `def`. Negative numbers, other text and values too large for
// an int raise an error instead of being clamped.
int Inteiro(const TNo& n, const std::string& k, int def, const std::string& origem) {
  const std::string s = n.Attr(k);
  if (s.empty()) return def;
  bool ok = false;
  const int v = QString::fromStdString(s).toInt(&ok);
  if (!ok || v < 0) Falha(origem, n.linha, "valor inválido em " + k + ": \"" + s + "\"");
  return v;
}

// A rule without `equals` has an empty `valor` and so holds when the field is null, empty or
// unknown. Colours are tested by presence, so an empty colour attribute is reported by Cor rather
// than ignored.
TRegra LeRegra(const TNo& n, const std::string& origem) {
  TRegra r;
  r.campo = n.Attr("field");
  r.valor = n.Attr("equals");
  if (r.campo.empty()) Falha(origem, n.linha, "<when> sem field");
  if (n.attr.count("color")) r.cor = Cor(n.Attr("color"), origem, n.linha);
  if (n.attr.count("background")) r.fundo = Cor(n.Attr("background"), origem, n.linha);
  r.esconde = n.Attr("hide") == "yes";
  return r;
}

TControle LeControle(const TNo& n, const std::string& origem) {
  static const std::map<std::string, TTipoControle> tipos{
      {"text", TTipoControle::texto},   {"field", TTipoControle::campo}, {"variable", TTipoControle::variavel},
      {"today", TTipoControle::hoje},   {"page", TTipoControle::pagina}, {"line", TTipoControle::linha},
      {"box", TTipoControle::caixa}};
  auto it = tipos.find(n.nome);
  // LeBanda sends every child other than <when> here, so this is also where a misspelt element
  // inside a band is caught.
  if (it == tipos.end()) Falha(origem, n.linha, "elemento desconhecido <" + n.nome + ">");
  TControle c;
  c.tipo = it->second;
  c.x = Inteiro(n, "x", 0, origem);
  c.y = Inteiro(n, "y", 0, origem);
  c.w = Inteiro(n, "width", 0, origem);
  c.h = Inteiro(n, "height", 14, origem);
  switch (c.tipo) {
    case TTipoControle::texto: c.texto = n.texto; break;
    case TTipoControle::campo:
    case TTipoControle::variavel:
      c.texto = n.Attr("name");
      if (c.texto.empty()) Falha(origem, n.linha, "<" + n.nome + "> sem name");
      break;
    case TTipoControle::pagina: c.texto = n.Attr("prefix"); break;
    default: break;
  }
  c.formato = n.Attr("format");
  if (!c.formato.empty() && c.formato != "text" && c.formato != "integer" && c.formato != "number" &&
      c.formato != "date")
    Falha(origem, n.linha, "formato desconhecido \"" + c.formato + "\"");
  // The cap of 6 keeps the power of ten in FormatTemplateValue small enough for its integer
  // arithmetic on ordinary amounts.
  c.decimais = std::min(Inteiro(n, "decimals", 2, origem), 6);
  c.fonte.Size = n.attr.count("size") ? QString::fromStdString(n.Attr("size")).toDouble() : 8.0;
  if (c.fonte.Size <= 0 || c.fonte.Size > 72) Falha(origem, n.linha, "tamanho de fonte inválido");
  if (n.attr.count("font")) c.fonte.Name = n.Attr("font");
  c.fonte.Bold = n.Attr("bold") == "yes";
  c.fonte.Italic = n.Attr("italic") == "yes";
  if (n.attr.count("color")) c.fonte.Color = Cor(n.Attr("color"), origem, n.linha);
  if (n.attr.count("background")) c.fundo = Cor(n.Attr("background"), origem, n.linha);
  const std::string a = n.Attr("align", "left");
  if (a == "center") c.alinhamento = TAlignment::taCenter;
  else if (a == "right") c.alinhamento = TAlignment::taRightJustify;
  else if (a != "left") Falha(origem, n.linha, "alinhamento desconhecido \"" + a + "\"");
  for (const auto& f : n.filhos) {
    if (f.nome != "when") Falha(origem, f.linha, "elemento desconhecido <" + f.nome + "> em <" + n.nome + ">");
    c.regras.push_back(LeRegra(f, origem));
  }
  return c;
}

// A <when> directly under the band applies to the whole band, while one inside a control is read
// by LeControle and affects that control alone.
TBandaModelo LeBanda(const TNo& n, const std::string& origem) {
  TBandaModelo b;
  b.altura = Inteiro(n, "height", 16, origem);
  for (const auto& f : n.filhos) {
    if (f.nome == "when") b.regras.push_back(LeRegra(f, origem));
    else b.controles.push_back(LeControle(f, origem));
  }
  return b;
}

// A page band given twice replaces the earlier one, whereas <data> sections accumulate in file
// order, which becomes their printing order. Any orientation other than "landscape" means
// portrait.
TModelo LeModelo(const TNo& raiz, const std::string& origem) {
  if (raiz.nome != "report") Falha(origem, raiz.linha, "o elemento principal deve ser <report>");
  TModelo m;
  m.titulo = raiz.Attr("title");
  m.paisagem = raiz.Attr("orientation") == "landscape";
  m.margem = Inteiro(raiz, "margin", 10, origem);
  for (const auto& n : raiz.filhos) {
    if (n.nome == "title") m.title = LeBanda(n, origem);
    else if (n.nome == "pageheader") m.pageheader = LeBanda(n, origem);
    else if (n.nome == "columnheader") m.columnheader = LeBanda(n, origem);
    else if (n.nome == "summary") m.summary = LeBanda(n, origem);
    else if (n.nome == "pagefooter") m.pagefooter = LeBanda(n, origem);
    else if (n.nome == "data") {
      TDadosModelo d;
      d.dataset = n.Attr("dataset");
      if (d.dataset.empty()) Falha(origem, n.linha, "<data> sem dataset");
      for (const auto& f : n.filhos) {
        if (f.nome == "header") d.cabecalho = LeBanda(f, origem);
        else if (f.nome == "row") d.linha = LeBanda(f, origem);
        else if (f.nome == "footer") d.rodape = LeBanda(f, origem);
        else if (f.nome == "group") {
          TGrupoModelo g;
          g.campo = f.Attr("field");
          if (g.campo.empty()) Falha(origem, f.linha, "<group> sem field");
          for (const auto& gb : f.filhos) {
            if (gb.nome == "header") g.cabecalho = LeBanda(gb, origem);
            else if (gb.nome == "footer") g.rodape = LeBanda(gb, origem);
            else Falha(origem, gb.linha, "elemento desconhecido <" + gb.nome + "> em <group>");
          }
          // File order is kept because Build treats the first group as the outermost.
          d.grupos.push_back(std::move(g));
        } else
          Falha(origem, f.linha, "elemento desconhecido <" + f.nome + "> em <data>");
      }
      m.dados.push_back(std::move(d));
    } else
      Falha(origem, n.linha, "elemento desconhecido <" + n.nome + ">");
  }
  return m;
}

// Builds the tree with a stack of open elements: a start tag pushes a node, and an end tag pops it
// and moves it into its parent, or into `raiz` when no parent is left.
TNo LeArvore(std::string_view xml, const std::string& origem) {
  QXmlStreamReader r(QByteArray(xml.data(), static_cast<qsizetype>(xml.size())));
  std::vector<TNo> pilha;
  std::optional<TNo> raiz;
  while (!r.atEnd()) {
    const auto t = r.readNext();
    if (t == QXmlStreamReader::StartElement) {
      if (raiz) Falha(origem, r.lineNumber(), "conteúdo depois de </report>");
      TNo n;
      n.nome = r.name().toString().toStdString();
      n.linha = r.lineNumber();
      for (const auto& a : r.attributes()) n.attr[a.name().toString().toStdString()] = a.value().toString().toStdString();
      pilha.push_back(std::move(n));
    } else if (t == QXmlStreamReader::Characters && !pilha.empty()) {
      // Appended, not assigned, because the reader may deliver one element's text in several
      // pieces, and child elements split it too.
      pilha.back().texto += r.text().toString().toStdString();
    } else if (t == QXmlStreamReader::EndElement) {
      // The reader reports an end tag only when it matches an open element, so the stack cannot be
      // empty here. The node is moved out before pop_back destroys its slot.
      TNo n = std::move(pilha.back());
      pilha.pop_back();
      if (pilha.empty()) raiz = std::move(n);
      else pilha.back().filhos.push_back(std::move(n));
    }
  }
  // atEnd also becomes true on a parse error, so the error is tested before the missing root;
  // otherwise a truncated file would be reported as having no <report>.
  if (r.hasError()) Falha(origem, r.lineNumber(), r.errorString().toStdString());
  if (!raiz) Falha(origem, 1, "sem <report>");
  return std::move(*raiz);
}

// Inserts from the right so that earlier positions stay valid: 1234567 becomes 1234.567 and then
// 1.234.567. With three digits or fewer the loop does not run.
std::string Milhares(long long inteiro) {
  std::string s = std::to_string(inteiro < 0 ? -inteiro : inteiro);
  for (int i = static_cast<int>(s.size()) - 3; i > 0; i -= 3) s.insert(static_cast<size_t>(i), ".");
  return (inteiro < 0 ? "-" : "") + s;
}

}  // namespace

// When names differ only in case, the first one wins.
int TTemplateDataset::FieldIndex(std::string_view name) const {
  for (size_t i = 0; i < Fields.size(); ++i)
    if (IguaisSemCaixa(Fields[i], name)) return static_cast<int>(i);
  return -1;
}

// An empty format is chosen from the value's type: dates as "date", floating-point values as
// "number", whole numbers as "integer" and the rest as "text". Values that do not convert to the
// requested format print as their own text, so a bad value stays visible.
std::string FormatTemplateValue(const QVariant& v, std::string_view format, int decimals) {
  if (v.isNull() || !v.isValid()) return {};
  const int tipo = v.metaType().id();
  const bool ehData = tipo == QMetaType::QDate || tipo == QMetaType::QDateTime;
  const bool ehNumero = tipo == QMetaType::Double || tipo == QMetaType::Float || tipo == QMetaType::Int ||
                        tipo == QMetaType::LongLong || tipo == QMetaType::UInt || tipo == QMetaType::ULongLong ||
                        tipo == QMetaType::Short;
  std::string f(format);
  if (f.empty()) f = ehData ? "date" : (tipo == QMetaType::Double || tipo == QMetaType::Float) ? "number"
                                      : ehNumero ? "integer" : "text";
  if (f == "date") {
    // A date and time loses its time here. Text converts when it is in ISO form, so "2024-03-05"
    // prints as 05/03/2024.
    const QDate d = tipo == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")).toStdString() : v.toString().toStdString();
  }
  if (f == "integer" || f == "number") {
    bool ok = false;
    double x = v.toDouble(&ok);
    if (!ok) return v.toString().toStdString();
    const int casas = f == "integer" ? 0 : decimals;
    const double escala = std::pow(10.0, casas);
    // The value is scaled and rounded once, before it is split, so that a carry reaches the whole
    // part: 1.999 with two decimals gives 200, printed as 2,00.
    const long long inteiro = std::llround(std::fabs(x) * escala);
    const long long parteInt = inteiro / static_cast<long long>(escala);
    // Codes and document numbers print plain; amounts with "." between thousands.
    std::string s = casas > 0 ? Milhares(parteInt) : std::to_string(parteInt);
    if (casas > 0) {
      std::string frac = std::to_string(inteiro % static_cast<long long>(escala));
      // Restores the leading zeros lost in the conversion: 1234.05 scales to 123405, whose
      // remainder 5 is padded to "05" and gives 1.234,05.
      frac.insert(0, static_cast<size_t>(casas) - frac.size(), '0');
      s += "," + frac;
    }
    // The sign is added last because the digits come from the absolute value. It is dropped when
    // everything rounds to zero, so -0.001 with two decimals prints 0,00.
    return (x < 0 && inteiro != 0 ? "-" : "") + s;
  }
  return v.toString().toStdString();
}

// Walks the directories instead of building a path, so that case is ignored on case-sensitive file
// systems too. If several folders match, the last one visited is used; among files, the first. A
// folder that cannot be opened gives an empty walk through `ec`.
std::string TemplatePath(const std::string& programFolder, const std::string& name) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // Only a plain file name is looked up, and only inside the folder.
  if (name.empty() || name.find('/') != std::string::npos || name.find('\\') != std::string::npos || name == "." ||
      name == "..")
    return {};
  fs::path pasta;
  for (const auto& e : fs::directory_iterator(programFolder, ec))
    if (e.is_directory(ec) && IguaisSemCaixa(e.path().filename().string(), "Report")) pasta = e.path();
  if (pasta.empty()) return {};
  for (const auto& e : fs::directory_iterator(pasta, ec))
    if (e.is_regular_file(ec) && IguaisSemCaixa(e.path().filename().string(), name)) return e.path().string();
  return {};
}

// One band printed for one row.
struct TPasso {
  int banda;    // index into the engine's detail bands
  int dataset;  // index into dados_ (-1: none)
  // -1 for the header or footer of a section without rows, which makes its fields print blank.
  int linha;
};

struct TTemplateReport::Impl {
  std::optional<TModelo> modelo;
  std::map<std::string, TTemplateDataset> datasets;
  std::map<std::string, std::string> variaveis;
  std::unique_ptr<TReport> report;
  std::vector<TPasso> passos;
  // The dataset each detail band reads, by data section.
  std::vector<const TTemplateDataset*> dadosSecao;
  // Points into `passos`, which must therefore not change once printing starts; null before the
  // first record and after the last.
  const TPasso* atual = nullptr;
  std::string hoje;

  // The map itself is case-sensitive, hence the scan. The returned pointer survives later
  // insertions because std::map does not move its entries; null means the dataset was not
  // supplied.
  const TTemplateDataset* Dataset(const std::string& nome) const {
    for (const auto& [k, v] : datasets)
      if (IguaisSemCaixa(k, nome)) return &v;
    return nullptr;
  }
  std::string Variavel(const std::string& nome) const {
    for (const auto& [k, v] : variaveis)
      if (IguaisSemCaixa(k, nome)) return v;
    return {};
  }
  // Every miss gives a null value, which prints as nothing: a fixed band's section of -1, a row of
  // -1, an absent dataset, an unknown field, or a row shorter than the field list.
  QVariant Valor(int secao, int linha, const std::string& campo) const {
    if (secao < 0 || linha < 0) return {};
    const auto* ds = dadosSecao[static_cast<size_t>(secao)];
    if (!ds || linha >= static_cast<int>(ds->Rows.size())) return {};
    const int i = ds->FieldIndex(campo);
    const auto& row = ds->Rows[static_cast<size_t>(linha)];
    return i < 0 || i >= static_cast<int>(row.size()) ? QVariant() : row[static_cast<size_t>(i)];
  }
  // Compares the plain text of the value, not what the control displays: a double shown as
  // 1.234,50 is matched by "1234.5".
  bool Vale(const TRegra& r, int secao, int linha) const {
    return FormatTemplateValue(Valor(secao, linha, r.campo), "text", 0) == r.valor;
  }

  // Lays the band's controls; `fixa` bands (title, headers, footers) have no row.
  void Monta(TBand& b, const TBandaModelo& m, int secao, bool fixa, int indice);
};

// Creates the band's controls once; the same objects are reused for each row, and the BeforePrint
// callback refreshes them. `indice` is the number the steps use for a detail band, while fixed
// bands pass -1 for both section and index.
void TTemplateReport::Impl::Monta(TBand& b, const TBandaModelo& m, int secao, bool fixa, int indice) {
  // A filled box across the band for its highlighting rules.
  TRLDraw* fundoBanda = nullptr;
  if (std::any_of(m.regras.begin(), m.regras.end(), [](const TRegra& r) { return r.fundo.has_value(); })) {
    fundoBanda = &b.AddDraw(0, 0, b.Width(), m.altura);
    fundoBanda->Filled = true;
    fundoBanda->PenColor = 0xFFFFFF;
    fundoBanda->PenWidth = 0;
    fundoBanda->Visible = false;
  }
  // Pairs a control's description in the model with the engine object made from it, so the
  // callback can restore the original look.
  struct TLigado {
    const TControle* c;
    TControl* w;
  };
  std::vector<TLigado> ligados;
  for (const auto& c : m.controles) {
    // A control at x 100 without a width, in a band 700 wide, gets 600.
    const int w = c.w > 0 ? c.w : b.Width() - c.x;
    switch (c.tipo) {
      case TTipoControle::linha: {
        auto& d = b.AddDraw(c.x, c.y, w, std::max(1, c.h), TDrawKind::dkHorizontalLine);
        d.PenColor = c.fonte.Color;
        ligados.push_back({&c, &d});
        break;
      }
      case TTipoControle::caixa: {
        auto& d = b.AddDraw(c.x, c.y, w, c.h, TDrawKind::dkRectangle);
        d.PenColor = c.fonte.Color;
        if (c.fundo) {
          d.Filled = true;
          d.FillColor = *c.fundo;
        }
        ligados.push_back({&c, &d});
        break;
      }
      case TTipoControle::pagina: {
        auto& s = b.AddSystemInfo(c.x, c.y, w, c.h, TInfoType::itPageNumber);
        s.Text = c.texto;
        s.Font = c.fonte;
        s.Alignment = c.alinhamento;
        ligados.push_back({&c, &s});
        break;
      }
      // Literals, variables and the date get their caption now, so a variable set after Build
      // shows only after another Build. Field captions wait for BeforePrint, which knows the row.
      default: {
        auto& l = b.AddLabel(c.x, c.y, w, c.h);
        l.Font = c.fonte;
        l.Alignment = c.alinhamento;
        l.ShrinkToFit = true;
        l.ShrinkFloor = 6.5;  // a long name stays readable, cut short, not shrunk away
        if (c.fundo) {
          l.Transparent = false;
          l.Color = *c.fundo;
        }
        if (c.tipo == TTipoControle::texto) l.Caption = c.texto;
        else if (c.tipo == TTipoControle::variavel) l.Caption = Variavel(c.texto);
        else if (c.tipo == TTipoControle::hoje) l.Caption = hoje;
        ligados.push_back({&c, &l});
        break;
      }
    }
  }
  const bool temCampos = std::any_of(m.controles.begin(), m.controles.end(), [](const TControle& c) {
    return c.tipo == TTipoControle::campo || !c.regras.empty();
  });
  // A fixed band with nothing that varies needs no callback. Detail bands always need one, or they
  // would print on steps belonging to other bands.
  if (fixa && !temCampos && !fundoBanda) return;
  // `ligados` is copied into the callback because it is local to Monta, while `m` is held by
  // reference and belongs to the loaded model.
  b.BeforePrint = [this, &m, secao, fixa, indice, ligados, fundoBanda](TBand&, bool& printIt) {
    int linha = -1;
    if (!fixa) {
      if (!atual || atual->banda != indice) {
        printIt = false;
        return;
      }
      linha = atual->linha;
      for (const auto& r : m.regras)
        if (r.esconde && Vale(r, secao, linha)) {
          printIt = false;
          return;
        }
    }
    if (fundoBanda) {
      // The box still carries the previous row's state, so it is hidden before the rules are
      // tried. The loop does not stop at a match, so the last matching rule decides the colour.
      fundoBanda->Visible = false;
      for (const auto& r : m.regras)
        if (r.fundo && Vale(r, secao, linha)) {
          fundoBanda->Visible = true;
          fundoBanda->FillColor = *r.fundo;
          fundoBanda->PenColor = *r.fundo;
        }
    }
    for (const auto& [c, w] : ligados) {
      auto* l = dynamic_cast<TRLLabel*>(w);
      // Anything that is not a TRLLabel gets neither field values nor rule colours.
      if (!l) continue;
      if (c->tipo == TTipoControle::campo)
        l->Caption = FormatTemplateValue(Valor(secao, linha, c->texto), c->formato, c->decimais);
      if (c->regras.empty()) continue;
      // Goes back to the template's colours first, otherwise a highlight from one row would carry
      // over to the next.
      l->Font.Color = c->fonte.Color;
      l->Transparent = !c->fundo;
      if (c->fundo) l->Color = *c->fundo;
      for (const auto& r : c->regras)
        if (Vale(r, secao, linha)) {
          if (r.cor) l->Font.Color = *r.cor;
          if (r.fundo) {
            l->Transparent = false;
            l->Color = *r.fundo;
          }
        }
    }
  };
}

TTemplateReport::TTemplateReport() : d_(std::make_unique<Impl>()) {}
TTemplateReport::~TTemplateReport() = default;

// Only the file name, without its folder, is passed on as the origin shown in error messages. The
// view into `bytes` has to last just for this call.
void TTemplateReport::LoadFromFile(const std::string& path) {
  QFile f(QString::fromStdString(path));
  if (!f.open(QIODevice::ReadOnly)) throw EReportError("Não foi possível abrir o modelo " + path);
  const QByteArray bytes = f.readAll();
  LoadFromText(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())),
               std::filesystem::path(path).filename().string());
}

void TTemplateReport::LoadFromText(std::string_view xml, const std::string& origin) {
  // Parsing finishes before the assignment, so a template that fails to load leaves the previous
  // model and report in place.
  d_->modelo = LeModelo(LeArvore(xml, origin), origin);
  // The old report's callbacks refer to bands of the replaced model, so it cannot be kept.
  d_->report.reset();
}

// Build counts the rows and plans the steps, so added or removed rows need another Build.
void TTemplateReport::SetDataset(const std::string& name, TTemplateDataset data) {
  d_->datasets[name] = std::move(data);
}

void TTemplateReport::SetVariable(const std::string& name, std::string value) {
  d_->variaveis[name] = std::move(value);
}

// Names come in template order, repeated when several sections use the same dataset; the list is
// empty before a template is loaded.
std::vector<std::string> TTemplateReport::DatasetNames() const {
  std::vector<std::string> r;
  if (d_->modelo)
    for (const auto& s : d_->modelo->dados) r.push_back(s.dataset);
  return r;
}

// The returned reference stays valid until the next Build, the next successful load or the
// destruction of this object. Preview, Print and ExportPDF each call Build, so they end it as
// well.
TReport& TTemplateReport::Build() {
  if (!d_->modelo) throw EReportError("Nenhum modelo carregado");
  const TModelo& m = *d_->modelo;
  auto& d = *d_;
  d.report = std::make_unique<TReport>();
  d.passos.clear();
  d.dadosSecao.clear();
  d.atual = nullptr;
  // Read once per build, so every page shows the same date even if printing runs past midnight.
  d.hoje = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")).toStdString();
  TReport& r = *d.report;
  r.Title = m.titulo;
  r.SetPaper(TPaperSize::fpA4);
  if (m.paisagem) std::swap(r.PageWidthMm, r.PageHeightMm);
  r.Margins = TMargins{m.margem, m.margem, m.margem, m.margem};

  auto fixa = [&](const std::optional<TBandaModelo>& b, TBandType tipo) {
    if (!b) return;
    d.Monta(r.AddBand(tipo, b->altura), *b, -1, true, -1);
  };
  fixa(m.pageheader, TBandType::btHeader);
  fixa(m.title, TBandType::btTitle);
  fixa(m.columnheader, TBandType::btColumnHeader);

  // Every band of the data sections is a detail band that prints only on
  // its own steps; the steps walk the sections' rows in order.
  int indice = 0;
  // Hands out band numbers in order of creation; Monta must receive the same number that is
  // returned, since the steps find their band by it.
  auto detalhe = [&](const TBandaModelo& b, int secao) {
    d.Monta(r.AddBand(TBandType::btDetail, b.altura), b, secao, false, indice);
    return indice++;
  };
  for (size_t s = 0; s < m.dados.size(); ++s) {
    const auto& sec = m.dados[s];
    const int secao = static_cast<int>(s);
    const TTemplateDataset* ds = d.Dataset(sec.dataset);
    d.dadosSecao.push_back(ds);
    const int linhas = ds ? static_cast<int>(ds->Rows.size()) : 0;
    const int cab = sec.cabecalho ? detalhe(*sec.cabecalho, secao) : -1;
    std::vector<int> cabG, rodG;
    for (const auto& g : sec.grupos) {
      cabG.push_back(g.cabecalho ? detalhe(*g.cabecalho, secao) : -1);
      rodG.push_back(g.rodape ? detalhe(*g.rodape, secao) : -1);
    }
    const int lin = sec.linha ? detalhe(*sec.linha, secao) : -1;
    const int rod = sec.rodape ? detalhe(*sec.rodape, secao) : -1;
    // The header shows the first row's values, and the footer further down shows the last row's.
    if (cab >= 0) d.passos.push_back({cab, secao, linhas > 0 ? 0 : -1});
    // Keys are compared as text, so a null and an empty string count as the same group.
    auto chave = [&](size_t g, int row) { return d.Valor(secao, row, sec.grupos[g].campo).toString(); };
    const size_t ng = sec.grupos.size();
    // With one group and rows keyed A, A, B the steps are: header and row 0, row 1, footer with
    // row 1, header and row 2, then the closing footer with row 2.
    for (int i = 0; i < linhas; ++i) {
      // The first group whose key differs from the previous row's.
      size_t muda = ng;
      // The first row opens every group. Later, a change in an outer group also reopens the inner
      // ones, even when their own keys are unchanged.
      if (i == 0) muda = 0;
      else
        for (size_t g = 0; g < ng; ++g)
          if (chave(g, i) != chave(g, i - 1)) {
            muda = g;
            break;
          }
      // Closes groups from the innermost outwards, using the previous row because the current one
      // already belongs to the next group. The test precedes the decrement, so the unsigned index
      // is never used below `muda`, even when that is 0.
      if (i > 0)
        for (size_t g = ng; g-- > muda;)
          if (rodG[g] >= 0) d.passos.push_back({rodG[g], secao, i - 1});
      for (size_t g = muda; g < ng; ++g)
        if (cabG[g] >= 0) d.passos.push_back({cabG[g], secao, i});
      if (lin >= 0) d.passos.push_back({lin, secao, i});
    }
    // No later row triggers the footers of the groups still open at the end, so they are closed
    // here.
    if (linhas > 0)
      for (size_t g = ng; g-- > 0;)
        if (rodG[g] >= 0) d.passos.push_back({rodG[g], secao, linhas - 1});
    if (rod >= 0) d.passos.push_back({rod, secao, linhas > 0 ? linhas - 1 : -1});
  }
  // Records count from 1, so record 1 is step 0. Past the last step `atual` becomes null, which
  // keeps every detail band from printing.
  r.OnNeedData = [&d](TReport&, int rec) {
    if (rec > static_cast<int>(d.passos.size())) {
      d.atual = nullptr;
      return rec == 1;  // a report without rows still prints its pages once
    }
    d.atual = &d.passos[static_cast<size_t>(rec - 1)];
    return true;
  };
  fixa(m.summary, TBandType::btSummary);
  fixa(m.pagefooter, TBandType::btFooter);
  return r;
}

// Without a template the title is left empty and Build raises the error.
void TTemplateReport::Preview() {
  TPDFFilter salvar;
  salvar.DocumentInfo.Title = d_->modelo ? d_->modelo->titulo : std::string();
  Build().Preview(&salvar);
}

void TTemplateReport::Print() { Build().Print(); }

void TTemplateReport::ExportPDF(const std::string& fileName, const std::string& title) {
  TPDFFilter pdf;
  pdf.FileName = fileName;
  pdf.ShowProgress = false;
  // A title given by the caller takes precedence over the template's.
  pdf.DocumentInfo.Title = title.empty() && d_->modelo ? d_->modelo->titulo : title;
  pdf.FilterPages(Build());
}

}  // namespace platform::report
