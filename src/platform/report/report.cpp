/*
 * Turns a report built from bands of controls into pages of stored drawing steps, then plays those
 * pages on a preview, a printer or a PDF writer. Preparing a report asks its callbacks for
 * records, places bands from top to bottom and takes a snapshot of the visible controls: a closure
 * holding copies of what it will draw. Rendering replays the closures under a scale from template
 * pixels to device dots, handing them the page number and page count, which are known by then.
 * Text is measured on one fixed device at the template's resolution, so line breaks and heights do
 * not depend on the output. Pages must therefore be prepared before they are rendered, and a
 * change to a control after that shows up after the next preparation.
 */
#include "platform/report/report.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QDateTime>
#include <QStandardPaths>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImageReader>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QAction>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrinter>
#include <QPrinterInfo>
#include <QToolBar>
#include <QScreen>

#include "platform/report/report_internal.h"
#include "platform/util/files/files.h"

namespace platform::report {

// ---- Application and fonts --------------------------------------------------

namespace {

const char* const kFontDir = "/usr/share/fonts/truetype/liberation/";

// The three families the layouts' fonts are drawn in: Sans, Serif and Mono.
QString families[3] = {QStringLiteral("Liberation Sans"), QStringLiteral("Liberation Serif"),
                       QStringLiteral("Liberation Mono")};

// Bumped whenever PrintFontBytes writes other bytes, so older kept copies are
// not taken for current ones.
constexpr int kPreparedFormat = 1;

// The folder where the prepared fonts are kept between processes: preparing
// them costs far more than the rest of a first print.
QString PreparedFontFolder() {
  // The generic cache folder does not depend on the application's name, so different programs of
  // one user share the prepared fonts. An empty answer means there is nowhere to keep them, and
  // LoadPreparedFace then prepares the face in memory without writing a file.
  const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
  return cache.isEmpty() ? QString() : cache + "/Dunel/fontes";
}

// One face of a family under its own name: the kept copy when there is one
// for this very file, else the file prepared now (and kept for the next
// process). -1 when it cannot be loaded so.
int LoadPreparedFace(const QString& path, const std::string& own) {
  const QFileInfo info(path);
  if (!info.isFile()) return -1;
  const QString folder = PreparedFontFolder();
  // The name identifies the exact source file: LiberationSans-Regular.ttf with 1000 bytes,
  // modified at millisecond 5000, is kept as LiberationSans-Regular-1000-5000-1.ttf. A replaced
  // source file or a raised kPreparedFormat leads to another name, so an outdated copy is no
  // longer found.
  const QString kept = folder.isEmpty() ? QString()
                                        : QStringLiteral("%1/%2-%3-%4-%5.ttf")
                                              .arg(folder, info.completeBaseName())
                                              .arg(info.size())
                                              .arg(info.lastModified().toMSecsSinceEpoch())
                                              .arg(kPreparedFormat);
  const QString family = QString::fromStdString(own);
  // A valid id is not enough. PrintFontBytes hands back the font unchanged when it cannot read its
  // tables, and such a font loads well but under its installed name; checking the family tells the
  // two apart.
  auto loaded = [&](int id) { return id >= 0 && QFontDatabase::applicationFontFamilies(id).contains(family); };
  if (!kept.isEmpty() && QFileInfo::exists(kept)) {
    const int id = QFontDatabase::addApplicationFont(kept);
    if (loaded(id)) return id;
    if (id >= 0) QFontDatabase::removeApplicationFont(id);
    QFile::remove(kept);  // damaged: prepared again below
  }
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return -1;
  const QByteArray bytes = QByteArray::fromStdString(PrintFontBytes(file.readAll().toStdString(), own));
  const int id = QFontDatabase::addApplicationFontFromData(bytes);
  // The id may be valid here and still belong to a face under another name. Those bytes are not
  // kept, and LoadOneFace checks the family again and unloads the face.
  if (!loaded(id)) return id;
  if (!kept.isEmpty() && QDir().mkpath(folder)) {
    // Another process may be writing the same copy: each writes its own
    // file and renames it into place.
    const QString tmp = kept + "." + QString::number(QCoreApplication::applicationPid()) + ".tmp";
    QFile out(tmp);
    // A short write or a failed flush must not become the kept copy, since later processes would
    // load it. QFile::rename does not overwrite: when another process has put its copy in place
    // first, the rename fails, that copy stays and this temporary file goes. Whatever happens
    // here, the face is already loaded from memory.
    if (out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.flush()) {
      out.close();
      if (!QFile::rename(tmp, kept)) QFile::remove(tmp);
    } else {
      out.close();
      QFile::remove(tmp);
    }
  }
  return id;
}

// Indexed by the family number of KindOf. The words are also parts of the file names and of the
// engine's own family names, so a changed order or spelling changes which file is loaded.
const char* const kKinds[] = {"Sans", "Serif", "Mono"};
// Indexed by a style number in which bold adds 1 and italic adds 2, as FamilyOf builds it: bold
// italic is 1 + 2 = 3, which leads to files such as LiberationSans-BoldItalic.ttf.
const char* const kStyles[] = {"Regular", "Bold", "Italic", "BoldItalic"};

// The family a layout font name is drawn in: 0 Sans, 1 Serif, 2 Mono.
int KindOf(const std::string& name) {
  // The lower-cased name is searched for parts, with the Mono words tried first: "Courier New"
  // gives 2, "Times New Roman" gives 1, and a name with none of the four words, such as "Arial" or
  // an empty one, gives 0.
  const QString n = QString::fromStdString(name).toLower();
  return n.contains("courier") || n.contains("mono") ? 2 : n.contains("times") || n.contains("serif") ? 1 : 0;
}

// Loads face `style` of family `k` once. The faces go under a family name of
// their own (see print_fonts.cpp); a family whose first face cannot be read
// that way is drawn from the installed files under their own name.
void LoadOneFace(int k, int style) {
  // The once flags keep one face from being loaded twice; the mutex puts loads of different faces
  // in order, because they share decided, own and families. The first face of a family to get here
  // settles under which name the family is drawn for the rest of the process.
  static std::mutex guard;
  static bool decided[3] = {false, false, false};
  static bool own[3] = {false, false, false};
  static std::once_flag faces[3][4];
  std::call_once(faces[k][style], [k, style] {
    const std::string name = std::string("Dunel Liberation ") + kKinds[k];
    const QString path = QString::fromUtf8(kFontDir) + "Liberation" + kKinds[k] + "-" + kStyles[style] + ".ttf";
    std::lock_guard<std::mutex> lock(guard);
    // The family has been settled as the installed one, so its remaining faces are registered from
    // their files under that same name and no prepared copy is made of them.
    if (decided[k] && !own[k]) {
      QFontDatabase::addApplicationFont(path);
      return;
    }
    const int id = LoadPreparedFace(path, name);
    const bool ok = id >= 0 && QFontDatabase::applicationFontFamilies(id).contains(QString::fromStdString(name));
    if (!decided[k]) {
      decided[k] = true;
      own[k] = ok;
      if (ok) families[k] = QString::fromStdString(name);
    }
    if (!ok) {
      // The face that loaded under an unexpected name is taken out before its file is registered,
      // so that it is not registered twice.
      if (id >= 0) QFontDatabase::removeApplicationFont(id);
      QFontDatabase::addApplicationFont(path);
    }
  });
}

// Loads face `style` of family `k` the first time a print or a measurement
// needs it. Each face loaded empties Qt's font cache, so that every size
// measured before is set up again: the regular and bold faces of Sans and
// Serif, which the documents print in, come in together the first time any
// face is needed; the other eight only when a print draws in them.
void LoadFace(int k, int style) {
  static std::once_flag common;
  std::call_once(common, [] {
    for (int kind : {0, 1})
      for (int s : {0, 1}) LoadOneFace(kind, s);
  });
  // Does nothing more when the face is among the four loaded above, as its own once flag is
  // already set.
  LoadOneFace(k, style);
}

// False for a console application and also when there is no application yet, since qobject_cast of
// a null pointer gives null. Qt's font database needs a graphical application, so FamilyOf asks
// this before loading a face.
bool Graphical() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

// The family of a layout font with the face it draws in loaded. Fonts are
// loaded into a graphical application only (a font measured before there is
// one goes by the installed name).
QString FamilyOf(const std::string& name, bool bold, bool italic) {
  const int k = KindOf(name);
  // Loading comes before families[k] is read: the first face of a family may change the name
  // there, for example from "Liberation Sans" to "Dunel Liberation Sans".
  if (Graphical()) LoadFace(k, (bold ? 1 : 0) + (italic ? 2 : 0));
  return families[k];
}

// Colours are held as 0xRRGGBB: 0xFF8000 gives red 255, green 128 and blue 0. Bits above the
// lowest 24 are ignored.
QColor Rgb(uint32_t c) { return QColor((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF); }

}  // namespace

// Makes the QApplication when the host program has none, and leaves an existing one alone whatever
// its kind. Fonts, metrics, images and painters here rely on it, so the functions that use Qt's
// graphics call this first; after the first call it costs little more than a check.
void EnsureApplication() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (!QCoreApplication::instance()) {
      // A program without a window (a service, a test) still exports PDFs.
      if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
          qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
      // Qt keeps references to argc and argv for as long as the application lives, so they are
      // static rather than locals of this lambda.
      static int argc = 1;
      static char arg0[] = "dunel";
      static char* argv[] = {arg0, nullptr};
      // Lives until the process ends: Qt objects may still be in use at exit.
      static QApplication* app = std::make_unique<QApplication>(argc, argv).release();
      (void)app;
    }
  });
  // Outside the once block, so that it is checked on each call: a host program may have made a
  // console application, which cannot be swapped for a graphical one and is reported as an error.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    throw EReportError("Relatório exige uma aplicação gráfica");
}

