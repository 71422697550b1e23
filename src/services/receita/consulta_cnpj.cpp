/*
 * Talks to the company-registry page over HTTP and turns its answer into plain fields. Captcha
 * must come first on the same object, or on one copied from it, because it stores the session
 * cookie that Consulta sends back. Consulta passes the answer to LerPagina, which finds values by
 * their labels and adds the city's IBGE code. The free functions prepare requests, clean text and
 * map a result to customer columns.
 */
#include "services/receita/consulta_cnpj.h"

#include <cctype>
#include <cstdlib>

#include "platform/http/http_client.h"
#include "platform/util/text/encoding.h"
#include "platform/util/brazil/ibge.h"
#include "platform/util/text/text.h"

namespace services {

namespace http = platform::http;
namespace u = platform::util;

// Gives nine pairs even when some values are empty. Localizado is not among them, so the caller
// has to test it separately.
std::vector<std::pair<std::string, std::string>> ColunasCliente(const TDadosEmpresa& d) {
  return {{"NOME_CLI", d.RAZAO_EMP},      {"NOME_FANTASIA", d.FANTASIA_EMP}, {"ENDRES_CLI", d.END_EMP},
          {"NUMRES_CLI", d.NUMERO_EMP},   {"BAIRES_CLI", d.BAI_EMP},         {"CEPRES_CLI", d.CEP_EMP},
          {"TELRES_CLI", d.TEL_EMP},      {"CODIGO_IBGE", d.CODIGO_MUNICIPIO}, {"CNPJ_CLI", d.CNPJ_CLI}};
}

namespace {

// Percent-encodes byte by byte for the form body. "/" is 0x2F, so its halves 2 and 15 give "%2F",
// and "12/34" becomes "12%2F34". The unsigned char matters: a negative char would index outside
// hex.
std::string UrlEncode(const std::string& s) {
  static const char* hex = "0123456789ABCDEF";
  std::string r;
  for (unsigned char c : s) {
    if (isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      r.push_back(static_cast<char>(c));
    } else {
      r.push_back('%');
      r.push_back(hex[c >> 4]);
      r.push_back(hex[c & 15]);
    }
  }
  return r;
}

// Tabs and line breaks count as spaces, so "RUA \r\n A" becomes "RUA A". At most one space is left
// at either end for Trim.
std::string SemEspacosDuplos(std::string s) {
  std::string r;
  for (char c : s) {
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
    if (c == ' ' && !r.empty() && r.back() == ' ') continue;
    r.push_back(c);
  }
  return u::Trim(r);
}

// The text of the first bold run after the label, tags removed.
std::string ValorApos(const std::string& pagina, const std::string& rotulo) {
  // A missing label, opening tag or closing tag gives an empty string, so an absent field does not
  // stop the reading.
  size_t p = pagina.find(rotulo);
  if (p == std::string::npos) return {};
  size_t b = pagina.find("<b>", p + rotulo.size());
  if (b == std::string::npos) b = pagina.find("<B>", p + rotulo.size());
  if (b == std::string::npos) return {};
  b += 3;
  size_t e = pagina.find("</b>", b);
  if (e == std::string::npos) e = pagina.find("</B>", b);
  if (e == std::string::npos) return {};
  // Tags are stripped before entities are decoded; otherwise an escaped "<" inside a value would
  // be taken for the start of a tag.
  return u::UnescapeXml(u::DecodeLatinLetterEntities(u::StripHTML(pagina.substr(b, e - b))));
}

}  // namespace

static http::THttpRequest Pedido(const TVAZaConsultaCNPJ& c, const std::string& caminho) {
  http::THttpRequest rq;
  std::string base = c.URL;
  while (!base.empty() && base.back() == '/') base.pop_back();
  // caminho brings its own slash, which is why those ending the base were removed.
  rq.URL = base + caminho;
  rq.Timeouts = {c.TimeOut, c.TimeOut, c.TimeOut};
  rq.CABundleFile = c.CABundle;
  rq.UserAgent = "Mozilla/5.0";
  // The host decides whether a proxy is used; the default port alone does not switch it on.
  if (!c.ProxyHost.empty()) {
    rq.Proxy.Host = c.ProxyHost;
    rq.Proxy.Port = static_cast<uint16_t>(std::atoi(c.ProxyPort.c_str()));
    rq.Proxy.User = c.ProxyUser;
    rq.Proxy.Password = c.ProxyPass;
  }
  return rq;
}

std::string TVAZaConsultaCNPJ::Captcha() {
  http::THttpRequest rq = Pedido(*this, "/captcha");
  http::THttpClient cli;
  http::THttpResponse r = cli.Execute(rq);
  if (!r.Ok()) throw EConsultaCNPJ("Falha ao obter o captcha: " + r.ErrorDetail);
  if (r.StatusCode != 200) throw EConsultaCNPJ("Falha ao obter o captcha: HTTP " + std::to_string(r.StatusCode));
  std::string sc = r.Header("Set-Cookie");
  // Keeps the name and value without the attributes: "A=1; Path=/" becomes "A=1". An answer
  // without the header leaves the previous cookie in place.
  if (!sc.empty()) cookie_ = sc.substr(0, sc.find(';'));
  return r.Body;
}

bool TVAZaConsultaCNPJ::Consulta(const std::string& ACNPJ, const std::string& ACaptcha, bool ARemoverEspacosDuplos) {
  http::THttpRequest rq = Pedido(*this, "/consulta");
  rq.Method = "POST";
  rq.Headers.push_back("Content-Type: application/x-www-form-urlencoded");
  if (!cookie_.empty()) rq.Headers.push_back("Cookie: " + cookie_);
  rq.Body = "cnpj=" + UrlEncode(ACNPJ) + "&captcha=" + UrlEncode(ACaptcha);
  http::THttpClient cli;
  http::THttpResponse r = cli.Execute(rq);
  if (!r.Ok()) throw EConsultaCNPJ("Falha na consulta: " + r.ErrorDetail);
  // Returns before LerPagina, so the fields keep whatever they held.
  if (r.StatusCode != 200) return false;
  return LerPagina(r.Body, ARemoverEspacosDuplos);
}

bool TVAZaConsultaCNPJ::LerPagina(const std::string& html, bool esp) {
  std::string pagina = u::AnyToUtf8(html);
  // Cleared before the page is judged, so a page without a company does not leave the previous
  // company's values behind.
  CNPJ = RazaoSocial = Fantasia = Endereco = Numero = Complemento = CEP = Bairro = Cidade = UF = Telefone =
      CodigoIBGE = {};
  if (pagina.find("NOME EMPRESARIAL") == std::string::npos) return false;
  auto v = [&](const char* rotulo) {
    std::string s = ValorApos(pagina, rotulo);
    return esp ? SemEspacosDuplos(s) : s;
  };
  CNPJ = v("NÚMERO DE INSCRIÇÃO");
  RazaoSocial = v("NOME EMPRESARIAL");
  Fantasia = v("TÍTULO DO ESTABELECIMENTO (NOME DE FANTASIA)");
  Endereco = v("LOGRADOURO");
  // The angle brackets demand the whole label; a bare "NÚMERO" would already match "NÚMERO DE
  // INSCRIÇÃO".
  Numero = v(">NÚMERO<");
  Complemento = v("COMPLEMENTO");
  CEP = v(">CEP<");
  Bairro = v("BAIRRO/DISTRITO");
  Cidade = v("MUNICÍPIO");
  UF = v(">UF<");
  Telefone = v("TELEFONE");
  if (PesquisarIBGE && !Cidade.empty()) {
    // The first match is taken. With none, CodigoIBGE stays empty and the reading still succeeds.
    auto achadas = u::TCidadesIBGE::Instance().BuscarPorNome(Cidade, UF, true);
    if (!achadas.empty()) CodigoIBGE = std::to_string(achadas.front()->Codigo);
  }
  return !RazaoSocial.empty();
}

}  // namespace services
