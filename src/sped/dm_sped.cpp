#include "sped/dm_sped.h"

#include <charconv>
#include <cmath>
#include <filesystem>

#include "shell/dialogos/mensagens.h"
#include "platform/util/dates/datetime.h"
#include "platform/util/text/text.h"

namespace sped {

namespace util = platform::util;
using platform::db::TQuery;
using platform::db::TValue;

namespace {

const char* const kSQLEmpresa = "SELECT * FROM EMPRESA WHERE COD_EMP=:COD_EMP";

// The takers of the period's documents (cancelled and voided CT-e OS included).
const char* const kSQLClientes =
    "SELECT * FROM CLIENTE CLI\n"
    "WHERE COD_CLI IN (\n"
    "SELECT CT.cod_remetente FROM CTE CT WHERE CT.DH_EMI BETWEEN :DATA_INI AND :DATA_FIM AND COD_EMP=:COD_EMP and "
    "CT.com_tomador=0 AND ct.envio_chave is not null and ( ct.envio_status_cancelado <> 'S' or "
    "(ct.envio_status_cancelado is null ) )\n"
    ")\n"
    "OR\n"
    "COD_CLI IN (\n"
    "SELECT CT.cod_expedidor FROM CTE CT WHERE CT.DH_EMI BETWEEN :DATA_INI AND :DATA_FIM AND COD_EMP=:COD_EMP and "
    "CT.com_tomador=1 AND ct.envio_chave is not null  and ( ct.envio_status_cancelado <> 'S' or "
    "(ct.envio_status_cancelado is null ) )\n"
    ")\n"
    "OR\n"
    "COD_CLI IN (\n"
    "SELECT CT.cod_recebedor FROM CTE CT WHERE CT.DH_EMI BETWEEN :DATA_INI AND :DATA_FIM AND COD_EMP=:COD_EMP and "
    "CT.com_tomador=2  AND ct.envio_chave is not null  and ( ct.envio_status_cancelado <> 'S' or "
    "(ct.envio_status_cancelado is null ) )\n"
    ")\n"
    "OR\n"
    "COD_CLI IN (\n"
    "SELECT CT.cod_destinatario FROM CTE CT WHERE CT.DH_EMI BETWEEN :DATA_INI AND :DATA_FIM AND COD_EMP=:COD_EMP and "
    "CT.com_tomador=3  AND ct.envio_chave is not null and ( ct.envio_status_cancelado <> 'S' or "
    "(ct.envio_status_cancelado is null ) )\n"
    ")\n"
    "OR\n"
    "COD_CLI IN (\n"
    "SELECT CT.cod_tomador FROM CTE CT WHERE CT.DH_EMI BETWEEN :DATA_INI AND :DATA_FIM AND COD_EMP=:COD_EMP and "
    "CT.com_tomador=4 AND ct.envio_chave is not null  and ( ct.envio_status_cancelado <> 'S' or "
    "(ct.envio_status_cancelado is null ) )\n"
    ")\n"
    "or COD_CLI IN (\n"
    "   SELECT CTO.tomador FROM cte_os CTO\n"
    "   WHERE CTO.DH_EMISS BETWEEN :DATA_INI AND :DATA_FIM AND CTO.COD_EMP=:COD_EMP AND ( CTO.STATUS=100 or "
    "CTO.STATUS=101 or CTO.STATUS=102 )\n"
    ")\n";

const char* const kSQLCTe =
    "SELECT CT.* FROM CTE CT WHERE CT.DH_EMI BETWEEN :DATA_INI AND :DATA_FIM AND COD_EMP=:COD_EMP\n"
    " AND ct.envio_chave is not null";

// Authorised, cancelled and voided CT-e OS, and every one that went to the
// authority with its key (denied, rejected, unanswered), which the file books
// as denied or lists for repair.
const char* const kSQLCTeOS =
    "SELECT CTO.* from CTE_OS   CTO\n"
    "WHERE CTO.DH_EMISS BETWEEN :DATA_INI AND :DATA_FIM AND CTO.COD_EMP=:COD_EMP AND ( CTO.STATUS=100 or "
    "CTO.STATUS=101 or CTO.STATUS=102 or ( CTO.CHAVE is not null and CTO.CHAVE <> '' ) )";

// The authority's answers that deny the use of a CT-e: the number is spent.
bool Denegado(int cStat) { return cStat == 110 || (cStat >= 301 && cStat <= 306); }

// A "|" or a line break inside a value would split its field or its line, and
// a TAB or any other control character (C0, DEL, and the C1 range U+0080 to
// U+009F) has no place in a field: each becomes a blank (a CR LF pair one blank).
std::string TextoDoCampo(std::string v) {
  std::string r;
  r.reserve(v.size());
  for (size_t i = 0; i < v.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(v[i]);
    if (c == '\r' && i + 1 < v.size() && v[i + 1] == '\n') continue;
    if (c == 0xC2 && i + 1 < v.size() && static_cast<unsigned char>(v[i + 1]) >= 0x80 &&
        static_cast<unsigned char>(v[i + 1]) <= 0x9F) {
      r += ' ';
      ++i;
      continue;
    }
    r += c == '|' || c < 0x20 || c == 0x7F ? ' ' : static_cast<char>(c);
  }
  return r;
}

std::string Texto(const TQuery& q, std::string_view campo) { return TextoDoCampo(q.FieldByName(campo).AsString()); }
std::string Digitos(const TQuery& q, std::string_view campo) { return util::OnlyNumber(Texto(q, campo)); }
int Inteiro(const TQuery& q, std::string_view campo) {
  const std::string d = Digitos(q, campo);
  return d.empty() ? 0 : q.FieldByName(campo).AsInteger();
}
Currency Valor(const TQuery& q, std::string_view campo) { return Dinheiro(q.FieldByName(campo)); }

// "CTE" + the customer code left-filled to 10 characters.
std::string CodPart(const std::string& codigo) { return "CTE" + util::PadLeft(codigo, 10, '0'); }

// The customer code of a column, empty when the column names no customer.
std::string CodCliente(const TValue& v) {
  if (v.IsNull()) return {};
  const std::string t = util::Trim(v.AsString());
  return t.empty() || t == "0" ? std::string() : t;
}

// The amount the reduced base leaves untaxed: the operation's amount times the
// reduction percentage, rounded once to cents, half away from zero.
Currency ValorReducao(Currency operacao, const TValue& percentual) {
  const Currency p = Dinheiro(percentual);
  if (p.Raw() == 0) return {};
  const __int128 produto = static_cast<__int128>(operacao.Raw()) * p.Raw();  // scale 10^8 of percent: cents
  const __int128 metade = produto >= 0 ? 50000000 : -50000000;
  const int64_t centavos = static_cast<int64_t>((produto + metade) / 100000000);
  return Currency::FromRaw(centavos * (Currency::Scale / 100));
}

// The CST of the file: "SN" counts as "00", three characters.
std::string CstIcms(const std::string& cst) { return util::PadLeft(util::ReplaceAll(cst, "SN", "00", true), 3, '0'); }

}  // namespace

Currency Dinheiro(double valor) {
  if (!std::isfinite(valor)) return {};
  // The shortest text that reads back as this double is the decimal the user
  // typed (1.005 stays 1.005, not 1.00499...); round that text, not the binary value.
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(valor), std::chars_format::fixed);
  std::string_view t(buf, static_cast<size_t>(r.ptr - buf));
  const size_t ponto = t.find('.');
  std::string_view inteira = t.substr(0, ponto);
  std::string_view fracao = ponto == std::string_view::npos ? std::string_view() : t.substr(ponto + 1);
  int64_t centavos = 0;
  for (char c : inteira) centavos = centavos * 10 + (c - '0');
  for (size_t i = 0; i < 2; ++i) centavos = centavos * 10 + (i < fracao.size() ? fracao[i] - '0' : 0);
  if (fracao.size() > 2 && fracao[2] >= '5') ++centavos;
  return Currency::FromRaw((valor < 0 ? -centavos : centavos) * (Currency::Scale / 100));
}

