/*
 * Passes each creation on to the wrapped mutexes and starts the window endpoint once the watched
 * name is taken.
 */
#include "platform/instance/AnsweringMutexes.h"

namespace platform {

MutexCreateResult AnsweringMutexes::Create(std::string_view name) {
  const MutexCreateResult result = mutexes_.Create(name);
  constexpr std::string_view kGlobalPrefix = "Global\\";
  std::string_view plain = name;
  if (plain.starts_with(kGlobalPrefix)) plain.remove_prefix(kGlobalPrefix.size());
  // Any other result means this copy did not create the mutex, so it must not answer.
  if (result == MutexCreateResult::Created && plain == windows_.Name()) windows_.Answer();
  return result;
}

}  // namespace platform