std::string FontFamily(const std::string& name) {
  // From here on the application is a graphical one, which is why LoadFace can be called below
  // without asking Graphical first.
  EnsureApplication();
  // Named for drawing outside the engine, in any of its faces.
  const int k = KindOf(name);
  for (int style = 0; style < 4; ++style) LoadFace(k, style);
  return families[k].toStdString();
}

int ScreenPixelsPerInch() {
  EnsureApplication();
  const QScreen* screen = QGuiApplication::primaryScreen();
  // Without a screen the template's own resolution is returned, so that callers get a usable
  // scale.
  return screen ? static_cast<int>(std::lround(screen->logicalDotsPerInch())) : static_cast<int>(kTemplateDpi);
}

// The single pixel is never drawn on; the image serves to carry a resolution for the font metrics.
// Qt takes it in dots per metre: at 96 dpi that is 96 / 0.0254 = 3779.5, set as 3780. The image is
// static and stays owned here, so callers must not delete the pointer.
QPaintDevice* MeasureDevice() {
  static QImage img = [] {
    QImage i(1, 1, QImage::Format_RGB32);
    i.setDotsPerMeterX(static_cast<int>(std::lround(kTemplateDpi / 0.0254)));
    i.setDotsPerMeterY(static_cast<int>(std::lround(kTemplateDpi / 0.0254)));
    return i;
  }();
  return &img;
}

// Builds the Qt font for one device; a null device stands for the template's resolution. It is
// called again at drawing time rather than kept in a snapshot, because the size to ask for depends
// on the device painted on.
QFont MakeQFont(const TFont& f, const QPaintDevice* device) {
  QFont q(FamilyOf(f.Name, f.Bold, f.Italic));
  const double dpi = device ? device->logicalDpiY() : kTemplateDpi;
  // Qt turns points into dots by the device's resolution, and RenderJob scales the painter by that
  // resolution as well, so the size is divided once to cancel one of the two. With a template of
  // 96 dpi, 10 points on a 1200-dpi PDF become 0.8 points, or 13.33 units, and the painter's scale
  // of 12.5 makes them 166.7 dots, which is 10 points again. The lower bound keeps the size
  // positive, as Qt requires.
  q.setPointSizeF(std::max(0.5, f.Size) * kTemplateDpi / dpi);
  q.setBold(f.Bold);
  q.setItalic(f.Italic);
  q.setUnderline(f.Underline);
  // Unhinted outlines measure the same at 96 dpi and on a 1200-dpi PDF.
  q.setHintingPreference(QFont::PreferNoHinting);
  q.setStyleStrategy(QFont::ForceOutline);
  return q;
}

// The width of a text on one line, in template pixels. It drives the shrinking and the automatic
// width of labels and the width check of unwrapped memos, which may ask for the same text at many
// sizes.
double TextWidth(const TFont& font, std::string_view text) {
  EnsureApplication();
  // The same captions are measured on every document, and a text shrunk to
  // fit is measured at several sizes: widths are kept, a bounded number.
  static std::mutex guard;
  static std::unordered_map<std::string, double> widths;
  std::string key;
  key.reserve(text.size() + font.Name.size() + 24);
  // The key holds what changes a width: name, size, bold, italic and text. Underline and colour do
  // not, so they are left out. The zero bytes keep the parts from running into one another, and a
  // size of 8 is written as 8.000000. A new font attribute that affects the advance has to be
  // added here, or widths of different fonts would be mixed up.
  key.append(font.Name).append(1, '\0').append(std::to_string(font.Size)).append(1, font.Bold ? 'b' : '-');
  key.append(1, font.Italic ? 'i' : '-').append(1, '\0').append(text);
  {
    std::lock_guard<std::mutex> lock(guard);
    if (auto it = widths.find(key); it != widths.end()) return it->second;
  }
  // Measured without holding the lock. Two threads may measure the same text at once; both get the
  // same width and emplace keeps the first entry.
  QFontMetricsF fm(MakeQFont(font, nullptr), MeasureDevice());
  const double w = fm.horizontalAdvance(QString::fromUtf8(text.data(), static_cast<int>(text.size())));
  std::lock_guard<std::mutex> lock(guard);
  // A full table is emptied as a whole instead of tracking which entries are old; the widths still
  // needed are simply measured again.
  if (widths.size() >= 50000) widths.clear();
  widths.emplace(std::move(key), w);
  return w;
}

