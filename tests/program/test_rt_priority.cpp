// test_rt_priority.cpp -- the PulseAudio loop's thread on real-time scheduling: by the process's own right, through rtkit on a bus of the test's own, or not at all, and never a word said
#include "platform/platform.h"
#include "runtime/driver.h"
#include "tests/support/files.h"
#include "tests/support/processes.h"
#include "runtime/test_hooks.h"
#include "platform/platform_test.h"
#include "platform/linux/linux_local.h"
#include <dbus/dbus.h>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sched.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>
#include <string>
#include <vector>

static const char RTKIT_NAME[] = "org.freedesktop.RealtimeKit1";
static const char AUTHORITY_NAME[] = "org.freedesktop.PolicyKit1";
static const char REALTIME_ACTION[] = "org.freedesktop.RealtimeKit1.acquire-real-time";
// What the private rtkit allows, both below its defaults (20 and 200 ms): a client that did not
// read them asks for more and is refused.
enum { RTKIT_HIGHEST = 12, RTKIT_BUDGET_US = 150000 };
// The demo plays this much music before its threads are looked at and Esc is pressed.
enum { PLAYED_MS = 1000 };
static const double DEMO_LIMIT_S = 60;  // the demo is taken for hung after this

// --- processes of the test's own, in its folder, dying with it ---

// Runs `command` with sh in `dir`, pointed at nothing of the machine's: no display, no session or
// system bus but those in `dir`. Its stderr goes to `log_fd`, or to dir/NAME.log.
static pid_t helper_spawn(const std::string &dir, const char *name, const std::string &command, int log_fd = -1) {
  fflush(NULL);
  pid_t pid = fork();
  if (pid != 0) return pid;
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
  setenv("HOME", dir.c_str(), 1);
  setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + dir + "/no-session-bus").c_str(), 1);
  setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + dir + "/system_bus_socket").c_str(), 1);
  unsetenv("DISPLAY");
  if (log_fd >= 0) dup2(log_fd, 2);
  if (log_fd < 0) freopen((dir + "/" + name + ".log").c_str(), "a", stderr);
  freopen("/dev/null", "w", stdout);
  if (chdir(dir.c_str()) != 0) _exit(127);
  execl("/bin/sh", "sh", "-c", command.c_str(), (char *)NULL);
  _exit(127);
}

static void helper_stop(pid_t pid) {
  int status = 0;
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  if (child_wait(pid, 10, &status) < 0) printf("%d needed SIGKILL\n", (int)pid);
}

// 1 once `path` exists, within 30 s.
static int path_appeared(const std::string &path) {
  double until = now_seconds() + 30;
  while (access(path.c_str(), F_OK) != 0 && now_seconds() < until) usleep(20000);
  return access(path.c_str(), F_OK) == 0;
}

// PulseAudio with the null sink the demo plays into, loaded before the socket opens. It reaches no
// bus: its own real-time requests stay out of the test's rtkit.
static pid_t pulse_start(const std::string &dir) {
  return helper_spawn(dir, "pulseaudio",
                      "DBUS_SYSTEM_BUS_ADDRESS=unix:path=$PWD/no-system-bus exec pulseaudio -n --daemonize=no "
                      "--use-pid-file=no --exit-idle-time=-1 --disallow-exit -L 'module-null-sink sink_name=demo' "
                      "-L module-native-protocol-unix");
}

// --- the private system bus, rtkit on it, and an authority of the test's own ---

// What stands at the system bus's address for the demo.
enum Bus {
  NO_BUS,             // nothing: the socket does not exist
  BUS_ALONE,          // a bus without rtkit
  BUS_RTKIT,          // rtkit, whose authority grants real-time scheduling
  BUS_RTKIT_REFUSED,  // rtkit, whose authority refuses it
  BUS_SILENT          // a socket that takes connections and never answers
};

struct SystemBus {
  std::string dir;
  pid_t daemon, authority, rtkit;
  int rtkit_log;  // rtkit's stderr: it forbids itself to write files, so a pipe
  int silent;     // the listening socket of BUS_SILENT
};

static std::string bus_address(const SystemBus &bus) { return "unix:path=" + bus.dir + "/system_bus_socket"; }

