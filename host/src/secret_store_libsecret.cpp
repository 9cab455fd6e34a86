#include "secret_store_libsecret.h"

// The search that tells a locked entry from a missing one is only in libsecret's path API.
#define SECRET_API_SUBJECT_TO_CHANGE
#include <libsecret/secret.h>

#include <memory>
#include <string>

#include "glib_owned.h"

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

// A read or a removal follows the entry itself first: libsecret's password calls answer "nothing
// stored" and "nothing removed" alike for a missing entry and for one whose keyring stayed locked.
struct EntryWork {
  Done done;
  bool erasing;
  GObjectPtr<SecretService> service;
};

struct StrvFree {
  void operator()(gchar** texts) const { g_strfreev(texts); }
};
using OwnedStrv = std::unique_ptr<gchar*, StrvFree>;

void on_secret(GObject*, GAsyncResult* result, gpointer held) {
  const std::unique_ptr<EntryWork> work(static_cast<EntryWork*>(held));
  GError* error = nullptr;
  SecretValue* value = secret_service_get_secret_for_dbus_path_finish(work->service.get(), result, &error);
  if (error) return work->done(SecretResult::failed(failure_text(error)));
  if (!value) return work->done(SecretResult::found(std::nullopt));
  const gchar* text = secret_value_get_text(value);
  SecretResult answer = text ? SecretResult::found(std::string(text)) : SecretResult::failed(kKeyringEntryNotText);
  secret_value_unref(value);
  work->done(std::move(answer));
}

// Removing an entry that is not there is no failure.
void on_clear(GObject*, GAsyncResult* result, gpointer held) {
  const std::unique_ptr<Done> done = take(held);
  GError* error = nullptr;
  secret_password_clear_finish(result, &error);
  if (error) return (*done)(SecretResult::failed(failure_text(error)));
  (*done)(SecretResult::done());
}

// The entry at `path` is unlocked: read it, or remove every entry of the key.
void proceed(std::unique_ptr<EntryWork> work, const gchar* path) {
  if (work->erasing)
    return secret_password_clear(&kApiKeySchema, nullptr, on_clear, hold(std::move(work->done)), "purpose", kPurpose,
                                 nullptr);
  SecretService* service = work->service.get();
  secret_service_get_secret_for_dbus_path(service, path, nullptr, on_secret, work.release());
}

// An unlock prompt that the user dismisses, or that cannot be shown, ends without an error and
// without unlocking anything.
void on_unlock(GObject*, GAsyncResult* result, gpointer held) {
  std::unique_ptr<EntryWork> work(static_cast<EntryWork*>(held));
  GError* error = nullptr;
  gchar** unlocked_paths = nullptr;
  secret_service_unlock_dbus_paths_finish(work->service.get(), result, &unlocked_paths, &error);
  const OwnedStrv unlocked(unlocked_paths);
  if (error) {
    const OwnedError owned(error);
    return work->done(SecretResult::failed(std::string(kKeyringLocked) + ": " + owned->message));
  }
  if (!unlocked || !unlocked.get()[0]) return work->done(SecretResult::failed(kKeyringUnlockDeclined));
  proceed(std::move(work), unlocked.get()[0]);
}

void on_search(GObject*, GAsyncResult* result, gpointer held) {
  std::unique_ptr<EntryWork> work(static_cast<EntryWork*>(held));
  GError* error = nullptr;
  gchar** unlocked_paths = nullptr;
  gchar** locked_paths = nullptr;
  secret_service_search_for_dbus_paths_finish(work->service.get(), result, &unlocked_paths, &locked_paths, &error);
  const OwnedStrv unlocked(unlocked_paths), locked(locked_paths);
  if (error) return work->done(SecretResult::failed(failure_text(error)));
  if (unlocked && unlocked.get()[0]) return proceed(std::move(work), unlocked.get()[0]);
  if (!locked || !locked.get()[0]) return work->done(SecretResult::found(std::nullopt));
  SecretService* service = work->service.get();
  secret_service_unlock_dbus_paths(service, const_cast<const gchar**>(locked.get()), nullptr, on_unlock,
                                   work.release());
}

void on_service(GObject*, GAsyncResult* result, gpointer held) {
  std::unique_ptr<EntryWork> work(static_cast<EntryWork*>(held));
  GError* error = nullptr;
  work->service.reset(secret_service_get_finish(result, &error));
  if (error) return work->done(SecretResult::failed(failure_text(error)));
  GHashTable* attributes = secret_attributes_build(&kApiKeySchema, "purpose", kPurpose, nullptr);
  SecretService* service = work->service.get();
  secret_service_search_for_dbus_paths(service, &kApiKeySchema, attributes, nullptr, on_search, work.release());
  g_hash_table_unref(attributes);
}

void on_store(GObject*, GAsyncResult* result, gpointer held) {
  const std::unique_ptr<Done> done = take(held);
  GError* error = nullptr;
  if (!secret_password_store_finish(result, &error)) return (*done)(SecretResult::failed(failure_text(error)));
  (*done)(SecretResult::done());
}

void find_entry(std::unique_ptr<EntryWork> work) {
  secret_service_get(SECRET_SERVICE_OPEN_SESSION, nullptr, on_service, work.release());
}

class LibsecretStore final : public SecretStore {
public:
  void read(Done done) override {
    find_entry(std::unique_ptr<EntryWork>(new EntryWork{std::move(done), false, nullptr}));
  }

  void write(const std::string& key, Done done) override {
    secret_password_store(&kApiKeySchema, SECRET_COLLECTION_DEFAULT, kLabel, key.c_str(), nullptr, on_store,
                          hold(std::move(done)), "purpose", kPurpose, nullptr);
  }

  void erase(Done done) override {
    find_entry(std::unique_ptr<EntryWork>(new EntryWork{std::move(done), true, nullptr}));
  }
};

}  // namespace

std::shared_ptr<SecretStore> create_libsecret_store() { return std::make_shared<LibsecretStore>(); }

}  // namespace kesto
