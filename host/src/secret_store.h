#pragma once
#include <functional>
#include <optional>
#include <string>

namespace kesto {

// Why a read found no key although the keyring holds one: its collection is locked and the unlock
// failed, or the user (or a desktop that cannot show the prompt) dismissed the unlock prompt.
inline constexpr char kKeyringLocked[] = "The system keyring is locked";
inline constexpr char kKeyringUnlockDeclined[] = "Unlocking the system keyring was declined";
inline constexpr char kKeyringEntryNotText[] = "The system keyring holds the key as something other than text";

// What the keyring answered: on success the key (none when nothing is stored, and always none
// after a write or a removal); otherwise why it could not, a text that never holds the key.
struct SecretResult {
  bool ok;
  std::optional<std::string> key;
  std::string error;

  static SecretResult found(std::optional<std::string> key) { return {true, std::move(key), {}}; }
  static SecretResult done() { return {true, std::nullopt, {}}; }
  static SecretResult failed(std::string error) { return {false, std::nullopt, std::move(error)}; }
};

// The system keyring's entry for the application's one API key. Each operation answers once,
// possibly after it returns, on the thread that runs the main loop.
class SecretStore {
public:
  using Done = std::function<void(SecretResult)>;

  virtual ~SecretStore() = default;
  virtual void read(Done done) = 0;
  virtual void write(const std::string& key, Done done) = 0;
  virtual void erase(Done done) = 0;
};

}  // namespace kesto
