// historias-server: the local identity and realtime-database service the app and the tests talk to.
#include "database_api.h"
#include "identity.h"
#include "seed.h"
#include "store.h"
#include "video_service.h"

#include <httplib.h>

#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

using server::Json;

struct Options {
  std::string host = "127.0.0.1";
  int port = -1;
  std::string data;
  std::string rules = std::string(HISTORIAS_SOURCE_ROOT) + "/server/database.rules.json";
  std::string seed;
  std::string settings = std::string(HISTORIAS_SOURCE_ROOT) + "/server/settings.json";
  std::string apiKey;
  int threads = 0;
  bool logRequests = false;
};

int Usage(const char* why) {
  std::fprintf(stderr,
               "%s\nusage: historias-server --port P --data DIR [--host H] [--rules FILE] [--seed FILE]\n"
               "                        [--api-key KEY] [--settings FILE] [--threads N] [--log-requests]\n",
               why);
  return 2;
}

bool ReadFile(const std::string& file, std::string* text) {
  std::ifstream in(file);
  if (!in) return false;
  std::stringstream s;
  s << in.rdbuf();
  *text = s.str();
  return true;
}

void SendIdentity(httplib::Response& res, const server::Identity::Result& result) {
  res.status = result.status;
  res.set_content(result.body.dump(2), "application/json; charset=UTF-8");
}