// ---- Controls ---------------------------------------------------------------

namespace {

int HAlign(TAlignment a) {
  switch (a) {
    case TAlignment::taCenter: return Qt::AlignHCenter;
    case TAlignment::taRightJustify: return Qt::AlignRight;
    default: return Qt::AlignLeft;
  }
}
int VAlign(TLayout l) {
  switch (l) {
    case TLayout::tlCenter: return Qt::AlignVCenter;
    case TLayout::tlBottom: return Qt::AlignBottom;
    default: return Qt::AlignTop;
  }
}

// A control's box by value, so that a drawing closure does not depend on the control, which may be
// changed for the next record before the page is drawn.
struct TBox {
  QRectF rect;
  TBorders borders;
  bool transparent;
  uint32_t color;
};

TBox BoxOf(int left, int top, int width, int height, const TBorders& b, bool transparent, uint32_t color) {
  return TBox{QRectF(left, top, width, height), b, transparent, color};
}

bool HasBorders(const TBorders& b) { return b.Left || b.Top || b.Right || b.Bottom; }

void PaintBorders(QPainter& p, const QRectF& r, const TBorders& b) {
  if (!HasBorders(b)) return;
  // The lines run along the edges of the rectangle, so half of the border's width falls outside
  // it. The pen stays set on the painter afterwards.
  QPen pen(Rgb(b.Color));
  pen.setWidthF(b.Width);
  p.setPen(pen);
  if (b.Top) p.drawLine(r.topLeft(), r.topRight());
  if (b.Bottom) p.drawLine(r.bottomLeft(), r.bottomRight());
  if (b.Left) p.drawLine(r.topLeft(), r.bottomLeft());
  if (b.Right) p.drawLine(r.topRight(), r.bottomRight());
}

void PaintBackground(QPainter& p, const TBox& box) {
  if (!box.transparent) p.fillRect(box.rect, Rgb(box.color));
}

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Rectangles filled in one go: one fill in a PDF instead of one per rectangle.
void FillRects(QPainter& p, const std::vector<QRectF>& rects, const QColor& color) {
  if (rects.empty()) return;
  // Without a pen the rectangles keep exactly their own size; an outline would widen a barcode's
  // bars. The painter's previous pen and brush are put back at the end.
  const QPen pen = p.pen();
  const QBrush brush = p.brush();
  p.setPen(Qt::NoPen);
  p.setBrush(color);
  p.drawRects(rects.data(), static_cast<int>(rects.size()));
  p.setBrush(brush);
  p.setPen(pen);
}

}  // namespace


// A text shrunk to fit its box steps down a quarter point at a time, never
// below one point.
constexpr double kShrinkStep = 0.25;
constexpr double kShrinkFloor = 1.0;

// The font the caption is drawn in, reduced when a single line is wider than the box. Wrapped and
// self-sizing labels keep their font, since they have other ways to fit. The result may still be
// too wide at the smallest size, and Snapshot then cuts the text.
TFont TRLLabel::PrintFont() const {
  if (!ShrinkToFit || WordWrap || AutoSize || Caption.empty() || Width <= 0) return Font;
  TFont f = Font;
  const double w = TextWidth(f, Caption);
  if (w <= Width) return f;
  // ShrinkFloor is capped at the font's own size, so a floor of 8 on a 6-point font does not
  // enlarge the text.
  const double piso = std::max(kShrinkFloor, std::min(ShrinkFloor, Font.Size));
  // Width follows size almost in proportion, so one jump replaces most of the steps: a caption 150
  // wide at 9 points in a box of 100 goes straight to 9 * 100 / 150 = 6 points. The loop below
  // then takes quarter points off while the measured width is still too large.
  f.Size = std::max(piso, f.Size * Width / w);
  while (f.Size > piso && TextWidth(f, Caption) > Width) f.Size = std::max(piso, f.Size - kShrinkStep);
  return f;
}

// A wrapped label grows downwards to hold its lines but does not get lower than its designed
// Height; other labels keep Height. HeightOf uses this to size an AutoSize band, and Snapshot uses
// it for the box, so both agree.
int TRLLabel::PrintHeight() const {
  if (!WordWrap || Caption.empty()) return Height;
  EnsureApplication();
  QFontMetricsF fm(MakeQFont(Font, nullptr), MeasureDevice());
  // The rectangle is far taller than a page so that the width alone shapes the text. A width of
  // zero or less is measured as one pixel.
  QRectF r = fm.boundingRect(QRectF(0, 0, std::max(1, Width), 1e6), Qt::TextWordWrap | HAlign(Alignment), Q(Caption));
  return std::max(Height, static_cast<int>(std::ceil(r.height())));
}

// Settles text, font and box now and returns the step that draws them. An empty function means
// there is nothing to draw, and Emit leaves it out of the page.
std::function<void(QPainter&, const TPageContext&)> TRLLabel::Snapshot() const {
  int w = Width;
  // The width is rounded up and given one more pixel, so that the text does not end up wider than
  // its own box through rounding.
  if (AutoSize) w = static_cast<int>(std::ceil(TextWidth(Font, Caption))) + 1;
  const int h = PrintHeight();
  TBox box = BoxOf(Left, Top, w, h, Borders, Transparent, Color);
  QString text = Q(Caption);
  const TFont font = PrintFont();
  // Reached when the caption is too wide even in the font PrintFont settled on: its end is
  // replaced by an ellipsis that fits the box.
  if (ShrinkToFit && !WordWrap && !AutoSize && !text.isEmpty() && w > 0 && TextWidth(font, Caption) > w) {
    EnsureApplication();
    text = QFontMetricsF(MakeQFont(font, nullptr), MeasureDevice()).elidedText(text, Qt::ElideRight, w);
  }
  const int flags = HAlign(Alignment) | VAlign(Layout) | (WordWrap ? Qt::TextWordWrap : Qt::TextSingleLine);
  const bool semTexto = text.isEmpty();
  // A blank caption in a box that shows nothing draws nothing at all.
  if (semTexto && box.transparent && !HasBorders(box.borders)) return {};
  return [box, text, font, flags, semTexto](QPainter& p, const TPageContext&) {
    PaintBackground(p, box);
    // An empty caption (a value left blank) draws nothing but its box.
    if (!semTexto) {
      p.setFont(MakeQFont(font, p.device()));
      p.setPen(Rgb(font.Color));
      p.drawText(box.rect, flags, text);
    }
    PaintBorders(p, box.rect, box.borders);
  };
}

