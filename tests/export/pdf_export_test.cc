// export_pdf through the dispatcher, with a shell that plays the export
// window: it looks at the temporary page when asked to print, then prints
// ("%PDF-" and the page), fails, holds the report back or drops it.
#include "export/pdf_export.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "base/private_folder.h"
#include "core/app_state.h"
#include "export/pdf_result_slot.h"
#include "export/print_failure.h"
#include "support/child_process.h"
#include "support/fake_shell.h"
#include "support/file_contents.h"
#include "support/small_pdf.h"

namespace vorlane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using testing::mode_of;
using testing::names_in;
using testing::pages_of_pdf;
using testing::pdf_with_pages;
using testing::slurp;
using testing::spit;

// What the window does once the shell is asked to print.
enum class Window {
  kPrint,         // writes "%PDF-" + the page to the output, reports success
  kPrintNothing,  // reports success without writing anything
  kFail,          // reports the failure text
  kHold,          // keeps the report; the test delivers it later
  kDrop,          // forgets the report without calling it
};

// One request as the shell saw it, with the temporary page at that moment.
struct SeenExport {
  PdfExportRequest request;
  std::string page_path;
  std::string page;
  mode_t page_mode = 0;
};

class WindowShell : public testing::FakeShell {
 public:
  void start_pdf_export(const PdfExportRequest& request,
                        std::function<void(Status)> done) override {
    SeenExport seen{request, {}, {}, 0};
    gchar* page_path = g_filename_from_uri(request.page_url.c_str(), nullptr, nullptr);
    if (page_path != nullptr) {
      seen.page_path = page_path;
      g_free(page_path);
      seen.page = slurp(seen.page_path);
      seen.page_mode = mode_of(seen.page_path);
    }
    Window behaviour;
    std::string sheet;
    std::optional<std::string> pdf;
    {
      std::lock_guard lock(mutex_);
      seen_.push_back(seen);
      page_of_window_[request.window_label] = seen.page_path;
      behaviour = behaviour_;
      sheet = sheet_;
      pdf = pdf_;
    }
    switch (behaviour) {
      case Window::kPrint:
        if (!sheet.empty() && request.sheet_background) request.sheet_background(sheet);
        if (pdf) {
          spit(request.output_path, *pdf);
          done(ok_status());
        } else {
          print(seen, std::move(done), ok_status());
        }
        break;
      case Window::kPrintNothing:
        done(ok_status());
        break;
      case Window::kFail:
        done(make_error(failure_));
        break;
      case Window::kHold: {
        std::lock_guard lock(mutex_);
        held_.push_back({seen, std::move(done)});
        changed_.notify_all();
        break;
      }
      case Window::kDrop:
        break;
    }
  }

  // Notes, for each window closed, whether its temporary page was still
  // there: the report must delete it first.
  void close_window(const std::string& label) override {
    {
      std::lock_guard lock(mutex_);
      auto page = page_of_window_.find(label);
      if (page != page_of_window_.end() && fs::exists(page->second)) pages_left_at_close_++;
    }
    FakeShell::close_window(label);
  }

  // From now on the window reads the sheet colour `sheet` from each page
  // and prints `pdf` instead of the page.
  void print_on_sheet(std::string sheet, std::string pdf) {
    std::lock_guard lock(mutex_);
    sheet_ = std::move(sheet);
    pdf_ = std::move(pdf);
  }

  void behave(Window behaviour, std::string failure = "") {
    std::lock_guard lock(mutex_);
    behaviour_ = behaviour;
    failure_ = std::move(failure);
  }