// Anyone may own, send and receive anything: only the test's own processes reach the bus.
static void bus_config_write(const std::string &dir) {
  FILE *file = fopen((dir + "/bus.conf").c_str(), "w");
  if (file == NULL) return;
  fprintf(file,
          "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
          " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
          "<busconfig>\n  <type>system</type>\n  <listen>unix:path=%s/system_bus_socket</listen>\n"
          "  <auth>EXTERNAL</auth>\n  <policy context=\"default\">\n    <allow user=\"*\"/>\n"
          "    <allow own=\"*\"/>\n    <allow send_destination=\"*\"/>\n    <allow receive_sender=\"*\"/>\n"
          "  </policy>\n</busconfig>\n",
          dir.c_str());
  fclose(file);
}

// The first argument of CheckAuthorization, a (sa{sv}) subject: its "pid", 0 when it has none.
static dbus_uint32_t subject_pid(DBusMessageIter *subject_struct) {
  DBusMessageIter subject, details, entry, value;
  dbus_uint32_t pid = 0;
  dbus_message_iter_recurse(subject_struct, &subject);
  dbus_message_iter_next(&subject);
  dbus_message_iter_recurse(&subject, &details);
  for (; dbus_message_iter_get_arg_type(&details) == DBUS_TYPE_DICT_ENTRY; dbus_message_iter_next(&details)) {
    const char *key = "";
    dbus_message_iter_recurse(&details, &entry);
    dbus_message_iter_get_basic(&entry, &key);
    dbus_message_iter_next(&entry);
    dbus_message_iter_recurse(&entry, &value);
    if (strcmp(key, "pid") == 0 && dbus_message_iter_get_arg_type(&value) == DBUS_TYPE_UINT32)
      dbus_message_iter_get_basic(&value, &pid);
  }
  return pid;
}

// The answer to CheckAuthorization, a (bba{ss}): authorized or not, no challenge, no details.
static DBusMessage *authority_answer(DBusMessage *call, dbus_bool_t grant) {
  DBusMessage *reply = dbus_message_new_method_return(call);
  DBusMessageIter out, result, details;
  dbus_bool_t challenge = FALSE;
  dbus_message_iter_init_append(reply, &out);
  dbus_message_iter_open_container(&out, DBUS_TYPE_STRUCT, NULL, &result);
  dbus_message_iter_append_basic(&result, DBUS_TYPE_BOOLEAN, &grant);
  dbus_message_iter_append_basic(&result, DBUS_TYPE_BOOLEAN, &challenge);
  dbus_message_iter_open_container(&result, DBUS_TYPE_ARRAY, "{ss}", &details);
  dbus_message_iter_close_container(&result, &details);
  dbus_message_iter_close_container(&out, &result);
  return reply;
}

// Logs "pid action" of each CheckAuthorization to dir/authority.txt and answers it; anything else
// asked of it is an error.
static void authority_handle(DBusConnection *bus, DBusMessage *call, dbus_bool_t grant, const std::string &dir) {
  if (dbus_message_get_type(call) != DBUS_MESSAGE_TYPE_METHOD_CALL) return;
  DBusMessage *reply = NULL;
  DBusMessageIter args;
  if (dbus_message_is_method_call(call, "org.freedesktop.PolicyKit1.Authority", "CheckAuthorization") &&
      dbus_message_has_signature(call, "(sa{sv})sa{ss}us") && dbus_message_iter_init(call, &args)) {
    dbus_uint32_t pid = subject_pid(&args);
    const char *action = "";
    dbus_message_iter_next(&args);
    dbus_message_iter_get_basic(&args, &action);
    FILE *log = fopen((dir + "/authority.txt").c_str(), "a");
    if (log != NULL) fprintf(log, "%u %s\n", pid, action);
    if (log != NULL) fclose(log);
    reply = authority_answer(call, grant);
  } else {
    reply = dbus_message_new_error(call, DBUS_ERROR_UNKNOWN_METHOD, "only CheckAuthorization is answered");
  }
  dbus_connection_send(bus, reply, NULL);
  dbus_message_unref(reply);
}

