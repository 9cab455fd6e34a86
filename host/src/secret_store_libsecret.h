#pragma once
#include <memory>

#include "secret_store.h"

namespace kesto {

// The Secret Service of the user's session bus, through libsecret; answers on the main context
// of the thread that calls it, without waiting for the service or an unlock prompt.
std::shared_ptr<SecretStore> create_libsecret_store();

}  // namespace kesto