  // Waits until `count` reports are held back.
  bool wait_for_held(std::size_t count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 10s, [&] { return held_.size() >= count; });
  }

  // Delivers the held report `index`: a success is printed first, from the
  // temporary page as it is now (a window loads it only then).
  void deliver_held(std::size_t index, Status outcome) {
    std::pair<SeenExport, std::function<void(Status)>> held;
    {
      std::lock_guard lock(mutex_);
      held = std::move(held_.at(index));
    }
    held.first.page = slurp(held.first.page_path);
    print(held.first, std::move(held.second), std::move(outcome));
  }

  // Tells the held export `index` that its window moved on.
  void progress_held(std::size_t index) {
    std::function<void()> progressed;
    {
      std::lock_guard lock(mutex_);
      progressed = held_.at(index).first.request.progressed;
    }
    if (progressed) progressed();
  }

  // The index of the held report whose temporary page holds `page`. The
  // held list may be in another order than the seen one: concurrent exports
  // reach the two lists one at a time.
  std::size_t held_index_of(const std::string& page) const {
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < held_.size(); ++i)
      if (held_[i].first.page == page) return i;
    throw std::logic_error("no held export of page " + page);
  }

  std::vector<SeenExport> seen() const {
    std::lock_guard lock(mutex_);
    return seen_;
  }
  int pages_left_at_close() const {
    std::lock_guard lock(mutex_);
    return pages_left_at_close_;
  }

 private:
  static void print(const SeenExport& seen, std::function<void(Status)> done, Status outcome) {
    if (outcome) spit(seen.request.output_path, "%PDF-" + seen.page);
    done(std::move(outcome));
  }

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  Window behaviour_ = Window::kPrint;
  std::string failure_;
  std::string sheet_;
  std::optional<std::string> pdf_;
  std::vector<SeenExport> seen_;
  std::map<std::string, std::string> page_of_window_;
  std::vector<std::pair<SeenExport, std::function<void(Status)>>> held_;
  int pages_left_at_close_ = 0;
};

// Sets the export time limit for one test.
class ScopedTimeLimit {
 public:
  explicit ScopedTimeLimit(std::chrono::milliseconds limit) : saved_(pdf_export_time_limit()) {
    set_pdf_export_time_limit(limit);
  }
  ~ScopedTimeLimit() { set_pdf_export_time_limit(saved_); }

 private:
  std::chrono::milliseconds saved_;
};

class PdfExportTest : public ::testing::Test {
 protected:
  PdfExportTest()
      : dispatcher_(
            state_, shell_, runtime_,
            AppPaths{temp_.file("config"), temp_.file("tmp"), temp_.file("state"), "", ""}) {
    fs::create_directories(temp_.path() / "config");
    fs::create_directories(temp_.path() / "tmp");
    fs::create_directories(temp_.path() / "out");
  }

  // Starts export_pdf as the main window's page calls it.
  std::future<Reply> start(Json arguments) {
    auto promise = std::make_shared<std::promise<Reply>>();
    auto future = promise->get_future();
    CommandCall call{"export_pdf", std::move(arguments), "main",
                     [promise](Reply reply) { promise->set_value(std::move(reply)); }};
    EXPECT_TRUE(dispatcher_.invoke(std::move(call)));
    return future;
  }

  Reply export_pdf(const std::string& path, const std::string& html) {
    return start(Json{{"path", path}, {"html", html}}).get();
  }

  std::string out(const std::string& name) const { return temp_.file("out/" + name); }
  // The shared temporary folder, where other programs write too.
  fs::path tmp() const { return temp_.path() / "tmp"; }
  // This process's private folder under it, which holds the pages.
  fs::path pages() const { return *process_private_folder(tmp().string()).path(); }
  std::vector<std::string> outputs() const { return names_in(temp_.path() / "out"); }

  testing::TempDir temp_;
  AppState state_;
  WindowShell shell_;
  Runtime runtime_;
  Dispatcher dispatcher_;
};

