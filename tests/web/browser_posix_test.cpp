// A demo board's web page in a real browser: Debian's chromium, headless, driven through
// its DevTools pipe. Each line of the page's screen reads as the .MSG copy's line, the
// colours of the list cells are their DOS colours, and the screenshot is the README's
// picture (written into the build tree; QUILBEX_UPDATE_DOCS=1 also puts it in docs/).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <sstream>

#include "base/cp437.h"
#include "config/config_file.h"
#include "driver/generation_run.h"
#include "output/header_box.h"
#include "process/local_date.h"
#include "support/console_fixture.h"
#include "support/platform.h"
#include "support/shell_command.h"
#include "support/temp_dir.h"
#include "tests/build_tree.h"
#include "web/web_page.h"

namespace quilbex::web {
namespace {

using nlohmann::json;
using testing::ReadBytes;
using testing::RunShell;
using testing::ShellQuote;

// Chromium from QUILBEX_CHROMIUM, or the first of Debian's names on PATH.
std::string FindChromium() {
  if (const char* set = std::getenv("QUILBEX_CHROMIUM"); set != nullptr && *set != '\0') return set;
  for (const char* name : {"chromium", "chromium-browser", "google-chrome"}) {
    if (testing::CommandAvailable(name)) return name;
  }
  return {};
}

// Chromium headless with its DevTools protocol on a pipe: commands on its fd 3, answers
// on its fd 4, each message ended by a NUL.
class Browser {
 public:
  Browser(const std::string& program, const std::string& profile) {
    int to_browser[2];
    int from_browser[2];
    if (::pipe(to_browser) != 0 || ::pipe(from_browser) != 0) return;
    std::vector<std::string> arguments = {
        program, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
        "--disable-background-networking", "--disable-component-update", "--disable-sync",
        "--user-data-dir=" + profile, "--remote-debugging-pipe", "--force-prefers-reduced-motion",
        "--hide-scrollbars", "--window-size=1000,800"};
    // The browser's sandbox refuses to start as root; the project's users are not root.
    if (::geteuid() == 0) arguments.push_back("--no-sandbox");
    arguments.push_back("about:blank");
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(to_browser[0], 3);
      ::dup2(from_browser[1], 4);
      int null = ::open("/dev/null", O_RDWR);
      ::dup2(null, 0);
      ::dup2(null, 1);
      ::dup2(null, 2);
      for (int fd = 5; fd < 256; ++fd) ::close(fd);
      std::vector<char*> argv;
      for (std::string& argument : arguments) argv.push_back(argument.data());
      argv.push_back(nullptr);
      ::execvp(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(to_browser[0]);
    ::close(from_browser[1]);
    commands_ = to_browser[1];
    answers_ = from_browser[0];
  }

  // Asked to close, so that its helper processes end with it; killed when it does not
  // within two seconds.
  ~Browser() {
    if (pid_ > 0 && commands_ >= 0) {
      const std::string close = json{{"id", ++last_id_}, {"method", "Browser.close"}}.dump() + '\0';
      (void)!::write(commands_, close.data(), close.size());
    }
    if (commands_ >= 0) ::close(commands_);
    if (answers_ >= 0) ::close(answers_);
    if (pid_ <= 0) return;
    for (int waited_ms = 0; waited_ms < 2000; waited_ms += 20) {
      if (::waitpid(pid_, nullptr, WNOHANG) == pid_) return;
      ::usleep(20 * 1000);
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }

  bool started() const { return pid_ > 0 && commands_ >= 0; }

  // Sends one command and waits for its answer's "result"; none after a timeout or an
  // error (then `error` says what came back).
  std::optional<json> Call(const std::string& method, const json& parameters,
                           const std::string& session = {}) {
    json command = {{"id", ++last_id_}, {"method", method}, {"params", parameters}};
    if (!session.empty()) command["sessionId"] = session;
    const std::string text = command.dump() + '\0';
    if (::write(commands_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
      error = "cannot write to the browser";
      return std::nullopt;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
      std::size_t end = buffer_.find('\0');
      if (end != std::string::npos) {
        json message = json::parse(buffer_.substr(0, end), nullptr, false);
        buffer_.erase(0, end + 1);
        if (message.is_object() && message.value("id", 0) == last_id_) {
          if (message.contains("result")) return message["result"];
          error = message.dump();
          return std::nullopt;
        }
        // An event, kept when it tells of an error; or an answer to something else.
        if (message.is_object() && message.contains("method")) {
          const std::string method = message["method"];
          const bool console_error = method == "Runtime.consoleAPICalled" &&
                                     message["params"].value("type", "") == "error";
          const bool log_error = method == "Log.entryAdded" &&
                                 message["params"]["entry"].value("level", "") == "error";
          if (method == "Runtime.exceptionThrown" || console_error || log_error) {
            errors_seen.push_back(message.dump());
          }
        }
        continue;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) {
        error = "no answer to " + method + " within 20 s";
        return std::nullopt;
      }
      pollfd waiting{answers_, POLLIN, 0};
      if (::poll(&waiting, 1, static_cast<int>(left.count())) <= 0) continue;
      char chunk[65536];
      ssize_t got = ::read(answers_, chunk, sizeof chunk);
      if (got <= 0) {
        error = "the browser ended";
        return std::nullopt;
      }
      buffer_.append(chunk, static_cast<std::size_t>(got));
    }
  }

  std::string error;
  // What the pages said was wrong: exceptions, console errors, failed loads.
  std::vector<std::string> errors_seen;

 private:
  pid_t pid_ = -1;
  int commands_ = -1;
  int answers_ = -1;
  int last_id_ = 0;
  std::string buffer_;
};

std::string DecodeBase64(const std::string& text) {
  auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  std::string bytes;
  int bits = 0;
  int count = 0;
  for (char c : text) {
    int v = value(c);
    if (v < 0) continue;
    bits = (bits << 6) | v;
    count += 6;
    if (count >= 8) {
      count -= 8;
      bytes.push_back(static_cast<char>((bits >> count) & 0xFF));
    }
  }
  return bytes;
}

// The demo board in `scratch`, with `settings` as its quilbex.toml, run once with its web
// directory www/; `config` is its QUILBEX.CFG.
void WriteDemoWebDirectory(const testing::ScratchDirectory& scratch, const std::string& settings,
                           config::ConfigRecord& config, int nights = 1) {
  ASSERT_EQ(RunShell(ShellQuote(std::string(QUILBEX_BUILD_DIR) + "/make_board") + " " +
                     ShellQuote(scratch.path()) + " 300 --config >/dev/null")
                .exit_code,
            0);
  if (!settings.empty()) testing::WriteBytes("quilbex.toml", settings);
  testing::SetEnvironment("QUILBEX_DRIVE_C", scratch.path());
  Result<config::ConfigRecord> board = config::LoadConfig();
  ASSERT_TRUE(board) << board.error().reason;
  config = *board;
  std::filesystem::create_directory("www");
  // Night after night at 23:30, the last one today.
  const process::LocalInstant today = process::LocalNow();
  for (int night = nights - 1; night >= 0; --night) {
    testing::ConsoleFixture fixture("", false);
    driver::RunOptions options;
    options.web_directory = scratch.File("www");
    options.now = process::LocalInstant{
        std::chrono::floor<std::chrono::days>(today.local) - std::chrono::days{night} +
            std::chrono::hours{23} + std::chrono::minutes{30},
        today.utc_offset};
    ASSERT_EQ(driver::RunGeneration(config, fixture.console, fixture.errors, options),
              ExitCode::kDone)
        << fixture.errors.str();
  }
  testing::UnsetEnvironment("QUILBEX_DRIVE_C");
}

// Opens `url` in a new tab, `width` x `height` CSS pixels as a phone or a desktop shows
// them when given, and waits until it has loaded; its session, or "" (then
// `browser.error` says why).
std::string OpenPage(Browser& browser, const std::string& url, int width = 0, int height = 0) {
  auto target = browser.Call("Target.createTarget", {{"url", "about:blank"}});
  if (!target) return {};
  auto attached = browser.Call("Target.attachToTarget",
                               {{"targetId", (*target)["targetId"]}, {"flatten", true}});
  if (!attached) return {};
  const std::string session = (*attached)["sessionId"];
  if (width > 0 &&
      !browser.Call("Emulation.setDeviceMetricsOverride",
                    {{"width", width}, {"height", height}, {"deviceScaleFactor", 1},
                     {"mobile", width < 640}},
                    session)) {
    return {};
  }
  // Whatever the page reports as an error is kept (Browser::errors_seen).
  if (!browser.Call("Runtime.enable", json::object(), session) ||
      !browser.Call("Log.enable", json::object(), session)) {
    return {};
  }
  if (!browser.Call("Page.navigate", {{"url", url}}, session)) return {};
  // The tab shows about:blank, whole, before the page replaces it: wait for the page.
  for (int attempt = 0; attempt < 200; ++attempt) {
    auto ready = browser.Call(
        "Runtime.evaluate",
        {{"expression", "location.protocol === 'file:' && document.readyState === 'complete'"},
         {"returnByValue", true}},
        session);
    // While the page replaces about:blank, a call may find no page to run in: asked again.
    if (ready && (*ready)["result"]["value"] == true) return session;
    ::usleep(50 * 1000);
  }
  browser.error = "the page did not load within 10 s: " + browser.error;
  return {};
}

// The JSON text `expression` gives in the page, parsed; null when it fails.
json Evaluate(Browser& browser, const std::string& session, const char* expression) {
  auto read = browser.Call("Runtime.evaluate", {{"expression", expression}, {"returnByValue", true}},
                           session);
  if (!read || !(*read)["result"]["value"].is_string()) {
    if (read) browser.error = read->dump();
    return nullptr;
  }
  return json::parse((*read)["result"]["value"].get<std::string>());
}

// The whole page as a PNG, into build/docs/`name` (and docs/ with QUILBEX_UPDATE_DOCS=1).
void SavePicture(Browser& browser, const std::string& session, const json& clip,
                 const std::string& name) {
  auto shot = browser.Call("Page.captureScreenshot",
                           {{"format", "png"}, {"captureBeyondViewport", true}, {"clip", clip}},
                           session);
  ASSERT_TRUE(shot) << browser.error;
  const std::string png = DecodeBase64((*shot)["data"]);
  ASSERT_GT(png.size(), 1000u);
  EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  std::filesystem::create_directories(std::string(QUILBEX_BUILD_DIR) + "/docs");
  testing::WriteBytes(std::string(QUILBEX_BUILD_DIR) + "/docs/" + name, png);
  if (const char* update = std::getenv("QUILBEX_UPDATE_DOCS"); update != nullptr && *update == '1') {
    testing::WriteBytes(std::string(QUILBEX_SOURCE_DIR) + "/docs/" + name, png);
  }
}

// "rgb(170, 85, 0)" for DOS colour 6, as the browser gives a computed colour.
std::string Rgb(int dos_colour) {
  const std::string hex(kDosColorHex[static_cast<std::size_t>(dos_colour)]);
  auto channel = [&](int at) { return std::to_string(std::stoi(hex.substr(at, 2), nullptr, 16)); };
  return "rgb(" + channel(1) + ", " + channel(3) + ", " + channel(5) + ")";
}

// The lines of the .MSG as a screen shows them: "@7" gone, each lone LF a line end too,
// every other byte its glyph; no empty lines at the end.
std::vector<std::string> MessageLines(const std::string& msg) {
  std::string text = msg.substr(0, 2) == "@7" ? msg.substr(2) : msg;
  std::vector<std::string> lines(1);
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') {
      lines.emplace_back();
      ++at;
    } else if (text[at] == '\n') {
      lines.emplace_back();
    } else {
      lines.back() += base::Cp437ToUtf8(static_cast<std::uint8_t>(text[at]));
    }
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

// What the page's screen reads as, and every run of cells with its computed colours.
constexpr const char* kReadScreen = R"JS(
(() => {
  const pre = document.querySelector('pre.screen');
  const rows = [[]];
  for (const node of pre.childNodes) {
    if (node.nodeType === Node.TEXT_NODE) {
      for (const c of node.textContent) if (c === '\n') rows.push([]);
    } else {
      const style = getComputedStyle(node);
      rows[rows.length - 1].push({text: node.textContent, color: style.color,
                                  background: style.backgroundColor});
    }
  }
  const box = pre.getBoundingClientRect();
  return JSON.stringify({text: pre.innerText, rows: rows, family: getComputedStyle(pre).fontFamily,
                         box: [box.x, box.y, box.width, box.height],
                         listed: document.querySelectorAll('main.lists tbody tr').length});
})()
)JS";

TEST(WebPageInABrowser, ReadsAsTheMessageCopyInTheDosColours) {
  const std::string chromium = FindChromium();
  if (chromium.empty()) {
    GTEST_SKIP() << "chromium is not installed (tools/install_deps.sh installs it where it "
                    "can; QUILBEX_CHROMIUM names another): the browser test is skipped";
  }
  testing::ScratchDirectory scratch;
  config::ConfigRecord config;
  ASSERT_NO_FATAL_FAILURE(WriteDemoWebDirectory(scratch, "", config));

  // TOPFILES: lists A and B of the demo board.
  Browser browser(chromium, scratch.File("profile"));
  ASSERT_TRUE(browser.started());
  const std::string session = OpenPage(browser, "file://" + scratch.File("www/TOPFILES.html"));
  ASSERT_FALSE(session.empty()) << browser.error;
  const json page = Evaluate(browser, session, kReadScreen);
  ASSERT_FALSE(page.is_null()) << browser.error;

  // (b) Each line reads as the .MSG copy's line.
  std::vector<std::string> shown;
  std::istringstream text(page["text"].get<std::string>());
  for (std::string line; std::getline(text, line);) shown.push_back(line);
  while (!shown.empty() && shown.back().empty()) shown.pop_back();
  const std::vector<std::string> expected = MessageLines(ReadBytes("BULLETIN/TOPFILES.MSG"));
  ASSERT_EQ(shown.size(), expected.size());
  for (std::size_t line = 0; line < shown.size(); ++line) {
    EXPECT_EQ(shown[line], expected[line]) << "line " << line + 1;
  }
  EXPECT_EQ(page["listed"], config.ListLength[0] + config.ListLength[1]) << "one item per rank";

  // The colours of the cells of every rank line, and of the title in its box.
  const std::uint8_t rank_line[4] = {config.RankColor, config.NameColor, config.PointColor,
                                     config.ScoreColor};
  const output::HeaderStyle& style = output::HeaderStyleFor(config.HeaderStyleNumber);
  int rank_lines = 0;
  int titles = 0;
  for (const json& row : page["rows"]) {
    if (row.size() == 4 && row[0]["text"].get<std::string>().find(". ") == 2) {
      ++rank_lines;
      for (int piece = 0; piece < 4; ++piece) {
        SCOPED_TRACE(row.dump());
        EXPECT_EQ(row[piece]["color"], Rgb(rank_line[piece] & 0x0F));
        EXPECT_EQ(row[piece]["background"], Rgb((rank_line[piece] >> 4) & 0x07));
      }
    }
    for (const json& run : row) {
      if (run["text"] == "Top Uploaders" || run["text"] == "Top Downloaders") {
        ++titles;
        EXPECT_EQ(run["color"], Rgb(style.Attributes[10] & 0x0F));
        EXPECT_EQ(run["background"], Rgb((style.Attributes[10] >> 4) & 0x07));
      }
    }
  }
  EXPECT_EQ(rank_lines, config.ListLength[0] + config.ListLength[1]);
  EXPECT_EQ(titles, 2);
  EXPECT_NE(page["family"].get<std::string>().find("DejaVu Sans Mono"), std::string::npos);

  // (a) The picture of the screen.
  const json& box = page["box"];
  SavePicture(browser, session,
              {{"x", box[0]}, {"y", box[1]}, {"width", box[2]}, {"height", box[3]}, {"scale", 1}},
              "web-page.png");
}

// The index as a visitor's browser has it: its title, heading, time and links (absolute).
constexpr const char* kReadIndex = R"JS(
(() => JSON.stringify({title: document.title, h1: document.querySelector('h1').textContent,
  time: document.querySelector('time') ? document.querySelector('time').getAttribute('datetime') : '',
  links: [...document.querySelectorAll('a')].map(a => a.href)}))()
)JS";

// Whether the page fits its viewport: the page's and the screen's scroll widths, and the
// value cells of the lists' table that stand outside it or are not drawn.
constexpr const char* kReadFit = R"JS(
(() => {
  const values = [...document.querySelectorAll('main.lists tbody td:last-child')];
  const outside = values.filter(td => {
    const r = td.getBoundingClientRect();
    return r.width < 2 || r.left < 0 || r.right > innerWidth + 0.5;
  }).length;
  const pre = document.querySelector('pre.screen');
  const box = pre.getBoundingClientRect();
  return JSON.stringify({scroll: document.documentElement.scrollWidth, viewport: innerWidth,
    height: document.documentElement.scrollHeight, values: values.length, outside: outside,
    screen: [box.left, box.right, pre.scrollWidth, pre.clientWidth],
    table: getComputedStyle(document.querySelector('main.lists')).position !== 'absolute'});
})()
)JS";

TEST(WebPageInABrowser, TheIndexLinksEveryPageAndEachFitsAPhoneAndADesktop) {
  const std::string chromium = FindChromium();
  if (chromium.empty()) GTEST_SKIP() << "chromium is not installed: the browser test is skipped";
  testing::ScratchDirectory scratch;
  config::ConfigRecord config;
  ASSERT_NO_FATAL_FAILURE(WriteDemoWebDirectory(
      scratch, "[web]\nboard = \"The Demo Board\"\nlink = \"telnet://bbs.example.org:2323\"\n",
      config));
  Browser browser(chromium, scratch.File("profile"));
  ASSERT_TRUE(browser.started());

  const std::string index_session = OpenPage(browser, "file://" + scratch.File("www/index.html"));
  ASSERT_FALSE(index_session.empty()) << browser.error;
  const json index = Evaluate(browser, index_session, kReadIndex);
  ASSERT_FALSE(index.is_null()) << browser.error;
  EXPECT_EQ(index["title"], "The Demo Board");
  EXPECT_EQ(index["h1"], "The Demo Board");
  EXPECT_TRUE(std::regex_match(index["time"].get<std::string>(),
                               std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d)")))
      << index["time"];
  // Every active bulletin's page and JSON, each a file the run wrote; and the board.
  int active = 0;
  for (std::uint8_t on : config.Active) active += on != 0;
  std::vector<std::string> files;
  for (const json& link : index["links"]) {
    const std::string href = link.get<std::string>();
    if (href.rfind("telnet:", 0) == 0) continue;
    ASSERT_EQ(href.rfind("file://" + scratch.File("www/"), 0), 0u) << href;
    files.push_back(href.substr(std::string("file://").size()));
    EXPECT_TRUE(std::filesystem::is_regular_file(files.back())) << href;
  }
  EXPECT_EQ(files.size(), static_cast<std::size_t>(2 * active));
  EXPECT_EQ(index["links"].back(), "telnet://bbs.example.org:2323");

  struct Viewport {
    int width;
    int height;
    bool table;  // the lists' table shown beside the screen
    const char* picture;
  };
  for (const Viewport& viewport : {Viewport{390, 844, true, "web-phone.png"},
                                   Viewport{1280, 900, false, "web-desktop.png"}}) {
    SCOPED_TRACE(viewport.width);
    const std::string session = OpenPage(browser, "file://" + scratch.File("www/TOPFILES.html"),
                                         viewport.width, viewport.height);
    ASSERT_FALSE(session.empty()) << browser.error;
    const json fit = Evaluate(browser, session, kReadFit);
    ASSERT_FALSE(fit.is_null()) << browser.error;
    SCOPED_TRACE(fit.dump());
    EXPECT_EQ(fit["viewport"], viewport.width);
    EXPECT_LE(fit["scroll"].get<int>(), viewport.width) << "no sideways scrolling";
    EXPECT_GE(fit["screen"][0].get<double>(), 0.0);
    EXPECT_LE(fit["screen"][1].get<double>(), viewport.width + 0.5);
    EXPECT_LE(fit["screen"][2].get<int>(), fit["screen"][3].get<int>()) << "all 80 columns shown";
    EXPECT_EQ(fit["table"], viewport.table);
    EXPECT_EQ(fit["values"], config.ListLength[0] + config.ListLength[1]);
    if (viewport.table) {
      EXPECT_EQ(fit["outside"], 0) << "every value of the table visible";
    }
    SavePicture(browser, session,
                {{"x", 0}, {"y", 0}, {"width", viewport.width},
                 {"height", std::min(fit["height"].get<int>(), 3 * viewport.height)}, {"scale", 1}},
                viewport.picture);
  }
}

// Every chart of the page: its box, the names in its legend, and whether it holds lines.
constexpr const char* kReadCharts = R"JS(
(() => JSON.stringify([...document.querySelectorAll('figure.chart svg')].map(svg => {
  const box = svg.getBoundingClientRect();
  return {box: [box.left, box.right, box.height], viewport: innerWidth,
          legend: [...svg.querySelectorAll('g.legend text')].map(t => t.textContent),
          lines: [...svg.querySelectorAll('g.series')].filter(g => g.getBBox().width > 0).length,
          title: svg.querySelector('title').textContent, desc: svg.querySelector('desc').textContent};
})))()
)JS";

TEST(WebPageInABrowser, ThreeNightsOfHistoryDrawAChartOfTheTopFive) {
  const std::string chromium = FindChromium();
  if (chromium.empty()) GTEST_SKIP() << "chromium is not installed: the browser test is skipped";
  testing::ScratchDirectory scratch;
  config::ConfigRecord config;
  ASSERT_NO_FATAL_FAILURE(WriteDemoWebDirectory(scratch, "keep_days = 30\n", config, 3));
  const json lists = json::parse(ReadBytes(scratch.File("www/TOPFILES.json")));
  Browser browser(chromium, scratch.File("profile"));
  ASSERT_TRUE(browser.started());
  for (int width : {1280, 390}) {
    SCOPED_TRACE(width);
    const std::string session =
        OpenPage(browser, "file://" + scratch.File("www/TOPFILES.html"), width, 900);
    ASSERT_FALSE(session.empty()) << browser.error;
    const json charts = Evaluate(browser, session, kReadCharts);
    ASSERT_TRUE(charts.is_array()) << browser.error;
    ASSERT_EQ(charts.size(), 2u) << "one per list of TOPFILES";
    for (std::size_t k = 0; k < charts.size(); ++k) {
      const json& chart = charts[k];
      SCOPED_TRACE(chart.dump());
      EXPECT_GE(chart["box"][0].get<double>(), 0.0);
      EXPECT_LE(chart["box"][1].get<double>(), width + 0.5) << "sized to the page";
      EXPECT_GT(chart["box"][2].get<double>(), 100.0);
      EXPECT_EQ(chart["lines"], 5) << "every line drawn";
      ASSERT_EQ(chart["legend"].size(), 5u);
      for (std::size_t r = 0; r < 5; ++r) {
        EXPECT_EQ(chart["legend"][r], std::to_string(r + 1) + ". " +
                                          lists["lists"][k]["rows"][r]["name"].get<std::string>());
      }
      EXPECT_NE(chart["title"].get<std::string>().find("over 3 nights"), std::string::npos);
      EXPECT_NE(chart["desc"].get<std::string>().find(
                    lists["lists"][k]["rows"][0]["name"].get<std::string>()),
                std::string::npos);
    }
    EXPECT_TRUE(browser.errors_seen.empty()) << browser.errors_seen.front();
    if (width == 1280) {
      // The console is heard: an error the test makes itself is seen.
      Evaluate(browser, session, "(console.error('probe'), JSON.stringify(0))");
      Evaluate(browser, session, "JSON.stringify(0)");
      ASSERT_EQ(browser.errors_seen.size(), 1u);
      EXPECT_NE(browser.errors_seen[0].find("probe"), std::string::npos);
      browser.errors_seen.clear();
      // The feed beside it parses as Atom, by the browser's own XML parser.
      const std::string parse =
          "(() => { const d = new DOMParser().parseFromString(" +
          json(ReadBytes(scratch.File("www/feed.xml"))).dump() +
          ", 'application/xml'); return JSON.stringify({errors: "
          "d.getElementsByTagName('parsererror').length, root: d.documentElement.namespaceURI + "
          "' ' + d.documentElement.localName}); })()";
      const json parsed = Evaluate(browser, session, parse.c_str());
      EXPECT_EQ(parsed, (json{{"errors", 0}, {"root", "http://www.w3.org/2005/Atom feed"}}));
      const json fit = Evaluate(browser, session, kReadFit);
      ASSERT_FALSE(fit.is_null()) << browser.error;
      SavePicture(browser, session,
                  {{"x", 0}, {"y", 0}, {"width", width},
                   {"height", std::min(fit["height"].get<int>(), 2400)}, {"scale", 1}},
                  "web-chart.png");
    }
  }
}

}  // namespace
}  // namespace quilbex::web
