// historias-server: the local identity and realtime-database service the app and the tests talk to.
#include "bounded_json.h"
#include "database_api.h"
#include "identity.h"
#include "seed.h"
#include "store.h"
#include "video_service.h"

#include "http_server.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

using server::Json;

// Zero or empty means the option was not given. For the API key and the numbers from threads to
// perAddress, main then takes the settings file's value; the numbers also have a built-in default,
// so the order is flag, file, default.
struct Options {
  std::string host = "127.0.0.1";
  // -1 marks a missing --port, which main refuses. 0 passes the range check, and the port
  // announced at the end is the one Listen returns.
  int port = -1;
  std::string data;
  std::string rules = std::string(HISTORIAS_SOURCE_ROOT) + "/server/database.rules.json";
  std::string seed;
  std::string settings = std::string(HISTORIAS_SOURCE_ROOT) + "/server/settings.json";
  std::string apiKey;
  int threads = 0;
  int ioThreads = 0;
  int requestSeconds = 0;
  int perAddress = 0;
  bool logRequests = false;
};

// Returns exit code 2 so that main can return it directly; failures later in startup exit with 1.
int Usage(const char* why) {
  std::fprintf(stderr,
               "%s\nusage: historias-server --port P --data DIR [--host H] [--rules FILE] [--seed FILE]\n"
               "                        [--api-key KEY] [--settings FILE] [--threads N] [--io-threads N]\n"
               "                        [--request-seconds S] [--connections-per-address N] [--log-requests]\n",
               why);
  return 2;
}

// False means the file could not be opened, and *text is then untouched. An empty file still
// counts as read and gives an empty string.
bool ReadFile(const std::string& file, std::string* text) {
  std::ifstream in(file);
  if (!in) return false;
  std::stringstream s;
  s << in.rdbuf();
  *text = s.str();
  return true;
}

void SendIdentity(server::http::Response& res, const server::Identity::Result& result) {
  res.status = result.status;
  res.set_content(result.body.dump(2), "application/json; charset=UTF-8");
}

// The hosted service refuses a missing key with 403 and a wrong one with 400.
bool CheckKey(const server::http::Request& req, server::http::Response& res, const std::string& apiKey) {
  // On either refusal the response is already complete, so the calling handler only has to return.
  // A key that is present but empty gets past this test and fails the comparison below, because
  // main does not start with an empty apiKey.
  if (!req.has_param("key")) {
    Json body = {{"error",
                  {{"code", 403},
                   {"message",
                    "Method doesn't allow unregistered callers (callers without established identity). "
                    "Please use API Key or other form of API consumer identity to call this API."},
                   {"status", "PERMISSION_DENIED"}}}};
    res.status = 403;
    res.set_content(body.dump(2), "application/json; charset=UTF-8");
    return false;
  }
  if (req.get_param_value("key") != apiKey) {
    SendIdentity(res, server::Identity::Error(400, "API key not valid. Please pass a valid API key."));
    return false;
  }
  return true;
}

// *ok is false for text that does not parse and for valid JSON that is not an object, such as [1].
// The returned value is only meant to be used when *ok is true.
Json JsonBody(const server::http::Request& req, bool* ok) {
  Json body;
  std::string error;
  *ok = server::ParseBounded(req.body, &body, &error) && body.is_object();
  return body;
}

