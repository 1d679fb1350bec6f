// Drives the real binary in a real terminal emulator: a detached tmux session of a given
// size, keys sent with send-keys, the screen read back with capture-pane.
#pragma once

#include <string>
#include <vector>

namespace e2e {

// True when tmux is installed; tests skip with a message otherwise.
bool TmuxAvailable();

class TmuxSession {
 public:
  // Starts `argv` in a new detached session of width x height, in folder `cwd`, with the
  // given extra environment ("NAME=value"). The pane stays after the program ends so that
  // its exit status and last screen can be read.
  TmuxSession(const std::vector<std::string>& argv, const std::string& cwd, int width = 80,
              int height = 25, const std::vector<std::string>& env = {});
  ~TmuxSession();

  // Keys in tmux's send-keys names ("Enter", "Escape", "F1", "Up", "M-d").
  void SendKeys(const std::vector<std::string>& keys);
  // Bytes sent to the program exactly as given (escape sequences included).
  void SendLiteral(const std::string& bytes);
  void Resize(int width, int height);
  // The visible screen as lines of text; with colours=true, with SGR escapes (-e).
  std::string Capture(bool colours = false);
  std::vector<std::string> Lines();
  // Waits (up to timeout_ms) until the screen contains text; false on time-out.
  bool WaitFor(const std::string& text, int timeout_ms = 5000);
  // Waits until the program has ended; its exit status, or -1 on time-out.
  int WaitExit(int timeout_ms = 5000);
  // A tmux format about the pane ("#{alternate_on}").
  std::string Query(const std::string& format);

 private:
  std::string name_;
};

// Past the start-up key and the question about missing .DIR files ("No"), onto the area
// list of a fresh demo run; false when a screen did not come.
bool ToAreaList(TmuxSession& s);

// Runs a program without a shell and returns its standard output (and, with stderr_out,
// its standard error apart).
std::string RunCapture(const std::vector<std::string>& argv, int* status = nullptr,
                       std::string* stderr_out = nullptr);

}  // namespace e2e