// Splits a text into Lines at CR, LF or CR LF, the pair counting as one break. A break at the very
// end adds no empty line, while one in the middle does: "a\r\nb\n" gives a and b, and "a\n\nb"
// gives a, an empty line and b. An empty text leaves no lines.
void TRLMemo::SetText(std::string_view text) {
  Lines.clear();
  std::string cur;
  for (size_t i = 0; i < text.size(); ++i) {
    char ch = text[i];
    if (ch == '\r' || ch == '\n') {
      Lines.push_back(cur);
      cur.clear();
      if (ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      cur += ch;
    }
  }
  if (!cur.empty()) Lines.push_back(cur);
}

std::string TRLMemo::Text() const {
  std::string s;
  for (size_t i = 0; i < Lines.size(); ++i) {
    if (i) s += '\n';
    s += Lines[i];
  }
  return s;
}

namespace {

// The height of a text in template pixels, rounded up. MeasuredHeight and the memo's PrintFont
// share it, with the same alignment and wrapping as the drawing in Snapshot, so that what was
// measured is what gets printed.
int LinesHeight(const TFont& font, int width, TAlignment alignment, bool wrap, const QString& text) {
  EnsureApplication();
  QFontMetricsF fm(MakeQFont(font, nullptr), MeasureDevice());
  const int flags = HAlign(alignment) | (wrap ? Qt::TextWordWrap : 0);
  QRectF r = fm.boundingRect(QRectF(0, 0, std::max(1, width), 1e6), flags, text);
  return static_cast<int>(std::ceil(r.height()));
}

}  // namespace

int TRLMemo::MeasuredHeight() const {
  if (Lines.empty()) return 0;
  // Uses Font rather than PrintFont: an AutoSize memo is not shrunk, and it is for AutoSize memos
  // that Emit and PrintHeight ask for this height.
  return LinesHeight(Font, Width, Alignment, WordWrap, Q(Text()));
}

// Lowers the size by quarter points until the lines fit the memo's height, then goes on until
// unwrapped lines fit its width too. There is no jump by proportion as in a label, because a
// smaller size can wrap the text into fewer lines. At one point it stops, and what still sticks
// out is clipped when drawn.
TFont TRLMemo::PrintFont() const {
  if (!ShrinkToFit || AutoSize || Lines.empty()) return Font;
  const QString text = Q(Text());
  TFont f = Font;
  while (f.Size > kShrinkFloor && LinesHeight(f, Width, Alignment, WordWrap, text) > Height)
    f.Size = std::max(kShrinkFloor, f.Size - kShrinkStep);
  // Unwrapped lines must fit the width as well.
  if (!WordWrap)
    for (const std::string& line : Lines)
      while (f.Size > kShrinkFloor && TextWidth(f, line) > Width) f.Size = std::max(kShrinkFloor, f.Size - kShrinkStep);
  return f;
}

int TRLMemo::PrintHeight() const { return AutoSize ? MeasuredHeight() : Height; }

std::function<void(QPainter&, const TPageContext&)> TRLMemo::Snapshot() const {
  TBox box = BoxOf(Left, Top, Width, PrintHeight(), Borders, Transparent, Color);
  const QString text = Q(Text());
  const TFont font = PrintFont();
  const int flags = HAlign(Alignment) | Qt::AlignTop | (WordWrap ? Qt::TextWordWrap : 0);
  if (text.isEmpty() && box.transparent && !HasBorders(box.borders)) return {};
  return [box, text, font, flags](QPainter& p, const TPageContext&) {
    PaintBackground(p, box);
    p.setFont(MakeQFont(font, p.device()));
    p.setPen(Rgb(font.Color));
    // The clip must not outlast the text, or it would cut the borders and the controls drawn
    // later. It is one pixel larger than the box on each side.
    p.save();
    p.setClipRect(box.rect.adjusted(-1, -1, 1, 1));
    p.drawText(box.rect, flags, text);
    p.restore();
    PaintBorders(p, box.rect, box.borders);
  };
}

std::function<void(QPainter&, const TPageContext&)> TRLDraw::Snapshot() const {
  const QRectF r(Left, Top, Width, Height);
  const TDrawKind kind = DrawKind;
  QPen pen(Rgb(PenColor));
  pen.setWidthF(PenWidth);
  pen.setStyle(PenStyle == TPenStyle::psDash  ? Qt::DashLine
               : PenStyle == TPenStyle::psDot ? Qt::DotLine
                                              : Qt::SolidLine);
  const bool filled = Filled;
  const QColor fill = Rgb(FillColor);
  const TBorders borders = Borders;
  return [r, kind, pen, filled, fill, borders](QPainter& p, const TPageContext&) {
    p.setPen(pen);
    p.setBrush(filled ? QBrush(fill) : QBrush(Qt::NoBrush));
    // A rectangle is drawn inset by half the pen's width, which keeps the outline inside the
    // control: with a pen of 2, a box of 100 by 50 is drawn as 98 by 48 starting at 1, 1. The two
    // line kinds run through the middle of the box.
    const double half = pen.widthF() / 2;
    switch (kind) {
      case TDrawKind::dkRectangle: p.drawRect(r.adjusted(half, half, -half, -half)); break;
      case TDrawKind::dkHorizontalLine: p.drawLine(QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y())); break;
      case TDrawKind::dkVerticalLine: p.drawLine(QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.bottom())); break;
    }
    // A fill left on the painter would also fill shapes that a later step means to outline.
    p.setBrush(Qt::NoBrush);
    PaintBorders(p, r, borders);
  };
}

// Replaces the current picture, also on failure: the picture is then null, and Snapshot draws no
// more than the borders. The automatic transform turns a photo upright by the orientation stored
// in its file.
bool TRLImage::LoadFromFile(const std::string& path) {
  EnsureApplication();
  QImageReader reader(Q(path));
  reader.setAutoTransform(true);
  picture_ = reader.read();
  return !picture_.isNull();
}

bool TRLImage::LoadFromData(std::string_view bytes) {
  EnsureApplication();
  picture_ = QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()));
  return !picture_.isNull();
}

// Works out where the picture goes. Proportional takes precedence over Stretch: a 400 by 100
// picture in a 200 by 100 box becomes 200 by 50, and Center moves it down by (100 - 50) / 2 = 25.
// An unscaled picture larger than its box is clipped to it; with Center the offset turns negative
// and the middle part shows.
std::function<void(QPainter&, const TPageContext&)> TRLImage::Snapshot() const {
  const QRectF box(Left, Top, Width, Height);
  QRectF target;
  if (!picture_.isNull()) {
    QSizeF sz(picture_.width(), picture_.height());  // unscaled: one picture pixel per template pixel
    if (Stretch || Proportional) {
      if (Proportional) sz.scale(box.size(), Qt::KeepAspectRatio);
      else sz = box.size();
    }
    double x = box.left(), y = box.top();
    if (Center) {
      x += (box.width() - sz.width()) / 2;
      y += (box.height() - sz.height()) / 2;
    }
    target = QRectF(QPointF(x, y), sz);
  }
  const QImage img = picture_;
  const TBorders borders = Borders;
  return [box, target, img, borders](QPainter& p, const TPageContext&) {
    if (!img.isNull()) {
      p.save();
      p.setClipRect(box);
      p.setRenderHint(QPainter::SmoothPixmapTransform);
      p.drawImage(target, img);
      p.restore();
    }
    PaintBorders(p, box, borders);
  };
}