// In a child: polkit's authority as rtkit asks it, answering every request with `grant`, until
// the bus goes away.
static void authority_run(const std::string &dir, const std::string &address, dbus_bool_t grant) {
  DBusError error;
  dbus_error_init(&error);
  DBusConnection *bus = dbus_connection_open_private(address.c_str(), &error);
  if (bus == NULL || !dbus_bus_register(bus, &error)) _exit(1);
  if (dbus_bus_request_name(bus, AUTHORITY_NAME, DBUS_NAME_FLAG_DO_NOT_QUEUE, &error) !=
      DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER)
    _exit(1);
  while (dbus_connection_read_write(bus, -1))
    while (DBusMessage *call = dbus_connection_pop_message(bus)) {
      authority_handle(bus, call, grant, dir);
      dbus_message_unref(call);
    }
  _exit(0);
}

static pid_t authority_spawn(const SystemBus &bus, dbus_bool_t grant) {
  fflush(NULL);
  pid_t pid = fork();
  if (pid != 0) return pid;
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  authority_run(bus.dir, bus_address(bus), grant);
  return -1;
}

// 1 once every name of `names` has an owner on the bus, within 30 s.
static int bus_names_owned(const SystemBus &bus, const std::vector<const char *> &names) {
  DBusError error;
  dbus_error_init(&error);
  DBusConnection *connection = dbus_connection_open_private(bus_address(bus).c_str(), &error);
  int registered = connection != NULL && dbus_bus_register(connection, &error);
  dbus_error_free(&error);
  double until = now_seconds() + 30;
  size_t owned = 0;
  while (registered && owned < names.size() && now_seconds() < until) {
    if (dbus_bus_name_has_owner(connection, names[owned], NULL)) owned++;
    else usleep(20000);
  }
  if (connection != NULL) dbus_connection_close(connection);
  if (connection != NULL) dbus_connection_unref(connection);
  return registered && owned == names.size();
}

// A unix socket at the bus's address that is listened on and never read.
static int silent_socket_open(const SystemBus &bus) {
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  struct sockaddr_un address;
  memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  snprintf(address.sun_path, sizeof address.sun_path, "%s/system_bus_socket", bus.dir.c_str());
  if (fd < 0 || bind(fd, (struct sockaddr *)&address, sizeof address) != 0 || listen(fd, 16) != 0) return -1;
  return fd;
}

// rtkit as its package starts it, but for its watchdog, which would demote every real-time thread
// of the machine when it starves, and with limits below its defaults. Once it has become its own
// user it no longer dies with the test; it leaves when its bus goes, which does.
static pid_t rtkit_spawn(SystemBus *bus) {
  int log[2];
  if (pipe2(log, O_CLOEXEC) != 0) return -1;
  char command[256];
  snprintf(command, sizeof command,
           "exec /usr/libexec/rtkit-daemon --stderr --no-canary --max-realtime-priority=%d --rttime-usec-max=%d",
           RTKIT_HIGHEST, RTKIT_BUDGET_US);
  pid_t pid = helper_spawn(bus->dir, "rtkit", command, log[1]);
  close(log[1]);
  fcntl(log[0], F_SETFL, O_NONBLOCK);
  bus->rtkit_log = log[0];
  return pid;
}

// The bus `kind` in its own folder; the folder is open to rtkit, which runs as a user of its own.
static int bus_start(SystemBus *bus, Bus kind) {
  *bus = {temp_dir(), -1, -1, -1, -1, -1};
  chmod(bus->dir.c_str(), 0755);
  if (kind == NO_BUS) return 1;
  if (kind == BUS_SILENT) return (bus->silent = silent_socket_open(*bus)) >= 0;
  bus_config_write(bus->dir);
  bus->daemon = helper_spawn(bus->dir, "bus", "exec dbus-daemon --nofork --config-file=\"$PWD/bus.conf\"");
  if (!path_appeared(bus->dir + "/system_bus_socket")) return 0;
  if (kind == BUS_ALONE) return bus_names_owned(*bus, {});
  bus->authority = authority_spawn(*bus, kind == BUS_RTKIT);
  bus->rtkit = rtkit_spawn(bus);
  return bus_names_owned(*bus, {AUTHORITY_NAME, RTKIT_NAME});
}

// What rtkit said, once it is stopped.
static std::string bus_stop(SystemBus *bus) {
  helper_stop(bus->rtkit);
  helper_stop(bus->authority);
  helper_stop(bus->daemon);
  std::string said;
  char block[4096];
  ssize_t got;
  while (bus->rtkit_log >= 0 && (got = read(bus->rtkit_log, block, sizeof block)) > 0) said.append(block, (size_t)got);
  if (bus->rtkit_log >= 0) close(bus->rtkit_log);
  if (bus->silent >= 0) close(bus->silent);
  return said;
}

