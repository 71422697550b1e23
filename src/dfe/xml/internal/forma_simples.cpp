#include "dfe/xml/internal/forma_simples.h"

#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <libxml/parser.h>

#include <mutex>

#include "dfe/ssl/providers/xmlsign_libxml2.h"

namespace dfe::internal {

namespace {

using uc = unsigned char;

bool LetraDeNome(uc c) {
  return c >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-' || c == '.';
}

const uc* PulaNome(const uc* p, const uc* fim, bool doisPontos) {
  const uc* i = p;
  while (i < fim && (LetraDeNome(*i) || (doisPontos && *i == ':'))) ++i;
  return i == p ? nullptr : i;
}

// One UTF-8 character from `p` (a byte from 0x80 up); nullptr when it is not one.
const uc* PulaUtf8(const uc* p, const uc* fim) {
  const uc c = *p;
  int n;
  uint32_t cp;
  if (c >= 0xC2 && c <= 0xDF) n = 1, cp = c & 0x1F;
  else if (c >= 0xE0 && c <= 0xEF) n = 2, cp = c & 0x0F;
  else if (c >= 0xF0 && c <= 0xF4) n = 3, cp = c & 0x07;
  else return nullptr;
  if (fim - p <= n) return nullptr;
  for (int k = 1; k <= n; ++k) {
    if ((p[k] & 0xC0) != 0x80) return nullptr;
    cp = (cp << 6) | (p[k] & 0x3F);
  }
  if ((n == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
    return nullptr;
  return p + n + 1;
}

// The references the reader decodes itself: the five named ones and decimal ones.
const uc* PulaReferencia(const uc* p, const uc* fim) {
  const std::string_view resto(reinterpret_cast<const char*>(p), static_cast<size_t>(fim - p));
  for (std::string_view r : {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;"})
    if (resto.substr(0, r.size()) == r) return p + r.size();
  if (resto.size() < 4 || resto[1] != '#') return nullptr;
  size_t i = 2;
  while (i < resto.size() && i < 10 && resto[i] >= '0' && resto[i] <= '9') ++i;
  return i > 2 && i < resto.size() && resto[i] == ';' ? p + i + 1 : nullptr;
}

// Past the tag at `p` ('<') when it is in the reader's form; else nullptr.
const uc* PulaTag(const uc* p, const uc* fim) {
  ++p;
  if (p < fim && *p == '/') {
    p = PulaNome(p + 1, fim, false);
    return p && p < fim && *p == '>' ? p + 1 : nullptr;
  }
  if (!(p = PulaNome(p, fim, false))) return nullptr;
  for (;;) {
    if (p >= fim) return nullptr;
    if (*p == '>') return p + 1;
    if (*p == '/') return p + 1 < fim && p[1] == '>' ? p + 2 : nullptr;
    if (*p != ' ' || !(p = PulaNome(p + 1, fim, true))) return nullptr;
    // Either quote: the reader takes both.
    if (fim - p < 2 || p[0] != '=' || (p[1] != '"' && p[1] != '\'')) return nullptr;
    const uc aspa = p[1];
    for (p += 2; p < fim && *p != aspa;) {
      // A parser makes blanks of tabs and line ends in a value.
      if (*p == '<' || *p < 0x20) return nullptr;
      if (*p == '&') p = PulaReferencia(p, fim);
      else if (*p >= 0x80) p = PulaUtf8(p, fim);
      else ++p;
      if (!p) return nullptr;
    }
    if (p >= fim) return nullptr;
    ++p;
  }
}

bool JaSimples(std::string_view s) {
  const uc* p = reinterpret_cast<const uc*>(s.data());
  const uc* const fim = p + s.size();
  // The declaration, first, says nothing the reader needs: the text is UTF-8 here.
  if (s.substr(0, 6) == "<?xml ") {
    const size_t f = s.find("?>");
    if (f == std::string_view::npos) return false;
    p += f + 2;
  }
  while (p < fim) {
    const uc c = *p;
    if (c >= 0x80) p = PulaUtf8(p, fim);
    else if (c == '<') p = PulaTag(p, fim);
    else if (c == '&') p = PulaReferencia(p, fim);
    else ++p;
    if (!p) return false;
  }
  return true;
}

// CDATA sections as the text they hold, escaped: our writers put the QR code's
// address in one, so the usual document has them. Left to the parser where a
// comment or a DTD might hold the same characters.
bool SemCDATA(std::string& t) {
  constexpr std::string_view abre = "<![CDATA[", fecha = "]]>";
  size_t p = t.find(abre);
  if (p == std::string::npos || t.find("<!--") != std::string::npos || t.find("<!DOCTYPE") != std::string::npos)
    return false;
  std::string r;
  r.reserve(t.size());
  size_t de = 0;
  for (; p != std::string::npos; p = t.find(abre, de)) {
    const size_t f = t.find(fecha, p + abre.size());
    if (f == std::string::npos) break;
    r.append(t, de, p - de);
    for (size_t i = p + abre.size(); i < f; ++i) {
      const char c = t[i];
      if (c == '&') r += "&amp;";
      else if (c == '<') r += "&lt;";
      else if (c == '>') r += "&gt;";
      else r += c;
    }
    de = f + fecha.size();
  }
  r.append(t, de);
  t = std::move(r);
  return true;
}

bool Utf8Valido(std::string_view s) {
  const uc* p = reinterpret_cast<const uc*>(s.data());
  const uc* const fim = p + s.size();
  while (p < fim)
    if (!(p = *p < 0x80 ? p + 1 : PulaUtf8(p, fim))) return false;
  return true;
}

bool LinhasLF(std::string& t) {
  if (t.find('\r') == std::string::npos) return false;
  size_t o = 0;
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i] == '\r') {
      t[o++] = '\n';
      if (i + 1 < t.size() && t[i + 1] == '\n') ++i;
    } else {
      t[o++] = t[i];
    }
  }
  t.resize(o);
  return true;
}

struct TEscrita {
  std::string out;

  void Texto(const xmlChar* s, bool atributo) {
    for (const uc* p = s; *p; ++p) {
      switch (*p) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"':
          out += atributo ? "&quot;" : "\"";
          break;
        case 0xC2:
          // A control character of 0x80-0x9F reads as the reader reads its
          // decimal reference: the Windows-1252 character of that code.
          if (p[1] >= 0x80 && p[1] <= 0x9F) {
            out += "&#" + std::to_string(p[1]) + ";";
            ++p;
            break;
          }
          [[fallthrough]];
        default:
          out += static_cast<char>(*p);
      }
    }
  }

  void Conteudo(xmlNode* n, bool atributo) {
    if (xmlChar* v = xmlNodeGetContent(n)) {
      Texto(v, atributo);
      xmlFree(v);
    }
  }

  void Nome(const xmlChar* s) { out += reinterpret_cast<const char*>(s); }

  void Declaracao(const xmlChar* prefixo, const xmlChar* uri) {
    out += " xmlns";
    if (prefixo) {
      out += ':';
      Nome(prefixo);
    }
    out += "=\"";
    Texto(uri ? uri : BAD_CAST "", true);
    out += '"';
  }

  // `padrao`: the namespace an element without xmlns is in, as written here.
  void Elemento(xmlNode* n, const xmlChar* padrao) {
    out += '<';
    Nome(n->name);
    const xmlChar* ns = n->ns && n->ns->href ? n->ns->href : BAD_CAST "";
    bool declara = !xmlStrEqual(ns, padrao);
    for (xmlNs* d = n->nsDef; d; d = d->next) declara = declara || !d->prefix;
    if (declara) Declaracao(nullptr, ns);
    // The element's own prefix is gone with its name; other prefixes may still
    // name attributes.
    for (xmlNs* d = n->nsDef; d; d = d->next)
      if (d->prefix && !(n->ns && n->ns->prefix && xmlStrEqual(d->prefix, n->ns->prefix)))
        Declaracao(d->prefix, d->href);
    for (xmlAttr* a = n->properties; a; a = a->next) {
      out += ' ';
      if (a->ns && a->ns->prefix) {
        Nome(a->ns->prefix);
        out += ':';
      }
      Nome(a->name);
      out += "=\"";
      Conteudo(reinterpret_cast<xmlNode*>(a), true);
      out += '"';
    }
    if (!n->children) {
      out += "/>";
      return;
    }
    out += '>';
    for (xmlNode* c = n->children; c; c = c->next) {
      if (c->type == XML_ELEMENT_NODE) Elemento(c, ns);
      else if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE)
        Texto(c->content ? c->content : BAD_CAST "", false);
      else if (c->type == XML_ENTITY_REF_NODE) Conteudo(c, false);
      // comments and processing instructions carry nothing to read
    }
    out += "</";
    Nome(n->name);
    out += '>';
  }
};

// The encoding libxml2 is told: UTF-8 for a text that is UTF-8 (files are
// made UTF-8 when loaded, whatever their declaration says), else the
// declaration's or a byte-order mark's, else the single-byte code page.
const char* Codificacao(std::string_view t) {
  if (Utf8Valido(t)) return "UTF-8";
  if (t.substr(0, 2) == "\xFF\xFE" || t.substr(0, 2) == "\xFE\xFF") return nullptr;
  if (t.substr(0, 5) == "<?xml") {
    const size_t f = t.find("?>");
    if (t.substr(0, f).find("encoding") != std::string_view::npos) return nullptr;
  }
  return "WINDOWS-1252";
}

}  // namespace

bool FormaSimples(std::string& texto) {
  const bool linhas = LinhasLF(texto);
  const bool mudou = SemCDATA(texto) || linhas;
  if (JaSimples(texto) || texto.size() > static_cast<size_t>(INT32_MAX)) return mudou;
  static std::once_flag iniciado;
  std::call_once(iniciado, [] { xmlInitParser(); });
  xmlDocPtr doc = libxml2_detail::LerXml(texto, Codificacao(texto));
  if (!doc) {
    // Not well formed: read as it stands (line ends and CDATA aside). The failure is not left as the
    // library's last error for someone else's message.
    xmlResetLastError();
    return mudou;
  }
  TEscrita e;
  e.out.reserve(texto.size());
  for (xmlNode* n = doc->children; n; n = n->next)
    if (n->type == XML_ELEMENT_NODE) e.Elemento(n, BAD_CAST "");
  xmlFreeDoc(doc);
  texto = std::move(e.out);
  return true;
}

}  // namespace dfe::internal