// The caption is encoded once, during layout. Bars come as fractions of the control's width: one
// from 0.25 to 0.5 in a box 200 wide starts at 50 and is 50 wide. An empty caption leaves the
// borders alone.
std::function<void(QPainter&, const TPageContext&)> TRLBarcode::Snapshot() const {
  const QRectF box(Left, Top, Width, Height);
  std::vector<TBar> bars;
  if (!Caption.empty()) bars = EncodeLinear(BarcodeType, Caption);
  const QColor color = Rgb(BarColor);
  const TBorders borders = Borders;
  return [box, bars, color, borders](QPainter& p, const TPageContext&) {
    std::vector<QRectF> rects;
    rects.reserve(bars.size());
    for (const TBar& b : bars)
      rects.emplace_back(box.left() + b.x0 * box.width(), box.top(), (b.x1 - b.x0) * box.width(), box.height());
    FillRects(p, rects, color);
    PaintBorders(p, box, borders);
  };
}

// Encodes the text during layout; an empty text leaves size at 0, and no more than the borders are
// drawn. A negative quiet zone counts as none.
std::function<void(QPainter&, const TPageContext&)> TRLQRCode::Snapshot() const {
  const QRectF box(Left, Top, Width, Height);
  int size = 0;
  std::vector<bool> dark;
  if (!Text.empty()) dark = EncodeQR(Text, size);
  const int quiet = std::max(0, QuietZone);
  const TBorders borders = Borders;
  return [box, dark, size, quiet, borders](QPainter& p, const TPageContext&) {
    if (size > 0) {
      const double side = std::min(box.width(), box.height());
      // The code is a centred square, its margin included. With 21 modules, a quiet zone of 4 and
      // a box of 300 by 290, the side is 290, a module is 290 / 29 = 10, and the first one starts
      // at (300 - 290) / 2 + 40 = 45 from the left. The white square covers the quiet zone too, so
      // that nothing beneath shows through it.
      const double m = side / (size + 2 * quiet);
      const double x0 = box.left() + (box.width() - side) / 2 + quiet * m;
      const double y0 = box.top() + (box.height() - side) / 2 + quiet * m;
      p.fillRect(QRectF(x0 - quiet * m, y0 - quiet * m, side, side), Qt::white);
      // One rectangle per run of dark modules in a row, a hair wider than the
      // run so that neighbours do not show seams, all filled at once (a PDF is
      // the smaller and quicker for it).
      std::vector<QRectF> runs;
      for (int r = 0; r < size; ++r)
        for (int c = 0; c < size;) {
          // The modules are stored row by row. A row of dark, dark, light, dark gives two
          // rectangles, one two modules wide at column 0 and one at column 3.
          if (!dark[static_cast<size_t>(r * size + c)]) {
            ++c;
            continue;
          }
          int fim = c;
          while (fim < size && dark[static_cast<size_t>(r * size + fim)]) ++fim;
          runs.emplace_back(x0 + c * m, y0 + r * m, (fim - c) * m + 0.02, m + 0.02);
          c = fim;
        }
      FillRects(p, runs, Qt::black);
    }
    PaintBorders(p, box, borders);
  };
}

// The text is put together when the page is drawn, not here, because the page count becomes known
// at the end of the layout. The closure copies the locals it names; naming a member inside it
// would tie the stored page to this control.
std::function<void(QPainter&, const TPageContext&)> TRLSystemInfo::Snapshot() const {
  TBox box = BoxOf(Left, Top, Width, Height, Borders, Transparent, Color);
  const TInfoType info = Info;
  const std::string prefix = Text, sep = Separator;
  const int digits = Digits;
  const TFont font = Font;
  const int flags = HAlign(Alignment) | Qt::AlignTop | Qt::TextSingleLine;
  return [=](QPainter& p, const TPageContext& ctx) {
    auto num = [digits](int n) {
      std::string s = std::to_string(n);
      // Numbers are filled up with leading zeros to the wanted digits: with 3 digits, 7 becomes
      // 007, while 1234 stays as it is.
      if (static_cast<int>(s.size()) < digits) s.insert(0, static_cast<size_t>(digits) - s.size(), '0');
      return s;
    };
    std::string t = prefix;
    switch (info) {
      case TInfoType::itPageNumber: t += num(ctx.PageNumber); break;
      case TInfoType::itLastPageNumber: t += num(ctx.PageCount); break;
      case TInfoType::itPageOfPages: t += num(ctx.PageNumber) + sep + num(ctx.PageCount); break;
    }
    PaintBackground(p, box);
    p.setFont(MakeQFont(font, p.device()));
    p.setPen(Rgb(font.Color));
    p.drawText(box.rect, flags, Q(t));
    PaintBorders(p, box.rect, box.borders);
  };
}

// ---- Bands ------------------------------------------------------------------

template <class T>
T& TBand::Add(int left, int top, int width, int height) {
  // The band owns the control. Because it is held by pointer, the reference returned stays valid
  // while more controls are added.
  auto c = std::make_unique<T>();
  c->SetBounds(left, top, width, height);
  T& ref = *c;
  controls_.push_back(std::move(c));
  return ref;
}

TRLLabel& TBand::AddLabel(int left, int top, int width, int height, std::string caption) {
  auto& l = Add<TRLLabel>(left, top, width, height);
  // The report's font is copied at this moment, so a later change to the report's font does not
  // reach labels already added. The same holds for memos and system fields.
  l.Font = report_->Font;
  l.Caption = std::move(caption);
  return l;
}
TRLMemo& TBand::AddMemo(int left, int top, int width, int height) {
  auto& m = Add<TRLMemo>(left, top, width, height);
  m.Font = report_->Font;
  return m;
}
TRLDraw& TBand::AddDraw(int left, int top, int width, int height, TDrawKind kind) {
  auto& d = Add<TRLDraw>(left, top, width, height);
  d.DrawKind = kind;
  return d;
}
TRLImage& TBand::AddImage(int left, int top, int width, int height) { return Add<TRLImage>(left, top, width, height); }
TRLBarcode& TBand::AddBarcode(int left, int top, int width, int height, TBarcodeType type) {
  auto& b = Add<TRLBarcode>(left, top, width, height);
  b.BarcodeType = type;
  return b;
}
TRLQRCode& TBand::AddQRCode(int left, int top, int width, int height) { return Add<TRLQRCode>(left, top, width, height); }
TRLSystemInfo& TBand::AddSystemInfo(int left, int top, int width, int height, TInfoType info) {
  auto& s = Add<TRLSystemInfo>(left, top, width, height);
  s.Font = report_->Font;
  s.Info = info;
  return s;
}
TBand& TBand::AddChild(int height) {
  // A child takes its parent's band type, and Place prints it right after the parent.
  children_.push_back(std::make_unique<TBand>(*report_, BandType, height));
  return *children_.back();
}
int TBand::Width() const { return report_->BandWidth(); }

