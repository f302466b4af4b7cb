#include "base/os_error.h"

#include <locale.h>
#include <string.h>

namespace vorlane {

std::string os_error_text(int error_number) {
  // strerror_l with the C locale: the text never depends on the user's
  // language, and the call is thread-safe.
  static locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  const char* message = strerror_l(error_number, c_locale);
  return std::string(message ? message : "Unknown error") + " (os error " +
         std::to_string(error_number) + ")";
}

}  // namespace vorlane
