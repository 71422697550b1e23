#pragma once
// A small band report engine for the document prints: pages of A4 or A5 with
// margins in millimetres, bands with before-print hooks, labels, memos, lines,
// frames, images, barcodes, QR codes and page numbers; chained reports in one
// job; preview, printing and PDF export.
//
// Positions and sizes of bands and controls are template pixels at 96 pixels
// per inch, the unit the print layouts are drawn in (an A4 page is 794 x 1123).
// Font sizes are points. Texts are UTF-8.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <QImage>

#include "platform/util/exceptions.h"

namespace platform::report {

class EReportError : public platform::util::EVAZaException {
public:
  using platform::util::EVAZaException::EVAZaException;
};

// Makes sure a Qt application object exists (creating one when the program
// has none yet, headless when there is no display) and that the print fonts
// are loaded. Every output call runs it; callers rarely need to.
void EnsureApplication();

// Logical pixels per inch of the screen (96 without one).
int ScreenPixelsPerInch();

// "Arial", "Times New Roman" and "Courier New" (the layouts' fonts) are drawn
// with their metric-compatible Liberation fonts, loaded from their files.
struct TFont {
  std::string Name = "Arial";
  double Size = 8.0;  // points
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  uint32_t Color = 0x000000;  // RGB
};

// The family a font name is drawn in (as Qt names it).
std::string FontFamily(const std::string& name);

// Width of a text drawn in a font, in template pixels.
double TextWidth(const TFont& font, std::string_view text);

enum class TAlignment { taLeftJustify, taCenter, taRightJustify };
enum class TLayout { tlTop, tlCenter, tlBottom };

struct TBorders {
  bool Left = false, Top = false, Right = false, Bottom = false;
  double Width = 1.0;
  uint32_t Color = 0x000000;
  void SetAll(bool on) { Left = Top = Right = Bottom = on; }
};

class TReport;
class TBand;
struct TPageContext;

class TControl {
public:
  virtual ~TControl() = default;
  std::string Name;
  int Left = 0, Top = 0, Width = 0, Height = 0;
  bool Visible = true;
  bool Enabled = true;
  TBorders Borders;
  bool Transparent = true;     // false: the box is filled with Color
  uint32_t Color = 0xFFFFFF;   // background

  void SetBounds(int left, int top, int width, int height) { Left = left; Top = top; Width = width; Height = height; }

protected:
  friend class TReport;
  // Height the control takes when printed (grown by its contents when it may).
  virtual int PrintHeight() const { return Height; }
  // Records what the control draws; called when its band is placed.
  virtual std::function<void(class QPainter&, const TPageContext&)> Snapshot() const = 0;
};

class TRLLabel : public TControl {
public:
  std::string Caption;
  TFont Font;
  TAlignment Alignment = TAlignment::taLeftJustify;
  TLayout Layout = TLayout::tlTop;
  bool AutoSize = false;  // the width follows the text
  bool WordWrap = false;
  // A single line wider than the box is drawn in a smaller font that fits it.
  bool ShrinkToFit = false;
  // The smallest size a shrunk caption takes; a caption that still does not
  // fit is cut short with "…" rather than drawn past its box.
  double ShrinkFloor = 1.0;

  // The font the caption is drawn in (Font, or smaller when shrunk to fit).
  TFont PrintFont() const;

protected:
  int PrintHeight() const override;
  std::function<void(QPainter&, const TPageContext&)> Snapshot() const override;
};

// Several lines; with AutoSize the height follows the lines (wrapped to the width).
class TRLMemo : public TControl {
public:
  std::vector<std::string> Lines;
  TFont Font;
  TAlignment Alignment = TAlignment::taLeftJustify;
  bool AutoSize = false;
  bool WordWrap = true;
  // Without AutoSize: lines taller than the box are drawn in a smaller font
  // that fits them in it.
  bool ShrinkToFit = false;

  void Clear() { Lines.clear(); }
  void Add(std::string line) { Lines.push_back(std::move(line)); }
  // Replaces the lines by a text split at its line breaks.
  void SetText(std::string_view text);
  std::string Text() const;  // lines joined by "\n"
  // Height of the lines as they print, in template pixels.
  int MeasuredHeight() const;
  // The font the lines are drawn in (Font, or smaller when shrunk to fit).
  TFont PrintFont() const;

protected:
  int PrintHeight() const override;
  std::function<void(QPainter&, const TPageContext&)> Snapshot() const override;
};

enum class TDrawKind { dkRectangle, dkHorizontalLine, dkVerticalLine };
enum class TPenStyle { psSolid, psDash, psDot };

// A frame or a line: horizontal lines run through the middle of the box,
// vertical ones through its centre.
class TRLDraw : public TControl {
public:
  TDrawKind DrawKind = TDrawKind::dkRectangle;
  TPenStyle PenStyle = TPenStyle::psSolid;
  double PenWidth = 1.0;
  uint32_t PenColor = 0x000000;
  bool Filled = false;
  uint32_t FillColor = 0xFFFFFF;

protected:
  std::function<void(QPainter&, const TPageContext&)> Snapshot() const override;
};

class TRLImage : public TControl {
public:
  bool Stretch = false;       // fill the box
  bool Proportional = false;  // keep the picture's proportions when fitting
  bool Center = false;