Currency Dinheiro(const TValue& valor) { return valor.IsNull() ? Currency() : Dinheiro(valor.AsFloat()); }

std::string CEP8(const std::string& cep, const std::string& quem) {
  const std::string d = util::OnlyNumber(cep);
  if (d.size() > 8)
    throw EVAZaSPEDFiscalException("O CEP \"" + cep + "\" de " + quem + " não tem 8 dígitos: corrija o cadastro.");
  return d.empty() ? d : util::PadLeft(d, 8, '0');
}

TDMSped::TDMSped(platform::db::TDatabase& conec, app::IAskInform& ai, std::function<int32_t()> codEmpresa)
    : conec_(conec), ai_(ai), codEmpresa_(std::move(codEmpresa)), EFD_(std::make_unique<TVAZaSPEDFiscal>()) {
  EFD_->SetDelimitador("|");
  EFD_->SetReplaceDelimitador(false);
  EFD_->SetTrimString(true);
  EFD_->SetCurMascara("#0.00");
  // The writer's findings are kept for the user to read after the generation.
  EFD_->SetOnError([this](const std::string& m) { achados_.push_back(m); });
  platform::db::TTransaction& tr = conec_.DefaultTransaction();
  QEmpresa_ = std::make_unique<TQuery>(tr, kSQLEmpresa);
  QClientes_ = std::make_unique<TQuery>(tr, kSQLClientes);
  QCTe_ = std::make_unique<TQuery>(tr, kSQLCTe);
  QCTeOS_ = std::make_unique<TQuery>(tr, kSQLCTeOS);
}