TBand& TSubDetail::AddBand(int height) {
  // These are detail bands, but they live in the sub-detail's own list, so the pass over the
  // report's detail bands in Run does not print them a second time.
  bands_.push_back(std::make_unique<TBand>(*report_, TBandType::btDetail, height));
  return *bands_.back();
}

// ---- Report -----------------------------------------------------------------

TReport::TReport() : pages_(std::make_unique<std::vector<TPreparedPage>>()) {}
TReport::~TReport() = default;

void TReport::SetPaper(TPaperSize size) {
  switch (size) {
    case TPaperSize::fpA4: PageWidthMm = 210; PageHeightMm = 297; break;
    case TPaperSize::fpA5: PageWidthMm = 148; PageHeightMm = 210; break;
    case TPaperSize::fpA5Landscape: PageWidthMm = 210; PageHeightMm = 148; break;
  }
}

TBand& TReport::AddBand(TBandType type, int height, std::string name) {
  // Bands of one type are printed in the order they were added, as the layout walks this list from
  // the front.
  bands_.push_back(std::make_unique<TBand>(*this, type, height));
  bands_.back()->Name = std::move(name);
  return *bands_.back();
}

TSubDetail& TReport::AddSubDetail(std::string name) {
  subDetails_.push_back(std::make_unique<TSubDetail>(*this));
  subDetails_.back()->Name = std::move(name);
  return *subDetails_.back();
}

int TReport::BandWidth() const {
  return static_cast<int>(std::lround(MmToPx(PageWidthMm - Margins.Left - Margins.Right)));
}

// Scales the design by m / d, for example 3 / 2. Positions and sizes are rounded one by one to
// whole pixels, so 11 becomes 16.5 and then 17, while font sizes keep their fractions. Paper,
// margins and the widths of borders and pens are left alone. A factor of zero or less, or of one,
// changes nothing.
void TReport::ScaleBy(int m, int d) {
  if (m <= 0 || d <= 0 || m == d) return;
  auto sc = [m, d](int v) { return static_cast<int>(std::lround(static_cast<double>(v) * m / d)); };
  std::function<void(TBand&)> scaleBand = [&](TBand& b) {
    b.Height = sc(b.Height);
    for (auto& c : b.controls_) {
      c->SetBounds(sc(c->Left), sc(c->Top), sc(c->Width), sc(c->Height));
      if (auto* l = dynamic_cast<TRLLabel*>(c.get())) l->Font.Size = l->Font.Size * m / d;
      if (auto* mm = dynamic_cast<TRLMemo*>(c.get())) mm->Font.Size = mm->Font.Size * m / d;
      if (auto* s = dynamic_cast<TRLSystemInfo*>(c.get())) s->Font.Size = s->Font.Size * m / d;
    }
    for (auto& ch : b.children_) scaleBand(*ch);
  };
  for (auto& b : bands_) scaleBand(*b);
  for (auto& s : subDetails_)
    for (auto& b : s->bands_) scaleBand(*b);
}

const std::vector<TPreparedPage>& TReport::PreparedPages() const { return *pages_; }
int TReport::PageCount() const { return static_cast<int>(pages_->size()); }

// Places the bands of one report on its pages.
struct TReport::Layout {
  TReport& r;
  std::vector<TPreparedPage>& pages;
  // Distances in template pixels from the paper's top left corner. y is where the next band goes,
  // limit is the lowest point body bands may reach above the footers, and bodyTop is where the
  // page's headers ended, which shows whether the page holds body bands yet.
  double top, bottom, left, limit = 0, y = 0, bodyTop = 0;
  bool open = false;

  explicit Layout(TReport& rep)
      : r(rep), pages(*rep.pages_), top(MmToPx(rep.Margins.Top)),
        bottom(MmToPx(rep.PageHeightMm - rep.Margins.Bottom)), left(MmToPx(rep.Margins.Left)) {}

  static bool Shows(const TBand& b) { return b.Enabled && b.Visible; }

  // An AutoSize band stretches to its lowest visible control: with a Height of 40 and a memo at 20
  // that prints 35 high, the result is 55. It does not shrink below Height. A result of 0 makes
  // Place skip the band itself but not its children.
  int HeightOf(const TBand& b) const {
    int h = b.Height;
    if (b.AutoSize)
      for (const auto& c : b.controls_)
        if (c->Visible && c->Enabled) h = std::max(h, c->Top + c->PrintHeight());
    return std::max(0, h);
  }

  int Reserved() const {
    // The declared heights are summed as the page opens, before the footers' own callbacks have
    // run.
    int h = 0;
    for (const auto& b : r.bands_)
      if ((b->BandType == TBandType::btFooter || b->BandType == TBandType::btColumnFooter) && Shows(*b))
        h += std::max(0, b->Height);
    return h;
  }

  // Stores the band's drawing steps on the current page. The snapshots are taken at this moment,
  // after BeforePrint, so one band object can print record after record with other contents
  // without touching what is already placed. The band's borders come last and lie over its
  // controls.
  void Emit(TBand& b, double at, int h) {
    TPreparedPage& pg = pages.back();
    const double x = left, yy = at;
    // The band's controls are drawn under one shift to the band's place: each
    // control sets the pen, brush and font it draws with.
    std::vector<TDrawOp> ops;
    for (const auto& c : b.controls_) {
      if (!c->Visible || !c->Enabled) continue;
      if (auto* m = dynamic_cast<TRLMemo*>(c.get()); m && m->AutoSize) m->Height = m->MeasuredHeight();
      if (TDrawOp op = c->Snapshot()) ops.push_back(std::move(op));
    }
    if (!ops.empty())
      pg.Ops.push_back([x, yy, ops = std::move(ops)](QPainter& p, const TPageContext& ctx) {
        p.save();
        p.translate(x, yy);
        for (const TDrawOp& op : ops) op(p, ctx);
        p.restore();
      });
    const TBorders borders = b.Borders;
    if (!HasBorders(borders)) return;
    const QRectF rect(x, at, r.BandWidth(), h);
    pg.Ops.push_back([rect, borders](QPainter& p, const TPageContext&) { PaintBorders(p, rect, borders); });
  }