  // Any picture format the engine reads (PNG, JPEG, BMP, ...); false when the
  // file or the data is not a readable picture (the image is then empty).
  bool LoadFromFile(const std::string& path);
  bool LoadFromData(std::string_view bytes);
  void Clear() { picture_ = QImage(); }
  bool Empty() const { return picture_.isNull(); }
  const QImage& Picture() const { return picture_; }
  void SetPicture(const QImage& img) { picture_ = img; }

protected:
  std::function<void(QPainter&, const TPageContext&)> Snapshot() const override;

private:
  QImage picture_;
};

enum class TBarcodeType { bcCode128C, bcInterleaved2of5 };

// A linear barcode stretched over the box, without human-readable text.
// Data the symbology cannot encode raises EReportError when the band prints.
class TRLBarcode : public TControl {
public:
  TBarcodeType BarcodeType = TBarcodeType::bcCode128C;
  std::string Caption;
  uint32_t BarColor = 0x000000;

protected:
  std::function<void(QPainter&, const TPageContext&)> Snapshot() const override;
};

// A QR code (byte mode, the text's UTF-8 bytes) centred in the box.
class TRLQRCode : public TControl {
public:
  std::string Text;
  int QuietZone = 1;  // modules of white around the symbol

protected:
  std::function<void(QPainter&, const TPageContext&)> Snapshot() const override;
};

enum class TInfoType { itPageNumber, itLastPageNumber, itPageOfPages };

// Page number of the report it belongs to, counted from its first page number.
class TRLSystemInfo : public TControl {
public:
  TInfoType Info = TInfoType::itPageOfPages;
  std::string Text;             // printed before the number
  std::string Separator = "/";  // between page and pages
  int Digits = 1;               // at least this many digits, zeros in front
  TFont Font;
  TAlignment Alignment = TAlignment::taLeftJustify;

protected:
  std::function<void(QPainter&, const TPageContext&)> Snapshot() const override;
};

enum class TBandType {
  btHeader,        // page header: top of every page
  btTitle,         // first page only, after the page headers
  btColumnHeader,  // every page, after the headers
  btDetail,        // once per record
  btColumnFooter,  // after the records of every page
  btSummary,       // once, after the last record
  btFooter         // page footer: bottom of every page
};

class TBand {
public:
  TBand(TReport& report, TBandType type, int height) : BandType(type), Height(height), report_(&report) {}
  TBand(const TBand&) = delete;
  TBand& operator=(const TBand&) = delete;

  std::string Name;
  TBandType BandType;
  int Height;
  bool AutoSize = false;       // grows to hold its controls
  bool Enabled = true;
  bool Visible = true;
  bool AlignToBottom = false;  // column footers and summaries: at the foot of the page
  TBorders Borders;
  // Runs before the band is placed; setting PrintIt false leaves it out.
  std::function<void(TBand&, bool& PrintIt)> BeforePrint;
  std::function<void(TBand&)> AfterPrint;

  TRLLabel& AddLabel(int left, int top, int width, int height, std::string caption = {});
  TRLMemo& AddMemo(int left, int top, int width, int height);
  TRLDraw& AddDraw(int left, int top, int width, int height, TDrawKind kind = TDrawKind::dkRectangle);
  TRLImage& AddImage(int left, int top, int width, int height);
  TRLBarcode& AddBarcode(int left, int top, int width, int height, TBarcodeType type = TBarcodeType::bcCode128C);
  TRLQRCode& AddQRCode(int left, int top, int width, int height);
  TRLSystemInfo& AddSystemInfo(int left, int top, int width, int height, TInfoType info = TInfoType::itPageOfPages);
  // A band printed right after this one whenever this one prints.
  TBand& AddChild(int height);