TEST_F(PdfExportTest, PrintsThePrivateTemporaryPageAndMovesThePdfIntoPlace) {
  const std::uint64_t n = pdf_export_counter().load();
  const std::string html = "<!DOCTYPE html><p>Grüße \xF0\x9F\x8C\x8D</p>\r\n";

  Reply reply = export_pdf(out("doc.pdf"), html);

  ASSERT_TRUE(reply.ok()) << reply.error();
  EXPECT_EQ(*reply, Json(nullptr));
  const auto seen = shell_.seen();
  ASSERT_EQ(seen.size(), 1u);
  const std::string label = "pdf-export-" + std::to_string(n);
  const std::string page = (pages() / ("vorlane-pdf-" + std::to_string(n) + ".html")).string();
  EXPECT_EQ(fs::path(page).parent_path().parent_path(), tmp());
  EXPECT_EQ(mode_of(pages().string()), 0700u) << "nobody else may enter the page folder";
  EXPECT_EQ(seen[0].request.window_label, label);
  EXPECT_EQ(seen[0].request.page_url, "file://" + page);
  EXPECT_EQ(seen[0].page_path, page);
  EXPECT_EQ(seen[0].page, html) << "the page is written byte for byte";
  EXPECT_EQ(seen[0].page_mode, 0600u);
  // Printing goes to a hidden file beside the destination, never to it.
  const fs::path printed(seen[0].request.output_path);
  EXPECT_TRUE(printed.is_absolute());
  EXPECT_EQ(printed.parent_path(), temp_.path() / "out");
  EXPECT_NE(printed.filename(), "doc.pdf");

  EXPECT_EQ(slurp(out("doc.pdf")), "%PDF-" + html);
  EXPECT_EQ(outputs(), std::vector<std::string>{"doc.pdf"});
  EXPECT_TRUE(names_in(pages()).empty()) << "the temporary page is deleted";
  EXPECT_EQ(shell_.closed_windows(), std::vector<std::string>{label});
  EXPECT_EQ(shell_.pages_left_at_close(), 0);
}

TEST_F(PdfExportTest, SuccessiveExportsAreNumberedWhetherOrNotTheFormerSucceeded) {
  const std::uint64_t n = pdf_export_counter().load();
  shell_.behave(Window::kFail, "Error printing (0x00000001)");
  EXPECT_FALSE(export_pdf(out("a.pdf"), "a").ok());
  shell_.behave(Window::kPrint);
  EXPECT_TRUE(export_pdf(out("b.pdf"), "b").ok());
  EXPECT_TRUE(export_pdf(out("c.pdf"), "").ok());

  const auto seen = shell_.seen();
  ASSERT_EQ(seen.size(), 3u);
  for (std::uint64_t i = 0; i < 3; ++i) {
    EXPECT_EQ(seen[i].request.window_label, "pdf-export-" + std::to_string(n + i));
    EXPECT_EQ(fs::path(seen[i].page_path).filename(),
              "vorlane-pdf-" + std::to_string(n + i) + ".html");
  }
  EXPECT_EQ(seen[2].page, "") << "an empty page is printed like any other";
  EXPECT_EQ(slurp(out("c.pdf")), "%PDF-");
}

// Another running copy of the program (or another user's) keeps its pages
// in the shared temporary folder under the same numbered names; they are
// neither removed, nor followed, nor printed.
TEST_F(PdfExportTest, PagesOfOtherProgramsInTheSharedFolderAreLeftAlone) {
  const std::uint64_t n = pdf_export_counter().load();
  const fs::path victim = temp_.path() / "victim.txt";
  spit(victim.string(), "keep me");
  const fs::path foreign_page = tmp() / ("vorlane-pdf-" + std::to_string(n) + ".html");
  const fs::path foreign_link = tmp() / ("vorlane-pdf-" + std::to_string(n + 1) + ".html");
  spit(foreign_page.string(), "another program's page");
  fs::create_symlink(victim, foreign_link);

  ASSERT_TRUE(export_pdf(out("1.pdf"), "one").ok());
  ASSERT_TRUE(export_pdf(out("2.pdf"), "two").ok());

  const auto seen = shell_.seen();
  EXPECT_EQ(seen[0].page, "one");
  EXPECT_EQ(seen[1].page, "two");
  EXPECT_EQ(seen[1].page_mode, 0600u);
  EXPECT_EQ(slurp(out("1.pdf")), "%PDF-one");
  EXPECT_EQ(slurp(out("2.pdf")), "%PDF-two");
  EXPECT_EQ(slurp(foreign_page.string()), "another program's page");
  EXPECT_TRUE(fs::is_symlink(foreign_link));
  EXPECT_EQ(slurp(victim.string()), "keep me");
  EXPECT_TRUE(names_in(pages()).empty());
}