TDMSped::~TDMSped() = default;

void TDMSped::GerarSpedFiscal(TDateTime aDataIni, TDateTime aDataFim, const std::string& Arquivo,
                              IProgressoSped& Progresso) {
  try {
    Gera(aDataIni, aDataFim, Arquivo, Progresso);
  } catch (...) {
    // A started file would otherwise block the next start and keep its part
    // under the temporary name; the register trees go with it.
    EFD_->CancelaGeracao();
    QCTe_->Close();
    throw;
  }
}

void TDMSped::AbrePeriodo(TQuery& q, TDateTime aDataIni, TDateTime aDataFim) {
  q.Close();
  q.ParamByName("DATA_INI") = aDataIni;
  q.ParamByName("DATA_FIM") = aDataFim;
  q.ParamByName("COD_EMP") = codEmpresa_();
  q.Open();
}

// The rows a query will give, for the progress bar: the same statement counted.
int TDMSped::Conta(TQuery& q) {
  TQuery c(q.Transaction(), "SELECT COUNT(*) FROM (" + q.SQL() + ")");
  for (const char* p : {"DATA_INI", "DATA_FIM", "COD_EMP"})
    if (const auto* v = q.Params().Find(p)) c.ParamByName(p) = v->Value();
  c.Open();
  return c.Eof() ? 0 : c.Field(0).AsInteger();
}