  // The page is added before any band is placed, because Emit draws on the last page. The page's
  // border goes in first, beneath the bands. Headers are placed with mayBreak false: a break from
  // here would call this method again, and a header too tall for the page would do so without end.
  void OpenPage() {
    TPreparedPage pg;
    pg.WidthMm = r.PageWidthMm;
    pg.HeightMm = r.PageHeightMm;
    pages.push_back(std::move(pg));
    r.pageNumber_ = r.pageNumber_ + 1;
    pages.back().PageNumber = r.pageNumber_;
    open = true;
    y = top;
    // Set before the bands are placed and kept for the whole page.
    limit = bottom - Reserved();
    const TBorders borders = r.Borders;
    const QRectF area(left, top, r.BandWidth(), bottom - top);
    pages.back().Ops.push_back([area, borders](QPainter& p, const TPageContext&) { PaintBorders(p, area, borders); });
    for (auto& b : r.bands_)
      if (b->BandType == TBandType::btHeader) Place(*b, false);
    if (r.pageNumber_ == r.FirstPageNumber)
      for (auto& b : r.bands_)
        if (b->BandType == TBandType::btTitle) Place(*b, false);
    for (auto& b : r.bands_)
      if (b->BandType == TBandType::btColumnHeader) Place(*b, false);
    bodyTop = y;
  }

  void ClosePage() {
    if (!open) return;
    // Cleared first, so that a second close of the same page does nothing.
    open = false;
    for (auto& b : r.bands_)
      if (b->BandType == TBandType::btColumnFooter) Place(*b, false);
    // Page footers sit on the bottom margin, in their order.
    std::vector<std::pair<TBand*, int>> feet;
    // Page footers take two passes, because the first one's place depends on the height of all
    // that print. With the bottom at 1000 and footers of 30 and 20, they go to 950 and 980. The
    // BeforePrint callbacks of these footers have thus all run before the first of them is drawn.
    int total = 0;
    for (auto& b : r.bands_) {
      if (b->BandType != TBandType::btFooter || !Shows(*b)) continue;
      bool printIt = true;
      if (b->BeforePrint) b->BeforePrint(*b, printIt);
      if (!printIt || !Shows(*b)) continue;
      const int h = HeightOf(*b);
      if (h <= 0) continue;
      feet.emplace_back(b.get(), h);
      total += h;
    }
    double at = bottom - total;
    for (auto& [b, h] : feet) {
      Emit(*b, at, h);
      at += h;
      if (b->AfterPrint) b->AfterPrint(*b);
    }
  }

  void Break() {
    ClosePage();
    OpenPage();
  }

  // Prints one band (and its children) where the page has got to.
  void Place(TBand& b, bool mayBreak) {
    if (!Shows(b)) return;
    bool printIt = true;
    if (b.BeforePrint) b.BeforePrint(b, printIt);
    // The callback may have hidden the band as well as refused it, so both are checked again. The
    // height is measured after it too, since it may have changed texts or sizes.
    if (!printIt || !Shows(b)) return;
    const int h = HeightOf(b);
    if (h > 0) {
      // With a limit of 1000, a band of 30 at 980 would end at 1010 and goes to a new page. The
      // test against bodyTop keeps a band taller than the body from leaving a page with nothing
      // but headers before it: at the top of the body it is printed where it stands.
      if (mayBreak && y + h > limit && y > bodyTop) Break();
      // Summaries sit on the column footers' room, column footers on the page footers'.
      if (b.AlignToBottom && b.BandType == TBandType::btSummary) y = std::max(y, limit - h);
      if (b.AlignToBottom && b.BandType == TBandType::btColumnFooter) y = std::max(y, bottom - ReservedFooters() - h);
      Emit(b, y, h);
      y += h;
      if (b.AfterPrint) b.AfterPrint(b);
    }
    // Children are placed even when the band itself has no height, and a child may break on its
    // own, so it can land on the page after its parent.
    for (auto& c : b.children_) Place(*c, mayBreak);
    if (mayBreak && r.newPageAsked_) {
      // Cleared before the break, because the footer and header callbacks run during it and may
      // ask for another page. A request made where mayBreak is false waits for the next band that
      // may break.
      r.newPageAsked_ = false;
      Break();
    }
  }

  int ReservedFooters() const {
    int h = 0;
    for (const auto& b : r.bands_)
      if (b->BandType == TBandType::btFooter && Shows(*b)) h += std::max(0, b->Height);
    return h;
  }

  void Run() {
    pages.clear();
    // One below the first number, as OpenPage raises it before use. A BeforePrint that refuses
    // leaves the report without pages, and Prepare then counts 0 for it.
    r.pageNumber_ = r.FirstPageNumber - 1;
    r.recNo_ = 0;
    r.newPageAsked_ = false;
    bool printIt = true;
    if (r.BeforePrint) r.BeforePrint(r, printIt);
    if (!printIt) return;
    OpenPage();
    // Records count from 1 and end when OnNeedData answers false; without that callback the
    // details print once. The first page is already open when record 1 is asked for, so headers
    // and title are placed before any data is fetched, and a report without records still yields a
    // page.
    for (int rec = 1;; ++rec) {
      r.recNo_ = rec;
      const bool more = r.OnNeedData ? r.OnNeedData(r, rec) : rec == 1;
      if (!more) break;
      for (auto& b : r.bands_)
        if (b->BandType == TBandType::btDetail) Place(*b, true);
      for (auto& sd : r.subDetails_) {
        if (!sd->Enabled) continue;
        // Sub-records start again at 1 for each record of the report, and without a callback the
        // sub-detail's bands print once per record.
        for (int sr = 1;; ++sr) {
          sd->recNo_ = sr;
          const bool subMore = sd->OnNeedData ? sd->OnNeedData(sr) : sr == 1;
          if (!subMore) break;
          for (auto& b : sd->bands_) Place(*b, true);
        }
      }
    }
    for (auto& b : r.bands_)
      if (b->BandType == TBandType::btSummary) Place(*b, true);
    ClosePage();
    const int count = static_cast<int>(pages.size());
    // The count is the number of the last page rather than the number of sheets: three pages
    // starting at 5 get 7, so the last one reads 7 of 7. It can be filled in now because the
    // drawing steps read it when they are played.
    for (auto& p : pages) p.PageCount = count + r.FirstPageNumber - 1;
  }
};

// Lays out this report and those chained to it through NextReport, and returns the pages of all of
// them. Each report keeps its own pages and numbering. Pages from an earlier call are dropped and
// the callbacks run again. A chain that leads back to this report ends there.
int TReport::Prepare() {
  EnsureApplication();
  int total = 0;
  for (TReport* rep = this; rep; rep = rep->NextReport) {
    Layout(*rep).Run();
    total += rep->PageCount();
    if (rep->NextReport == this) break;
  }
  return total;
}

