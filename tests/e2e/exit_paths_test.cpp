// Every way tm4 can end, in one table: after each the terminal has its
// settings from before, the cursor shown, line wrap on, and the exit status
// is the documented one (a stop's own status; for a signal, death by that
// signal once the terminal is back).
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <string>

#include "tests/support/pty_terminal.h"
#include "tests/support/tool_session.h"

namespace tally::e2e {
namespace {

using namespace std::chrono_literals;

struct Session {
  PtyTerminal terminal;
  termios before{};

  void start(const SpawnOptions& options = {}) {
    before = terminal.settings();
    terminal.spawn(TM4_PATH, options);
  }
  // Waits for the menu after the title's space bar.
  void to_menu() {
    ASSERT_TRUE(terminal.wait_for_text(23, 28, "Press SpaceBar to begin.")) << terminal.row_text(23);
    terminal.settle();
    terminal.type(" ");
    ASSERT_TRUE(terminal.wait_for_text(3, 61, " [*]      ")) << terminal.row_text(3);
    terminal.settle();
  }
  void keys(const std::string& bytes) {
    terminal.type(bytes);
    terminal.settle(200ms);
  }
  void signal(int signal_number) { ::kill(terminal.child_pid(), signal_number); }
};

// Suspends the program as a shell's Ctrl+Z would, lets the shell draw,
// resumes it, and expects exactly the screen it had before.
void suspend_and_resume(Session& session) {
  PtyTerminal& terminal = session.terminal;
  const ShownScreen before = shown_screen(terminal);
  session.signal(SIGTSTP);
  ASSERT_TRUE(terminal.wait_until([&] { return terminal.program_stopped(); })) << "not stopped";
  EXPECT_TRUE(same_settings(terminal.settings(), session.before)) << "settings while suspended";
  EXPECT_TRUE(terminal.cursor_visible()) << "cursor while suspended";
  terminal.scribble("\x1b[0m\x1b[2J\x1b[Hshell$ fg");
  session.signal(SIGCONT);
  EXPECT_TRUE(terminal.wait_until([&] { return difference(before, shown_screen(terminal)).empty(); }))
      << "after the resume: " << difference(before, shown_screen(terminal));
}

struct ExitPath {
  const char* name;
  std::function<void(SpawnOptions&)> options;
  std::function<void(Session&)> act;
  int status;
  bool terminal_remains = true;  // false: the terminal itself went away
};

const auto defaults = [](SpawnOptions&) {};
const auto as_job = [](SpawnOptions& options) { options.as_job = true; };

ExitPath killed_by(const char* name, int signal_number) {
  return {name, defaults,
          [signal_number](Session& session) {
            session.to_menu();
            session.signal(signal_number);
          },
          128 + signal_number};
}

// A stop from the keys: its lines, "Hit any key" on the row given, and a
// key after the pause that ends the wait.
ExitPath stopped_by(const char* name, std::string keys, int hit_any_key_row, int status) {
  return {name, defaults,
          [keys, hit_any_key_row](Session& session) {
            session.to_menu();
            session.keys(keys);
            ASSERT_TRUE(session.terminal.wait_for_text(hit_any_key_row, 1,
                                                       "Hit any key to return to system"));
            session.terminal.pump(400ms);
            session.keys("k");
          },
          status};
}

const ExitPath exit_paths[] = {
    {"Quit", defaults,
     [](Session& session) {
       session.to_menu();
       session.keys("q");
       ASSERT_TRUE(session.terminal.wait_for_text(23, 30, " End Program (Y/N)?"));
       session.keys("y");
     },
     0},
    stopped_by("an error stop", "i1E39\r", 25, overflow),
    stopped_by("a break stop", "i12\x03", 24, 130),
    {"the end of piped input",
     [](SpawnOptions& options) {
       options.stdin_from_terminal = false;
       options.stdin_bytes = " i8\rr";
     },
     [](Session&) {}, 0},
    killed_by("SIGTERM", SIGTERM),
    killed_by("SIGHUP", SIGHUP),
    killed_by("SIGQUIT", SIGQUIT),
    killed_by("SIGINT from outside", SIGINT),
    killed_by("SIGSEGV", SIGSEGV),
    killed_by("SIGABRT", SIGABRT),
    killed_by("SIGUSR1", SIGUSR1),
    killed_by("SIGUSR2", SIGUSR2),
    killed_by("SIGALRM", SIGALRM),
    killed_by("SIGXCPU (a CPU-time limit)", SIGXCPU),
    killed_by("SIGXFSZ", SIGXFSZ),
    killed_by("SIGPROF", SIGPROF),
    killed_by("SIGVTALRM", SIGVTALRM),
    {"SIGTSTP and SIGCONT in the menu, then Quit", as_job,
     [](Session& session) {
       session.to_menu();
       session.keys("r");
       suspend_and_resume(session);
       session.keys("qy");
     },
     0},
    {"SIGTSTP and SIGCONT in the entry, then Quit", as_job,
     [](Session& session) {
       session.to_menu();
       session.keys("i12");
       ASSERT_TRUE(session.terminal.cursor_visible());
       suspend_and_resume(session);
       session.keys("3\r");
       EXPECT_EQ(session.terminal.row_text(23, 30, 34), " 123 ");
       session.keys("qy");
     },
     0},
    {"the terminal closing", defaults,
     [](Session& session) {
       session.to_menu();
       session.terminal.close_terminal();
     },
     128 + SIGHUP, false},
};

TEST(EveryWayOut, GivesTheTerminalBack) {
  for (const ExitPath& path : exit_paths) {
    SCOPED_TRACE(path.name);
    Session session;
    SpawnOptions options;
    path.options(options);
    session.start(options);
    path.act(session);
    PtyTerminal& terminal = session.terminal;
    ASSERT_EQ(terminal.wait_exit(), path.status);
    if (!path.terminal_remains) continue;
    EXPECT_TRUE(same_settings(terminal.settings(), session.before)) << "settings";
    EXPECT_TRUE(terminal.cursor_visible()) << "cursor";
    EXPECT_TRUE(line_wrap_on(terminal)) << "line wrap";
  }
}

}  // namespace
}  // namespace tally::e2e