void TDMSped::Gera(TDateTime aDataIni, TDateTime aDataFim, const std::string& Arquivo, IProgressoSped& Progresso) {
  TVAZaSPEDFiscal& efd = *EFD_;
  pendencias_.clear();
  achados_.clear();
  referidos_.clear();
  // COD_VER follows the period's start; a period outside the published table
  // would give a file the authority refuses.
  const auto versao = VersaoLeiauteDoPeriodo(aDataIni);
  if (!versao)
    throw EVAZaSPEDFiscalException("Não há versão do leiaute do SPED Fiscal para um período iniciado em " +
                                   util::FormatDateTime("dd/mm/yyyy", aDataIni) +
                                   " (versões conhecidas: de 2009 a 2026). O arquivo não foi gerado.");
  versao_ = *versao;
  efd.Bloco_0().LimpaRegistros();
  efd.Bloco_D().LimpaRegistros();
  Progresso.Posicao(0);
  Progresso.Status("Iniciando Geração");

  QEmpresa_->Close();
  QEmpresa_->ParamByName("COD_EMP") = codEmpresa_();
  QEmpresa_->Open();

  const std::filesystem::path caminho(Arquivo);
  std::string pasta = caminho.parent_path().string();
  if (!pasta.empty() && pasta.back() != '/') pasta += '/';
  efd.SetPath(pasta);
  std::string nome = caminho.filename().string();
  if (caminho.extension().string().find("txt") == std::string::npos) nome += ".txt";
  efd.SetArquivo(nome);
  // No box names the file here: it is not written yet, and may never be. The
  // screen names it once it exists.

  efd.Bloco_0().LimpaRegistros();
  efd.Bloco_D().LimpaRegistros();
  efd.SetDT_INI(aDataIni);
  efd.SetDT_FIN(aDataFim);

  // Openings and the fixed registers.
  efd.Bloco_0().Registro0001New().IND_MOV = TVAZaIndMov::imComDados;
  efd.Bloco_1().Registro1001New().IND_MOV = TVAZaIndMov::imComDados;
  {
    TRegistro1010& r = efd.Bloco_1().Registro1010New();
    for (std::string* i : {&r.IND_EXP, &r.IND_CCRF, &r.IND_COMB, &r.IND_USINA, &r.IND_VA, &r.IND_EE, &r.IND_CART,
                           &r.IND_FORM, &r.IND_AER, &r.IND_GIAF1, &r.IND_GIAF3, &r.IND_GIAF4,
                           &r.IND_REST_RESSARC_COMPL_ICMS})
      *i = "N";
  }
  efd.Bloco_C().RegistroC001New().IND_MOV = TVAZaIndMov::imSemDados;
  efd.Bloco_E().RegistroE001New().IND_MOV = TVAZaIndMov::imSemDados;
  efd.Bloco_G().RegistroG001New().IND_MOV = TVAZaIndMov::imSemDados;
  const util::TDateTimeParts fim = util::DecodeDateTime(aDataFim);
  if (fim.Month == 2) {
    efd.Bloco_H().RegistroH001New().IND_MOV = TVAZaIndMov::imComDados;
    TRegistroH005& h = efd.Bloco_H().RegistroH005New();
    h.DT_INV = aDataFim;
    h.VL_INV = Currency();
    h.MOT_INV = TVAZaMotInv::miFinalPeriodo;
  } else {
    efd.Bloco_H().RegistroH001New().IND_MOV = TVAZaIndMov::imSemDados;
  }
  efd.Bloco_K().RegistroK001New().IND_MOV = TVAZaIndMov::imSemDados;
  {
    TRegistroE100& e = efd.Bloco_E().RegistroE100New();
    e.DT_INI = aDataIni;
    e.DT_FIN = aDataFim;
  }

  efd.IniciaGeracao();
  Empresa(aDataIni, aDataFim);

  AbrePeriodo(*QCTe_, aDataIni, aDataFim);
  AbrePeriodo(*QCTeOS_, aDataIni, aDataFim);
  AbrePeriodo(*QClientes_, aDataIni, aDataFim);
  const int cte = Conta(*QCTe_), cteos = Conta(*QCTeOS_), clientes = Conta(*QClientes_);
  const int total = cte + clientes + cteos;
  // A bar whose maximum is 0 would spin for ever on an empty period.
  Progresso.Maximo(total > 0 ? total : 1);

  // The documents come first: they say which customers the file refers to,
  // and 0150 carries those and no other.
  Currency TotalICMS;
  for (; !QCTe_->Eof(); QCTe_->Next()) {
    TotalICMS += CTe();
    Progresso.Avanca();
    Progresso.ProcessaEventos();
  }
  for (; !QCTeOS_->Eof(); QCTeOS_->Next()) {
    TotalICMS += CTeOS();
    Progresso.Avanca();
    Progresso.ProcessaEventos();
  }
  efd.Bloco_D().RegistroD001New().IND_MOV = efd.Bloco_D().RegistroD001().RegistroD100.Count() == 0
                                                ? TVAZaIndMov::imSemDados
                                                : TVAZaIndMov::imComDados;

  for (; !QClientes_->Eof(); QClientes_->Next()) {
    const auto r = referidos_.find(util::Trim(QClientes_->FieldByName("COD_CLI").AsString()));
    if (r != referidos_.end()) {
      Participante();
      referidos_.erase(r);
    }
    Progresso.Avanca();
    Progresso.ProcessaEventos();
  }
  // A COD_PART without its 0150 is refused by the authority.
  if (!referidos_.empty()) {
    const auto& [codigo, documento] = *referidos_.begin();
    throw EVAZaSPEDFiscalException("O " + documento + " tem como tomador o cliente " + codigo +
                                   ", que não está no cadastro de clientes: corrija o documento e gere o SPED novamente.");
  }

  // The assessment of the period.
  efd.Bloco_E().RegistroE001New().IND_MOV = TVAZaIndMov::imComDados;
  TRegistroE110& e110 = efd.Bloco_E().RegistroE110New();
  e110.VL_TOT_DEBITOS = TotalICMS;
  e110.VL_ICMS_RECOLHER = TotalICMS;
  e110.VL_SLD_APURADO = TotalICMS;
  TRegistroE116& e116 = efd.Bloco_E().RegistroE116New();
  e116.COD_OR = "000";
  e116.VL_OR = TotalICMS;
  const util::TDateTimeParts ini = util::DecodeDateTime(aDataIni);
  e116.DT_VCTO = ini.Month == 12 ? util::EncodeDate(ini.Year + 1, 1, 15) : util::EncodeDate(ini.Year, ini.Month + 1, 15);
  e116.COD_REC = Texto(*QEmpresa_, "SPED_COD_RECEITAS");
  e116.IND_PROC = TVAZaOrigemProcesso::opNenhum;
  e116.MES_REF = util::FormatDateTime("mmyyyy", aDataIni);

  QCTe_->Close();
  efd.SaveFileTXT();
  efd.Bloco_0().LimpaRegistros();
  efd.Bloco_D().LimpaRegistros();
  Progresso.Posicao(total > 0 ? total : 1);
  Progresso.Status("Concluido...");
}

