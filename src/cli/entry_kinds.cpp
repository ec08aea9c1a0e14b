#include "cli/entry_kinds.h"

namespace mzws::cli {
namespace {

using store::ContentKind;

struct KindRow {
  ContentKind kind;
  const char* name;
  const char* extension;  // how extract writes it; empty for web pages
};

constexpr KindRow kKinds[] = {
    {ContentKind::RichText, "RichText", "rtf"},
    {ContentKind::WebArchive, "WebArchive", "mht"},
    {ContentKind::WordDocument, "WordDocument", "doc"},
    {ContentKind::ExcelWorkbook, "ExcelWorkbook", "xls"},
    {ContentKind::PdfDocument, "PdfDocument", "pdf"},
    {ContentKind::HelpFile, "HelpFile", "chm"},
    {ContentKind::ProgramFile, "ProgramFile", "exe"},
    {ContentKind::Slideshow, "Slideshow", "ppt"},
    {ContentKind::WebPage, "WebPage", ""},
    {ContentKind::JpegPicture, "JpegPicture", "jpg"},
    {ContentKind::GifPicture, "GifPicture", "gif"},
    {ContentKind::FlashMovie, "FlashMovie", "swf"},
};

const KindRow* rowOf(std::uint8_t kind) {
  for (const KindRow& row : kKinds)
    if (static_cast<std::uint8_t>(row.kind) == kind) return &row;
  return nullptr;
}

}  // namespace

std::string kindName(std::uint8_t kind) {
  if (const KindRow* row = rowOf(kind)) return row->name;
  return "Unknown(" + std::to_string(kind) + ")";
}

std::optional<std::string> documentExtension(const store::CatalogEntry& entry) {
  const KindRow* row = rowOf(entry.kind());
  if (!row || row->kind == ContentKind::WebPage) return std::nullopt;
  if (row->kind == ContentKind::RichText && entry.plainTextMarker()) return "txt";
  return row->extension;
}

std::optional<ContentKind> importKind(const std::string& ext) {
  if (ext == "txt" || ext == "rtf") return ContentKind::RichText;
  if (ext == "htm" || ext == "html") return ContentKind::WebPage;
  for (const KindRow& row : kKinds)
    if (row.kind != ContentKind::RichText && row.kind != ContentKind::WebPage &&
        ext == row.extension)
      return row.kind;
  return std::nullopt;
}

}  // namespace mzws::cli
