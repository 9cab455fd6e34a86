// Run by secret_store_test.sh on private session buses: the WithService cases with a Secret
// Service on the bus, the LockedService cases with one whose keyring gets locked and whose unlock
// prompt cannot be shown, the WithoutService cases with none.
#include <glib.h>
#include <gtest/gtest.h>
#include <libsecret/secret.h>

#include "secret_store_libsecret.h"

namespace kesto {
namespace {

// Runs one keyring operation through the main loop, as the window does, to its answer.
SecretResult wait_for(const std::function<void(SecretStore::Done)>& operation) {
  std::optional<SecretResult> answered;
  GMainContext* context = g_main_context_default();
  operation([&answered](SecretResult result) { answered = std::move(result); });
  const gint64 deadline = g_get_monotonic_time() + 20 * G_USEC_PER_SEC;
  while (!answered && g_get_monotonic_time() < deadline) g_main_context_iteration(context, TRUE);
  EXPECT_TRUE(answered) << "the keyring did not answer";
  return answered.value_or(SecretResult::failed("no answer"));
}

SecretResult read(SecretStore& store) {
  return wait_for([&store](SecretStore::Done done) { store.read(std::move(done)); });
}
SecretResult write(SecretStore& store, const std::string& key) {
  return wait_for([&store, &key](SecretStore::Done done) { store.write(key, std::move(done)); });
}
SecretResult erase(SecretStore& store) {
  return wait_for([&store](SecretStore::Done done) { store.erase(std::move(done)); });
}

TEST(WithService, KeepsOneKeyAcrossStoresUntilRemoved) {
  const auto store = create_libsecret_store();
  EXPECT_TRUE(read(*store).ok);
  EXPECT_FALSE(read(*store).key);

  ASSERT_TRUE(write(*store, "first-key").ok);
  ASSERT_TRUE(write(*store, "sk-ünïcode key with spaces").ok);
  // Another process of the application reads what this one wrote.
  const SecretResult found = read(*create_libsecret_store());
  ASSERT_TRUE(found.ok) << found.error;
  EXPECT_EQ(found.key, "sk-ünïcode key with spaces");

  ASSERT_TRUE(erase(*store).ok);
  EXPECT_FALSE(read(*store).key);
  // Removing what is not there is no failure.
  EXPECT_TRUE(erase(*store).ok);
}

// Locks the default collection as a screen lock or the user would; true when it is locked.
bool lock_default_keyring() {
  GError* error = nullptr;
  SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
  SecretCollection* collection = service ? secret_collection_for_alias_sync(service, SECRET_COLLECTION_DEFAULT,
                                                                            SECRET_COLLECTION_NONE, nullptr, &error)
                                         : nullptr;
  GList* objects = collection ? g_list_append(nullptr, collection) : nullptr;
  const gint locked = objects ? secret_service_lock_sync(service, objects, nullptr, nullptr, &error) : 0;
  g_list_free(objects);
  if (collection) g_object_unref(collection);
  if (service) g_object_unref(service);
  if (error) ADD_FAILURE() << error->message;
  g_clear_error(&error);
  return locked == 1;
}

// A locked keyring whose unlock prompt ends unanswered is neither "no key" nor a loss.
TEST(LockedService, TellsALockedEntryFromAMissingOne) {
  const auto store = create_libsecret_store();
  ASSERT_TRUE(write(*store, "kept-key").ok);
  ASSERT_TRUE(lock_default_keyring());

  // Neither a read nor a removal gets past the lock, and each says so rather than "nothing there".
  const SecretResult results[] = {read(*create_libsecret_store()), erase(*store), read(*store)};
  for (const SecretResult& result : results) {
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.key);
    EXPECT_EQ(result.error, kKeyringUnlockDeclined);
  }
}

TEST(WithoutService, EveryOperationFailsWithATextWithoutTheKey) {
  const auto store = create_libsecret_store();
  const SecretResult results[] = {read(*store), write(*store, "secret-never-shown"), erase(*store)};
  for (const SecretResult& result : results) {
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.key);
    EXPECT_TRUE(result.error.starts_with("System keyring unavailable")) << result.error;
    EXPECT_EQ(result.error.find("secret-never-shown"), std::string::npos) << result.error;
  }
}

}  // namespace
}  // namespace kesto