  const std::vector<std::unique_ptr<TControl>>& Controls() const { return controls_; }
  const std::vector<std::unique_ptr<TBand>>& Children() const { return children_; }
  TReport& Report() const { return *report_; }
  int Width() const;

private:
  friend class TReport;
  template <class T> T& Add(int left, int top, int width, int height);
  TReport* report_;
  std::vector<std::unique_ptr<TControl>> controls_;
  std::vector<std::unique_ptr<TBand>> children_;
};

// Detail bands repeated once per record of their own record source, after each
// record of the report.
class TSubDetail {
public:
  explicit TSubDetail(TReport& report) : report_(&report) {}
  std::string Name;
  bool Enabled = true;
  // Whether record `recNo` (from 1) exists; none set: one record.
  std::function<bool(int recNo)> OnNeedData;
  TBand& AddBand(int height);
  int RecordNumber() const { return recNo_; }
  const std::vector<std::unique_ptr<TBand>>& Bands() const { return bands_; }

private:
  friend class TReport;
  TReport* report_;
  int recNo_ = 0;
  std::vector<std::unique_ptr<TBand>> bands_;
};

struct TMargins {
  double Top = 10, Bottom = 10, Left = 10, Right = 10;  // millimetres
};

enum class TPaperSize { fpA4, fpA5, fpA5Landscape };

// Printer choice of a report: the named printer (empty: the default one),
// copies and duplex.
struct TPrinterSetup {
  std::string PrinterName;
  int Copies = 1;
  bool Duplex = false;
};

// Title, keywords and the other fields of a PDF's document information.
struct TDocumentInfo {
  std::string Title, Subject, Author, Keywords, Creator;
};

// Bytes handed to a PDF export instead of a file.
class TMemoryStream {
public:
  void Clear() { data_.clear(); }
  void SetSize(size_t n) { data_.resize(n); }
  void Write(std::string_view bytes) { data_.append(bytes); }
  size_t Size() const { return data_.size(); }
  const std::string& Data() const { return data_; }

private:
  std::string data_;
};

struct TPreparedPage;

class TReport {
public:
  TReport();
  ~TReport();
  TReport(const TReport&) = delete;
  TReport& operator=(const TReport&) = delete;

  std::string Title;
  double PageWidthMm = 210.0, PageHeightMm = 297.0;
  TMargins Margins;
  int FirstPageNumber = 1;
  TFont Font;                  // default font of new controls
  bool ShowProgress = true;    // kept for the callers; the engine draws no progress window
  bool ShowPrintDialog = false;
  TPrinterSetup Printer;
  TBorders Borders;            // frame of the printable area on every page
  // Reports printed after this one in the same job, each numbering its own pages.
  TReport* NextReport = nullptr;
  // Runs once when the report starts; setting PrintIt false prints nothing.
  std::function<void(TReport&, bool& PrintIt)> BeforePrint;
  // Whether record `recNo` (from 1) exists; none set: one record.
  std::function<bool(TReport&, int recNo)> OnNeedData;

  void SetPaper(TPaperSize size);
  TBand& AddBand(TBandType type, int height, std::string name = {});
  TSubDetail& AddSubDetail(std::string name = {});
  const std::vector<std::unique_ptr<TBand>>& Bands() const { return bands_; }

  // While the report is being prepared: the page and record being filled.
  int PageNumber() const { return pageNumber_; }
  int RecordNumber() const { return recNo_; }
  // Asks for a page break after the band being printed.
  void NewPage() { newPageAsked_ = true; }

  // Width of the bands: the page between the margins, in template pixels.
  int BandWidth() const;
  // Scales positions, sizes and fonts of every band and control by m/d.
  void ScaleBy(int m, int d);

  // Lays out this report and the chained ones; returns the pages of the job.
  int Prepare();
  // Pages of this report alone after Prepare.
  int PageCount() const;

  // Modal preview of the job; needs a display. With `saveFilter` the preview
  // offers to save the job as a PDF with that filter's document information.
  void Preview(class TPDFFilter* saveFilter = nullptr);
  // Prints the job on Printer (after the printer dialog when asked for); a
  // printer name that is not installed raises EReportError.
  void Print();

  // Internal: pages laid out by the last Prepare.
  const std::vector<TPreparedPage>& PreparedPages() const;

private:
  friend class TBand;
  friend class TSubDetail;
  struct Layout;
  std::vector<std::unique_ptr<TBand>> bands_;
  std::vector<std::unique_ptr<TSubDetail>> subDetails_;
  std::unique_ptr<std::vector<TPreparedPage>> pages_;
  int pageNumber_ = 0;
  int recNo_ = 0;
  bool newPageAsked_ = false;
};

// Writes the prepared pages of a report job as one PDF.
class TPDFFilter {
public:
  std::string DisplayName = "Documento PDF";
  std::string FileName;
  bool ShowProgress = true;
  TDocumentInfo DocumentInfo;

  // Prepares `report` (and its chain) and writes the PDF to FileName; the file
  // appears whole or not at all.
  void FilterPages(TReport& report);
  // The same into a stream, after what it already holds.
  void FilterPages(TReport& report, TMemoryStream& stream);
};

}  // namespace platform::report
