#include "config/app_config.h"

namespace vorlane::config {

std::string content_security_policy() {
  const std::string asset_origin(kAssetOrigin);
  return "default-src 'self'; "
         "img-src 'self' asset: " +
         asset_origin +
         " https: data: blob:; "
         "media-src 'self' asset: " +
         asset_origin +
         " blob:; "
         "style-src 'self' 'unsafe-inline'; "
         "font-src 'self' data:; "
         "script-src 'self'; "
         "connect-src 'self' ipc: ipc://localhost asset: " +
         asset_origin;
}

}  // namespace vorlane::config