void TDMSped::Empresa(TDateTime aDataIni, TDateTime aDataFim) {
  const TQuery& q = *QEmpresa_;
  TBloco_0& b = EFD_->Bloco_0();
  const std::string razao = Texto(q, "RAZAO_EMP");

  TRegistro0000& r0 = b.Registro0000New();
  r0.COD_VER = versao_;
  r0.DT_INI = aDataIni;
  r0.DT_FIN = aDataFim;
  r0.COD_FIN = TVAZaCodFin::raOriginal;
  r0.NOME = razao;
  r0.CNPJ = Digitos(q, "CNPJ_EMP");
  r0.UF = Texto(q, "EST_EMP");
  r0.IE = Digitos(q, "INSC_EMP");
  r0.COD_MUN = Inteiro(q, "CODIGO_MUNICIPIO");
  r0.IM = Digitos(q, "INSCRICAO_MUNICIPAL");
  const std::string perfil = util::UpperCase(util::Trim(Texto(q, "PERFIL_EFD")));
  r0.IND_PERFIL = perfil == "B"   ? TVAZaIndPerfil::pfPerfilB
                  : perfil == "C" ? TVAZaIndPerfil::pfPerfilC
                                  : TVAZaIndPerfil::pfPerfilA;
  r0.IND_ATIV = TVAZaIndAtiv::atOutros;

  std::string email = Texto(q, "EMAIL_CONTADOR");
  if (util::Trim(email).empty()) email = padroes_.email;

  TRegistro0005& r5 = b.Registro0005New();
  r5.FANTASIA = Texto(q, "FANTASIA_EMP");
  r5.CEP = CEP8(Texto(q, "CEP_EMP"), "empresa " + razao);
  r5.ENDERECO = Texto(q, "END_EMP");
  r5.NUM = Texto(q, "NUMERO_EMP");
  r5.COMPL.clear();
  r5.BAIRRO = Texto(q, "BAI_EMP");
  r5.FONE = Digitos(q, "TEL_EMP");
  r5.FAX = Digitos(q, "FAX_EMP");
  r5.EMAIL = email;

  TRegistro0100& r1 = b.Registro0100New();
  if (!util::Trim(Digitos(q, "CPF_CONTADOR")).empty()) {
    r1.NOME = Texto(q, "NOME_CONTADOR");
    r1.CPF = Digitos(q, "CPF_CONTADOR");
    r1.CRC = Digitos(q, "CRC_CONTADOR");
    r1.CNPJ = Digitos(q, "CNPJ_CONTADOR");
    r1.CEP = CEP8(Texto(q, "CEP_CONTADOR"), "contador " + r1.NOME);
    r1.ENDERECO = Texto(q, "END_CONTADOR");
    r1.NUM = Texto(q, "NUMERO_CONTADOR");
    r1.BAIRRO = Texto(q, "BAIRRO_CONTADOR");
    r1.FONE = Digitos(q, "TEL_CONTADOR");
    r1.FAX = Digitos(q, "FAX_CONTADOR");
    r1.COD_MUN = Inteiro(q, "CODIGO_MUNICIPIO_CONTADOR");
  } else {
    r1.NOME = razao;
    r1.CNPJ = Digitos(q, "CNPJ_EMP");
    r1.CRC = padroes_.crc;
    r1.CPF = padroes_.cpf;
    r1.CEP = r5.CEP;
    r1.ENDERECO = Texto(q, "END_EMP");
    r1.NUM = Texto(q, "NUMERO_EMP");
    r1.BAIRRO = Texto(q, "BAI_EMP");
    r1.FONE = Digitos(q, "TEL_EMP");
    r1.FAX = Digitos(q, "FAX_EMP");
    r1.COD_MUN = r0.COD_MUN;
  }
  r1.COMPL.clear();
  r1.EMAIL = email;
}