// Two processes number their exports alike (each count starts at 1): a
// child process, forked with the same next number, exports while this
// process's export of that number is still waiting to be printed.
TEST_F(PdfExportTest, TwoProcessesExportingAtOnceEachPrintTheirOwnPage) {
  shell_.behave(Window::kHold);
  const std::uint64_t n = pdf_export_counter().load();
  auto mine = start(Json{{"path", out("mine.pdf")}, {"html", "this process's page"}});
  ASSERT_TRUE(shell_.wait_for_held(1));

  const testing::ChildOutcome child = testing::run_in_child([&] {
    pdf_export_counter().store(n);
    AppState state;
    WindowShell shell;
    Runtime runtime;
    Dispatcher dispatcher(
        state, shell, runtime,
        AppPaths{temp_.file("config"), tmp().string(), temp_.file("state"), "", ""});
    std::promise<Reply> replied;
    dispatcher.invoke(CommandCall{
        "export_pdf", Json{{"path", out("theirs.pdf")}, {"html", "the other process's page"}},
        "main", [&replied](Reply reply) { replied.set_value(std::move(reply)); }});
    Reply reply = replied.get_future().get();
    std::string text = reply.ok() ? "ok" : reply.error();
    if (!shell.seen().empty())
      text += "\n" + fs::path(shell.seen()[0].page_path).parent_path().string();
    return text;
  });
  ASSERT_TRUE(child.exited);
  const std::string& text = child.text;

  const std::size_t line_end = text.find('\n');
  EXPECT_EQ(text.substr(0, line_end), "ok");
  ASSERT_NE(line_end, std::string::npos);
  const fs::path their_folder = text.substr(line_end + 1);
  EXPECT_NE(their_folder, pages()) << "each process has its own folder";
  EXPECT_EQ(their_folder.parent_path(), tmp());
  EXPECT_EQ(slurp(out("theirs.pdf")), "%PDF-the other process's page");

  shell_.deliver_held(0, ok_status());
  Reply reply = mine.get();
  ASSERT_TRUE(reply.ok()) << reply.error();
  EXPECT_EQ(slurp(out("mine.pdf")), "%PDF-this process's page");
  EXPECT_TRUE(names_in(pages()).empty());
}

