// linux_rtkit.cpp -- real-time scheduling for a sound output's own thread: by the process's own right, else through rtkit on the system bus
#include "platform/linux/linux_local.h"
#include <dbus/dbus.h>
#include <dlfcn.h>
#include <pthread.h>
#include <sched.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

// However the bus behaves, the asking thread goes on this long after it asked.
enum { RT_RTKIT_WAIT_MS = 500 };
// The real-time budget rtkit asks of its clients when it does not say its own (its default).
enum { RT_RTTIME_DEFAULT_USEC = 200000 };
static const char RT_SYSTEM_BUS_DEFAULT[] = "unix:path=/var/run/dbus/system_bus_socket";
static const char RTKIT_NAME[] = "org.freedesktop.RealtimeKit1";
static const char RTKIT_PATH[] = "/org/freedesktop/RealtimeKit1";

// libdbus is opened at the first request, not linked: the program starts where it is missing.
#define RT_DBUS(X)                                                                                      \
  X(dbus_error_init) X(dbus_error_free) X(dbus_connection_open_private) X(dbus_connection_close)       \
  X(dbus_connection_unref) X(dbus_connection_set_exit_on_disconnect) X(dbus_bus_set_unique_name)       \
  X(dbus_message_new_method_call) X(dbus_message_append_args) X(dbus_message_unref)                    \
  X(dbus_connection_send_with_reply_and_block) X(dbus_message_get_args) X(dbus_message_iter_init)      \
  X(dbus_message_iter_get_arg_type) X(dbus_message_iter_recurse) X(dbus_message_iter_get_basic)

struct RtDbus {
#define RT_DBUS_FIELD(name) decltype(&::name) name;
  RT_DBUS(RT_DBUS_FIELD)
};
static RtDbus rt_dbus;
static int rt_dbus_found;
static pthread_once_t rt_dbus_once = PTHREAD_ONCE_INIT;

