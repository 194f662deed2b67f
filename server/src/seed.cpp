/*
 * Fills an empty store and the identity service from one JSON file. LoadSeed first commits the
 * database tree and waits until it is durable; then it goes through the accounts, settling a
 * password for each before EnsureAccount is called. SettingValue supplies e-mails and passwords,
 * and WritePrivateFile keeps the generated ones for the next start. A failure to read the file or
 * commit the tree ends the load with an error, while an account that lacks a uid or e-mail, or
 * that EnsureAccount refuses, is reported and skipped.
 */
#include "seed.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace server {

std::string SettingValue(const Json& settings, const std::string& name) {
  if (name.empty()) return "";
  // An environment variable set to empty text counts as unset, so the settings file still applies.
  if (const char* env = std::getenv(name.c_str()); env && *env) return env;
  auto it = settings.find(name);
  return it != settings.end() && it->is_string() ? it->get<std::string>() : "";
}

namespace {

bool WritePrivateFile(const std::string& file, const std::string& text) {
  std::string temp = file + ".tmp";
  ::unlink(temp.c_str());
  // O_EXCL insists on a new file, so mode 0600 applies from creation. The data is synced before
  // the rename, so the final name leads to either the old file or the complete new one.
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (fd < 0) return false;
  bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
  ::close(fd);
  return ok && ::rename(temp.c_str(), file.c_str()) == 0;
}

}  // namespace

bool LoadSeed(const std::string& file, const std::string& dataDir, const Json& settings, Store& store,
              const DatabaseApi& api, Identity& identity, std::string* error) {
  std::ifstream in(file);
  if (!in) {
    *error = "cannot read seed file " + file;
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  Json seed = Json::parse(text.str(), nullptr, false);
  if (!seed.is_object()) {
    *error = "seed file " + file + " is not a JSON object";
    return false;
  }

  if (seed.contains("database") && store.Empty()) {
    auto lock = store.WriteLock();
    Json value;
    Path root;
    if (!api.Normalize(seed["database"], root, NowMs(), &value, error)) {
      *error = "seed database: " + *error;
      return false;
    }
    uint64_t ticket = 0;
    if (!store.Commit({Update{{}, value}}, &ticket, error)) return false;
    // Released before WaitDurable so that the lock is not held through the disk sync.
    lock.unlock();
    if (!store.WaitDurable(ticket, error)) return false;
  }

  std::string passwordsFile = dataDir + "/seed-passwords.json";
  Json generated = Json::object();
  {
    std::ifstream existing(passwordsFile);
    if (existing) {
      std::stringstream s;
      s << existing.rdbuf();
      Json parsed = Json::parse(s.str(), nullptr, false);
      if (parsed.is_object()) generated = parsed;
    }
  }
  bool wroteGenerated = false;
  const Json accounts = seed.value("accounts", Json::array());
  if (!accounts.is_array()) {
    *error = "seed accounts must be an array";
    return false;
  }
  for (const auto& account : accounts) {
    if (!account.is_object()) continue;
    std::string uid = account.value("uid", "");
    std::string email = account.value("email", "");
    if (email.empty()) email = SettingValue(settings, account.value("emailSetting", ""));
    if (uid.empty() || email.empty()) {
      std::fprintf(stderr, "seed: skipping an account without uid or e-mail\n");
      continue;
    }
    // A configured password wins; next comes the one generated for this e-mail on an earlier
    // start, and a new random one is the last resort.
    std::string password = SettingValue(settings, account.value("passwordSetting", ""));
    if (password.empty() && generated.contains(email) && generated[email].is_string())
      password = generated[email].get<std::string>();
    if (password.empty()) {
      password = RandomToken(18);
      generated[email] = password;
      wroteGenerated = true;
    }
    // Stored before the account exists, so a crash in between never leaves an unknown password.
    if (wroteGenerated && !WritePrivateFile(passwordsFile, generated.dump(2) + "\n")) {
      *error = "cannot write " + passwordsFile;
      return false;
    }
    // Cleared so that the file is rewritten only after another password has been generated.
    wroteGenerated = false;
    bool created = false;
    std::string why;
    // An account that cannot be made (say, its uid now has another e-mail) is left as it is.
    if (!identity.EnsureAccount(uid, email, password, &created, &why))
      std::fprintf(stderr, "seed: skipping account %s: %s\n", email.c_str(), why.c_str());
    if (created) std::fprintf(stderr, "seed: created account %s\n", email.c_str());
  }
  return true;
}

}  // namespace server
