#include "app/batch_workers.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <map>

#include "dos/dos.h"

namespace app {
namespace {

// A report on its way from a worker: fields one after another, numbers little-endian
// (both ends are this program on this host), texts with their length first.
class Writer {
 public:
  void Number(uint64_t n) { bytes_.append(reinterpret_cast<const char*>(&n), sizeof n); }
  void Text(const std::string& text) {
    Number(text.size());
    bytes_ += text;
  }
  // The whole report, its length first.
  std::string Framed() const {
    Writer framed;
    framed.Text(bytes_);
    return framed.bytes_;
  }

 private:
  std::string bytes_;
};

class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  uint64_t Number() {
    uint64_t n = 0;
    if (bytes_.size() >= sizeof n) std::memcpy(&n, bytes_.data(), sizeof n);
    bytes_.remove_prefix(std::min(bytes_.size(), sizeof n));
    return n;
  }
  std::string Text() {
    const size_t n = std::min<uint64_t>(Number(), bytes_.size());
    std::string text(bytes_.substr(0, n));
    bytes_.remove_prefix(n);
    return text;
  }

 private:
  std::string_view bytes_;
};

std::string Encode(size_t k, const AreaReport& r) {
  Writer w;
  w.Number(k);
  w.Number(static_cast<uint64_t>(r.number));
  w.Text(r.name);
  w.Text(r.dir);
  w.Number(static_cast<uint64_t>(r.error));
  w.Text(r.error_file);
  w.Number(r.counts.size());
  for (const auto& [name, value] : r.counts) {
    w.Text(name);
    w.Number(static_cast<uint64_t>(value));
  }
  w.Number(r.notes.size());
  for (const std::string& note : r.notes) w.Text(note);
  return w.Framed();
}

size_t Decode(std::string_view bytes, AreaReport& r) {
  Reader in(bytes);
  const size_t k = in.Number();
  r.number = static_cast<int>(in.Number());
  r.name = in.Text();
  r.dir = in.Text();
  r.error = static_cast<int>(in.Number());
  r.error_file = in.Text();
  for (uint64_t n = in.Number(); n > 0; --n) {
    std::string name = in.Text();
    r.counts.emplace_back(std::move(name), static_cast<int64_t>(in.Number()));
  }
  for (uint64_t n = in.Number(); n > 0; --n) r.notes.push_back(in.Text());
  return k;
}

bool WriteAll(int fd, const std::string& bytes) {
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

struct Worker {
  pid_t pid = -1;
  int fd = -1;
  std::string pending;       // bytes read that do not make a whole report yet
  std::vector<size_t> mine;  // the areas it was given
};

// Which areas' reports are in, told to `progress` as they come.
struct Collected {
  std::vector<bool> in;
  size_t count = 0;
  const std::function<void(size_t)>& progress;

  void Took(size_t k) {
    in[k] = true;
    if (progress) progress(++count);
  }
};

// Takes every whole report out of the worker's bytes.
void TakeReports(Worker& worker, std::vector<AreaReport>& reports, Collected& collected) {
  while (worker.pending.size() >= sizeof(uint64_t)) {
    const uint64_t length = Reader(worker.pending).Number();
    if (worker.pending.size() < sizeof(uint64_t) + length) return;
    AreaReport report;
    const size_t k =
        Decode(std::string_view(worker.pending).substr(sizeof(uint64_t), length), report);
    worker.pending.erase(0, sizeof(uint64_t) + length);
    if (k < reports.size() && !collected.in[k]) {
      reports[k] = std::move(report);
      collected.Took(k);
    }
  }
}

// Forks the worker for its areas, its reports coming back through a pipe; false when no
// process could be started.
bool Start(Worker& worker, std::vector<Worker>& pool, std::vector<AreaReport>& reports,
           const std::function<void(size_t, AreaReport&)>& work) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return false;
  }
  if (pid == 0) {
    // A kill of the command stops its workers too; what they leave is a crash's, put
    // right by the next open.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(1);
    ::close(fds[0]);
    for (Worker& other : pool) {
      if (other.fd >= 0) ::close(other.fd);
    }
    bool written = true;
    for (size_t k : worker.mine) {
      work(k, reports[k]);
      written = written && WriteAll(fds[1], Encode(k, reports[k]));
    }
    dos::WaitForBackgroundDeletes();
    ::_exit(written ? 0 : 1);
  }
  ::close(fds[1]);
  worker.pid = pid;
  worker.fd = fds[0];
  return true;
}

}  // namespace

void WorkInProcesses(std::vector<AreaReport>& reports, const std::vector<std::string>& group,
                     int workers, const std::function<void(size_t, AreaReport&)>& work,
                     const std::function<void(size_t)>& progress) {
  const size_t count = reports.size();
  Collected collected{std::vector<bool>(count, false), 0, progress};
  // Each list's areas go to one worker, the lists dealt out in turn.
  std::map<std::string, size_t> worker_of;
  std::vector<Worker> pool(static_cast<size_t>(std::max(workers, 1)));
  for (size_t k = 0; k < count; ++k) {
    const auto [at, added] = worker_of.emplace(group[k], worker_of.size() % pool.size());
    pool[at->second].mine.push_back(k);
  }
  // Nothing buffered or running in the background is to be doubled in the workers.
  std::cout.flush();
  std::cerr.flush();
  dos::WaitForBackgroundDeletes();
  std::vector<size_t> left_here;
  for (Worker& worker : pool) {
    if (!worker.mine.empty() && !Start(worker, pool, reports, work)) {
      left_here.insert(left_here.end(), worker.mine.begin(), worker.mine.end());
    }
  }
  for (size_t k : left_here) {
    work(k, reports[k]);
    collected.Took(k);
  }
  // The reports as they come, from whichever worker has one.
  for (;;) {
    std::vector<pollfd> watched;
    std::vector<Worker*> whose;
    for (Worker& worker : pool) {
      if (worker.fd < 0) continue;
      watched.push_back({worker.fd, POLLIN, 0});
      whose.push_back(&worker);
    }
    if (watched.empty()) break;
    if (::poll(watched.data(), watched.size(), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (size_t w = 0; w < watched.size(); ++w) {
      if (watched[w].revents == 0) continue;
      Worker& worker = *whose[w];
      char buffer[1 << 16];
      const ssize_t n = ::read(worker.fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        ::close(worker.fd);
        worker.fd = -1;
        continue;
      }
      worker.pending.append(buffer, static_cast<size_t>(n));
      TakeReports(worker, reports, collected);
    }
  }
  for (Worker& worker : pool) {
    if (worker.fd >= 0) ::close(worker.fd);
    if (worker.pid > 0) {
      while (::waitpid(worker.pid, nullptr, 0) < 0 && errno == EINTR) {
      }
    }
    // What a worker that ended early never reported is failed, by name.
    for (size_t k : worker.mine) {
      if (collected.in[k]) continue;
      reports[k].error = dos::kGeneralFailure;
      reports[k].error_file = reports[k].dir;
    }
  }
}

}  // namespace app