void TDMSped::Participante() {
  const TQuery& q = *QClientes_;
  TRegistro0150& r = EFD_->Bloco_0().Registro0150New();
  r.COD_PART = CodPart(util::Trim(q.FieldByName("COD_CLI").AsString()));
  r.NOME = Texto(q, "NOME_CLI");
  r.COD_PAIS = Texto(q, "COD_PAIS");
  if (r.COD_PAIS.empty()) r.COD_PAIS = "1058";
  const std::string doc = Digitos(q, "CNPJ_CLI");
  if (doc.size() > 11) {
    r.CNPJ = doc;
    r.IE = Digitos(q, "DOC_CLI");
  } else {
    r.CPF = doc;
  }
  r.COD_MUN = Inteiro(q, "CODIGO_IBGE");
  // The writer would print "0000000" for a Brazilian party without its
  // municipality, which the authority refuses: the clerk fixes the customer.
  if (r.COD_MUN == 0 && (r.COD_PAIS == "1058" || r.COD_PAIS == "01058"))
    throw EVAZaSPEDFiscalException("O cliente " + Texto(q, "COD_CLI") + " - " + r.NOME +
                                   " não tem o código IBGE do município: corrija o cadastro e gere o SPED novamente.");
  r.ENDERECO = Texto(q, "ENDRES_CLI");
  r.NUM = Texto(q, "NUMRES_CLI");
  r.COMPL.clear();
  r.BAIRRO = Texto(q, "BAIRES_CLI");
}