// --- the demo, in a child that may not raise its own threads beyond its RLIMIT_RTPRIO ---

// CAP_SYS_NICE leaves every capability set of the calling thread, and of the threads it starts.
static int nice_capability_drop(void) {
  __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3];
  if (syscall(SYS_capget, &header, data) != 0) return 0;
  prctl(PR_CAPBSET_DROP, CAP_SYS_NICE, 0, 0, 0);  // refused only where the thread lacks it anyway
  unsigned bit = 1u << CAP_SYS_NICE;
  data[0].effective &= ~bit;
  data[0].permitted &= ~bit;
  data[0].inheritable &= ~bit;
  return syscall(SYS_capset, &header, data) == 0;
}

// How the libpulse loop's thread ("threaded-ml") was scheduled once the music played.
struct LoopThread {
  int found;
  int policy;  // without SCHED_RESET_ON_FORK
  int priority;
  int reset_on_fork;
  long long budget_us;  // the process's RLIMIT_RTTIME hard limit, -1 for none
};

// This process's RLIMIT_RTTIME hard limit, -1 for none: what the demo starts with.
static long long budget_of_this_process(void) {
  struct rlimit budget;
  return getrlimit(RLIMIT_RTTIME, &budget) == 0 && budget.rlim_max != RLIM_INFINITY ? (long long)budget.rlim_max : -1;
}

// The first thread of this process of that name, and how it is scheduled.
static LoopThread loop_thread_seen(void) {
  LoopThread seen = {0, -1, -1, 0, -1};
  DIR *tasks = opendir("/proc/self/task");
  while (dirent *entry = tasks != NULL ? readdir(tasks) : NULL) {
    pid_t tid = atoi(entry->d_name);
    if (tid <= 0 || file_bytes("/proc/self/task/" + std::string(entry->d_name) + "/comm") != "threaded-ml\n") continue;
    struct sched_param param;
    int policy = sched_getscheduler(tid);
    seen = {sched_getparam(tid, &param) == 0 && policy >= 0, policy & ~SCHED_RESET_ON_FORK, param.sched_priority,
            (policy & SCHED_RESET_ON_FORK) != 0, -1};
    break;
  }
  if (tasks != NULL) closedir(tasks);
  seen.budget_us = budget_of_this_process();
  return seen;
}

static std::string demo_dir;

// Once the music has played a while: the loop's thread is written down, then Esc.
static void demo_frame_seen(uint32_t music_ms) {
  static int done;
  if (done || music_ms < PLAYED_MS) return;
  done = 1;
  LoopThread seen = loop_thread_seen();
  FILE *file = fopen((demo_dir + "/thread.txt").c_str(), "w");
  if (file != NULL) fprintf(file, "%d %d %d %d %lld\n", seen.found, seen.policy, seen.priority, seen.reset_on_fork, seen.budget_us);
  if (file != NULL) fclose(file);
  window_post_event(WINDOW_EVENT_ESCAPE);
}

// How the demo may raise its own threads.
struct Rights {
  int rtprio;  // its RLIMIT_RTPRIO
  int nice;    // 1 when it keeps CAP_SYS_NICE (the tests run as root)
};

// In a child: the whole demo, through the server in `pulse_dir`, the system bus at `bus_address`,
// with those rights only; its stderr in dir/demo.stderr.
static void demo_child(const std::string &pulse_dir, const std::string &dir, const std::string &bus_address, Rights rights) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  freopen((dir + "/demo.stderr").c_str(), "w", stderr);
  setenv("PULSE_SERVER", ("unix:" + pulse_dir + "/pulse/native").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", pulse_dir.c_str(), 1);
  setenv("DBUS_SYSTEM_BUS_ADDRESS", bus_address.c_str(), 1);
  setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + dir + "/no-session-bus").c_str(), 1);
  unsetenv("PIPEWIRE_REMOTE");
  struct rlimit limit = {(rlim_t)rights.rtprio, (rlim_t)rights.rtprio};
  if (setrlimit(RLIMIT_RTPRIO, &limit) != 0 || (!rights.nice && !nice_capability_drop())) _exit(5);
  demo_dir = dir;
  window_set_hidden(1);
  main_loop_frame_hook = demo_frame_seen;
  int code = demo_run(0);
  fflush(stderr);
  _exit(code);
}

