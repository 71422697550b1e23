#include "platform/ui/numeros.h"

#include <charconv>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <QStringList>

namespace platform::ui {

namespace {

bool SoDigitos(const QString& s) {
  for (QChar c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// "8.500" or "1.234.567": a first group of one to three digits that does not
// start with 0, then groups of exactly three.
bool Agrupado(const QString& s) {
  const QStringList g = s.split('.');
  if (g.size() < 2 || g[0].isEmpty() || g[0].size() > 3 || g[0][0] == '0') return false;
  for (const QString& p : g)
    if (!SoDigitos(p)) return false;
  for (qsizetype i = 1; i < g.size(); ++i)
    if (g[i].size() != 3) return false;
  return true;
}

}  // namespace

const QLocale& LocaleBR() {
  static const QLocale l(QLocale::Portuguese, QLocale::Brazil);
  return l;
}

bool Vazio(const QString& texto) { return texto.trimmed().isEmpty(); }

std::optional<double> LeNumero(const QString& texto, const TFormatoNumero& f) {
  QString t = texto.trimmed();
  if (t.isEmpty()) return {};
  bool neg = false;
  if (t.startsWith('-')) {
    if (!f.negativo) return {};
    neg = true;
    t.remove(0, 1);
  }
  for (QChar c : t)
    if (!(c.isDigit() && c.unicode() < 128) && c != '.' && c != ',') return {};
  QString inteira, fracao;
  const qsizetype virgulas = t.count(',');
  if (virgulas > 1) return {};
  if (virgulas == 1) {
    const qsizetype v = t.indexOf(',');
    inteira = t.left(v);
    fracao = t.mid(v + 1);
    if (fracao.contains('.')) return {};
    if (inteira.contains('.')) {
      if (!Agrupado(inteira)) return {};
      inteira.remove('.');
    }
  } else if (t.contains('.')) {
    if (Agrupado(t)) {
      inteira = t;
      inteira.remove('.');
    } else if (t.count('.') == 1) {
      // A lone point that cannot be a thousands point is a decimal point.
      const qsizetype p = t.indexOf('.');
      inteira = t.left(p);
      fracao = t.mid(p + 1);
    } else {
      return {};
    }
  } else {
    inteira = t;
  }
  if (inteira.isEmpty() && fracao.isEmpty()) return {};
  while (fracao.endsWith('0')) fracao.chop(1);
  QString significativa = inteira;
  while (significativa.startsWith('0')) significativa.remove(0, 1);
  if (significativa.size() > f.inteiros || fracao.size() > f.decimais) return {};
  const std::string s = (inteira.isEmpty() ? QString("0") : inteira).toStdString() +
                        (fracao.isEmpty() ? std::string() : "." + fracao.toStdString());
  double v = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(v)) return {};
  return neg && v != 0 ? -v : v;
}

std::optional<double> LeNumero(const std::string& texto, const TFormatoNumero& f) {
  return LeNumero(QString::fromStdString(texto), f);
}

QString MostraNumero(double v, int decimais) {
  if (!std::isfinite(v)) v = 0;
  QString s = LocaleBR().toString(v, 'f', decimais);
  // No "-0,00".
  if (s.startsWith('-') && LeNumero(s.mid(1), {decimais, 30, false}) == 0.0) s.remove(0, 1);
  return s;
}

QString MostraNumero(double v, const TFormatoNumero& f) {
  QString s = MostraNumero(v, f.decimais);
  const int minimos = f.minimos < 0 ? f.decimais : std::min(f.minimos, f.decimais);
  const qsizetype virgula = s.indexOf(',');
  if (virgula < 0) return s;
  while (s.size() - virgula - 1 > minimos && s.endsWith('0')) s.chop(1);
  if (s.endsWith(',')) s.chop(1);
  return s;
}

QString MostraNumeroEdicao(double v, int decimais) {
  QString s = MostraNumero(v, decimais);
  s.remove('.');
  return s;
}

std::optional<QDate> LeData(const QString& texto) { return LeData(texto, QDate::currentDate()); }

std::optional<QDate> LeData(const QString& texto, const QDate& hoje) {
  const QString t = texto.trimmed();
  if (t.isEmpty()) return {};
  QString d, m, a;
  if (t.contains('/')) {
    const QStringList p = t.split('/');
    if (p.size() != 3) return {};
    d = p[0];
    m = p[1];
    a = p[2];
    if (d.isEmpty() || d.size() > 2 || m.isEmpty() || m.size() > 2 || (a.size() != 2 && a.size() != 4)) return {};
  } else if (t.size() == 8 || t.size() == 6) {
    d = t.left(2);
    m = t.mid(2, 2);
    a = t.mid(4);
  } else {
    return {};
  }
  if (!SoDigitos(d) || !SoDigitos(m) || !SoDigitos(a)) return {};
  if (a.size() == 4) {
    const QDate r(a.toInt(), m.toInt(), d.toInt());
    if (a.toInt() < 1900 || !r.isValid()) return {};
    return r;
  }
  // Two digits: of the centuries around today, the one nearest to it, but no
  // further ahead than 20 years (a birth date of 1999 is no date of 2099).
  const int seculo = hoje.year() / 100 * 100;
  const QDate limite = hoje.addYears(20);
  std::optional<QDate> melhor;
  for (int s : {seculo - 100, seculo, seculo + 100}) {
    const QDate r(s + a.toInt(), m.toInt(), d.toInt());
    if (!r.isValid() || r > limite) continue;
    if (!melhor || std::abs(r.daysTo(hoje)) < std::abs(melhor->daysTo(hoje))) melhor = r;
  }
  return melhor;
}

std::optional<QDateTime> LeDataHora(const QString& texto, const QTime& hora) {
  const QString t = texto.trimmed();
  QString data = t, tempo;
  if (const qsizetype b = t.indexOf(' '); b >= 0) {
    data = t.left(b);
    tempo = t.mid(b + 1).trimmed();
  } else if (!t.contains('/') && (t.size() == 12 || t.size() == 14)) {
    // All digits: the date's eight, then hours, minutes and maybe seconds.
    data = t.left(8);
    tempo = t.mid(8);
  }
  const auto d = LeData(data);
  if (!d) return {};
  if (tempo.isEmpty()) return QDateTime(*d, hora.isValid() ? hora : QTime(0, 0));
  QTime h;
  for (const char* f : {"HH:mm:ss", "HH:mm", "HHmmss", "HHmm"}) {
    h = QTime::fromString(tempo, f);
    if (h.isValid()) break;
  }
  if (!h.isValid()) return {};
  return QDateTime(*d, h);
}

QString MostraData(const QDate& d) { return d.isValid() ? d.toString("dd/MM/yyyy") : QString(); }

QString MostraDataHora(const QDateTime& d, bool segundos) {
  return d.isValid() ? d.toString(segundos ? "dd/MM/yyyy HH:mm:ss" : "dd/MM/yyyy HH:mm") : QString();
}

QString MsgNumeroInvalido(const QString& campo, const QString& texto) {
  return QString("O valor \"%1\" não é um número válido para o campo \"%2\".").arg(texto.trimmed(), campo.trimmed());
}

QString MsgHoraInvalida(const QString& campo, const QString& texto) {
  return QString("\"%1\" não é uma hora válida para o campo \"%2\".").arg(texto.trimmed(), campo.trimmed());
}

QString MsgIncompleto(const QString& campo, const QString& texto) {
  return QString("\"%1\" está incompleto no campo \"%2\": preencha-o todo ou deixe-o vazio.")
      .arg(texto.trimmed(), campo.trimmed());
}

QString MsgDataInvalida(const QString& campo, const QString& texto) {
  return QString("\"%1\" não é uma data válida para o campo \"%2\".").arg(texto.trimmed(), campo.trimmed());
}

}  // namespace platform::ui