// Plays the prepared pages of a chain of reports on a painter already begun on the device. It
// changes neither pages nor reports, so it can run again over the same pages, as the preview does.
void RenderJob(const TReport& first, QPainter& painter, QPagedPaintDevice& device, double dpi, bool pageSizes) {
  bool firstPage = true;
  for (const TReport* rep = &first; rep; rep = rep->NextReport) {
    for (const TPreparedPage& pg : rep->PreparedPages()) {
      QPageSize size(QSizeF(pg.WidthMm, pg.HeightMm), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
      if (firstPage) {
        firstPage = false;
      } else {
        // The painter starts on a first page whose size was set beforehand, so sizes and new pages
        // matter from the second page on. A size takes effect on the page started after it, hence
        // this order.
        if (pageSizes && !device.pageLayout().pageSize().isEquivalentTo(size)) device.setPageSize(size);
        device.newPage();
      }
      // Saved and restored around the page so that the scales do not multiply from one page to the
      // next. At 1200 dpi and a template of 96, one template pixel is 12.5 dots.
      painter.save();
      painter.scale(dpi / kTemplateDpi, dpi / kTemplateDpi);
      painter.setRenderHint(QPainter::Antialiasing, false);
      TPageContext ctx{pg.PageNumber, pg.PageCount};
      for (const TDrawOp& op : pg.Ops) op(painter, ctx);
      painter.restore();
    }
    if (rep->NextReport == &first) break;
  }
}

namespace {

// The size of the first page that will be rendered, which may belong to a chained report when this
// one has no pages; with no pages at all, the report's own paper. The exact match keeps a custom
// size from being replaced by a similar standard one.
QPageSize FirstPageSize(const TReport& r) {
  for (const TReport* rep = &r; rep; rep = rep->NextReport)
    if (!rep->PreparedPages().empty()) {
      const auto& pg = rep->PreparedPages().front();
      return QPageSize(QSizeF(pg.WidthMm, pg.HeightMm), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    }
  return QPageSize(QSizeF(r.PageWidthMm, r.PageHeightMm), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
}

// Needs the pages prepared, as it takes the paper size from the first of them.
void SetUpPrinter(QPrinter& printer, const TReport& r) {
  if (!r.Printer.PrinterName.empty()) {
    // Never fall back to another printer than the one named.
    if (!QPrinterInfo::availablePrinterNames().contains(Q(r.Printer.PrinterName)))
      throw EReportError("Impressora não encontrada: " + r.Printer.PrinterName);
    printer.setPrinterName(Q(r.Printer.PrinterName));
  }
  printer.setCopyCount(std::max(1, r.Printer.Copies));
  printer.setDuplex(r.Printer.Duplex ? QPrinter::DuplexAuto : QPrinter::DuplexNone);
  // The layout already counts the margins from the paper's edge, so the device starts at the
  // paper's corner with margins of zero; otherwise they would be added twice.
  printer.setFullPage(true);
  printer.setDocName(Q(r.Title));
  printer.setPageSize(FirstPageSize(r));
  printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

void PaintOnPrinter(const TReport& r, QPrinter& printer, bool pageSizes = true) {
  QPainter painter;
  if (!painter.begin(&printer)) throw EReportError("Erro ao iniciar a impressão");
  RenderJob(r, painter, printer, printer.resolution(), pageSizes);
  painter.end();
}

}  // namespace

void TReport::Preview(TPDFFilter* saveFilter) {
  EnsureApplication();
  if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
    throw EReportError("Visualização exige uma aplicação com janelas");
  if (Prepare() == 0) return;
  QPrinter printer(QPrinter::HighResolution);
  SetUpPrinter(printer, *this);
  QPrintPreviewDialog dlg(&printer);
  dlg.setWindowTitle(Q(Title));
  dlg.setWindowFlag(Qt::WindowStaysOnTopHint);
  // The dialog asks for this whenever it needs the pages drawn, and the pages already prepared are
  // replayed without calling the data callbacks. Page sizes are left to the dialog here.
  QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, [this](QPrinter* p) { PaintOnPrinter(*this, *p, false); });
  if (saveFilter) {
    if (auto* bar = dlg.findChild<QToolBar*>()) {
      QAction* save = bar->addAction(Q("Salvar " + saveFilter->DisplayName));
      QObject::connect(save, &QAction::triggered, &dlg, [this, saveFilter, &dlg] {
        const QString name = QFileDialog::getSaveFileName(&dlg, Q("Salvar"), QString(),
                                                          Q(saveFilter->DisplayName) + " (*.pdf)");
        if (name.isEmpty()) return;
        // A copy, so that the chosen file name does not stay in the caller's filter. That filter
        // is used through its pointer while the dialog runs, which ends before this method
        // returns.
        TPDFFilter f = *saveFilter;
        f.FileName = name.toStdString();
        try {
          // Saving prepares the report anew, so its callbacks run again and the pages are rebuilt.
          // Errors are shown here, because an exception must not pass through Qt's event loop.
          f.FilterPages(*this);
        } catch (const std::exception& e) {
          QMessageBox::warning(&dlg, Q("Salvar"), QString::fromUtf8(e.what()));
        }
      });
    }
  }
  dlg.exec();
}

void TReport::Print() {
  EnsureApplication();
  if (Prepare() == 0) return;
  QPrinter printer(QPrinter::HighResolution);
  SetUpPrinter(printer, *this);
  if (ShowPrintDialog) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
      throw EReportError("Diálogo de impressão exige uma aplicação com janelas");
    // The dialog works on the same printer object, so the choices made in it apply to the job;
    // cancelling prints nothing.
    QPrintDialog dlg(&printer);
    if (dlg.exec() != QDialog::Accepted) return;
  }
  PaintOnPrinter(*this, printer);
}

// ---- PDF --------------------------------------------------------------------

namespace {

std::string RenderPdf(TReport& report, const TDocumentInfo& info) {
  report.Prepare();
  QByteArray bytes;
  {
    // The bytes are complete once the painter has ended, and the inner block also closes the
    // writer and the buffer before they are read below.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(1200);
    writer.setPageSize(FirstPageSize(report));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    writer.setTitle(Q(info.Title));
    writer.setCreator(Q(info.Creator));
    QPainter painter;
    if (!painter.begin(&writer)) throw EReportError("Erro ao gerar PDF");
    RenderJob(report, painter, writer, writer.resolution());
    painter.end();
  }
  return AddPdfInfo(bytes.toStdString(), info);
}

}  // namespace

void TPDFFilter::FilterPages(TReport& report) {
  if (FileName.empty()) throw EReportError("Erro ao gerar PDF. Arquivo não informado");
  // The whole PDF is made in memory before the file is touched, so an error while rendering leaves
  // an existing file of that name as it was.
  const std::string pdf = RenderPdf(report, DocumentInfo);
  if (!util::WriteFileAtomic(FileName, pdf)) throw EReportError("Erro ao gravar o PDF " + FileName);
}

void TPDFFilter::FilterPages(TReport& report, TMemoryStream& stream) {
  stream.Write(RenderPdf(report, DocumentInfo));
}

}  // namespace platform::report