struct DemoRun {
  pid_t pid;
  int exit_code;  // -1 when it was killed as hung
  std::string said;
  LoopThread thread;
};

// The demo once it ended, or was killed as hung after DEMO_LIMIT_S.
static DemoRun demo_play(const std::string &pulse_dir, const SystemBus &bus, Rights rights) {
  DemoRun run = {-1, -1, "", {0, -1, -1, 0, -1}};
  fflush(NULL);
  run.pid = fork();
  if (run.pid == 0) demo_child(pulse_dir, bus.dir, bus_address(bus), rights);
  int status = 0;
  if (child_wait(run.pid, DEMO_LIMIT_S, &status) >= 0) run.exit_code = exit_code_of(status);
  run.said = file_bytes(bus.dir + "/demo.stderr");
  FILE *file = fopen((bus.dir + "/thread.txt").c_str(), "r");
  LoopThread &t = run.thread;
  if (file != NULL && fscanf(file, "%d %d %d %d %lld", &t.found, &t.policy, &t.priority, &t.reset_on_fork, &t.budget_us) != 5)
    t.found = 0;
  if (file != NULL) fclose(file);
  return run;
}

// The lines of the authority's log: each request rtkit made of it.
static std::vector<std::string> authority_asked(const SystemBus &bus) {
  std::vector<std::string> lines;
  std::string text = file_bytes(bus.dir + "/authority.txt");
  for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
    lines.push_back(text.substr(at, end - at));
  return lines;
}

struct PriorityCase {
  const char *name;
  Rights rights;
  Bus bus;
  int policy, priority;   // how its loop's thread runs once the music plays
  long long budget_us;    // the process's RLIMIT_RTTIME at the end; -1 when left as the test's own
  int asked;              // rtkit's requests for it: 1 when the demo asked rtkit
};

// By its own right first, and rtkit is not asked even where it is there: at the full priority
// with privilege, capped at its RLIMIT_RTPRIO otherwise.
static const PriorityCase right_cases[] = {
    {"by privilege", {0, 1}, NO_BUS, SCHED_RR, 20, -1, 0},
    {"by privilege, rtkit there", {0, 1}, BUS_RTKIT, SCHED_RR, 20, -1, 0},
};
static const PriorityCase limit_cases[] = {
    {"within its own limit", {10, 0}, NO_BUS, SCHED_RR, 10, -1, 0},
    {"within its own limit, rtkit there", {10, 0}, BUS_RTKIT, SCHED_RR, 10, -1, 0},
    {"within its own limit, privileged", {5, 1}, NO_BUS, SCHED_RR, 5, -1, 0},
};

// No limit, no privilege: rtkit raises it, at rtkit's highest, its budget first brought within
// rtkit's. Anything else leaves it as it was.
static const PriorityCase rtkit_cases[] = {
    {"through rtkit", {0, 0}, BUS_RTKIT, SCHED_RR, RTKIT_HIGHEST, RTKIT_BUDGET_US, 1},
    {"rtkit refused", {0, 0}, BUS_RTKIT_REFUSED, SCHED_OTHER, 0, RTKIT_BUDGET_US, 1},
    {"a bus without rtkit", {0, 0}, BUS_ALONE, SCHED_OTHER, 0, -1, 0},
    {"no bus", {0, 0}, NO_BUS, SCHED_OTHER, 0, -1, 0},
    // Given up on within the request's half second: long before the sound's 3 s deadline, which
    // would be said on stderr.
    {"a bus that never answers", {0, 0}, BUS_SILENT, SCHED_OTHER, 0, -1, 0},
};