// Fills rt_dbus only when the library holds every function; it stays loaded for the run.
static void rt_dbus_open(void) {
  void *library = dlopen("libdbus-1.so.3", RTLD_NOW | RTLD_LOCAL);
  if (library == NULL) return;
  RtDbus found;
#define RT_DBUS_FIND(name)                                               \
  found.name = (decltype(found.name))dlsym(library, #name);              \
  if (found.name == NULL) return;
  RT_DBUS(RT_DBUS_FIND)
  rt_dbus = found;
  rt_dbus_found = 1;
}

static int64_t rt_now_ms(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (int64_t)now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

// 1 once the calling thread runs round-robin at `priority`, reset to normal in its children.
static int rt_thread_set(int priority) {
  struct sched_param param;
  memset(&param, 0, sizeof param);
  param.sched_priority = priority;
  return pthread_setschedparam(pthread_self(), SCHED_RR | SCHED_RESET_ON_FORK, &param) == 0;
}

// 1 once the calling thread runs real-time by the process's own right: within RLIMIT_RTPRIO, or
// at `wanted` where the limit is 0 and only privilege can grant it.
static int rt_thread_by_right(int wanted) {
  struct rlimit limit;
  int priority = wanted;
  if (getrlimit(RLIMIT_RTPRIO, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < (rlim_t)wanted)
    priority = (int)limit.rlim_cur;
  return rt_thread_set(priority > 0 ? priority : wanted);
}

// The reply to `call`, which it consumes; null on an error, or once `until_ms` has passed.
static DBusMessage *rt_bus_call(DBusConnection *bus, DBusMessage *call, int64_t until_ms) {
  if (call == NULL) return NULL;
  DBusMessage *reply = NULL;
  int64_t left_ms = until_ms - rt_now_ms();
  if (left_ms > 0) {
    DBusError error;
    rt_dbus.dbus_error_init(&error);
    reply = rt_dbus.dbus_connection_send_with_reply_and_block(bus, call, (int)left_ms, &error);
    rt_dbus.dbus_error_free(&error);
  }
  rt_dbus.dbus_message_unref(call);
  return reply;
}

static void rt_bus_close(DBusConnection *bus) {
  rt_dbus.dbus_connection_close(bus);
  rt_dbus.dbus_connection_unref(bus);
}

// A connection of this process's own to the system bus, its name given; null when there is no
// bus, or it has not answered by `until_ms`.
static DBusConnection *rt_bus_open(int64_t until_ms) {
  const char *address = getenv("DBUS_SYSTEM_BUS_ADDRESS");
  DBusError error;
  rt_dbus.dbus_error_init(&error);
  DBusConnection *bus = rt_dbus.dbus_connection_open_private(address != NULL ? address : RT_SYSTEM_BUS_DEFAULT, &error);
  rt_dbus.dbus_error_free(&error);
  if (bus == NULL) return NULL;
  rt_dbus.dbus_connection_set_exit_on_disconnect(bus, FALSE);
  // Said by hand: dbus_bus_register would wait 25 s for a bus that accepts and never answers.
  DBusMessage *reply = rt_bus_call(
      bus, rt_dbus.dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS, "Hello"),
      until_ms);
  const char *name = NULL;
  rt_dbus.dbus_error_init(&error);
  int named = reply != NULL && rt_dbus.dbus_message_get_args(reply, &error, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID) &&
              rt_dbus.dbus_bus_set_unique_name(bus, name);
  rt_dbus.dbus_error_free(&error);
  if (reply != NULL) rt_dbus.dbus_message_unref(reply);
  if (!named) rt_bus_close(bus);
  return named ? bus : NULL;
}

// 1 with rtkit's integer property `name` in `value`; 0 when rtkit did not give it.
static int rt_rtkit_property(DBusConnection *bus, const char *name, int64_t *value, int64_t until_ms) {
  DBusMessage *call = rt_dbus.dbus_message_new_method_call(RTKIT_NAME, RTKIT_PATH, DBUS_INTERFACE_PROPERTIES, "Get");
  const char *interface = RTKIT_NAME;
  if (call != NULL)
    rt_dbus.dbus_message_append_args(call, DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID);
  DBusMessage *reply = rt_bus_call(bus, call, until_ms);
  DBusMessageIter iter, variant;
  int found = 0;
  if (reply != NULL && rt_dbus.dbus_message_iter_init(reply, &iter) &&
      rt_dbus.dbus_message_iter_get_arg_type(&iter) == DBUS_TYPE_VARIANT) {
    rt_dbus.dbus_message_iter_recurse(&iter, &variant);
    int type = rt_dbus.dbus_message_iter_get_arg_type(&variant);
    dbus_int32_t small = 0;
    dbus_int64_t large = 0;
    if (type == DBUS_TYPE_INT32) rt_dbus.dbus_message_iter_get_basic(&variant, &small);
    if (type == DBUS_TYPE_INT64) rt_dbus.dbus_message_iter_get_basic(&variant, &large);
    found = type == DBUS_TYPE_INT32 || type == DBUS_TYPE_INT64;
    if (found) *value = type == DBUS_TYPE_INT32 ? small : large;
  }
  if (reply != NULL) rt_dbus.dbus_message_unref(reply);
  return found;
}

// 1 once the process's real-time budget (RLIMIT_RTTIME, soft and hard) is at most `usec`, as rtkit
// requires of the threads it raises: one that runs that long without blocking is stopped.
static int rt_budget_cap(int64_t usec) {
  struct rlimit limit;
  if (usec <= 0 || getrlimit(RLIMIT_RTTIME, &limit) != 0) return 0;
  if (limit.rlim_max == RLIM_INFINITY || limit.rlim_max > (rlim_t)usec) limit.rlim_max = (rlim_t)usec;
  if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > limit.rlim_max) limit.rlim_cur = limit.rlim_max;
  return setrlimit(RLIMIT_RTTIME, &limit) == 0;
}

// 1 once rtkit has put the thread `thread` (a kernel id of this process) on real-time scheduling
// at `priority`.
static int rt_rtkit_raise(DBusConnection *bus, pid_t thread, int priority, int64_t until_ms) {
  DBusMessage *call = rt_dbus.dbus_message_new_method_call(RTKIT_NAME, RTKIT_PATH, RTKIT_NAME, "MakeThreadRealtime");
  dbus_uint64_t id = (dbus_uint64_t)thread;
  dbus_uint32_t level = (dbus_uint32_t)priority;
  if (call != NULL)
    rt_dbus.dbus_message_append_args(call, DBUS_TYPE_UINT64, &id, DBUS_TYPE_UINT32, &level, DBUS_TYPE_INVALID);
  DBusMessage *reply = rt_bus_call(bus, call, until_ms);
  if (reply != NULL) rt_dbus.dbus_message_unref(reply);
  return reply != NULL;
}

// 1 once rtkit has raised `thread`, at `wanted` or rtkit's highest when lower. An rtkit that does
// not say its highest is taken for absent, and the budget is left as it was.
static int rt_rtkit_ask(pid_t thread, int wanted, int64_t until_ms) {
  DBusConnection *bus = rt_bus_open(until_ms);
  if (bus == NULL) return 0;
  int64_t highest = 0, budget = RT_RTTIME_DEFAULT_USEC;
  int raised = rt_rtkit_property(bus, "MaxRealtimePriority", &highest, until_ms) && highest > 0;
  if (raised) rt_rtkit_property(bus, "RTTimeUSecMax", &budget, until_ms);
  int priority = highest < wanted ? (int)highest : wanted;
  raised = raised && rt_budget_cap(budget) && rt_rtkit_raise(bus, thread, priority, until_ms);
  rt_bus_close(bus);
  return raised;
}

// A request to rtkit runs on a thread of its own: libdbus waits with no end for a bus that takes
// the connection and never answers its greeting, and only that thread is then held up. The
// asking thread and the worker each hold the record; the last to let go frees it.
struct RtRequest {
  pthread_mutex_t lock;
  pthread_cond_t answered;
  pid_t thread;
  int wanted;
  int64_t until_ms;
  int done, raised, holders;
};

// Called with the request's lock held; frees it when the other side has let go already.
static void rt_request_release(RtRequest *request) {
  int last = --request->holders == 0;
  pthread_mutex_unlock(&request->lock);
  if (!last) return;
  pthread_cond_destroy(&request->answered);
  pthread_mutex_destroy(&request->lock);
  free(request);
}

static void *rt_request_run(void *argument) {
  RtRequest *request = (RtRequest *)argument;
  pthread_setname_np(pthread_self(), "xmas2004-rtkit");  // not the name of the thread it asks for
  int raised = rt_rtkit_ask(request->thread, request->wanted, request->until_ms);
  pthread_mutex_lock(&request->lock);
  request->done = 1;
  request->raised = raised;
  pthread_cond_signal(&request->answered);
  rt_request_release(request);
  return NULL;
}

// A request for the calling thread, held by it and its worker; null when there is no memory.
static RtRequest *rt_request_new(int wanted, int64_t until_ms) {
  RtRequest *request = (RtRequest *)calloc(1, sizeof *request);
  if (request == NULL) return NULL;
  pthread_condattr_t monotonic;
  pthread_condattr_init(&monotonic);
  pthread_condattr_setclock(&monotonic, CLOCK_MONOTONIC);
  pthread_cond_init(&request->answered, &monotonic);
  pthread_condattr_destroy(&monotonic);
  pthread_mutex_init(&request->lock, NULL);
  request->thread = (pid_t)syscall(SYS_gettid);
  request->wanted = wanted;
  request->until_ms = until_ms;
  request->holders = 2;
  return request;
}

// 1 once rtkit has raised the calling thread within the request's time; the worker is left to
// its bus after that.
static int rt_thread_by_rtkit(int wanted) {
  pthread_once(&rt_dbus_once, rt_dbus_open);
  if (!rt_dbus_found) return 0;
  int64_t until_ms = rt_now_ms() + RT_RTKIT_WAIT_MS;
  RtRequest *request = rt_request_new(wanted, until_ms);
  if (request == NULL) return 0;
  pthread_attr_t detached;
  pthread_attr_init(&detached);
  pthread_attr_setdetachstate(&detached, PTHREAD_CREATE_DETACHED);
  pthread_t worker;
  if (pthread_create(&worker, &detached, rt_request_run, request) != 0) request->holders = 1;
  pthread_attr_destroy(&detached);
  struct timespec until = {(time_t)(until_ms / 1000), (long)(until_ms % 1000) * 1000000};
  pthread_mutex_lock(&request->lock);
  while (!request->done && request->holders == 2 && pthread_cond_timedwait(&request->answered, &request->lock, &until) == 0) {
  }
  int raised = request->done && request->raised;
  rt_request_release(request);
  return raised;
}

int rt_thread_realtime(int wanted) { return rt_thread_by_right(wanted) || rt_thread_by_rtkit(wanted); }