TEST_F(PdfExportTest, AReplacedDestinationKeepsItsPermissions) {
  spit(out("private.pdf"), "old");
  fs::permissions(out("private.pdf"), fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_TRUE(export_pdf(out("private.pdf"), "new").ok());
  EXPECT_EQ(slurp(out("private.pdf")), "%PDF-new");
  EXPECT_EQ(mode_of(out("private.pdf")), 0600u);
}

// The window reads the sheet colour from the page; the PDF it printed gets
// every sheet filled before it is moved into place. A colour that paints
// nothing, or white, leaves the print as it came; a print that cannot be painted
// fails the export like any other failed print.
TEST_F(PdfExportTest, APageThatAsksForASheetColourHasEverySheetFilledWithIt) {
  const std::string printed =
      pdf_with_pages({{595, 842, "0 g 72 72 10 10 re f"}, {595, 842, "0 g 72 700 10 10 re f"}});
  shell_.print_on_sheet("#0d1117", printed);
  ASSERT_TRUE(export_pdf(out("dark.pdf"), "<p>x</p>").ok());
  const auto sheets = pages_of_pdf(out("dark.pdf"));
  ASSERT_EQ(sheets.size(), 2u);
  for (const auto& page : sheets) {
    EXPECT_TRUE(page.content.starts_with(
        "q 0.050980 0.066667 0.090196 rg 0.0000 0.0000 595.0000 842.0000 re f Q\n"))
        << page.content;
  }

  for (const char* paper : {"rgba(0, 0, 0, 0)", "#ffffff"}) {
    shell_.print_on_sheet(paper, printed);
    ASSERT_TRUE(export_pdf(out("clear.pdf"), "<p>x</p>").ok());
    EXPECT_EQ(slurp(out("clear.pdf")), printed) << paper;
  }

  spit(out("kept.pdf"), "old contents");
  shell_.print_on_sheet("#000000", "%PDF-<p>x</p>");
  Reply reply = export_pdf(out("kept.pdf"), "<p>x</p>");
  ASSERT_FALSE(reply.ok());
  EXPECT_FALSE(reply.error().empty());
  EXPECT_EQ(slurp(out("kept.pdf")), "old contents");
  EXPECT_EQ(outputs(), (std::vector<std::string>{"clear.pdf", "dark.pdf", "kept.pdf"}));
  EXPECT_TRUE(names_in(pages()).empty());
}

struct FailureCase {
  const char* label;
  Window behaviour;
  const char* failure;
  const char* reply;
  // A report deletes the page before it closes the window; without a
  // report the command closes the window first.
  bool reported;
};

// Every failed print ends the same way: its text as the reply, the window
// closed, no temporary file left and an existing destination untouched.
TEST_F(PdfExportTest, AFailedPrintLeavesTheDestinationAndNoTemporaryFiles) {
  const FailureCase cases[] = {
      {"print failure", Window::kFail, "Error opening file (0x00000000)",
       "Error opening file (0x00000000)", true},
      {"web process gone", Window::kFail, "The web process ended during the PDF export",
       "The web process ended during the PDF export", true},
      {"success without a PDF", Window::kPrintNothing, "", "WebView2 could not create the PDF file",
       true},
      {"report dropped", Window::kDrop, "", "PDF export timed out", false},
  };
  for (const auto& c : cases) {
    spit(out("kept.pdf"), "old contents");
    shell_.clear();
    shell_.behave(c.behaviour, c.failure);
    const int pages_left = shell_.pages_left_at_close();
    Reply reply = export_pdf(out("kept.pdf"), "<p>x</p>");
    ASSERT_FALSE(reply.ok()) << c.label;
    EXPECT_EQ(reply.error(), c.reply) << c.label;
    EXPECT_EQ(slurp(out("kept.pdf")), "old contents") << c.label;
    EXPECT_EQ(outputs(), std::vector<std::string>{"kept.pdf"}) << c.label;
    EXPECT_TRUE(names_in(pages()).empty()) << c.label;
    const auto label = shell_.seen().back().request.window_label;
    const auto closed = shell_.closed_windows();
    EXPECT_NE(std::find(closed.begin(), closed.end(), label), closed.end()) << c.label;
    if (c.reported) {
      EXPECT_EQ(shell_.pages_left_at_close(), pages_left) << c.label;
    }
  }
}

TEST_F(PdfExportTest, AReportDroppedUnansweredEndsTheWaitAtOnce) {
  ScopedTimeLimit limit(30s);
  shell_.behave(Window::kDrop);
  auto reply = start(Json{{"path", out("x.pdf")}, {"html", "x"}});
  ASSERT_EQ(reply.wait_for(10s), std::future_status::ready);
  EXPECT_EQ(reply.get().error(), "PDF export timed out");
}

TEST_F(PdfExportTest, AFailureDuringTheWaitEndsItAtOnce) {
  ScopedTimeLimit limit(30s);
  shell_.behave(Window::kHold);
  auto reply = start(Json{{"path", out("x.pdf")}, {"html", "x"}});
  ASSERT_TRUE(shell_.wait_for_held(1));
  std::thread main_thread(
      [&] { shell_.deliver_held(0, make_error("The web process ended during the PDF export")); });
  main_thread.join();
  ASSERT_EQ(reply.wait_for(10s), std::future_status::ready);
  EXPECT_EQ(reply.get().error(), "The web process ended during the PDF export");
  EXPECT_TRUE(names_in(pages()).empty());
  EXPECT_TRUE(outputs().empty());
}

TEST_F(PdfExportTest, ATimeOutCleansUpAndALateResultIsDiscardedWithItsFile) {
  ScopedTimeLimit limit(200ms);
  spit(out("kept.pdf"), "old contents");
  shell_.behave(Window::kHold);

  Reply reply = export_pdf(out("kept.pdf"), "late");

  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error(), "PDF export timed out");
  const auto seen = shell_.seen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(shell_.closed_windows(), std::vector<std::string>{seen[0].request.window_label});
  EXPECT_TRUE(names_in(pages()).empty());
  EXPECT_EQ(outputs(), std::vector<std::string>{"kept.pdf"});

  // Printing finishes after all: its PDF must not replace or sit beside
  // the destination.
  ASSERT_TRUE(shell_.wait_for_held(1));
  shell_.deliver_held(0, ok_status());
  EXPECT_EQ(slurp(out("kept.pdf")), "old contents");
  EXPECT_EQ(outputs(), std::vector<std::string>{"kept.pdf"});
}