// Decoded paths may hold any byte: control characters (and bytes of broken UTF-8) are escaped
// so that a "%0A" in a request cannot start a line of its own in the log.
std::string LogSafe(const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Validity is judged once for the whole text. In valid UTF-8 an accented letter is kept as it
  // is, but one stray 0xFF elsewhere makes every byte from 0x80 up come out escaped, so C3 A9 is
  // logged as %C3%A9.
  bool text8 = server::ValidUtf8(text);
  for (unsigned char c : text) {
    // The percent sign is escaped too, which keeps the output unambiguous: a newline becomes %0A,
    // while the literal text "%0A" becomes %250A. The loop variable must be unsigned, or bytes
    // from 0x80 up would be negative and index outside kHex.
    if (c < 0x20 || c == 0x7f || c == '%' || (c >= 0x80 && !text8)) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// One server per data folder: a second one would keep its own copy of the tree in memory and
// the two would overwrite each other's writes.
bool LockDataFolder(const std::string& dir, std::string* error) {
  std::string file = dir + "/server.lock";
  // The lock belongs to the open descriptor, not to the file's existence, so a server.lock left by
  // a crash does not block the next start. O_CLOEXEC keeps a program started from this process
  // from inheriting the descriptor and holding the lock on.
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    *error = "cannot open " + file;
    return false;
  }
  // LOCK_NB makes a second server fail at once instead of waiting for the first one to end.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    *error = "data folder " + dir + " is in use by another historias-server";
    return false;
  }
  return true;  // held until the process ends
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Takes the following argument as it is, even if it starts with dashes, and moves i past it. A
    // flag in last place gets an empty string, so a trailing --data is caught by the check after
    // the loop.
    auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (a == "--host") o.host = next();
    else if (a == "--port") o.port = std::atoi(next().c_str());
    else if (a == "--data") o.data = next();
    else if (a == "--rules") o.rules = next();
    else if (a == "--seed") o.seed = next();
    else if (a == "--settings") o.settings = next();
    else if (a == "--api-key") o.apiKey = next();
    else if (a == "--threads") o.threads = std::atoi(next().c_str());
    else if (a == "--io-threads") o.ioThreads = std::atoi(next().c_str());
    else if (a == "--request-seconds") o.requestSeconds = std::atoi(next().c_str());
    else if (a == "--connections-per-address") o.perAddress = std::atoi(next().c_str());
    else if (a == "--log-requests") o.logRequests = true;
    else return Usage(("unknown argument " + a).c_str());
  }
  if (o.port < 0 || o.port > 65535 || o.data.empty()) return Usage("--port and --data are required");

  // Signals go to one waiting thread, which stops the server; no work happens in a handler.
  sigset_t stopSignals;
  // Threads inherit the signal mask, so the block must come before any thread is started.
  // Otherwise SIGTERM could reach a thread that does not block it and end the process by default
  // action, and sigwait needs the signals blocked as well.
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  // With SIGPIPE ignored, writing to a connection the client has closed returns an error instead
  // of killing the process.
  signal(SIGPIPE, SIG_IGN);

  // A settings file that cannot be opened is not an error: the object stays empty and the defaults
  // apply, though the key must then come from --api-key.
  Json settings = Json::object();
  std::string text;
  if (ReadFile(o.settings, &text)) {
    // The last two arguments turn exceptions off and allow comments. Bad syntax therefore yields a
    // discarded value, which fails the is_object test like any other non-object.
    settings = Json::parse(text, nullptr, false, true);
    if (!settings.is_object()) {
      std::fprintf(stderr, "settings file %s is not a JSON object\n", o.settings.c_str());
      return 1;
    }
  }
  if (o.apiKey.empty()) o.apiKey = server::SettingValue(settings, "apiKey");
  // An empty key cannot be allowed, since CheckKey would then accept a request whose key parameter
  // is empty.
  if (o.apiKey.empty()) {
    std::fprintf(stderr, "no API key: pass --api-key or set \"apiKey\" in %s\n", o.settings.c_str());
    return 1;
  }
  std::string projectId = settings.value("projectId", "historias-local");
  int64_t tokenSeconds = settings.value("idTokenSeconds", 3600);
  // Workers run writes and sign-ins (which wait on the writer lock, fsync and Argon2id);
  // connections themselves cost no thread, so idle or slow clients never starve a new one.
  if (o.threads <= 0) o.threads = settings.value("threads", 64);
  // hardware_concurrency may return 0 when the count is unknown; the clamp turns 0 or 1 into 2,
  // and 16 into 8.
  if (o.ioThreads <= 0)
    o.ioThreads = settings.value("ioThreads", static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 2u, 8u)));
  server::http::Limits limits;
  if (o.requestSeconds <= 0) o.requestSeconds = settings.value("requestSeconds", 30);
  limits.requestDeadline = std::chrono::seconds(o.requestSeconds);
  limits.idleTimeout = std::chrono::seconds(settings.value("idleSeconds", 30));
  if (o.perAddress <= 0) o.perAddress = settings.value("connectionsPerAddress", 128);
  limits.maxConnectionsPerAddress = o.perAddress;

  ::mkdir(o.data.c_str(), 0700);
  // The result of mkdir is ignored because it fails on every restart with an existing folder; stat
  // decides instead. mkdir creates only the last path component, so a missing parent also ends in
  // the error below.
  struct stat st {};
  if (::stat(o.data.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    std::fprintf(stderr, "data folder %s cannot be created\n", o.data.c_str());
    return 1;
  }
  // A folder made by someone else (or before) keeps its mode: it holds the accounts and the key.
  if ((st.st_mode & 0777) != 0700 && ::chmod(o.data.c_str(), 0700) != 0) {
    std::fprintf(stderr, "data folder %s cannot be made private\n", o.data.c_str());
    return 1;
  }
  // The lock is taken before the store and the identity service open their files, so a second
  // process stops before it touches them.
  std::string lockError;
  if (!LockDataFolder(o.data, &lockError)) {
    std::fprintf(stderr, "%s\n", lockError.c_str());
    return 1;
  }

  // Unlike the settings, the rules are required. The buffer is reused, as ReadFile replaces its
  // whole content.
  if (!ReadFile(o.rules, &text)) {
    std::fprintf(stderr, "cannot read rules file %s\n", o.rules.c_str());
    return 1;
  }
  std::string error;
  std::optional<rules::RuleSet> ruleSet = rules::RuleSet::Parse(text, &error);
  if (!ruleSet) {
    std::fprintf(stderr, "rules file %s: %s\n", o.rules.c_str(), error.c_str());
    return 1;
  }

  server::Store store;
  // The store receives a pointer into ruleSet, so ruleSet must outlive it; declaring it first
  // ensures that, as locals are destroyed in reverse order.
  if (!store.Open(o.data + "/database.sqlite", &*ruleSet, &error)) {
    std::fprintf(stderr, "database: %s\n", error.c_str());
    return 1;
  }
  server::Identity identity;
  if (!identity.Open(o.data, projectId, tokenSeconds, &error)) {
    std::fprintf(stderr, "identity: %s\n", error.c_str());
    return 1;
  }
  server::ThrottleSettings throttle;
  throttle.failuresPerAccount = settings.value("signInFailuresPerAccount", throttle.failuresPerAccount);
  throttle.failuresPerAddress = settings.value("signInFailuresPerAddress", throttle.failuresPerAddress);
  throttle.resetsPerAccount = settings.value("resetsPerAccount", throttle.resetsPerAccount);
  throttle.resetsPerAddress = settings.value("resetsPerAddress", throttle.resetsPerAddress);
  // The file gives seconds while the struct holds milliseconds. The default is divided first so
  // that it survives the round trip: 600000 becomes 600, then 600000 again.
  throttle.windowMs = settings.value("throttleWindowSeconds", throttle.windowMs / 1000) * 1000;
  throttle.lockMs = settings.value("throttleLockSeconds", throttle.lockMs / 1000) * 1000;
  throttle.outboxBytes = settings.value("outboxBytes", throttle.outboxBytes);
  // Identity's throttle holds a reference to the struct assigned here, so the new limits apply
  // without rebuilding it. The assignment takes no lock and must happen before requests are
  // served.
  identity.SetThrottle(throttle);
  server::DatabaseApi api(store, identity, *ruleSet);
  // Seeding finishes before the server listens, so no client sees half-loaded data, and a failed
  // seed stops the start.
  if (!o.seed.empty() && !server::LoadSeed(o.seed, o.data, settings, store, api, identity, &error)) {
    std::fprintf(stderr, "seed: %s\n", error.c_str());
    return 1;
  }

  server::http::Server http(limits, o.ioThreads, o.threads);
  if (o.logRequests) {
    // Method, path and status only: the query string carries auth= tokens and API keys.
    http.logger = [](const server::http::Request& req, const server::http::Response& res) {
      std::fprintf(stderr, "%s %s %d%s%s\n", LogSafe(req.method).c_str(), LogSafe(req.path).c_str(), res.status,
                   res.note.empty() ? "" : " ", res.note.c_str());
    };
  }
  server::http::Router router;

  // The hosted service's host name is the first path segment, which lets one local port stand in
  // for several hosts.
  const std::string account = "/www.googleapis.com/identitytoolkit/v3/relyingparty/";
  // The handlers capture main's locals by reference, which holds because Run blocks inside main.
  // Each checks the key first, so a request without a valid one never has its body parsed.
  auto signUp = [&](const server::http::Request& req, server::http::Response& res) {
    if (!CheckKey(req, res, o.apiKey)) return;
    bool ok = false;
    Json body = JsonBody(req, &ok);
    SendIdentity(res, ok ? identity.SignUp(body) : server::Identity::Error(400, "INVALID_JSON"));
  };
  router.Post(account + "signupNewUser", signUp);
  router.Post("/identitytoolkit.googleapis.com/v1/accounts:signUp", signUp);
  // The caller's address goes along so that failures also count across accounts: by default 5 per
  // account, but 50 per address.
  auto signIn = [&](const server::http::Request& req, server::http::Response& res) {
    if (!CheckKey(req, res, o.apiKey)) return;
    bool ok = false;
    Json body = JsonBody(req, &ok);
    SendIdentity(res, ok ? identity.VerifyPassword(body, req.address) : server::Identity::Error(400, "INVALID_JSON"));
  };
  router.Post(account + "verifyPassword", signIn);
  // The v1 names of the same two calls, which newer clients and the emulator use.
  router.Post("/identitytoolkit.googleapis.com/v1/accounts:signInWithPassword", signIn);
  router.Post("/identitytoolkit.googleapis.com/v1/accounts:sendOobCode", [&](const server::http::Request& req,
                                                                            server::http::Response& res) {
    if (!CheckKey(req, res, o.apiKey)) return;
    bool ok = false;
    Json body = JsonBody(req, &ok);
    SendIdentity(res, ok ? identity.SendOobCode(body, req.address) : server::Identity::Error(400, "INVALID_JSON"));
  });
  router.Post("/securetoken.googleapis.com/v1/token", [&](const server::http::Request& req, server::http::Response& res) {
    if (!CheckKey(req, res, o.apiKey)) return;
    // The token call is a form post; its fields may also come in the query.
    std::multimap<std::string, std::string> form;
    // A prefix test, so a header with a suffix such as "; charset=UTF-8" still matches.
    if (req.get_header_value("Content-Type").rfind("application/x-www-form-urlencoded", 0) == 0)
      server::http::ParseQueryText(req.body, form);
    // A form field wins over a query parameter of the same name, even when the field is empty.
    auto field = [&](const std::string& name) {
      auto it = form.find(name);
      return it != form.end() ? it->second : req.get_param_value(name);
    };
    std::string grant = field("grant_type");
    std::string refresh = field("refresh_token");
    if (req.get_header_value("Content-Type").rfind("application/json", 0) == 0) {
      bool ok = false;
      Json body = JsonBody(req, &ok);
      // A JSON object replaces both values, so a member it lacks becomes empty even if the query
      // had it. If the body does not parse, the query values stand and Refresh judges them.
      if (ok) {
        grant = body.value("grant_type", "");
        refresh = body.value("refresh_token", "");
      }
    }
    SendIdentity(res, identity.Refresh(grant, refresh));
  });

  server::MountVideoService(router, server::VideoServiceSettings(settings, std::string(HISTORIAS_SOURCE_ROOT) + "/server/video"));
  // Paths with a route go to their handler; every other path is left to the database API.
  http.handler = [&](const server::http::Request& req, server::http::Response& res) {
    if (const auto* route = router.Find(req))
      (*route)(req, res);
    else
      api.Handle(req, res);
  };
  // Uses the same lookup as the handler, so both agree on which requests belong to the database
  // API. A routed request yields false without api being asked.
  http.screen = [&](const server::http::Request& req, server::http::Response& res) {
    return !router.Find(req) && api.Screen(req, res);
  };

  std::string listenError;
  int port = http.Listen(o.host, o.port, &listenError);
  if (port <= 0) {
    std::fprintf(stderr, "cannot listen on %s:%d: %s\n", o.host.c_str(), o.port, listenError.c_str());
    return 1;
  }
  // Started only after Listen has succeeded: returning from main with this thread still joinable
  // would terminate the process.
  std::thread stopper([&] {
    int signal = 0;
    sigwait(&stopSignals, &signal);
    http.Stop();
  });
  std::printf("listening on %s:%d\n", o.host.c_str(), port);
  // stdout is usually fully buffered when it is not a terminal, so without the flush a parent
  // process waiting for this line might not see it while the server runs.
  std::fflush(stdout);
  http.Run();
  // The thread uses stopSignals and http, so it must end before main returns and destroys them.
  stopper.join();
  return 0;
}
