#include <vector>

#include "cli/command.h"
#include "cli/console.h"
#include "cli/failure.h"
#include "cli/import_plan.h"
#include "cli/output_target.h"
#include "cli/password_input.h"
#include "cli/text_input.h"
#include "cli/workspace.h"
#include "store/book_writer.h"
#include "store/constants.h"
#include "store/entry_store.h"
#include "store/error.h"
#include "store/file_io.h"
#include "store/passwords.h"
#include "text/bytes.h"
#include "text/cp936.h"
#include "text/html_text.h"
#include "text/plain_rtf.h"
#include "text/rtf_plain_text.h"
#include "text/rtf_reader.h"
#include "text/title.h"

namespace mzws::cli {
namespace {
namespace fs = std::filesystem;

// An entry's title from outside text (UTF-8, or code page 936 bytes as they are); characters
// code page 936 lacks become "□", which no sentence end cuts short.
struct Title {
  std::string bytes;
  bool changed = false;  // a "□" stands in the title for such a character
};

Title titleOf(std::string_view outside, bool normalise = true) {
  text::Cp936Result r{std::string(outside), 0};
  if (!isAscii(outside) && isValidUtf8(outside)) r = text::titleBytes(outside);
  Title t;
  t.bytes = normalise ? text::normalizeTitle(r.bytes) : std::move(r.bytes);
  t.changed = r.replaced > 0 && text::holdsMissingMark(t.bytes);
  return t;
}

// A folder's name as its entry's title: one line of at most 80 bytes, cut on a character
// boundary; dots and other sentence marks stay, as a name is no sentence.
Title folderTitle(const fs::path& folder) {
  fs::path p = fs::absolute(folder).lexically_normal();
  if (p.filename().empty()) p = p.parent_path();
  Title title = titleOf(p.filename().string(), false);
  std::string& name = title.bytes;
  for (char& c : name)
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  std::string_view t = text::trim(name);
  std::size_t end = 0;
  while (end < t.size()) {
    const std::size_t len = text::cp936CharLen(t, end);
    if (end + len > text::kTitleMaxBytes) break;
    end += len;
  }
  t = t.substr(0, end);
  title.bytes = t.empty() ? text::kUntitled : std::string(t);
  title.changed = title.changed && text::holdsMissingMark(title.bytes);
  return title;
}

// Makes one file's content and title; safe to run on several threads at once.
store::PreparedContent prepare(const PlannedEntry& entry, Title& title) {
  switch (entry.source) {
    case ImportSource::PlainText: {
      const std::string raw = store::readWholeFile(entry.path);
      InputText body = inputTextToCp936(raw);
      if (body.replaced == 0) {
        title = titleOf(text::firstNonBlankLine(body.cp936));
        return store::EntryStore::preparePlainText(body.cp936);
      }
      // Plain text in the code page would lose what it lacks: rich text keeps every
      // character, and the text copy search reads keeps what the code page has.
      const std::string utf8 = inputTextToUtf8(raw);
      title = titleOf(text::firstNonBlankLine(utf8));
      return store::EntryStore::prepareRichText(text::rtf::plainTextToRtf(utf8), {}, body.cp936);
    }
    case ImportSource::RichText: {
      const std::string rtf = store::readWholeFile(entry.path);
      std::string plain, utf8;
      try {
        text::rtf::PlainTextSink sink(true);
        text::rtf::read(rtf, sink);
        plain = sink.text();
        utf8 = sink.utf8Text();
      } catch (const std::exception&) {
        plain.clear();  // unreadable RTF is stored as it is, untitled and without a text copy
        utf8.clear();
      }
      title = titleOf(text::firstNonBlankLine(utf8));
      return store::EntryStore::prepareRichText(rtf, {}, plain);
    }
    case ImportSource::WebPage:
      title = titleOf(entry.path.stem().string());
      // The text copy is what full-text search reads of a page.
      return store::EntryStore::prepareWebPage(
          entry.path, text::htmlTextCopy(store::readWholeFile(entry.path)));
    case ImportSource::Document:
      title = titleOf(entry.path.filename().string());
      return store::EntryStore::prepareFile(entry.path, entry.kind);
    case ImportSource::Folder:
      break;
  }
  return {};
}

std::string readNewPassword(const std::string& file) {
  std::string pw = PasswordInput::fromFile(file);
  if (pw.empty()) throw UsageError(file + ": the password file's first line is empty");
  if (pw.size() > store::kSlotPasswordMax)
    throw UsageError(file + ": a password holds at most " +
                     std::to_string(store::kSlotPasswordMax) + " bytes (6 Chinese characters)");
  return pw;
}

int runNew(Console& console, const Arguments& args) {
  args.requireCount(2, static_cast<std::size_t>(-1));
  const fs::path out = args.positional()[0];
  std::vector<fs::path> inputs(args.positional().begin() + 1, args.positional().end());
  std::string openPassword, modifyPassword;
  if (auto f = args.value("--open-password-file")) openPassword = readNewPassword(*f);
  if (auto f = args.value("--modify-password-file")) modifyPassword = readNewPassword(*f);
  const auto jobs = static_cast<unsigned>(args.number("--jobs", 1, 256).value_or(0));

  const ImportPlan plan(inputs, store::kMaxEntries, [&](const std::string& w) { console.warn(w); });
  if (plan.overLimit()) {
    throw Error(ErrorKind::Refused, 0,
                text::cp936("已达到最大目录数，") + std::to_string(store::kMaxEntries) + "\n" +
                    text::cp936("另新建一文件吧!"),
                "more than " + std::to_string(store::kMaxEntries) + " entries; nothing written");
  }
  const auto& entries = plan.entries();
  if (entries.empty())
    throw Failure(kExitRefused, "no entries: none of the paths is a file a book holds");
  OutputTarget target{
      .path = out, .inputs = inputs, .plainBook = true, .force = args.flag("--force")};
  for (const PlannedEntry& e : entries) target.inputs.push_back(e.path);
  target.check();

  Workspace ws;
  store::Book& book = ws.book();
  std::vector<std::size_t> files;  // plan indices of the entries with content
  std::vector<Title> titles(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const PlannedEntry& e = entries[i];
    store::CatalogEntry record = store::CatalogEntry::fresh();
    record.setIcon(e.hasChildren ? 1 : 2);  // the automatic folder and leaf icons
    if (e.source == ImportSource::Folder) titles[i] = folderTitle(e.path);
    const std::string& title = e.source == ImportSource::Folder ? titles[i].bytes : text::kUntitled;
    const int position = book.catalog.insert(e.parent, -1, title, record);
    if (position != static_cast<int>(i))
      throw Failure(kExitRefused, "internal error: catalog order");
    if (e.source != ImportSource::Folder) files.push_back(i);
  }

  store::EntryStore::prepareInOrder(
      files.size(),
      [&](std::size_t k) {
        const PlannedEntry& e = entries[files[k]];
        try {
          return prepare(e, titles[files[k]]);
        } catch (const Error& err) {
          throw Error(err.kind(), err.stage(), err.systemMessage(),
                      e.path.string() + ": " + err.what());
        } catch (const std::bad_alloc&) {
          throw;
        } catch (const std::exception& err) {
          throw Error(ErrorKind::Io, 0, {}, e.path.string() + ": " + err.what());
        }
      },
      [&](std::size_t k, store::PreparedContent&& content) {
        const int position = static_cast<int>(files[k]);
        store::EntryStore::commit(book, position, content);
        book.catalog.setTitle(position, titles[files[k]].bytes);
      },
      jobs);
  std::string changed;
  for (const Title& t : titles)
    if (t.changed) changed += (changed.empty() ? "" : ", ") + text::cp936ToUtf8(t.bytes);
  if (!changed.empty())
    console.warn("characters outside code page 936 became \"□\" in these titles: " + changed);

  book.openPassword = openPassword;
  book.modifyPassword = modifyPassword;
  if (!store::BookWriter(book).savefile1(out, store::SaveMode::Save))
    throw Failure(kExitRefused, out.string() + ": nothing was written");
  return 0;
}

}  // namespace

Command newCommand() {
  return {"new",
          "build a book from files and folders",
          "usage: mws new OUT.mws PATH... [--force] [--open-password-file F]\n"
          "                              [--modify-password-file F] [--jobs N]\n"
          "\n"
          "Builds a book whose entries are the files given, in order. A folder becomes an\n"
          "entry whose children are its contents in name order. Files are taken by extension:\n"
          "  .txt         plain text (UTF-8 or code page 936), titled by its first non-blank line\n"
          "               (rich text when it holds characters code page 936 lacks)\n"
          "  .rtf         rich text, titled by the first non-blank line of its text\n"
          "  .htm .html   a web page with its companion folder (NAME.files), titled by its name,\n"
          "               and the text of its body for full-text search\n"
          "  .mht .doc .xls .ppt .pdf .chm .exe .jpg .gif .swf\n"
          "               stored whole, titled by the file's name\n"
          "Other files are skipped with a warning. A book holds at most 5000 entries.\n"
          "In titles, characters code page 936 lacks become \"□\"; one line names those titles.\n"
          "\n"
          "  --force                    overwrite OUT when it exists\n"
          "  --open-password-file F     the open password, from the first line of F\n"
          "  --modify-password-file F   the modify password, from the first line of F\n"
          "  --jobs N                   pack on N threads (default: one per core)\n",
          {{"--force"}, {"--open-password-file", "--modify-password-file", "--jobs"}, {}},
          runNew};
}

}  // namespace mzws::cli