// A large document loads and prints for longer than the time limit; as long
// as the window keeps moving (loads, a growing PDF) the export is not cut
// short, and a page that asked for it hears how much has been written.
TEST_F(PdfExportTest, AnExportThatKeepsMovingOutlastsTheTimeLimitAndReportsItsProgress) {
  ScopedTimeLimit limit(1s);
  shell_.behave(Window::kHold);
  auto reply =
      start(Json{{"path", out("long.pdf")}, {"html", "long"}, {"onProgress", "__CHANNEL__:7"}});
  ASSERT_TRUE(shell_.wait_for_held(1));
  const std::string printed = shell_.seen()[0].request.output_path;
  const auto end = std::chrono::steady_clock::now() + 3s;
  for (int step = 0; std::chrono::steady_clock::now() < end; ++step) {
    // First the loads, then the printer writing page after page.
    if (step < 20) {
      shell_.progress_held(0);
    } else {
      std::ofstream(printed, std::ios::app) << "page ";
    }
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_EQ(reply.wait_for(0s), std::future_status::timeout) << "still waiting";

  shell_.deliver_held(0, ok_status());
  Reply result = reply.get();
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(slurp(out("long.pdf")), "%PDF-long");
  std::uint64_t written = 0;
  for (const auto& message : shell_.channel_messages()) {
    EXPECT_EQ(message.channel.id, 7u);
    written = std::max<std::uint64_t>(written, message.message.at("written").get<std::uint64_t>());
  }
  EXPECT_GT(written, 0u) << "the bytes of the growing PDF were reported";
}

TEST_F(PdfExportTest, ConcurrentExportsEachGetTheirOwnWindowPageAndReply) {
  shell_.behave(Window::kHold);
  auto first = start(Json{{"path", out("first.pdf")}, {"html", "first"}});
  auto second = start(Json{{"path", out("second.pdf")}, {"html", "second"}});
  ASSERT_TRUE(shell_.wait_for_held(2));
  const auto seen = shell_.seen();
  EXPECT_NE(seen[0].request.window_label, seen[1].request.window_label);
  EXPECT_NE(seen[0].page_path, seen[1].page_path);
  EXPECT_EQ(names_in(pages()).size(), 2u);

  // The second answers first, with an error; the first then succeeds.
  const std::size_t second_index = shell_.held_index_of("second");
  shell_.deliver_held(second_index, make_error("second failed"));
  shell_.deliver_held(1 - second_index, ok_status());

  EXPECT_EQ(second.get().error(), "second failed");
  Reply first_reply = first.get();
  ASSERT_TRUE(first_reply.ok()) << first_reply.error();
  EXPECT_EQ(slurp(out("first.pdf")), "%PDF-first");
  EXPECT_EQ(outputs(), std::vector<std::string>{"first.pdf"});
  EXPECT_TRUE(names_in(pages()).empty());
}

TEST_F(PdfExportTest, ADestinationThatCannotBeWrittenFailsBeforeAnyWindowOpens) {
  struct Case {
    const char* label;
    std::string path;
    std::string reply;
  };
  fs::create_directories(temp_.path() / "out" / "folder.pdf");
  const Case cases[] = {
      {"missing folder", out("missing/doc.pdf"), "No such file or directory (os error 2)"},
      {"no folder at all", "", "parent_directory_missing"},
  };
  for (const auto& c : cases) {
    Reply reply = export_pdf(c.path, "x");
    ASSERT_FALSE(reply.ok()) << c.label;
    EXPECT_EQ(reply.error(), c.reply) << c.label;
  }
  EXPECT_TRUE(shell_.seen().empty());
  EXPECT_TRUE(names_in(pages()).empty());

  // A folder in the destination's place is found out when the PDF is moved.
  Reply reply = export_pdf(out("folder.pdf"), "x");
  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error(), "Is a directory (os error 21)");
  EXPECT_EQ(outputs(), std::vector<std::string>{"folder.pdf"});
  EXPECT_TRUE(names_in(pages()).empty());
}

TEST_F(PdfExportTest, AnUnwritableTemporaryFolderFailsWithItsErrorAndLeavesNoPdf) {
  fs::remove(tmp());
  Reply reply = export_pdf(out("doc.pdf"), "x");
  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error(), "No such file or directory (os error 2)");
  EXPECT_TRUE(outputs().empty());
  EXPECT_TRUE(shell_.seen().empty());
}