// The hosted service refuses a missing key with 403 and a wrong one with 400.
bool CheckKey(const httplib::Request& req, httplib::Response& res, const std::string& apiKey) {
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

Json JsonBody(const httplib::Request& req, bool* ok) {
  Json body = Json::parse(req.body, nullptr, false);
  *ok = body.is_object();
  return body;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (a == "--host") o.host = next();
    else if (a == "--port") o.port = std::atoi(next().c_str());
    else if (a == "--data") o.data = next();
    else if (a == "--rules") o.rules = next();
    else if (a == "--seed") o.seed = next();
    else if (a == "--settings") o.settings = next();
    else if (a == "--api-key") o.apiKey = next();
    else if (a == "--threads") o.threads = std::atoi(next().c_str());
    else if (a == "--log-requests") o.logRequests = true;
    else return Usage(("unknown argument " + a).c_str());
  }
  if (o.port < 0 || o.port > 65535 || o.data.empty()) return Usage("--port and --data are required");

  // Signals go to one waiting thread, which stops the server; no work happens in a handler.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  Json settings = Json::object();
  std::string text;
  if (ReadFile(o.settings, &text)) {
    settings = Json::parse(text, nullptr, false, true);
    if (!settings.is_object()) {
      std::fprintf(stderr, "settings file %s is not a JSON object\n", o.settings.c_str());
      return 1;
    }
  }
  if (o.apiKey.empty()) o.apiKey = server::SettingValue(settings, "apiKey");
  if (o.apiKey.empty()) {
    std::fprintf(stderr, "no API key: pass --api-key or set \"apiKey\" in %s\n", o.settings.c_str());
    return 1;
  }
  std::string projectId = settings.value("projectId", "historias-local");
  int64_t tokenSeconds = settings.value("idTokenSeconds", 3600);
  // One thread per open keep-alive connection: enough that many idle clients never starve a new one.
  if (o.threads <= 0) o.threads = settings.value("threads", 256);

  ::mkdir(o.data.c_str(), 0700);
  struct stat st {};
  if (::stat(o.data.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    std::fprintf(stderr, "data folder %s cannot be created\n", o.data.c_str());
    return 1;
  }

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
  if (!store.Open(o.data + "/database.sqlite", &*ruleSet, &error)) {
    std::fprintf(stderr, "database: %s\n", error.c_str());
    return 1;
  }
  server::Identity identity;
  if (!identity.Open(o.data, projectId, tokenSeconds, &error)) {
    std::fprintf(stderr, "identity: %s\n", error.c_str());
    return 1;
  }
  server::DatabaseApi api(store, identity, *ruleSet);
  if (!o.seed.empty() && !server::LoadSeed(o.seed, o.data, settings, store, api, identity, &error)) {
    std::fprintf(stderr, "seed: %s\n", error.c_str());
    return 1;
  }

  httplib::Server http;
  int threads = o.threads;
  http.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
  http.set_keep_alive_max_count(100000);
  http.set_tcp_nodelay(true);  // small answers must not wait for the peer's delayed ACK
  http.set_payload_max_length(16u * 1024 * 1024);
  http.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    if (res.status == 413) server::SendError(res, 413, "Payload too large: requests are limited to 16 MB");
    else if (res.body.empty()) server::SendError(res, res.status, res.status == 404 ? "Not found" : "Bad request");
  });
  http.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr ep) {
    try {
      if (ep) std::rethrow_exception(ep);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "request failed: %s\n", e.what());
    } catch (...) {
    }
    server::SendError(res, 500, "Internal error");
  });

  if (o.logRequests) {
    // Method, path and status only: the query string carries auth= tokens and API keys.
    http.set_logger([](const httplib::Request& req, const httplib::Response& res) {
      std::fprintf(stderr, "%s %s %d\n", req.method.c_str(), req.path.c_str(), res.status);
    });
  }

  const std::string account = "/www.googleapis.com/identitytoolkit/v3/relyingparty/";
  auto signUp = [&](const httplib::Request& req, httplib::Response& res) {
    if (!CheckKey(req, res, o.apiKey)) return;
    bool ok = false;
    Json body = JsonBody(req, &ok);
    SendIdentity(res, ok ? identity.SignUp(body) : server::Identity::Error(400, "INVALID_JSON"));
  };
  http.Post(account + "signupNewUser", signUp);
  http.Post("/identitytoolkit.googleapis.com/v1/accounts:signUp", signUp);
  auto signIn = [&](const httplib::Request& req, httplib::Response& res) {
    if (!CheckKey(req, res, o.apiKey)) return;
    bool ok = false;
    Json body = JsonBody(req, &ok);
    SendIdentity(res, ok ? identity.VerifyPassword(body) : server::Identity::Error(400, "INVALID_JSON"));
  };
  http.Post(account + "verifyPassword", signIn);
  // The v1 names of the same two calls, which newer clients and the emulator use.
  http.Post("/identitytoolkit.googleapis.com/v1/accounts:signInWithPassword", signIn);
  http.Post("/identitytoolkit.googleapis.com/v1/accounts:sendOobCode",
            [&](const httplib::Request& req, httplib::Response& res) {
              if (!CheckKey(req, res, o.apiKey)) return;
              bool ok = false;
              Json body = JsonBody(req, &ok);
              SendIdentity(res, ok ? identity.SendOobCode(body) : server::Identity::Error(400, "INVALID_JSON"));
            });
  http.Post("/securetoken.googleapis.com/v1/token", [&](const httplib::Request& req, httplib::Response& res) {
    if (!CheckKey(req, res, o.apiKey)) return;
    std::string grant = req.get_param_value("grant_type");
    std::string refresh = req.get_param_value("refresh_token");
    if (req.get_header_value("Content-Type").rfind("application/json", 0) == 0) {
      bool ok = false;
      Json body = JsonBody(req, &ok);
      if (ok) {
        grant = body.value("grant_type", "");
        refresh = body.value("refresh_token", "");
      }
    }
    SendIdentity(res, identity.Refresh(grant, refresh));
  });

  server::MountVideoService(http, server::VideoServiceSettings(settings, std::string(HISTORIAS_SOURCE_ROOT) + "/server/video"));
  auto database = [&](const httplib::Request& req, httplib::Response& res) { api.Handle(req, res); };
  http.Get(".*", database);
  http.Put(".*", database);
  http.Post(".*", database);
  http.Patch(".*", database);
  http.Delete(".*", database);

  int port = o.port;
  if (port == 0) {
    port = http.bind_to_any_port(o.host.c_str());
  } else if (!http.bind_to_port(o.host.c_str(), port)) {
    port = -1;
  }
  if (port <= 0) {
    std::fprintf(stderr, "cannot listen on %s:%d\n", o.host.c_str(), o.port);
    return 1;
  }
  std::thread stopper([&] {
    int signal = 0;
    sigwait(&stopSignals, &signal);
    http.stop();
  });
  std::printf("listening on %s:%d\n", o.host.c_str(), port);
  std::fflush(stdout);
  bool ok = http.listen_after_bind();
  // Wake the signal thread if the server ended on its own.
  if (stopper.joinable()) {
    pthread_kill(stopper.native_handle(), SIGTERM);
    stopper.join();
  }
  return ok ? 0 : 1;
}
