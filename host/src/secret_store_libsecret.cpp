#include "secret_store_libsecret.h"

#include <libsecret/secret.h>

#include <memory>
#include <string>

namespace kesto {
namespace {

// One entry in the user's default keyring, found by this attribute; no name from the page ever
// reaches the keyring.
const SecretSchema kApiKeySchema = {"app.kesto.ApiKey",
                                    SECRET_SCHEMA_NONE,
                                    {{"purpose", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, {}}},
                                    0,
                                    nullptr,
                                    nullptr,
                                    nullptr,
                                    nullptr,
                                    nullptr,
                                    nullptr,
                                    nullptr};
constexpr char kPurpose[] = "bridge-api-key";
constexpr char kLabel[] = "Kesto API key";

using Done = SecretStore::Done;

// GLib's error, released here; its message names what failed and never carries the secret.
std::string failure_text(GError* error) {
  std::string text = "System keyring unavailable";
  if (error) {
    text.append(": ").append(error->message);
    g_error_free(error);
  }
  return text;
}

gpointer hold(Done done) { return new Done(std::move(done)); }

std::unique_ptr<Done> take(gpointer held) { return std::unique_ptr<Done>(static_cast<Done*>(held)); }

void on_lookup(GObject*, GAsyncResult* result, gpointer held) {
  const std::unique_ptr<Done> done = take(held);
  GError* error = nullptr;
  gchar* secret = secret_password_lookup_finish(result, &error);
  if (error) return (*done)(SecretResult::failed(failure_text(error)));
  if (!secret) return (*done)(SecretResult::found(std::nullopt));
  std::string key(secret);
  secret_password_free(secret);
  (*done)(SecretResult::found(std::move(key)));
}

void on_store(GObject*, GAsyncResult* result, gpointer held) {
  const std::unique_ptr<Done> done = take(held);
  GError* error = nullptr;
  if (!secret_password_store_finish(result, &error)) return (*done)(SecretResult::failed(failure_text(error)));
  (*done)(SecretResult::done());
}

// Removing an entry that is not there is no failure.
void on_clear(GObject*, GAsyncResult* result, gpointer held) {
  const std::unique_ptr<Done> done = take(held);
  GError* error = nullptr;
  secret_password_clear_finish(result, &error);
  if (error) return (*done)(SecretResult::failed(failure_text(error)));
  (*done)(SecretResult::done());
}

class LibsecretStore final : public SecretStore {
public:
  void read(Done done) override {
    secret_password_lookup(&kApiKeySchema, nullptr, on_lookup, hold(std::move(done)), "purpose", kPurpose, nullptr);
  }

  void write(const std::string& key, Done done) override {
    secret_password_store(&kApiKeySchema, SECRET_COLLECTION_DEFAULT, kLabel, key.c_str(), nullptr, on_store,
                          hold(std::move(done)), "purpose", kPurpose, nullptr);
  }

  void erase(Done done) override {
    secret_password_clear(&kApiKeySchema, nullptr, on_clear, hold(std::move(done)), "purpose", kPurpose, nullptr);
  }
};

}  // namespace

std::shared_ptr<SecretStore> create_libsecret_store() { return std::make_shared<LibsecretStore>(); }

}  // namespace kesto