TEST_F(PdfExportTest, ArgumentsAreTakenPathFirstThenHtml) {
  struct Case {
    const char* arguments;
    const char* error;
  };
  const Case cases[] = {
      {R"({})",
       "invalid args `path` for command `export_pdf`: command export_pdf missing required key "
       "path"},
      {R"({"html":"x"})",
       "invalid args `path` for command `export_pdf`: command export_pdf missing required key "
       "path"},
      {R"({"path":null,"html":5})",
       "invalid args `path` for command `export_pdf`: invalid type: null, expected a string"},
      {R"({"path":"/tmp/x.pdf"})",
       "invalid args `html` for command `export_pdf`: command export_pdf missing required key "
       "html"},
      {R"({"path":"/tmp/x.pdf","html":["<p>"]})",
       "invalid args `html` for command `export_pdf`: invalid type: sequence, expected a string"},
  };
  const std::uint64_t n = pdf_export_counter().load();
  for (const auto& c : cases) {
    Reply reply = start(Json::parse(c.arguments)).get();
    ASSERT_FALSE(reply.ok()) << c.arguments;
    EXPECT_EQ(reply.error(), c.error) << c.arguments;
  }
  EXPECT_EQ(pdf_export_counter().load(), n) << "a refused call takes no number";
  EXPECT_TRUE(shell_.seen().empty());
}

TEST(PdfExportNamesTest, FileUrlsAreAbsoluteAndEscaped) {
  EXPECT_EQ(file_url_of("/tmp/vorlane-pdf-1.html"), "file:///tmp/vorlane-pdf-1.html");
  EXPECT_EQ(file_url_of("/tmp/a b#%?.html"), "file:///tmp/a%20b%23%25%3F.html");
  EXPECT_EQ(file_url_of("relative/vorlane-pdf-1.html"), std::nullopt);
  EXPECT_EQ(pdf_export_window_label(12), "pdf-export-12");
  EXPECT_EQ(pdf_export_page_name(12), "vorlane-pdf-12.html");
}

TEST(PdfExportNamesTest, PrintFailuresCarryTheirCodeInHex) {
  EXPECT_EQ(print_failure_text("Error opening file: No such file or directory\n", 599),
            "Error opening file: No such file or directory (0x00000257)");
  EXPECT_EQ(print_failure_text("Failed", 0x8007000Eu), "Failed (0x8007000E)");
  EXPECT_EQ(print_failure_text(" \n", 1), "0x00000001");
  EXPECT_EQ(print_failure_text("", 0), "0x00000000");
}

TEST(PdfResultSlotTest, TheLimitCountsFromTheLastProgress) {
  // Progress at every look: however long it takes, the wait goes on until
  // the result comes (here with the twentieth look).
  PdfResultSlot slot;
  int looks = 0;
  auto result = slot.wait_while_progressing(1ms, 1ms, [&] {
    if (++looks == 20) slot.finish(make_error("done at last"));
    return true;
  });
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->error(), "done at last");
  EXPECT_EQ(looks, 20);

  // Progress that stops: the wait ends without a result, and the slot is
  // closed to a late one.
  PdfResultSlot stuck;
  int stuck_looks = 0;
  EXPECT_FALSE(stuck.wait_while_progressing(20ms, 1ms, [&] { return ++stuck_looks <= 3; }));
  EXPECT_GT(stuck_looks, 3);
  EXPECT_FALSE(stuck.finish(ok_status()));
}

TEST(PdfResultSlotTest, OnlyTheFirstResultBeforeTheWaitEndsIsTaken) {
  PdfResultSlot slot;
  EXPECT_TRUE(slot.finish(make_error("first")));
  EXPECT_FALSE(slot.finish(ok_status()));
  auto result = slot.wait(10s);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->error(), "first");

  PdfResultSlot late;
  EXPECT_FALSE(late.wait(1ms).has_value());
  EXPECT_FALSE(late.finish(ok_status())) << "a result after the wait gave up is refused";

  PdfResultSlot abandoned;
  std::thread sender([&] { abandoned.abandon(); });
  EXPECT_FALSE(abandoned.wait(30s).has_value());
  sender.join();
  EXPECT_FALSE(abandoned.finish(ok_status()));
}

}  // namespace
}  // namespace vorlane