// "CT-e série 1 nº 105 de 08/03/2024": how the messages name a document.
std::string TDMSped::Documento(const TQuery& q, const TModeloD100& m) const {
  const TValue dh = q.FieldByName(m.DT_DOC);
  return std::string(m.nome) + " série " + Texto(q, "SERIE") + " nº " + Texto(q, "NUMERO") +
         (dh.IsNull() ? std::string() : " de " + util::FormatDateTime("dd/mm/yyyy", dh.AsTDateTime()));
}

// A document that went to the authority without an authorisation is no
// fiscal document yet: it stays out of the file, listed for the user to settle.
void TDMSped::Pendente(const std::string& documento, const std::string& chave, const std::string& situacao) {
  pendencias_.push_back(documento + (chave.empty() ? std::string() : " (chave " + chave + ")") + ": " + situacao +
                        ". Ficou fora do arquivo: consulte-o na SEFAZ, corrija a situação e gere o SPED novamente "
                        "antes de entregá-lo.");
}

std::string TDMSped::Tomador(const std::string& codigo, const std::string& documento) {
  if (codigo.empty())
    throw EVAZaSPEDFiscalException("O " + documento +
                                   " não tem o código do tomador do serviço: corrija o documento e gere o SPED novamente.");
  referidos_.emplace(codigo, documento);
  return CodPart(codigo);
}

// Where each model keeps what its D100 and D190 read; the series and number
// columns are SERIE and NUMERO in both.
const TDMSped::TModeloD100 TDMSped::kCTe{"CT-e", "57", "DH_EMI", "VALOR_PRESTACAO", "INI_IBGE", "FIM_IBGE",
                                        "V_ICMS", "BC", "CST", "P_ICMS", "PC_RED_BC"};
const TDMSped::TModeloD100 TDMSped::kCTeOS{"CT-e OS", "67", "DH_EMISS", "VALOR_PREST", "MUN_INI", "MUN_FIM",
                                          "IMP_VICMS", "IMP_BC", "IMP_CST", "IMP_PICMS", "IMP_PREDBC"};

// The D100 of one document and, when it is regular, its D190: one heading for
// every model. Returns the ICMS the document adds to the period.
Currency TDMSped::LancaD100(const TQuery& q, const TModeloD100& m, const TDocumentoD100& doc) {
  TRegistroD100& d = EFD_->Bloco_D().RegistroD100New();
  d.IND_OPER = TVAZaIndOper::tpSaidaPrestacao;
  d.IND_EMIT = TVAZaIndEmit::edEmissaoPropria;
  d.COD_MOD = m.COD_MOD;
  d.IND_FRT = TVAZaIndFrt::tfNenhum;
  d.SER = Texto(q, "SERIE");
  d.NUM_DOC = Texto(q, "NUMERO");
  d.COD_SIT = doc.sit;
  if (doc.sit != TVAZaCodSit::sdDoctoNumInutilizada) d.CHV_CTE = doc.chave;
  if (doc.sit != TVAZaCodSit::sdRegular) return {};

  d.IND_FRT = TVAZaIndFrt::tfSemCobrancaFrete;
  d.COD_PART = doc.part;
  d.DT_DOC = q.FieldByName(m.DT_DOC).AsTDateTime();
  d.DT_A_P = d.DT_DOC;
  d.VL_SERV = Valor(q, m.VL_SERV);
  d.COD_MUN_ORIG = Texto(q, m.COD_MUN_ORIG);
  d.COD_MUN_DEST = Texto(q, m.COD_MUN_DEST);
  d.TP_CT_e = doc.tipo;
  d.CHV_CTE_REF = doc.chaveRef;
  d.VL_ICMS = Valor(q, m.VL_ICMS);
  d.VL_BC_ICMS = Valor(q, m.VL_BC_ICMS);
  d.VL_DOC = d.VL_SERV;

  TRegistroD190& a = EFD_->Bloco_D().RegistroD190New();
  a.CST_ICMS = CstIcms(Texto(q, m.CST_ICMS));
  a.SetCFOP(Texto(q, "CFOP"));
  a.ALIQ_ICMS = Valor(q, m.ALIQ_ICMS);
  a.VL_OPR = d.VL_SERV;
  a.VL_BC_ICMS = d.VL_BC_ICMS;
  a.VL_ICMS = d.VL_ICMS;
  a.VL_RED_BC = ValorReducao(a.VL_OPR, q.FieldByName(m.PC_RED_BC));
  return a.VL_ICMS;
}