static void priority_checked(const PriorityCase &c, const std::string &pulse_dir) {
  SystemBus bus;
  int ready = bus_start(&bus, c.bus);
  DemoRun run = {-1, -1, "", {0, -1, -1, 0, -1}};
  if (ready) run = demo_play(pulse_dir, bus, c.rights);
  std::string rtkit_said = bus_stop(&bus);
  ASSERT_TRUE(ready) << file_bytes(bus.dir + "/bus.log") << rtkit_said;
  printf("%s: the loop's thread ran policy %d at priority %d, budget %lld us (%s)\n", c.name, run.thread.policy,
         run.thread.priority, run.thread.budget_us, bus.dir.c_str());
  EXPECT_EQ(run.exit_code, 0) << run.said;
  EXPECT_EQ(run.said, "");
  ASSERT_TRUE(run.thread.found) << "no libpulse loop thread once the music played";
  EXPECT_EQ(run.thread.policy, c.policy) << rtkit_said;
  EXPECT_EQ(run.thread.priority, c.priority);
  EXPECT_EQ(run.thread.reset_on_fork, c.policy == SCHED_RR);
  EXPECT_EQ(run.thread.budget_us, c.budget_us >= 0 ? c.budget_us : budget_of_this_process());
  std::vector<std::string> asked = authority_asked(bus);
  EXPECT_EQ((int)asked.size(), c.asked) << rtkit_said;
  for (const std::string &line : asked) EXPECT_EQ(line, std::to_string(run.pid) + " " + REALTIME_ACTION);
}

// Every case plays the whole demo into one private PulseAudio, each with a system bus of its own.
template <size_t N> static void priority_cases_checked(const PriorityCase (&cases)[N]) {
  std::string pulse_dir = temp_dir();
  pid_t pulse = pulse_start(pulse_dir);
  ASSERT_TRUE(path_appeared(pulse_dir + "/pulse/native")) << file_bytes(pulse_dir + "/pulseaudio.log");
  for (const PriorityCase &c : cases) {
    SCOPED_TRACE(c.name);
    priority_checked(c, pulse_dir);
  }
  helper_stop(pulse);
}

// 1 when this process may give a child a real-time limit: raising the hard limit from 0 takes
// CAP_SYS_RESOURCE, which some machines keep from root.
static int rtprio_limit_settable(void) {
  struct rlimit limit;
  if (getrlimit(RLIMIT_RTPRIO, &limit) == 0 && limit.rlim_max != RLIM_INFINITY && limit.rlim_max >= 10) return 1;
  fflush(NULL);
  pid_t pid = fork();
  if (pid == 0) {
    struct rlimit wanted = {10, 10};
    _exit(setrlimit(RLIMIT_RTPRIO, &wanted) == 0 ? 0 : 1);
  }
  int status = 0;
  return child_wait(pid, 10, &status) >= 0 && exit_code_of(status) == 0;
}

TEST(RtPriority, ByItsOwnRightTheLoopThreadRunsRealTime) { priority_cases_checked(right_cases); }

TEST(RtPriority, WithinItsOwnLimitTheLoopThreadRunsAtTheLimit) {
  if (!rtprio_limit_settable()) GTEST_SKIP() << "this machine lets no process raise RLIMIT_RTPRIO above its hard limit 0";
  priority_cases_checked(limit_cases);
}

TEST(RtPriority, ThroughRtkitOrNotAtAllAndTheDemoPlaysQuietlyEitherWay) { priority_cases_checked(rtkit_cases); }

// --- the request alone, against a bus that never answers ---

static std::string silent_dir;

// In a child without the right to raise itself: "raised seconds" of one request.
static void silent_request_run(char *line, size_t size) {
  setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + silent_dir + "/system_bus_socket").c_str(), 1);
  struct rlimit none = {0, 0};
  if (setrlimit(RLIMIT_RTPRIO, &none) != 0 || !nice_capability_drop()) return;
  double start = now_seconds();
  int raised = rt_thread_realtime(20);
  snprintf(line, size, "%d %.3f", raised, now_seconds() - start);
}

// libdbus would wait for the bus's greeting without end; the request gives up after half a
// second. The limit only catches a hang, well inside the sound's 3 s deadline it would hold up.
TEST(RtPriority, ABusThatNeverAnswersHoldsTheThreadOnlyBriefly) {
  SystemBus bus;
  ASSERT_TRUE(bus_start(&bus, BUS_SILENT));
  silent_dir = bus.dir;
  std::string line = child_line(silent_request_run, 10);
  bus_stop(&bus);
  int raised = -1;
  double seconds = -1;
  ASSERT_EQ(sscanf(line.c_str(), "%d %lf", &raised, &seconds), 2) << line;
  printf("a bus that never answers: given up on after %.3f s\n", seconds);
  EXPECT_EQ(raised, 0);
  EXPECT_LT(seconds, 2.5);
}