Currency TDMSped::CTe() {
  const TQuery& q = *QCTe_;
  TDocumentoD100 doc;
  doc.chave = Texto(q, "ENVIO_CHAVE");
  if (Texto(q, "ENVIO_STATUS_CANCELADO") == "S") {
    doc.sit = Texto(q, "JUSTIFICA_CANCEL") == "INUTILIZADA" ? TVAZaCodSit::sdDoctoNumInutilizada
                                                            : TVAZaCodSit::sdCancelado;
  } else if (Texto(q, "ENVIO_STATUS_RECEBIDO") == "S") {
    if (util::Trim(Texto(q, "PROTOCOLO")).empty()) {
      Pendente(Documento(q, kCTe), doc.chave, "consta como autorizado, mas sem o protocolo de autorização");
      return {};
    }
    doc.sit = TVAZaCodSit::sdRegular;
  } else if (Texto(q, "ENVIO_STATUS_TRANSMITIDA") == "S") {
    // Sent and kept without authorisation: the authority denied it.
    doc.sit = TVAZaCodSit::sdDoctoDenegado;
  } else {
    Pendente(Documento(q, kCTe), doc.chave, "enviado sem autorização (rejeitado ou sem resposta da SEFAZ)");
    return {};
  }

  if (doc.sit == TVAZaCodSit::sdRegular) {
    static const char* const kTomador[] = {"COD_REMETENTE", "COD_EXPEDIDOR", "COD_RECEBEDOR", "COD_DESTINATARIO",
                                           "COD_TOMADOR"};
    const TValue com = q.FieldByName("COM_TOMADOR");
    const int tomador = com.IsNull() ? -1 : com.AsInteger(-1);
    doc.part = Tomador(tomador >= 0 && tomador <= 4 ? CodCliente(q.FieldByName(kTomador[tomador])) : std::string(),
                       Documento(q, kCTe));
    doc.tipo = Texto(q, "MODO");
    const int modo = q.FieldByName("MODO").AsInteger();
    if (modo == 1 || modo == 2) doc.chaveRef = Texto(q, "CHAVE_REF");
  }
  return LancaD100(q, kCTe, doc);
}

Currency TDMSped::CTeOS() {
  const TQuery& q = *QCTeOS_;
  TDocumentoD100 doc;
  doc.chave = Texto(q, "CHAVE");
  const TValue st = q.FieldByName("STATUS");
  const int status = st.IsNull() ? 0 : st.AsInteger(0);
  if (status == 100) doc.sit = TVAZaCodSit::sdRegular;
  else if (status == 101) doc.sit = TVAZaCodSit::sdCancelado;
  else if (status == 102) doc.sit = TVAZaCodSit::sdDoctoNumInutilizada;
  else if (Denegado(status) || Texto(q, "STATUS_TRANSMITIDA") == "S") doc.sit = TVAZaCodSit::sdDoctoDenegado;
  else {
    Pendente(Documento(q, kCTeOS), doc.chave,
             status == 0 ? std::string("enviado sem resposta da SEFAZ")
                         : "rejeitado pela SEFAZ (status " + std::to_string(status) + ")");
    return {};
  }
  if (doc.sit == TVAZaCodSit::sdRegular) {
    doc.part = Tomador(CodCliente(q.FieldByName("TOMADOR")), Documento(q, kCTeOS));
    doc.tipo = "0";
  }
  return LancaD100(q, kCTeOS, doc);
}

std::vector<std::string> TDMSped::Avisos() const {
  std::vector<std::string> r = pendencias_;
  r.insert(r.end(), achados_.begin(), achados_.end());
  return r;
}

}  // namespace sped
